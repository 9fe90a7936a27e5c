#include "engines/cycle/LocalRows.h"

int localRows(const SignedGraph& problem, const double* x, double minViolation, std::vector<LinearCut>& out)
{
    int found = 0;
    for (int a = 0; a < problem.nodes; a++) {
        // Moving a changes the value by the weights of its cut edges less
        // those of its uncut ones.
        long long weight = 0;
        double cut = 0;
        for (int i = problem.start[a]; i < problem.start[a + 1]; i++) {
            const int j = problem.edgeAt[i];
            weight += problem.edges[j].weight;
            cut += problem.edges[j].weight * x[j];
        }
        // The least integer of at least weight / 2.
        const long long least = weight >= 0 ? (weight + 1) / 2 : -((-weight) / 2);
        if (cut > least - minViolation)
            continue;
        LinearCut row;
        for (int i = problem.start[a]; i < problem.start[a + 1]; i++) {
            const int j = problem.edgeAt[i];
            if (problem.edges[j].weight == 0)
                continue;
            row.column.push_back(j);
            row.coefficient.push_back(-problem.edges[j].weight);
        }
        row.rhs = static_cast<int>(-least);
        out.push_back(std::move(row));
        found++;
    }
    return found;
}
