// Captions of a long operation's steps: "label (n/total)..." in the progress window, and the main
// window's title followed by the extraction label's form in both modes.
#pragma once

#include <QString>

namespace captions {

// "label (n/total)": the step as an error message names it.
inline QString stepName(const QString& label, int step, int total) {
    return label + QStringLiteral(" (%1/%2)").arg(step).arg(total);
}

inline QString stepText(const QString& label, int step, int total) {
    return stepName(label, step, total) + QStringLiteral("...");
}

// extracting: frame extraction (else conversion); labels are the extraction and conversion step labels.
inline QString progressCaption(bool extracting, int step, int extractTotal, int convertTotal,
                               const QString& extractLabel, const QString& convertLabel) {
    return extracting ? stepText(extractLabel, step, extractTotal)
                      : stepText(convertLabel, step, convertTotal);
}

inline QString mainCaption(bool extracting, int step, int extractTotal, int convertTotal,
                           const QString& title, const QString& extractLabel) {
    return title + " - " + stepText(extractLabel, step, extracting ? extractTotal : convertTotal);
}

// The progress bar's next value: a full bar starts again, otherwise it grows by one step.
inline int nextBarValue(int value, int step, int maximum) {
    return value == maximum ? 0 : value + step;
}

}  // namespace captions
