// Fuzz target for the matrix file loader: any byte string must either load
// into a graph that keeps every invariant, or be refused with one error line.
#include "Graph.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Graph g;
    std::string error;
    if (!g.load(reinterpret_cast<const char*>(data), size, error)) {
        if (error.compare(0, 7, "Chyba: ") != 0 || error.find('\n') != std::string::npos)
            std::abort();
        if (g.getNodesCount() != 0)
            std::abort();
        return 0;
    }
    const int n = g.getNodesCount(), m = g.getEdgesCount();
    if (n < 2 || m < 0 || static_cast<long long>(m) > static_cast<long long>(n) * (n + 1) / 2)
        std::abort();
    // Symmetric, and each edge number stands once in the upper triangle.
    std::vector<int> seen(m + 1, 0);
    for (int i = 0; i < n; i++)
        for (int j = i; j < n; j++) {
            int e = g.getCell(i, j);
            if (e != g.getCell(j, i) || e < 0 || e > m)
                std::abort();
            if (e > 0 && seen[e]++)
                std::abort();
        }
    for (int e = 1; e <= m; e++)
        if (!seen[e])
            std::abort();
    // Neighbour lists stay inside their buffer.
    std::vector<char> all(m > 0 ? m : 1, 1);
    std::vector<int> buffer(n);
    for (int i = 0; i < n; i++)
        g.getNeighbours(i, reinterpret_cast<bool*>(all.data()), buffer.data());
    return 0;
}
