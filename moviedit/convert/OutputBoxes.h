// The output panel's four number boxes, the one list of them: in the order video.ini records them, each
// with the values its list offers, the text that names it in messages, the range the tools accept and the
// rebuild input it fills.
#pragma once

#include <QStringList>

#include "moviedit/TextIds.h"
#include "moviedit/convert/RebuildPlan.h"
#include "moviedit/convert/SettingsRules.h"
#include "moviedit/workspace/frmPaintUi.h"
#include "shared/outputlimits.h"

struct OutputBox {
    QComboBox* frmPaintUi::*box;
    QStringList (*listed)();
    int label;         // interface text
    long long lo, hi;  // what the tools accept
    bool pixels;       // the unit: pixels, else kbit/s
    QString RebuildInputs::*input;
};

inline const OutputBox kOutputBoxes[] = {
    {&frmPaintUi::cmbAudioRate, settings::audioRates, kTextAudio, outputlimits::kMinAudioKbps,
     outputlimits::kMaxAudioKbps, false, &RebuildInputs::audioRate},
    {&frmPaintUi::cmbVideoRate, settings::videoRates, kTextVideo, outputlimits::kMinVideoKbps,
     outputlimits::kMaxVideoKbps, false, &RebuildInputs::videoRate},
    {&frmPaintUi::cmbOutputWidth, settings::outputWidths, kTextWidth, outputlimits::kMinOutputSide,
     outputlimits::kMaxOutputSide, true, &RebuildInputs::width},
    {&frmPaintUi::cmbOutputHeight, settings::outputHeights, kTextHeight, outputlimits::kMinOutputSide,
     outputlimits::kMaxOutputSide, true, &RebuildInputs::height},
};
