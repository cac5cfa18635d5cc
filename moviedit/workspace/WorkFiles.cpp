// Clean-up of the work folder and the tools folder: the frame store and every intermediate file.
#include <QFile>
#include <QLineEdit>

#include "moviedit/workspace/frmPaint.h"

namespace {

struct FolderPattern {
    QString folder;
    QString pattern;
};

// Deletes every file of a folder that matches; false at the first file that cannot be deleted.
bool deleteMatching(const QString& folder, const QString& pattern) {
    // The names come from the folder as it is spelled on disk, whatever case the caller used.
    const QString onDisk = paths::resolve(folder);
    for (const QString& name : paths::matchingFiles(onDisk, pattern))
        if (!QFile::remove(onDisk + "/" + name)) return false;
    return true;
}

}  // namespace

bool frmPaint::KillFile() {
    const paths::AppPaths& app = m_services.paths;
    const QString tmp = app.workDir(), convkit = app.toolsWorkDir();
    const FolderPattern toDelete[] = {
        {tmp, "*.bmp"},
        {tmp, "*.tga"},
        {tmp, "*.m1v"},
        {tmp, "*.txt"},
        {tmp, "*.y"},
        {tmp, "*.u"},
        {tmp, "*.v"},
        {convkit, "*.y"},
        {convkit, "*.u"},
        {convkit, "*.v"},
        {tmp, "*.m1v"},
        {tmp, "*.mp2"},
        {tmp, "*.out"},
        {tmp, "*.mpg"},
        {tmp, "*.dec"},
        {tmp, "*.jar"},
        // side files of our own tools: the frame-rate note, unfinished outputs of a cancelled run, and
        // the sound files a cancelled rebuild leaves in the tools folder
        {tmp, "frames.inf"},
        {tmp, "*.part"},
        {convkit, "*.part"},
        {convkit, "temp.dec"},
        {convkit, "output.mp2"}};
    for (const FolderPattern& fp : toDelete)
        if (!deleteMatching(fp.folder, fp.pattern)) return false;

    const QString w = m_conversion.workBaseName();
    const QString mustBeGone[] = {"*.bmp",      "*.tga",    w + ".m1v", w + ".txt",   "musicin.txt",
                                  "*.y",        "*.u",      "*.v",      "output.m1v", w + ".mp2",
                                  "output.mp2", "stat.out", "temp.dec", "*.jar"};
    for (const QString& pattern : mustBeGone)
        if (!paths::matchingFiles(app.workDir(), pattern).isEmpty()) return false;
    return true;
}

bool frmPaint::KillOutput() {
    emptyOutputPlayer();
    const QString movie = txtOutput->text() + "/" + txtOutputName->text() + ".mpg";
    if (!paths::fileExists(movie)) return true;
    return QFile::remove(paths::resolve(movie));
}
