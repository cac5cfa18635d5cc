// Each source file of the paint editor wires its own controls; the canvas file calls these.
#pragma once

class frmPaint;

namespace paint {
void connectTextBox(frmPaint& w);         // TextTool.cpp
void connectDrawingOptions(frmPaint& w);  // DrawingOptions.cpp
}  // namespace paint
