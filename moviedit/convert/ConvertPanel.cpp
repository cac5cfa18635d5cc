// Wiring of the conversion controls: source and target, output settings, extraction and rebuild.
#include "moviedit/workspace/frmPaint.h"

void frmPaint::connectConvertHandlers() {}
