// Tool command lines of the frame extraction.
#include "moviedit/convert/ToolCommands.h"

#include "platform/paths.h"

namespace toolcmd {

using paths::shellQuote;

QString aviConv(const QString& appDir, const QString& source) {
    return shellQuote(appDir + "/convkit/aviconv") + " " + shellQuote(source);
}

QString mpvDecode(const QString& appDir, const QString& workBaseName) {
    return shellQuote(appDir + "/convkit/mpvdecode") + " -b " + shellQuote(workBaseName + ".mpg") +
           " -f -o2 " + shellQuote(QStringLiteral("f%d")) + " ";
}

QString imgConvert(const QString& appDir, bool overwrite) {
    return shellQuote(appDir + "/tmp/imgconvert") + "  -Q -w " + shellQuote(QStringLiteral("f*.tga")) +
           (overwrite ? QStringLiteral(" -o") : QString());
}

}  // namespace toolcmd
