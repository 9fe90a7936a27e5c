#ifndef MAXBIP_CLUSTER_H
#define MAXBIP_CLUSTER_H

#include "CutGraph.h"
#include "Engine.h"
#include "Incumbent.h"
#include "Interrupt.h"

#include <chrono>
#include <functional>

class Graph;

// The processes of one run. The ordinary build has one, and every function
// here does what a single process does: it runs its argument and returns.
// The MPI build (MAXBIP_MPI) may start several under mpirun: rank 0 reads
// the file and prints, and the searches of both phases are shared out
// among all ranks as subqueries (Subproblems), each answered on the
// threads of its rank. The best cut travels to every rank as soon as it
// improves, and each search ends on every rank with the same incumbent,
// so all ranks go through the same questions in the same order.
namespace cluster {

// Joins the run's processes; call first in main. On ranks other than 0 it
// discards standard output. A rank stopped from outside (mpirun does so
// when another rank dies) ends with an error line on standard error.
void start(int& argc, char**& argv);
// Loads and echoes the graph at path as Graph(path) does, with its error
// lines and status 1; every rank gets the graph rank 0 read.
Graph* loadGraph(char* path);
// Whether this process prints: rank 0, or the only process.
bool leader();

// Answers a query on this process's threads: raises best to the largest
// cut under it (or to stopAt), unless interrupt stops it first. Returns a
// label of the answer (which engine gave it), a small count from 0, or -1
// when interrupt stopped it before the end.
using LocalSearch = std::function<int(const Query& query, Incumbent& best, Interrupt& interrupt)>;

// Runs attempt (a short look that usually settles a question without
// sharing it out) on every rank; every rank gets rank 0's result and best.
bool onLeader(Incumbent& best, const std::function<bool()>& attempt);
// How long a question is looked at whole before it is shared out: no
// limit (0) on a single process.
std::chrono::milliseconds firstLook();
// Answers query with local searches on every rank, raising best to its
// largest cut (or to stopAt) on every rank alike. Returns the label that
// most subqueries gave.
int solve(const CutGraph& graph, const Query& query, Incumbent& best, const LocalSearch& local);

} // namespace cluster

#endif
