// The audio editor's fixed files on drive C: the working file, the segment file, the staging copy of a
// WAV save, and the list folder with the join's staging file.
#pragma once

#include <QString>

namespace soundloft {

struct EditorFiles {
    QString WorkingWave;  // C:\temp.wav
    QString SegmentWave;  // c:\temp2.wav
    QString SaveStaging;  // c:\tempsave.wav
    QString ListFolder;   // C:\temp
    QString ConcatWave;   // C:\temp\concat.wav

    // Maps the names onto the drive-C folder of this user.
    static EditorFiles onDriveC();
};

}  // namespace soundloft
