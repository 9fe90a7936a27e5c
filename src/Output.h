#ifndef MAXBIP_OUTPUT_H
#define MAXBIP_OUTPUT_H

#include <string>

// Everything the program prints goes through these helpers to standard
// output. A line end always flushes, so a reader that follows the output
// line by line never waits for a buffer to fill, and an error line that is
// followed by exit is never lost.
namespace out {

void text(const char* s);
void text(const std::string& s);
void number(long long value);
void flag(bool value);
// Newline, then flush.
void endLine();
// Writes raw bytes without flushing; the caller ends the line.
void raw(const char* data, std::size_t size);

// Prints one error line (the caller passes the whole text, "Chyba: ..."
// included) and ends the process with status 1.
[[noreturn]] void fail(const std::string& line);

} // namespace out

#endif
