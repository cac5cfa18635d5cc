// The audio editor's fixed files on drive C: the working file, the segment file, the staging copy of a
// WAV save, and the list folder with the join's staging file.
#pragma once

#include <QString>
#include <QStringList>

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

// Item names whose list file would be one of the program's own files in the list folder.
QStringList reservedSegmentNames(const EditorFiles& files);

}  // namespace soundloft
