// Running kivtool from the tests: where the built program is, and a shell
// command's exit status with its standard output and error together.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kivtooltest {

inline const std::string Tool = std::string(KIV_BINARY_DIR) + "/tools/kivtool/kivtool";

struct ToolRun {
    int Status;
    std::string Out;
};

inline ToolRun Shell(const std::string& command)
{
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return {-1, {}};
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int status = pclose(p);
    return {WEXITSTATUS(status), out};
}

}  // namespace kivtooltest
