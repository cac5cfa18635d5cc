// The two options every program of the suite answers before it does anything else: --help and --version.
// Header-only and free of Qt, so that the console scrambler takes it without linking anything of ours.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace programinfo {

struct About {
    const char* name;     // the program's file name
    std::string version;  // "1.0"
    const char* usage;    // what follows the name on the usage line
    const char* summary;  // what the program does, in a line or two
};

// When the only argument is --help or --version, writes the answer to out and returns true; the program
// then ends with status 0. Any other command line is left to the program.
inline bool answer(const std::vector<std::string>& args, const About& about, std::ostream& out) {
    if (args.size() != 1) return false;
    if (args[0] == "--version") {
        out << about.name << ' ' << about.version << '\n';
        return true;
    }
    if (args[0] != "--help") return false;
    out << "Usage: " << about.name << ' ' << about.usage << '\n'
        << about.summary << '\n'
        << "\n"
           "  --help     show this help and end\n"
           "  --version  show the version and end\n";
    return true;
}

}  // namespace programinfo
