// The About window: the editor's name and a short line from the language file.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class frmPaint;

// The About window's controls, owned by the dialog.
struct frmAboutUi {
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdOK = nullptr;
};

class frmAbout : public QDialog, private frmAboutUi {
    Q_OBJECT
public:
    frmAbout(const frmPaint& owner, QWidget* parent);

    // The window's controls, for the code and tests that drive it from outside.
    frmAboutUi& ui() { return *this; }
    const frmAboutUi& ui() const { return *this; }
};
