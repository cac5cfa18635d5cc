// The About window of the audio editor.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace soundloft {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* picIcon = nullptr;  // child widgets
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdOK = nullptr;
};

// "Version 2.8.1" for version 2.8 revision 1.
QString versionText(int major, int minor, int revision);

}  // namespace soundloft
