#include "core/FreeFlip.h"

#include <functional>
#include <queue>
#include <utility>

FreeFlip::FreeFlip(const CutGraph& graph) : graph_(graph) {}

long long FreeFlip::alone(const std::vector<int>& group, const std::vector<int>& side, int g) const
{
    long long loss = 0;
    for (int k = memberStart_[g]; k < memberStart_[g + 1]; k++) {
        const int x = members_[k];
        for (int i = graph_.adjacentStart[x]; i < graph_.adjacentStart[x + 1]; i++) {
            const int y = graph_.adjacent[i];
            if (group[y] != g)
                loss += side[x] != side[y] ? graph_.adjacentWeight[i] : -graph_.adjacentWeight[i];
        }
    }
    return loss;
}

bool FreeFlip::separate(const std::vector<int>& group, int groups, std::vector<int>& side, int a, int b)
{
    // The members of each group, by a counting sort of the nodes.
    memberStart_.assign(groups + 1, 0);
    for (int v = 0; v < graph_.n; v++)
        memberStart_[group[v] + 1]++;
    for (int g = 0; g < groups; g++)
        memberStart_[g + 1] += memberStart_[g];
    members_.resize(graph_.n);
    std::vector<int> fill(memberStart_.begin(), memberStart_.end() - 1);
    for (int v = 0; v < graph_.n; v++)
        members_[fill[group[v]]++] = v;
    return grow(group, groups, side, group[a], group[b]) || grow(group, groups, side, group[b], group[a]);
}

bool FreeFlip::grow(const std::vector<int>& group, int groups, std::vector<int>& side, int from, int avoid)
{
    state_.assign(groups, 0);
    delta_.assign(groups, 0);
    chosen_.clear();
    state_[avoid] = 3;
    // The cheapest group beside the set first, the lower number on a tie;
    // entries whose cost has changed since are skipped.
    using Entry = std::pair<long long, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> beside;
    long long loss = 0;  // what flipping the set loses
    int next = from;
    delta_[from] = alone(group, side, from);
    for (;;) {
        loss += delta_[next];
        state_[next] = 2;
        chosen_.push_back(next);
        if (loss == 0)
            break;
        if (2 * static_cast<int>(chosen_.size()) >= groups)
            return false;
        // An edge from the new member to a group outside leaves the set's
        // boundary once that group joins too.
        for (int k = memberStart_[next]; k < memberStart_[next + 1]; k++) {
            const int x = members_[k];
            for (int i = graph_.adjacentStart[x]; i < graph_.adjacentStart[x + 1]; i++) {
                const int y = graph_.adjacent[i], g = group[y];
                if (state_[g] >= 2)
                    continue;
                if (state_[g] == 0) {
                    delta_[g] = alone(group, side, g);
                    state_[g] = 1;
                }
                delta_[g] -= 2 * (side[x] != side[y] ? graph_.adjacentWeight[i] : -graph_.adjacentWeight[i]);
            }
        }
        for (int k = memberStart_[next]; k < memberStart_[next + 1]; k++)
            for (int i = graph_.adjacentStart[members_[k]]; i < graph_.adjacentStart[members_[k] + 1]; i++) {
                const int g = group[graph_.adjacent[i]];
                if (state_[g] == 1)
                    beside.push({delta_[g], g});
            }
        next = -1;
        while (!beside.empty() && next < 0) {
            const Entry top = beside.top();
            beside.pop();
            if (state_[top.second] == 1 && top.first == delta_[top.second])
                next = top.second;
        }
        if (next < 0)
            return false;
    }
    for (int g : chosen_)
        for (int k = memberStart_[g]; k < memberStart_[g + 1]; k++)
            side[members_[k]] ^= 1;
    return true;
}
