// The decoder's header layout, time texts and the go-to arithmetic.
#include "audioedit/editor/WaveRules.h"

#include <algorithm>
#include <cmath>

namespace soundloft {

namespace {

// Any typed number is accepted, so each product of the go-to sum is held within a quarter of the 64-bit
// range before it is converted; the sum of three cannot overflow then, and a huge time is simply past the
// end.
constexpr double kGoToLimitMs = static_cast<double>(INT64_MAX / 4);

}  // namespace

bool waveLayoutFits(int channels, int sampleRate, bool eightBit) {
    if (channels < 1 || channels > INT16_MAX || sampleRate < 1) return false;
    const int64_t blockAlign = int64_t{channels} * (eightBit ? 1 : 2);
    return blockAlign <= INT16_MAX && blockAlign * sampleRate <= INT32_MAX;
}

WaveHeader makeWaveHeader(int channels, int sampleRate, bool eightBit) {
    if (!waveLayoutFits(channels, sampleRate, eightBit)) return WaveHeader();
    return wav::pcmHeader(channels, sampleRate, eightBit ? 8 : 16);
}

int64_t roundedSeconds(int64_t ms) {
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(ms) / 1000.0));
}

QString secondsText(int64_t seconds) {
    const int64_t s = seconds < 0 ? 0 : seconds;
    return QString("%1:%2:%3")
        .arg((s / 3600) % 24, 2, 10, QChar('0'))
        .arg((s / 60) % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

QString timeText(int64_t ms) {
    return secondsText(roundedSeconds(ms));
}

double leadingNumber(const QString& text) {
    QString digits;
    bool seenDigit = false;
    bool seenPoint = false;
    for (const QChar c : text) {
        if (c == ' ' || c == '\t') continue;
        if (digits.isEmpty() && (c == '-' || c == '+')) {
            digits += c;
        } else if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            seenDigit = true;
        } else if (c == '.' && !seenPoint) {
            digits += c;
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit) return 0.0;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? value : 0.0;
}

int64_t goToTarget(const QString& hours, const QString& minutes, const QString& seconds) {
    const auto part = [](const QString& text, double unitMs) {
        const double ms = std::nearbyint(leadingNumber(text) * unitMs);
        return static_cast<int64_t>(std::clamp(ms, -kGoToLimitMs, kGoToLimitMs));
    };
    return part(hours, 1000.0 * 60 * 60) + part(minutes, 1000.0 * 60) + part(seconds, 1000.0);
}

CutRange tailCut(int64_t markOut, int64_t length) {
    return {std::min(markOut, length), length};
}

CutRange headCut(int64_t markIn) {
    return {0, markIn};
}

}  // namespace soundloft
