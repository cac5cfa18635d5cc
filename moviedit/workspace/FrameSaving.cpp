// Saving the canvas: the save routine behind the save question.
#include "moviedit/workspace/frmPaint.h"
#include "platform/picturebox.h"

void frmPaint::SaveCurrentFrame() {}
