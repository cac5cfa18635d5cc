// Rules of the output settings panel, without widgets: the lists of the four boxes, the number checks,
// the audio rate's reduction to a listed rate, the 4:3 derivation and the evening of the output size.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace settings {

QStringList audioRates();     // kbps
QStringList videoRates();     // kbps
QStringList outputWidths();   // pixels
QStringList outputHeights();  // pixels

// A decimal number, blanks around it ignored: optional sign, digits with an optional fraction, an optional
// exponent. *value receives the number.
bool isNumeric(const QString& text, double* value = nullptr);

// Nearest whole number, an exact half going to the even neighbour.
double roundHalfEven(double value);

// The whole value of a numeric text; none when the text is not numeric or the value leaves 32 bits.
std::optional<int> wholeValue(const QString& text);

// The whole value of a numeric text when it lies from lo to hi: what the tools are given.
std::optional<long long> wholeValueIn(const QString& text, long long lo, long long hi);

// A box's text is acceptable when it is empty or a number whose whole value is 0 or more.
bool isAcceptable(const QString& text);

// The audio box's text after leaving it: "64" up to 96, "128" from 97; other texts stay.
QString listedAudioRate(const QString& text);

// An odd whole value becomes the number plus 1 (a fraction is kept); other texts stay.
QString madeEven(const QString& text);

// The 4:3 partner of a size, as a plain whole number; empty when the size has no whole value.
QString heightForWidth(const QString& widthText);
QString widthForHeight(const QString& heightText);

}  // namespace settings
