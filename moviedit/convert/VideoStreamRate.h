// The bit rate a finished movie's video reached: the size of its MPEG-1 video stream over its length, the
// length being its pictures at the picture rate its sequence header gives. Plain rules without widgets.
#pragma once

#include <QString>
#include <atomic>
#include <optional>

namespace streamrate {

// How far above the rate asked a movie's video may come out before the conversion says so.
inline constexpr double kTolerance = 0.15;

struct VideoStream {
    qint64 bytes = 0;              // the whole stream as carried, headers and stuffing included
    qint64 pictures = 0;           // picture start codes
    double picturesPerSecond = 0;  // from the first sequence header
    double kbps() const { return bytes * 8.0 * picturesPerSecond / pictures / 1000.0; }
};

// Reads the first video stream of an MPEG system stream (a movie as the conversion delivers it) to its end.
// None when it is not a regular file that can be read, or its video holds no sequence header with a
// picture rate, or no picture, or when stop (looked at before each block is read) became true.
std::optional<VideoStream> measureMovie(const QString& path, const std::atomic<bool>* stop = nullptr);

// True when a reached rate lies more than kTolerance above the rate asked.
bool aboveAsked(double reachedKbps, long long askedKbps);

}  // namespace streamrate
