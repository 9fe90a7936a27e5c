#ifndef MAXBIP_EDGELISTS_H
#define MAXBIP_EDGELISTS_H

// The edge-list formats that the tools read: DIMACS ("p edge N M", then
// "e U V"), rudy ("N M", then "U V W") and plain pairs ("U V", # comments).
// Both maxbip-convert and maxbip-cut read them here, so that a file means
// the same to each and a bad one gets the same line.
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace edgelists {

enum class Format { Dimacs, Rudy, Edges };

// A bad file: the message, and the line it is about (0: the file as a
// whole, such as a missing header).
struct Error : std::runtime_error {
    Error(long line, const std::string& message) : std::runtime_error(message), line(line) {}
    long line;  // 1-based, 0 for none
};

struct Edge {
    int u, v;    // ends, 0-based; u == v for a self-loop
    int weight;  // 1 unless the format gives one
    long line;   // where the edge was read
};

struct EdgeList {
    long long nodes = 0;      // node count, at least 2
    std::vector<Edge> edges;  // in reading order, repeats and self-loops as read
};

struct Rules {
    long long maxNodes;     // a larger node count is refused
    bool weighted = false;  // rudy: any weight that fits in an int; else only 1
    long long base = 1;     // plain pairs: the first node's number (0 or 1)
};

// Reads one graph; throws Error on the first fault. Leaves the check of
// in.bad() to the caller, which knows the file's name.
EdgeList read(std::istream& in, Format format, const Rules& rules);

// Opens path (standard input for null or "-") and reads one graph from
// it. On any fault prints "tool: message" (with "line N: " before the
// message where the fault has a line) to standard error and exits with
// status 1.
EdgeList readOrExit(const char* tool, const char* path, Format format, const Rules& rules);

// The format named on a command line ("dimacs", "rudy", "edges"); false
// for any other name.
bool formatNamed(const std::string& name, Format& format);

// What a companion's command line asks: the format's name (as given, empty
// when not), the number of the first node, and the file (null: none).
struct Arguments {
    std::string from;
    long long base = 1;
    const char* path = nullptr;
};
// Reads --from NAME, --one-based, --zero-based, --help and one path (or -)
// into arguments. Returns -1 to go on, or the status to end with: 0 after
// printing usage for --help, 1 after printing it to standard error for
// anything else.
int readArguments(int argc, char** argv, const char* usage, Arguments& arguments);

}  // namespace edgelists

#endif
