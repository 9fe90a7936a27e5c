#include "Output.h"

#include <cstdio>
#include <cstdlib>

namespace out {

void text(const char* s) { std::fputs(s, stdout); }

void text(const std::string& s) { std::fwrite(s.data(), 1, s.size(), stdout); }

void number(long long value) { std::printf("%lld", value); }

void flag(bool value) { std::fputc(value ? '1' : '0', stdout); }

void endLine()
{
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void raw(const char* data, std::size_t size) { std::fwrite(data, 1, size, stdout); }

void fail(const std::string& line)
{
    text(line);
    endLine();
    std::exit(1);
}

} // namespace out
