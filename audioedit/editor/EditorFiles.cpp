// Fixed file names of the audio editor and the steps that replace a file whole.
#include "audioedit/editor/EditorFiles.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/fileio.h"
#include "platform/paths.h"

namespace soundloft {

// Each fixed name is passed to paths::fromWindowsPath as written; the case of the drive letter
// differs between entries.
EditorFiles EditorFiles::onDriveC() {
    EditorFiles f;
    f.WorkingWave = paths::fromWindowsPath("C:\\temp.wav");
    f.SegmentWave = paths::fromWindowsPath("c:\\temp2.wav");
    f.SaveStaging = paths::fromWindowsPath("c:\\tempsave.wav");
    f.DecodeStaging = paths::fromWindowsPath("c:\\tempdecode.wav");
    f.ListFolder = paths::fromWindowsPath("C:\\temp");
    f.ConcatWave = paths::fromWindowsPath("C:\\temp\\concat.wav");
    return f;
}

// The join file's base name is reserved only when that file lies directly in the list folder,
// compared by absolute path; otherwise the list is empty. C:\temp with C:\temp\concat.wav gives
// {"concat"}.
QStringList reservedSegmentNames(const EditorFiles& files) {
    const QFileInfo concat(files.ConcatWave);
    if (QFileInfo(files.ListFolder).absoluteFilePath() != concat.absolutePath()) return {};
    return {concat.completeBaseName()};
}

// A missing source is reported by name before any copy begins, so the target is left untouched.
// Otherwise the result is empty on success, or the reason copyWhole gave.
QString replaceFile(const QString& source, const QString& target) {
    if (!QFile::exists(source)) return source + ": the file is missing";
    QString why;
    return fileio::copyWhole(source, target, &why) ? QString() : why;
}

bool isSameFile(const QString& a, const QString& b) {
    return fileio::sameFile(a, b);
}

bool mayReplace(dlg::Dialogs& dialogs, QWidget* parent, const QString& title, const QString& target,
                const QString& question, const QString& note) {
    // A folder of that name is not replaced: the save itself reports that it cannot write there.
    const QFileInfo there(target);
    // Returns true at once, with no dialog, when nothing is at target.
    if (!there.exists() || there.isDir()) return true;
    QString text = question + "\n\n" + target;
    if (!note.isEmpty()) text += "\n\n" + note;
    // The flag values are added to form the dialog style. Any answer other than Yes, including
    // closing the box, refuses the replace.
    return dialogs.msgBox(parent, text, dlg::YesNo + dlg::Exclamation + dlg::DefaultButton2, title) ==
           dlg::Yes;
}

// Only a failure that begins with exactly "staging: " is rewritten. mid drops just that prefix, so
// the reason after it stays unchanged.
QString asFailureOf(const QString& target, const QString& staging, const QString& failure) {
    const QString prefix = staging + QStringLiteral(": ");
    return failure.startsWith(prefix) ? target + ": " + failure.mid(prefix.size()) : failure;
}

// std::rename returns 0 on success. On failure, errno is read straight away, and the strerror text
// is decoded from the local 8-bit encoding.
QString moveOver(const QString& finished, const QString& target) {
    if (std::rename(QFile::encodeName(finished).constData(), QFile::encodeName(target).constData()) == 0)
        return QString();
    return target + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace soundloft
