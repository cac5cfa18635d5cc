// The audio editor's fixed files on drive C: the working file, the segment file, the staging copy of a
// WAV save, and the list folder with the join's staging file; and the steps that put a finished file in the
// place of a user's file.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/dialogs.h"

class QWidget;

namespace soundloft {

struct EditorFiles {
    QString WorkingWave;  // C:\temp.wav
    QString SegmentWave;  // c:\temp2.wav
    QString SaveStaging;  // c:\tempsave.wav
    // What an open decodes into; it takes the working file's place once it is whole.
    QString DecodeStaging;  // c:\tempdecode.wav
    QString ListFolder;     // C:\temp
    QString ConcatWave;     // C:\temp\concat.wav

    // Maps the names onto the drive-C folder of this user.
    static EditorFiles onDriveC();
};

// Item names whose list file would be one of the program's own files in the list folder.
QStringList reservedSegmentNames(const EditorFiles& files);

// Puts a copy of source in the place of target through a staging file of its own beside it, so that the
// target stays as it was until every byte of the copy is on disk. Empty when done, else which file and why
// not.
QString replaceFile(const QString& source, const QString& target);
// True when both paths name one file, by whatever way of writing its path (see fileio::sameFile).
bool isSameFile(const QString& a, const QString& b);
// Whether a save may write target: yes when nothing is there yet; a file that is there is replaced only when
// the user answers Yes to question (the file follows on its own line, then note when given). No is the
// default button, so that Enter keeps the file.
bool mayReplace(dlg::Dialogs& dialogs, QWidget* parent, const QString& title, const QString& target,
                const QString& question, const QString& note = QString());
// A failure on a working file told as the failure of the user's file it was to become: "staging: why"
// becomes "target: why". Other failures stay as they are.
QString asFailureOf(const QString& target, const QString& staging, const QString& failure);
// Renames a finished file over its target in one step, so that no moment exists without either. Empty when
// done, else why not.
QString moveOver(const QString& finished, const QString& target);

}  // namespace soundloft
