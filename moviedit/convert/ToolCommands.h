// Command lines of the outside tools, as the interpreter receives them. Every path and file pattern is
// single-quoted for the shell, so a name can never change what the command does.
#pragma once

#include <QString>

namespace toolcmd {

// The encoder's control file: shipped in the application's work folder, read from the folder it runs in.
inline constexpr char kEncoderControlFile[] = "ipb.ctl";

// appDir is the application folder's short form; the tools lie in its convkit/ and tmp/ folders.
QString aviConv(const QString& appDir, const QString& source, const QString& target);  // movie -> target
QString mpvDecode(const QString& appDir, const QString& workBaseName);  // <base>.mpg -> f0.tga, f1.tga, ...
QString imgConvert(const QString& appDir, bool overwrite);              // f*.tga -> f*.bmp

// The rebuild's runs. Each works in the folder it is started in, except where it names the work folder.
// The numbers come from editable boxes and from video.ini: quoted like the paths, they can never be more
// than one argument.
class RebuildCommands {
public:
    // appDir and workDir are short forms; baseName names the work files of the run (<base>.m1v, ...).
    RebuildCommands(QString appDir, QString workDir, QString baseName);

    QString framesToTga() const;  // f*.bmp -> f*.tga, replacing them
    QString encodeTga() const;    // f%d.tga -> <base>.m1v
    QString splitVideo() const;   // <work>/<base>.mpg -> <base>.m1v
    QString decodeVideo() const;  // <base>.m1v -> f0.Y, f0.U, f0.V, f1.Y, ...
    QString scaleFrames(const QString& width, const QString& height, const QString& videoRate,
                        const QString& audioRate) const;      // -> <base>.txt, the encoder's parameter file
    QString encodeVideo(const QString& parameterFile) const;  // -> output.m1v
    QString splitSound() const;                               // <work>/<base>.mpg -> <base>.mp2
    QString decodeSound() const;                              // <work>/<base>.mp2 -> temp.dec
    QString encodeSound(const QString& audioRate) const;      // temp.dec -> output.mp2
    QString multiplex(bool withSound) const;                  // [output.mp2] output.m1v -> output.mpg

private:
    QString tool(const char* name) const;  // a convkit tool's quoted path and a blank
    QString m_app, m_work, m_base;
};

}  // namespace toolcmd
