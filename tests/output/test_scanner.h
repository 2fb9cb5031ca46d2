// Reading printed bar codes back with a real scanner (zbarimg from
// zbar-tools), so that the symbols are checked by a decoder of their own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kivscan {

inline bool HaveScanner() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// Every symbol zbarimg finds in the picture, one per line, Code 39 and
// Interleaved 2 of 5 only; empty when it finds none.
inline std::string Scan(const std::string& png)
{
    std::string command = "zbarimg --quiet --raw -Sdisable -Scode39.enable -Si25.enable -Si25.min-length=2 '" + png +
                          "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

}  // namespace kivscan
