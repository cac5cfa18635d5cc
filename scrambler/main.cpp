// vexel: writes a scrambled copy of a file to "temp" in the current folder and deletes the original.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "scrambler/scramble.h"

int main(int argc, char** argv) {
    // Under a file-size limit a write then fails and is reported, instead of killing the run part-way.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return vexel::run(args, std::cout);
}
