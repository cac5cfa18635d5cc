// The About window of the audio editor.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace soundloft {

// The About window's controls, child widgets of the dialog.
struct frmAboutUi {
    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdOK = nullptr;
};

class frmAbout : public QDialog, private frmAboutUi {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // The window's controls, for the code and tests that drive it from outside.
    frmAboutUi& ui() { return *this; }
    const frmAboutUi& ui() const { return *this; }
};

// "Version 2.8.1" for version 2.8 revision 1.
QString versionText(int major, int minor, int revision);

}  // namespace soundloft
