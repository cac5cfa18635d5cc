// The file layer (filesafe/filesafe.h) as the conversion tools use it. A tool's output is a work file of
// one conversion, which the next one makes again: it is staged, every write, its size and its close are
// checked, and it is not synced (the layer's sync policy says why).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filesafe/filesafe.h"

namespace convkit {

using filesafe::Commit;

class StagedFile : public filesafe::StagedFile {
public:
    StagedFile() : filesafe::StagedFile(filesafe::Sync::WorkFile) {}
};

// Reads the whole of a regular file of at most maxBytes into `data`; false with the reason in `err`.
bool readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data, std::string& err);
// Opens a regular file for reading without blocking; -1 with the reason in `err`. The caller closes it.
int openRegular(const std::string& path, std::string& err);
// The same into `in`, for a reader that reads the one file more than once; the kind of failure is returned
// with the reason in `err`.
filesafe::ReadError openRegular(const std::string& path, filesafe::InputFile& in, std::string& err);
// Reads the whole of a file open in `in`, from its start, of at most maxBytes; false with the reason.
bool readOpenedFile(filesafe::InputFile& in, size_t maxBytes, std::vector<uint8_t>& data, std::string& err);

using filesafe::sameFile;
// Refuses an output that is one of the inputs: false with "tool: output: is also an input ..." reported.
bool outputIsNotInput(const char* tool, const std::string& output, const std::vector<std::string>& inputs);

using filesafe::ignoreFileSizeSignal;

}  // namespace convkit
