// maxbip-convert: turns an edge-list graph into maxbip's matrix file.
//
//   maxbip-convert --from dimacs|rudy|edges [--one-based|--zero-based] [FILE]
//
// Reads FILE (standard input when it is missing or "-") and writes the
// matrix to standard output. Bad input gets one error line on standard
// error, naming the line, and exit status 1; nothing is written to standard
// output unless the whole input was good.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const usage =
    "usage: maxbip-convert --from dimacs|rudy|edges [--one-based|--zero-based] [FILE]\n";

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "maxbip-convert: %s\n", message.c_str());
    std::exit(1);
}

[[noreturn]] void failAt(long line, const std::string& message)
{
    fail("line " + std::to_string(line) + ": " + message);
}

// Splits a line into white-space separated words.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// A whole word as a non-negative integer, or -1.
long long number(const std::string& word)
{
    if (word.empty() || word.size() > 18)
        return -1;
    long long value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Nodes are 0-based once read; a node count of at most this keeps the
// matrix file (two bytes a cell) within reason.
const long long maxNodes = 46340;

struct Edges {
    long long nodes = 0;
    std::vector<std::pair<int, int>> list;
};

int node(long long index, long long base, long long nodes, long line)
{
    if (index < base || index - base >= nodes)
        failAt(line, "node " + std::to_string(index) + " out of range " + std::to_string(base) + ".."
                         + std::to_string(nodes - 1 + base));
    return static_cast<int>(index - base);
}

void checkNodes(long long nodes, long line)
{
    if (nodes < 2)
        failAt(line, "a graph needs at least 2 nodes, this one has " + std::to_string(nodes));
    if (nodes > maxNodes)
        failAt(line, "more than " + std::to_string(maxNodes) + " nodes");
}

// An edge of a 1-based format, its ends already known to be numbers.
void addEdge(Edges& g, const std::string& u, const std::string& v, long line)
{
    g.list.push_back({node(number(u), 1, g.nodes, line), node(number(v), 1, g.nodes, line)});
}

void checkDeclared(const Edges& g, long long declared, long line, const char* header)
{
    if (static_cast<long long>(g.list.size()) != declared)
        failAt(line, std::string("the ") + header + " announces " + std::to_string(declared) + " edges, the file has "
                         + std::to_string(g.list.size()));
}

Edges readDimacs(std::istream& in)
{
    Edges g;
    bool header = false;
    long long declared = 0;
    long line = 0;
    std::string text;
    while (std::getline(in, text)) {
        line++;
        std::vector<std::string> w = words(text);
        if (w.empty() || w[0] == "c")
            continue;
        if (w[0] == "p") {
            if (header)
                failAt(line, "second \"p\" line");
            if (w.size() != 4 || (w[1] != "edge" && w[1] != "col") || number(w[2]) < 0 || number(w[3]) < 0)
                failAt(line, "expected \"p edge N M\"");
            header = true;
            g.nodes = number(w[2]);
            declared = number(w[3]);
            checkNodes(g.nodes, line);
            continue;
        }
        if (w[0] == "e") {
            if (!header)
                failAt(line, "edge before the \"p edge N M\" line");
            if (w.size() != 3 || number(w[1]) < 0 || number(w[2]) < 0)
                failAt(line, "expected \"e U V\"");
            addEdge(g, w[1], w[2], line);
            continue;
        }
        failAt(line, "unknown line \"" + w[0] + "\"");
    }
    if (!header)
        fail("no \"p edge N M\" line");
    checkDeclared(g, declared, line, "\"p\" line");
    return g;
}

Edges readRudy(std::istream& in)
{
    Edges g;
    bool header = false;
    long long declared = 0;
    long line = 0;
    std::string text;
    while (std::getline(in, text)) {
        line++;
        std::vector<std::string> w = words(text);
        if (w.empty())
            continue;
        if (!header) {
            if (w.size() != 2 || number(w[0]) < 0 || number(w[1]) < 0)
                failAt(line, "expected the header \"N M\"");
            header = true;
            g.nodes = number(w[0]);
            declared = number(w[1]);
            checkNodes(g.nodes, line);
            continue;
        }
        if (w.size() != 3 || number(w[0]) < 0 || number(w[1]) < 0)
            failAt(line, "expected \"U V W\"");
        if (w[2] != "1")
            failAt(line, "weight " + w[2] + ": only the weight 1 is supported");
        addEdge(g, w[0], w[1], line);
    }
    if (!header)
        fail("no header line \"N M\"");
    checkDeclared(g, declared, line, "header");
    return g;
}

Edges readEdgeList(std::istream& in, long long base)
{
    Edges g;
    std::vector<std::pair<long long, long long>> raw;
    long line = 0;
    long lastLine = 0;
    std::string text;
    long long highest = -1;
    while (std::getline(in, text)) {
        line++;
        std::size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::vector<std::string> w = words(text);
        if (w.empty())
            continue;
        if (w.size() != 2 || number(w[0]) < 0 || number(w[1]) < 0)
            failAt(line, "expected \"U V\"");
        long long u = number(w[0]), v = number(w[1]);
        if (u < base || v < base)
            failAt(line, "node " + std::to_string(u < base ? u : v) + " out of range: nodes start at "
                             + std::to_string(base));
        if (u - base >= maxNodes || v - base >= maxNodes)
            failAt(line, "more than " + std::to_string(maxNodes) + " nodes");
        highest = std::max(highest, std::max(u, v));
        raw.push_back({u - base, v - base});
        lastLine = line;
    }
    if (raw.empty())
        fail("no edges: the node count comes from the highest node named");
    g.nodes = highest - base + 1;
    checkNodes(g.nodes, lastLine);
    for (auto [u, v] : raw)
        g.list.push_back({static_cast<int>(u), static_cast<int>(v)});
    return g;
}

void writeMatrix(const Edges& g)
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
    for (auto [u, v] : g.list) {
        rows[static_cast<std::size_t>(u) * 2 * n + 2 * static_cast<std::size_t>(v)] = '1';
        rows[static_cast<std::size_t>(v) * 2 * n + 2 * static_cast<std::size_t>(u)] = '1';
    }
    std::printf("%zu\n", n);
    std::fwrite(rows.data(), 1, rows.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        fail(std::string("cannot write the output: ") + std::strerror(errno));
}

} // namespace

int main(int argc, char** argv)
{
    std::string from;
    long long base = 1;
    const char* path = nullptr;
    for (int k = 1; k < argc; k++) {
        std::string arg = argv[k];
        if (arg == "--from" && k + 1 < argc)
            from = argv[++k];
        else if (arg == "--one-based")
            base = 1;
        else if (arg == "--zero-based")
            base = 0;
        else if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (!path && (arg == "-" || arg[0] != '-'))
            path = argv[k];
        else {
            std::fputs(usage, stderr);
            return 1;
        }
    }
    if (from != "dimacs" && from != "rudy" && from != "edges") {
        std::fputs(usage, stderr);
        return 1;
    }
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path && std::strcmp(path, "-") != 0) {
        file.open(path, std::ios::binary);
        if (!file)
            fail(std::string("cannot open ") + path);
        in = &file;
    }
    Edges g = from == "dimacs" ? readDimacs(*in) : from == "rudy" ? readRudy(*in) : readEdgeList(*in, base);
    if (in->bad())
        fail(std::string("cannot read ") + (path ? path : "standard input"));
    writeMatrix(g);
    return 0;
}
