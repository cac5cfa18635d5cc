// Output settings rules. Numbers are doubles as typed; whole values round ties to even.
#include "moviedit/convert/SettingsRules.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace settings {

QStringList audioRates() {
    return {"64", "128"};
}
QStringList videoRates() {
    return {"10", "30", "50", "100", "300", "600"};
}
QStringList outputWidths() {
    return {"80", "160", "240", "320", "352"};
}
QStringList outputHeights() {
    return {"80", "120", "180", "240", "288"};
}

namespace {

// Whole audio rates from 0 up to this value become the low listed rate, and higher ones the high
// rate. For example, "96.5" rounds half to even to 96 and gives "64", while "97.5" rounds to 98
// and gives "128".
constexpr int kLowAudioRateLimit = 96;  // up to here the low listed rate is taken

// Whole number text of a derived size, or empty when the source has none.
QString scaled(const QString& text, double divisor, double multiplier) {
    const std::optional<int> v = wholeValue(text);
    if (!v) return QString();
    const double r = roundHalfEven(static_cast<double>(*v) / divisor * multiplier);
    // A result beyond the int range gives empty text, just like text that is not numeric.
    if (std::fabs(r) > std::numeric_limits<int>::max()) return QString();
    return QString::number(static_cast<long long>(r));
}

}  // namespace

bool isNumeric(const QString& text, double* value) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch()) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Text such as "1e999" still matches the pattern, and this check turns away its infinite
    // value.
    if (!ok || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}

double roundHalfEven(double value) {
    const double down = std::floor(value);
    const double diff = value - down;
    // With the floor as the base, a negative half is handled too: -2.5 has the floor -3 and a
    // difference of 0.5, and fmod(-3, 2) is -1, so the result is -2.
    if (diff < 0.5) return down;
    if (diff > 0.5) return down + 1;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::optional<int> wholeValue(const QString& text) {
    double v = 0;
    if (!isNumeric(text, &v)) return std::nullopt;
    const double r = roundHalfEven(v);
    // The range is checked on the double so the cast to int below always fits.
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(r);
}

bool isAcceptable(const QString& text) {
    if (text.isEmpty()) return true;
    const std::optional<int> v = wholeValue(text);
    // "-0.4" rounds to zero and is accepted, while "-0.6" rounds to -1 and is not.
    return v && *v >= 0;
}

QString listedAudioRate(const QString& text) {
    if (text.isEmpty()) return text;
    const std::optional<int> v = wholeValue(text);
    if (!v) return text;
    return *v <= kLowAudioRateLimit ? audioRates().at(0) : audioRates().at(1);
}

QString madeEven(const QString& text) {
    if (text.isEmpty()) return text;
    const std::optional<int> v = wholeValue(text);
    double number = 0;
    // Oddness is judged on the rounded value, but the unrounded number gets the 1 added. So "3.2"
    // gives "4.2", "3.5" rounds to 4 and stays, and a negative odd value gives -1 here and stays.
    if (!v || *v % 2 != 1 || !isNumeric(text, &number)) return text;
    return QString::number(number + 1, 'g', 15);
}

QString heightForWidth(const QString& widthText) {
    // For example, a width of "320" gives a height of "240".
    return scaled(widthText, 4.0, 3.0);
}

QString widthForHeight(const QString& heightText) {
    return scaled(heightText, 3.0, 4.0);
}

std::optional<long long> wholeValueIn(const QString& text, long long lo, long long hi) {
    const std::optional<int> v = wholeValue(text);
    // Both bounds are inclusive, and the value is already limited to the int range by wholeValue.
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return *v;
}

}  // namespace settings
