// The frame store and its six-thumbnail strip: redraw, navigation and frame selection.
#include "moviedit/workspace/frmPaint.h"

void frmPaint::connectStripHandlers() {}
