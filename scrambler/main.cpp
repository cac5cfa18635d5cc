// vexel: writes a scrambled copy of a file to "temp" in the current folder and deletes the original.
#include <iostream>
#include <string>
#include <vector>

#include "scrambler/scramble.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return vexel::run(args, std::cout);
}
