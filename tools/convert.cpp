// maxbip-convert: turns an edge-list graph into maxbip's matrix file.
//
//   maxbip-convert --from dimacs|rudy|edges [--one-based|--zero-based] [FILE]
//
// Reads FILE (standard input when it is missing or "-") and writes the
// matrix to standard output. Bad input gets one error line on standard
// error, naming the line, and exit status 1; nothing is written to standard
// output unless the whole input was good.
#include "EdgeLists.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const usage = "usage: maxbip-convert --from dimacs|rudy|edges [--one-based|--zero-based] [FILE]\n";

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "maxbip-convert: %s\n", message.c_str());
    std::exit(1);
}

// Nodes are 0-based once read; a node count of at most this keeps the
// matrix file (two bytes a cell) within reason.
const long long maxNodes = 46340;

void writeMatrix(const edgelists::EdgeList& g)
{
    const std::size_t n = static_cast<std::size_t>(g.nodes);
    // The file as it will be written: rows of "c c c", so duplicates
    // collapse by themselves.
    std::vector<char> rows(n * 2 * n);
    for (std::size_t i = 0; i < n; i++) {
        char* row = &rows[i * 2 * n];
        for (std::size_t j = 0; j < n; j++) {
            row[2 * j] = '0';
            row[2 * j + 1] = ' ';
        }
        row[2 * n - 1] = '\n';
    }
    for (const edgelists::Edge& e : g.edges) {
        rows[static_cast<std::size_t>(e.u) * 2 * n + 2 * static_cast<std::size_t>(e.v)] = '1';
        rows[static_cast<std::size_t>(e.v) * 2 * n + 2 * static_cast<std::size_t>(e.u)] = '1';
    }
    std::printf("%zu\n", n);
    std::fwrite(rows.data(), 1, rows.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        fail(std::string("cannot write the output: ") + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv)
{
    edgelists::Arguments arguments;
    if (const int status = edgelists::readArguments(argc, argv, usage, arguments); status >= 0)
        return status;
    const std::string& from = arguments.from;
    const long long base = arguments.base;
    const char* path = arguments.path;
    edgelists::Format format;
    if (!edgelists::formatNamed(from, format)) {
        std::fputs(usage, stderr);
        return 1;
    }
    edgelists::Rules rules {maxNodes};
    rules.base = base;
    const edgelists::EdgeList g = edgelists::readOrExit("maxbip-convert", path, format, rules);
    writeMatrix(g);
    return 0;
}
