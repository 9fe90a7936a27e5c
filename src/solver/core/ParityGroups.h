#ifndef MAXBIP_PARITYGROUPS_H
#define MAXBIP_PARITYGROUPS_H

#include <vector>

// Parity constraints between nodes, kept in a union-find: nodes in one
// group lie at fixed sides relative to each other. The flag phase adds one
// constraint per decided edge: its ends on unlike sides when it is kept,
// on the same side when it is not. The smaller group goes below the larger
// one, so that every node is a few steps from its root: without path
// compression, which undo() rules out, a chain of thousands of links made
// each number() of a 2601-node torus's flag phase cost milliseconds.
class ParityGroups {
public:
    explicit ParityGroups(int n);

    // The group's root, with node's parity relative to it.
    int find(int node, int& parity) const;
    bool together(int a, int b) const;
    // Ties the groups of a and b, which must lie in different groups, at
    // the given relative parity (1: unlike sides). Returns the root that
    // went below the other, for undo().
    int unite(int a, int b, int parity);
    // Takes back the unite() that returned linked; unions are taken back
    // last first.
    void undo(int linked);

    // Numbers the groups by their first node, so node 0's group is 0:
    // group[v] and parity[v] (relative to the group), both by node.
    // Returns the group count.
    int number(std::vector<int>& group, std::vector<int>& parity) const;

private:
    std::vector<int> parent_;         // by node; a root is its own parent
    std::vector<int> parity_;         // side relative to the parent
    std::vector<int> size_;           // by root: its group's node count
    mutable std::vector<int> label_;  // number(): group of each root so far
};

#endif
