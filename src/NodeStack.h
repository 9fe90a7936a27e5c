#ifndef MAXBIP_NODESTACK_H
#define MAXBIP_NODESTACK_H

#include "NodeStackItem.h"

// Last-in-first-out stack of node indices: the coloured nodes whose
// neighbours the bipartiteness test has still to examine. Owns its items.
class NodeStack {
public:
    NodeStack() = default;
    ~NodeStack() { reset(); }
    NodeStack(const NodeStack&) = delete;
    NodeStack& operator=(const NodeStack&) = delete;

    bool empty() const { return top == nullptr; }
    void push(int value);
    // The top value; on an empty stack a message (no line end) and -1.
    int pop();
    // Releases every item, silently.
    void reset();

private:
    NodeStackItem* top = nullptr;  // topmost item, nullptr when empty
};

#endif
