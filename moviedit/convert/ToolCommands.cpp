// Tool command lines of the frame extraction and the rebuild.
#include "moviedit/convert/ToolCommands.h"

#include "platform/paths.h"

namespace toolcmd {

using paths::shellQuote;

namespace {

QString convkitTool(const QString& appDir, const char* name) {
    // Both the folder and the tool name are quoted together as a single shell word.
    return shellQuote(appDir + "/convkit/" + QString::fromLatin1(name));
}

QString imgConvertTool(const QString& appDir) {
    return shellQuote(appDir + "/tmp/imgconvert");
}

}  // namespace

QString aviConv(const QString& appDir, const QString& source, const QString& target) {
    return convkitTool(appDir, "aviconv") + " " + shellQuote(source) + " " + shellQuote(target);
}

QString mpvDecode(const QString& appDir, const QString& workBaseName) {
    // "f%d" is quoted so the shell passes the pattern unchanged and the tool fills in the frame
    // numbers. The line ends in a blank.
    return convkitTool(appDir, "mpvdecode") + " -b " + shellQuote(workBaseName + ".mpg") + " -f -o2 " +
           shellQuote(QStringLiteral("f%d")) + " ";
}

QString imgConvert(const QString& appDir, bool overwrite) {
    // The quoted "f*.tga" is not expanded by the shell: the tool receives the pattern itself. The
    // switch is added only when overwriting.
    return imgConvertTool(appDir) + "  -Q -w " + shellQuote(QStringLiteral("f*.tga")) +
           (overwrite ? QStringLiteral(" -o") : QString());
}

RebuildCommands::RebuildCommands(QString appDir, QString workDir, QString baseName)
    : m_app(std::move(appDir)), m_work(std::move(workDir)), m_base(std::move(baseName)) {}

QString RebuildCommands::tool(const char* name) const {
    // The trailing blank lets each caller append its first argument directly.
    return convkitTool(m_app, name) + " ";
}

QString RebuildCommands::framesToTga() const {
    // Unlike imgConvert, this conversion always replaces the existing files.
    return imgConvertTool(m_app) + "  -a " + shellQuote(QStringLiteral("f*.bmp")) + " -o";
}

QString RebuildCommands::encodeTga() const {
    return tool("tgaencode") + "-v1 -t0 " + shellQuote(QString::fromLatin1(kEncoderControlFile)) + " " +
           shellQuote(QStringLiteral("f%d.tga")) + " " + shellQuote(m_base + ".m1v");
}

QString RebuildCommands::splitVideo() const {
    // The split runs differ only in the stream selector and the output name. The work folder path
    // is joined here, not taken from the folder the tool runs in.
    return tool("streamsplit") + shellQuote(m_work + "/" + m_base + ".mpg") + " 0xe0  " +
           shellQuote(m_base + ".m1v");
}

QString RebuildCommands::decodeVideo() const {
    // The redirection stays unquoted so the interpreter appends the tool's standard output to
    // debug.txt in the folder it runs in.
    return tool("mpvdecode") + "-b " + shellQuote(m_base + ".m1v") + " -f -o0 " +
           shellQuote(QStringLiteral("f%d")) + " >> debug.txt";
}

QString RebuildCommands::scaleFrames(const QString& width, const QString& height, const QString& videoRate,
                                     const QString& audioRate) const {
    // Each size and rate is quoted on its own, so box text with blanks still stays a single
    // argument.
    return tool("framescale") + shellQuote(QStringLiteral("f%d")) + " " + shellQuote(m_base) + " " +
           shellQuote(width) + " " + shellQuote(height) + " " + shellQuote(videoRate) + " " +
           shellQuote(audioRate);
}

QString RebuildCommands::encodeVideo(const QString& parameterFile) const {
    return tool("mpvencode") + shellQuote(parameterFile) + " " + shellQuote(QStringLiteral("output.m1v"));
}

QString RebuildCommands::splitSound() const {
    return tool("streamsplit") + shellQuote(m_work + "/" + m_base + ".mpg") + " 0xc0  " +
           shellQuote(m_base + ".mp2") + " >> debug.txt";
}

QString RebuildCommands::decodeSound() const {
    return tool("mp2decode") + "-A " + shellQuote(m_work + "/" + m_base + ".mp2") + " " +
           shellQuote(QStringLiteral("temp.dec"));
}

QString RebuildCommands::encodeSound(const QString& audioRate) const {
    // This reads temp.dec, so decodeSound must run before it in the same folder.
    return tool("mp2encode") + "-l 2 -b " + shellQuote(audioRate) + " " +
           shellQuote(QStringLiteral("temp.dec")) + " " + shellQuote(QStringLiteral("output.mp2"));
}

QString RebuildCommands::multiplex(bool withSound) const {
    // Without sound, only the video stream is multiplexed into output.mpg.
    return tool("sysmux") + (withSound ? shellQuote(QStringLiteral("output.mp2")) + " " : QString()) +
           shellQuote(QStringLiteral("output.m1v")) + " " + shellQuote(QStringLiteral("output.mpg"));
}

}  // namespace toolcmd
