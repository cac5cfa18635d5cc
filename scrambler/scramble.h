// vexel's scrambling: the fixed byte mapping and the run that writes a scrambled copy to "temp" and then
// deletes the input.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vexel {

// Exit statuses.
constexpr int kDone = 0;
constexpr int kUsage = 1;
constexpr int kOpenFailed = 2;  // input not readable or "temp" not creatable; nothing changed
constexpr int kCopyFailed = 3;  // a read or write failed part-way; the input and "temp" are kept
// "temp" is complete but the input was not deleted: the deletion failed, or its name now names another
// file, which is kept.
constexpr int kDeleteFailed = -1;

// The mapping's constants; every build must use the same ones so that copies stay exchangeable.
constexpr uint8_t kInnerMask = 0x5A;
constexpr uint8_t kOuterMask = 0xC3;
constexpr int kRotation = 3;

// One-to-one: XOR, rotation and XOR are each invertible on a byte.
constexpr uint8_t ScrambleByte(uint8_t byte) {
    const auto x = static_cast<uint8_t>(byte ^ kInnerMask);
    const auto rotated = static_cast<uint8_t>((x << kRotation) | (x >> (8 - kRotation)));
    return static_cast<uint8_t>(rotated ^ kOuterMask);
}

// What a run touches besides the input; tests replace it to reach failures the real file system
// will not produce on demand.
struct Files {
    std::string tempPath = "temp";
    std::function<bool(const std::string&)> removeFile;  // empty: delete from the file system
};

// args are the command-line arguments after the program name; messages go to out.
int run(const std::vector<std::string>& args, std::ostream& out, const Files& files = Files());

}  // namespace vexel
