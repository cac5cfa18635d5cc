// Pictures of the tool box buttons, drawn in code so they scale with the buttons and need no files.
#pragma once

#include <QIcon>

// The icon of tool button `index` (2 eraser, 4 pencil, 5 line, 6 rectangle, 7 ellipse, 8 text, 9 arrow,
// 11 rounded rectangle, 12 polygon); a null icon for other numbers.
QIcon toolIcon(int index);
// The "save current frame" button's picture.
QIcon saveFrameIcon();
