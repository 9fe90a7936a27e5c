#include "core/ParityGroups.h"

#include <algorithm>

ParityGroups::ParityGroups(int n) : parent_(n), parity_(n, 0), size_(n, 1), label_(n, -1)
{
    for (int v = 0; v < n; v++)
        parent_[v] = v;
}

int ParityGroups::find(int node, int& parity) const
{
    parity = 0;
    while (parent_[node] != node) {
        parity ^= parity_[node];
        node = parent_[node];
    }
    return node;
}

bool ParityGroups::together(int a, int b) const
{
    int pa, pb;
    return find(a, pa) == find(b, pb);
}

int ParityGroups::unite(int a, int b, int parity)
{
    int pa, pb;
    int ra = find(a, pa), rb = find(b, pb);
    if (size_[ra] > size_[rb])
        std::swap(ra, rb);
    parent_[ra] = rb;
    size_[rb] += size_[ra];
    parity_[ra] = pa ^ pb ^ parity;
    return ra;
}

void ParityGroups::undo(int linked)
{
    size_[parent_[linked]] -= size_[linked];
    parent_[linked] = linked;
    parity_[linked] = 0;
}

int ParityGroups::number(std::vector<int>& group, std::vector<int>& parity) const
{
    const int n = static_cast<int>(parent_.size());
    group.resize(n);
    parity.resize(n);
    std::fill(label_.begin(), label_.end(), -1);
    int groups = 0;
    for (int v = 0; v < n; v++) {
        int root = find(v, parity[v]);
        if (label_[root] < 0)
            label_[root] = groups++;
        group[v] = label_[root];
    }
    return groups;
}
