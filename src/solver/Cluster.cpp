// The single-process form of the cluster: no messages, no ranks.
#include "Cluster.h"

#include "Graph.h"

namespace cluster {

void start(int&, char**&) {}

Graph* loadGraph(char* path) { return new Graph(path); }

bool leader() { return true; }

bool onLeader(Incumbent&, const std::function<bool()>& attempt) { return attempt(); }

std::chrono::milliseconds firstLook() { return std::chrono::milliseconds(0); }

int solve(const CutGraph&, const Query& query, Incumbent& best, const LocalSearch& local)
{
    Interrupt interrupt;
    return local(query, best, interrupt);
}

} // namespace cluster
