#ifndef MAXBIP_STACKGRAPH_H
#define MAXBIP_STACKGRAPH_H

#include "StackGraphItem.h"

// Last-in-first-out stack of search states. Owns the items it holds;
// pop hands the top item to the caller.
class StackGraph {
public:
    StackGraph() = default;
    ~StackGraph() { clear(); }
    StackGraph(const StackGraph&) = delete;
    StackGraph& operator=(const StackGraph&) = delete;

    bool empty() const { return top == nullptr; }
    // Takes ownership of edgeVector.
    void push(bool* edgeVector, int edges);
    // The top item, now the caller's. Ends the process with an error line
    // on an empty stack.
    StackGraphItem* pop();
    // Releases every item with its vector.
    void clear();

private:
    StackGraphItem* top = nullptr;  // topmost item, nullptr when empty
};

#endif
