// Command lines of the outside tools, as the interpreter receives them. Every path and file pattern is
// single-quoted for the shell, so a name can never change what the command does.
#pragma once

#include <QString>

namespace toolcmd {

// The encoder's control file: shipped in the application's work folder, read from the folder it runs in.
inline constexpr char kEncoderControlFile[] = "ipb.ctl";

// appDir is the application folder's short form; the tools lie in its convkit/ and tmp/ folders.
QString aviConv(const QString& appDir, const QString& source);          // movie -> <folder>/<base>.mpg
QString mpvDecode(const QString& appDir, const QString& workBaseName);  // <base>.mpg -> f0.tga, f1.tga, ...
QString imgConvert(const QString& appDir, bool overwrite);              // f*.tga -> f*.bmp

}  // namespace toolcmd
