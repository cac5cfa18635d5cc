// The canvas and its drawing tools.
#include "moviedit/workspace/frmPaint.h"

void frmPaint::connectPaintHandlers() {}

void frmPaint::picPaint_DblClick() {}
