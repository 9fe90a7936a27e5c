#include "engines/semidefinite/TabuWalk.h"

#include "engines/semidefinite/SdpTuning.h"

#include <algorithm>
#include <cstddef>

using namespace SdpTuning;

TabuWalk::TabuWalk(int maxSize) : gain_(maxSize), current_(maxSize), tabuUntil_(maxSize) {}

int TabuWalk::walk(const int* weights, int m, int* x, int value, int moves, int target, std::mt19937& random)
{
    if (m < 2 || value >= target)
        return value;
    std::copy(x, x + m, current_.begin());
    for (int i = 0; i < m; i++) {
        const int* row = weights + static_cast<std::size_t>(i) * m;
        int gain = 0;
        for (int j = 0; j < m; j++)
            gain += x[i] == x[j] ? row[j] : -row[j];
        gain_[i] = gain;
    }
    std::fill(tabuUntil_.begin(), tabuUntil_.begin() + m, -1);
    // On small problems the tenure leaves at least one movable node free
    // and still varies, so that the walk does not cycle.
    const int tenure = std::min(tabuTenureBase + m / tabuNodesPerTenure, (m - 1) / 2);
    const int noise = std::max(1, std::min(tabuTenureNoise, m - 1 - tenure));
    int best = value, now = value;
    for (long long step = 0; step < moves && best < target; step++) {
        int pick = -1;
        for (int i = 1; i < m; i++) {
            const bool allowed = tabuUntil_[i] < step || now + gain_[i] > best;
            if (allowed && (pick < 0 || gain_[i] > gain_[pick]))
                pick = i;
        }
        if (pick < 0)
            break;
        now += gain_[pick];
        current_[pick] ^= 1;
        const int* row = weights + static_cast<std::size_t>(pick) * m;
        for (int j = 0; j < m; j++)
            gain_[j] += current_[j] == current_[pick] ? 2 * row[j] : -2 * row[j];
        gain_[pick] = -gain_[pick];
        tabuUntil_[pick] = step + tenure + static_cast<long long>(random() % noise);
        if (now > best) {
            best = now;
            std::copy(current_.begin(), current_.begin() + m, x);
        }
    }
    return best;
}
