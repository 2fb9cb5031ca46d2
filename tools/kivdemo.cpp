// The demo: runs the library's main job on its embedded defaults and says
// where each output went. It grows with the library.
#include <cstdio>
#include <filesystem>

#include "platform/rtl/Strings.h"

int main(int argc, char** argv)
{
    std::filesystem::path out = argc > 1 ? argv[1] : "out";
    std::filesystem::create_directories(out);
    std::printf("kivdemo: output folder %s\n", std::filesystem::absolute(out).c_str());
    return 0;
}
