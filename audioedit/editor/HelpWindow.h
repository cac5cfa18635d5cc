// The help page, shown as HTML in a browser window of its own.
#pragma once

#include <QTextBrowser>

namespace soundloft {

// The help page in the application folder.
inline const QString kHelpFile = QStringLiteral("english.html");

class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // False when the page is missing; the window then stays as it was.
    bool showPage(const QString& path);
};

}  // namespace soundloft
