#include "Graph.h"

#include "Output.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <vector>

namespace {

// The white-space set of a formatted read in the C locale.
bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the whole file into memory. Returns false on a read error.
bool readAll(std::FILE* file, std::vector<char>& data)
{
    std::size_t used = 0;
    // A regular file's size is known up front; one byte more lets the first
    // read see the end of the file. Other files grow the buffer as they go.
    struct stat info;
    bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    data.resize(regular ? static_cast<std::size_t>(info.st_size) + 1 : 1 << 16);
    for (;;) {
        std::size_t got = std::fread(data.data() + used, 1, data.size() - used, file);
        used += got;
        if (used < data.size()) {
            if (std::ferror(file))
                return false;
            if (std::feof(file))
                break;
            continue;
        }
        data.resize(data.size() * 2);
    }
    data.resize(used);
    return true;
}

std::string rowMessage(const char* head, long long row, const char* tail)
{
    return std::string(head) + std::to_string(row) + tail;
}

} // namespace

Graph::Graph(char* path)
{
    std::string error;
    if (!loadFile(path, error))
        out::fail(error);
    echo();
}

bool Graph::loadFile(const char* path, std::string& error)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = std::string("Chyba: Soubor ") + path + " se nepodarilo otevrit";
        return false;
    }
    std::vector<char> data;
    bool read = readAll(file, data);
    std::fclose(file);
    if (!read) {
        error = std::string("Chyba: Soubor ") + path + " se nepodarilo precist";
        return false;
    }
    return load(data.data(), data.size(), error);
}

Graph::~Graph() { release(); }

void Graph::release()
{
    if (matrix) {
        for (int i = 0; i < nodesCount; i++)
            delete[] matrix[i];
        delete[] matrix;
    }
    matrix = nullptr;
    nodesCount = 0;
    edgesCount = 0;
}

bool Graph::load(const char* data, std::size_t size, std::string& error)
{
    std::size_t pos = 0;

    // The count: a formatted integer with an optional sign.
    while (pos < size && isSpace(static_cast<unsigned char>(data[pos])))
        pos++;
    bool negative = false;
    if (pos < size && (data[pos] == '+' || data[pos] == '-'))
        negative = data[pos++] == '-';
    std::size_t digitsStart = pos;
    long long value = 0;
    bool outOfRange = false;
    while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
        value = value * 10 + (data[pos++] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            outOfRange = true, value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (pos == digitsStart || outOfRange || value > INT_MAX || value < INT_MIN) {
        error = "Chyba: Soubor neobsahuje pocet vrcholu";
        return false;
    }
    const int n = static_cast<int>(value);
    if (n <= 1) {
        error = "Chyba: Je zadan nedostatecny pocet vrcholu (" + std::to_string(n) + ")";
        return false;
    }

    // After the count every kind of white space is skipped, line ends too.
    while (pos < size && isSpace(static_cast<unsigned char>(data[pos])))
        pos++;

    // The first row alone needs 2n-1 characters; a file that cannot hold it
    // is refused before anything is allocated for n.
    const long long nodes = n;
    if (static_cast<long long>(size - pos) < 2 * nodes - 1) {
        error = "Chyba: Soubor je pro " + std::to_string(n) + " vrcholu prilis kratky";
        return false;
    }

    nodesCount = n;
    edgesCount = 0;
    matrix = new int*[nodesCount]();

    // A row is at most 2n+2 characters, its newline included; a longer line
    // is cut there and its remainder is read as the next row.
    const std::size_t maxLine = static_cast<std::size_t>(2 * nodes + 2);
    for (int i = 0; i < n; i++) {
        if (pos >= size) {
            error = rowMessage("Chyba: V souboru chybi radek ", i + 1LL, " matice");
            release();
            return false;
        }
        const char* line = data + pos;
        std::size_t length = size - pos < maxLine ? size - pos : maxLine;
        const void* newline = std::memchr(line, '\n', length);
        // Cells must lie before the newline, or before the end of the file.
        std::size_t content = length;
        if (newline) {
            content = static_cast<std::size_t>(static_cast<const char*>(newline) - line);
            length = content + 1;
        }
        pos += length;

        int* row = matrix[i] = new int[nodesCount];
        for (int j = 0; j < n; j++) {
            std::size_t at = 2 * static_cast<std::size_t>(j);
            if (at >= content) {
                error = rowMessage("Chyba: Radek ", i + 1LL, " matice je prilis kratky");
                release();
                return false;
            }
            char c = line[at];
            if (j >= i) {
                row[j] = c == '0' ? 0 : ++edgesCount;
                continue;
            }
            // Below the diagonal only a code above '0', taken as a signed
            // byte, marks an edge; blanks and bytes 0x80-0xFF do not.
            bool mark = static_cast<signed char>(c) > '0';
            int mirror = matrix[j][i];
            if (mark == (mirror != 0)) {
                row[j] = mirror;
                continue;
            }
            error = "Chyba: Mezi uzly " + std::to_string(i + 1) + " a " + std::to_string(j + 1)
                    + (mark ? " nema byt hrana" : " ma byt hrana");
            release();
            return false;
        }
    }
    return true;
}

void Graph::echo() const
{
    // Each cell is right-aligned in a field of at least three characters;
    // larger numbers widen their field. Formatted by hand: this runs for
    // every cell of matrices with millions of them.
    std::vector<char> line(11 * static_cast<std::size_t>(nodesCount));
    for (int i = 0; i < nodesCount; i++) {
        char* at = line.data();
        for (int j = 0; j < nodesCount; j++) {
            unsigned value = static_cast<unsigned>(matrix[i][j]);
            if (value < 10) {
                at[0] = ' ';
                at[1] = ' ';
                at[2] = static_cast<char>('0' + value);
                at += 3;
                continue;
            }
            char digits[12];
            int len = 0;
            do {
                digits[len++] = static_cast<char>('0' + value % 10);
                value /= 10;
            } while (value != 0);
            for (int pad = len; pad < 3; pad++)
                *at++ = ' ';
            while (len > 0)
                *at++ = digits[--len];
        }
        out::raw(line.data(), static_cast<std::size_t>(at - line.data()));
        out::endLine();
    }
    out::endLine();
    out::endLine();
}

void Graph::getNeighbours(int node, bool* edgeVector, int* out) const
{
    const int* row = matrix[node];
    int k = 0;
    for (int j = 0; j < nodesCount; j++)
        if (row[j] != 0 && edgeVector[row[j] - 1])
            out[k++] = j;
    while (k < nodesCount)
        out[k++] = -1;
}

void Graph::print(bool* edgeVector) const
{
    std::vector<char> line(2 * static_cast<std::size_t>(nodesCount));
    for (int i = 0; i < nodesCount; i++) {
        const int* row = matrix[i];
        for (int j = 0; j < nodesCount; j++) {
            line[2 * j] = row[j] != 0 && edgeVector[row[j] - 1] ? '1' : '0';
            line[2 * j + 1] = ' ';
        }
        out::raw(line.data(), line.size());
        out::endLine();
    }
}
