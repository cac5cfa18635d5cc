// The About window: the editor's name and a short line from the language file.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class frmPaint;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(const frmPaint& owner, QWidget* parent);

    QLabel* Label1 = nullptr;  // owned by the dialog
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdOK = nullptr;
};
