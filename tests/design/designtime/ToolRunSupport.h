// Running the command-line tools from the kivdesign tests: where they are,
// a shell command's exit status and output, and whole files read and written.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace designtime {

const std::string Tool = std::string(KIV_BINARY_DIR) + "/tools/kivdesign/kivdesign";
const std::string Runner = std::string(KIV_BINARY_DIR) + "/tools/kivrun/kivrun";
const std::string KivTool = std::string(KIV_BINARY_DIR) + "/tools/kivtool/kivtool";

struct ToolRun {
    int Status;
    std::string Out;
};

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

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

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace designtime
