#ifndef MAXBIP_NODESTACKITEM_H
#define MAXBIP_NODESTACKITEM_H

// One entry of a NodeStack.
class NodeStackItem {
public:
    NodeStackItem(int value, NodeStackItem* next) : value(value), next(next) {}

    int getValue() const { return value; }
    NodeStackItem* getNext() const { return next; }

private:
    int value;            // a node index
    NodeStackItem* next;  // the item below, or nullptr
};

#endif
