#ifndef MAXBIP_NODEARRAY_H
#define MAXBIP_NODEARRAY_H

// One colour per node (0 uncoloured, 1 or 2), plus a sentinel slot that is
// never coloured, so the scan for an uncoloured node needs no bound check.
// Lives for the whole run and is reset before every bipartiteness test.
class NodeArray {
public:
    explicit NodeArray(int nodes);
    ~NodeArray() { delete[] colors; }
    NodeArray(const NodeArray&) = delete;
    NodeArray& operator=(const NodeArray&) = delete;

    // Every slot back to 0, the sentinel included.
    void reset();
    // Lowest uncoloured node, or -1 when only the sentinel is left.
    int getFresh() const;
    // Out-of-range indices (the sentinel's too) are ignored.
    void setColor(int index, int color);
    // The colour, or -1 for an out-of-range index.
    int getColor(int index) const;

private:
    int count;    // slots: node count plus the sentinel
    int* colors;  // colour of node k in slot k; slot count-1 stays 0
};

#endif
