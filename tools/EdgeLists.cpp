#include "EdgeLists.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace edgelists {

namespace {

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

// A whole word as a signed integer that fits in an int; false otherwise.
bool intWord(const std::string& word, int& value)
{
    const bool negative = !word.empty() && word[0] == '-';
    const std::string digits = !word.empty() && (word[0] == '-' || word[0] == '+') ? word.substr(1) : word;
    const long long magnitude = number(digits);
    if (magnitude < 0)
        return false;
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT_MIN || signedValue > INT_MAX)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

// Whether a word is an optional sign and digits, however many.
bool integral(const std::string& word)
{
    std::size_t from = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    return from < word.size() &&
        std::all_of(word.begin() + static_cast<long>(from), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

[[noreturn]] void failAt(long line, const std::string& message)
{
    throw Error(line, message);
}

int node(long long index, long long base, long long nodes, long line)
{
    if (index < base || index - base >= nodes)
        failAt(line,
            "node " + std::to_string(index) + " out of range " + std::to_string(base) + ".." +
                std::to_string(nodes - 1 + base));
    return static_cast<int>(index - base);
}

void checkNodes(long long nodes, long line, const Rules& rules)
{
    if (nodes < 2)
        failAt(line, "a graph needs at least 2 nodes, this one has " + std::to_string(nodes));
    if (nodes > rules.maxNodes)
        failAt(line, "more than " + std::to_string(rules.maxNodes) + " nodes");
}

// An edge of a 1-based format, its ends already known to be numbers.
void addEdge(EdgeList& g, const std::string& u, const std::string& v, int weight, long line)
{
    g.edges.push_back({node(number(u), 1, g.nodes, line), node(number(v), 1, g.nodes, line), weight, line});
}

void checkDeclared(const EdgeList& g, long long declared, long line, const char* header)
{
    if (static_cast<long long>(g.edges.size()) != declared)
        failAt(line,
            std::string("the ") + header + " announces " + std::to_string(declared) + " edges, the file has " +
                std::to_string(g.edges.size()));
}

EdgeList readDimacs(std::istream& in, const Rules& rules)
{
    EdgeList g;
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
            checkNodes(g.nodes, line, rules);
            continue;
        }
        if (w[0] == "e") {
            if (!header)
                failAt(line, "edge before the \"p edge N M\" line");
            if (w.size() != 3 || number(w[1]) < 0 || number(w[2]) < 0)
                failAt(line, "expected \"e U V\"");
            addEdge(g, w[1], w[2], 1, line);
            continue;
        }
        failAt(line, "unknown line \"" + w[0] + "\"");
    }
    if (!header)
        failAt(0, "no \"p edge N M\" line");
    checkDeclared(g, declared, line, "\"p\" line");
    return g;
}

EdgeList readRudy(std::istream& in, const Rules& rules)
{
    EdgeList g;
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
            checkNodes(g.nodes, line, rules);
            continue;
        }
        if (w.size() != 3 || number(w[0]) < 0 || number(w[1]) < 0)
            failAt(line, "expected \"U V W\"");
        int weight = 1;
        if (!rules.weighted) {
            if (w[2] != "1")
                failAt(line, "weight " + w[2] + ": only the weight 1 is supported");
        } else if (!integral(w[2])) {
            failAt(line, "weight " + w[2] + ": not a whole number");
        } else if (!intWord(w[2], weight)) {
            failAt(line,
                "weight " + w[2] + " does not fit in an int (" + std::to_string(INT_MIN) + ".." +
                    std::to_string(INT_MAX) + ")");
        }
        addEdge(g, w[0], w[1], weight, line);
    }
    if (!header)
        failAt(0, "no header line \"N M\"");
    checkDeclared(g, declared, line, "header");
    return g;
}

EdgeList readPairs(std::istream& in, const Rules& rules)
{
    EdgeList g;
    long line = 0;
    long lastLine = 0;
    std::string text;
    long long highest = -1;
    const long long base = rules.base;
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
            failAt(line,
                "node " + std::to_string(u < base ? u : v) + " out of range: nodes start at " + std::to_string(base));
        if (u - base >= rules.maxNodes || v - base >= rules.maxNodes)
            failAt(line, "more than " + std::to_string(rules.maxNodes) + " nodes");
        highest = std::max(highest, std::max(u, v));
        g.edges.push_back({static_cast<int>(u - base), static_cast<int>(v - base), 1, line});
        lastLine = line;
    }
    if (g.edges.empty())
        failAt(0, "no edges: the node count comes from the highest node named");
    g.nodes = highest - base + 1;
    checkNodes(g.nodes, lastLine, rules);
    return g;
}

}  // namespace

EdgeList read(std::istream& in, Format format, const Rules& rules)
{
    switch (format) {
    case Format::Dimacs:
        return readDimacs(in, rules);
    case Format::Rudy:
        return readRudy(in, rules);
    case Format::Edges:
        break;
    }
    return readPairs(in, rules);
}

EdgeList readOrExit(const char* tool, const char* path, Format format, const Rules& rules)
{
    const auto fail = [tool](const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
        std::exit(1);
    };
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path && std::strcmp(path, "-") != 0) {
        file.open(path, std::ios::binary);
        if (!file)
            fail(std::string("cannot open ") + path);
        in = &file;
    }
    EdgeList g;
    try {
        g = read(*in, format, rules);
    } catch (const Error& error) {
        fail(error.line > 0 ? "line " + std::to_string(error.line) + ": " + error.what() : error.what());
    }
    if (in->bad())
        fail(std::string("cannot read ") + (path ? path : "standard input"));
    return g;
}

bool formatNamed(const std::string& name, Format& format)
{
    if (name == "dimacs")
        format = Format::Dimacs;
    else if (name == "rudy")
        format = Format::Rudy;
    else if (name == "edges")
        format = Format::Edges;
    else
        return false;
    return true;
}

int readArguments(int argc, char** argv, const char* usage, Arguments& arguments)
{
    for (int k = 1; k < argc; k++) {
        const std::string arg = argv[k];
        if (arg == "--from" && k + 1 < argc)
            arguments.from = argv[++k];
        else if (arg == "--one-based")
            arguments.base = 1;
        else if (arg == "--zero-based")
            arguments.base = 0;
        else if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (!arguments.path && (arg == "-" || arg[0] != '-'))
            arguments.path = argv[k];
        else {
            std::fputs(usage, stderr);
            return 1;
        }
    }
    return -1;
}

}  // namespace edgelists
