// Fixed file names of the audio editor.
#include "audioedit/editor/EditorFiles.h"

#include <QFileInfo>

#include "platform/paths.h"

namespace soundloft {

EditorFiles EditorFiles::onDriveC() {
    EditorFiles f;
    f.WorkingWave = paths::fromWindowsPath("C:\\temp.wav");
    f.SegmentWave = paths::fromWindowsPath("c:\\temp2.wav");
    f.SaveStaging = paths::fromWindowsPath("c:\\tempsave.wav");
    f.ListFolder = paths::fromWindowsPath("C:\\temp");
    f.ConcatWave = paths::fromWindowsPath("C:\\temp\\concat.wav");
    return f;
}

QStringList reservedSegmentNames(const EditorFiles& files) {
    const QFileInfo concat(files.ConcatWave);
    if (QFileInfo(files.ListFolder).absoluteFilePath() != concat.absolutePath()) return {};
    return {concat.completeBaseName()};
}

}  // namespace soundloft
