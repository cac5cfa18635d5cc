// Window layouts are given in twips; widgets are placed in pixels at a fixed 15 twips per pixel.
#pragma once

namespace twipsunit {
constexpr int TwipsPerPixel = 15;
}  // namespace twipsunit

constexpr int twips(int px) {
    return px * twipsunit::TwipsPerPixel;
}

// Nearest whole pixel; 15 is odd, so a twips value never lies exactly halfway.
constexpr int toPixels(int twips) {
    return twips >= 0 ? (twips + twipsunit::TwipsPerPixel / 2) / twipsunit::TwipsPerPixel
                      : -((-twips + twipsunit::TwipsPerPixel / 2) / twipsunit::TwipsPerPixel);
}
