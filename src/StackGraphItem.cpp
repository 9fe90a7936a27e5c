#include "StackGraphItem.h"

#include "Graph.h"
#include "Run.h"

#include <cstring>

bool* StackGraphItem::getGraph() const
{
    int m = graph->getEdgesCount();
    bool* copy = new bool[m];
    if (m > 0)
        std::memcpy(copy, edgeVector, m * sizeof(bool));
    return copy;
}

int StackGraphItem::getLastChange() const
{
    int m = graph->getEdgesCount();
    int last = -1;
    for (int k = 0; k < m; k++)
        if (!edgeVector[k])
            last = k;
    return last;
}
