// Help window: a text browser over the help page.
#include "audioedit/editor/HelpWindow.h"

#include <QFileInfo>
#include <QUrl>

namespace soundloft {

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setObjectName("HelpWindow");
    setWindowFlag(Qt::Window);
    setWindowTitle("Orvane MP3 Editor - Help");
    setOpenExternalLinks(false);
    resize(640, 520);
}

bool HelpWindow::showPage(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    setSource(QUrl::fromLocalFile(path));
    show();
    raise();
    return true;
}

}  // namespace soundloft
