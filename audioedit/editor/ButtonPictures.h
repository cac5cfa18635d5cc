// The picture buttons' pictures, drawn in code: fifteen roles, each with a normal and a rollover picture,
// the speaker picture beside the volume knob and the program icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace soundloft {

// Picture numbers 1 to 15 of the two picture lists.
enum class Picture {
    Back = 1,
    Play,
    Stop,
    Pause,
    Step,
    Up,
    Down,
    DeleteItem,
    DeleteAll,
    End,
    MarkIn,
    MarkOut,
    Mp3,
    Wav,
    Set
};
constexpr int kPictureCount = 15;

// Picture number n of the normal (rollover false) or the rollover list.
QIcon buttonPicture(Picture picture, bool rollover);
QPixmap speakerPicture(int size);
QIcon programIcon();
// Frame n of the wait window's animation (drawn, then written as a GIF by the build tool).
QImage loadingFrame(int n, int count, QSize size);

}  // namespace soundloft
