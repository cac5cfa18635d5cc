// The audio editor's version as the About window shows it.
#pragma once

namespace soundloft {

constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 8;
constexpr int kVersionRevision = 1;

}  // namespace soundloft
