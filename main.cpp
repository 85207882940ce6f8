// The program's entry: runs the application with its arguments. The exit status is the application's:
// 0 after a normal close, 1 after an unhandled error in the frame loop, and -1 after a failure before it,
// which the shell reports as 255 on Linux.
#include "app/ApplicationMain.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    try {
        return tessolin::ApplicationMain::main(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
        return -1;
    }
}
