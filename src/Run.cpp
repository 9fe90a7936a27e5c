#include "Run.h"

#include "Solver.h"
#include "Output.h"
#include "StackGraph.h"

Graph* graph = nullptr;
bool* bestSolution = nullptr;
int minEdges = 0;
NodeArray* n_array = nullptr;
NodeStack* n_stack = new NodeStack();
int* neighbours = nullptr;
long long bipartitCalls = 0;

void createRunState()
{
    int n = graph->getNodesCount();
    int m = graph->getEdgesCount();
    n_array = new NodeArray(n);
    neighbours = new int[n];
    bestSolution = new bool[m]();
    minEdges = 0;
}

void releaseRunState()
{
    delete graph;
    delete n_array;
    delete[] neighbours;
    delete[] bestSolution;
    graph = nullptr;
    n_array = nullptr;
    neighbours = nullptr;
    bestSolution = nullptr;
    minEdges = 0;
    n_stack->reset();
}

bool isBipartit(bool* edgeVector)
{
    bipartitCalls++;
    n_array->reset();
    n_stack->reset();
    // The colour is carried over from one component to the next on purpose:
    // it does not change the answer, only which class a seed lands in.
    int c = 1;
    for (;;) {
        int seed = n_array->getFresh();
        if (seed < 0)
            return true;
        n_array->setColor(seed, c);
        n_stack->push(seed);
        while (!n_stack->empty()) {
            int u = n_stack->pop();
            graph->getNeighbours(u, edgeVector, neighbours);
            c = 3 - n_array->getColor(u);
            // A node has nodesCount neighbours only with a selected self-loop,
            // which meets its own colour and stops the scan before the end.
            for (int k = 0; neighbours[k] != -1; k++) {
                int v = neighbours[k];
                int color = n_array->getColor(v);
                if (color == 0) {
                    n_array->setColor(v, c);
                    n_stack->push(v);
                } else if (color != c) {
                    return false;
                }
            }
        }
    }
}

void solve()
{
    StackGraph stack;
    int m = graph->getEdgesCount();
    bool* root = new bool[m];
    for (int k = 0; k < m; k++)
        root[k] = true;
    stack.push(root, m);
    while (!stack.empty()) {
        StackGraphItem* r = stack.pop();
        int e = r->getEdges();
        // Every state below r keeps fewer edges still, so a state that cannot
        // beat the best one is dropped with its whole subtree.
        if (e > minEdges) {
            bool* q = r->getGraph();
            if (isBipartit(q)) {
                delete[] bestSolution;
                bestSolution = q;
                minEdges = e;
            } else {
                delete[] q;
                // Removing only after the last removal generates each subset once.
                for (int i = r->getLastChange() + 1; i < m; i++) {
                    bool* child = r->getGraph();
                    child[i] = false;
                    stack.push(child, e - 1);
                }
            }
        }
        delete r;
    }
}

void solveExactly()
{
    SolverResult result = Solver(*graph).solve();
    for (int k = 0; k < graph->getEdgesCount(); k++)
        bestSolution[k] = result.flags[k] != 0;
    minEdges = result.count;
}

void printBestSolution()
{
    out::text("Pocet hran: ");
    out::number(minEdges);
    out::text("\nHrany:\n");
    int m = graph->getEdgesCount();
    for (int k = 0; k < m; k++)
        out::flag(bestSolution[k]);
    out::endLine();
    out::endLine();
    graph->print(bestSolution);
}
