// About window: program title, version and a description, closed with OK.
#include "audioedit/editor/frmAbout.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "audioedit/editor/ButtonPictures.h"
#include "audioedit/editor/ProgramVersion.h"
#include "audioedit/editor/frmWriteWave.h"
#include "platform/twips.h"

namespace soundloft {

// The numbers are written as they are, with no padding: 2, 10 and 0 give "Version 2.10.0".
QString versionText(int major, int minor, int revision) {
    return QString("Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

// The hints ask for a fixed-size window whose title bar carries only a close button.
frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("frmAbout");
    setWindowTitle("About " + kProgramTitle);
    // Every size and position here is given in the units toPixels takes, so the whole layout
    // converts the same way.
    setFixedSize(toPixels(5730), toPixels(2625));
    // Converts all four values through toPixels, so each call below can give its box in the same
    // units as the window's size.
    const auto place = [](QWidget* w, int l, int t, int width, int height) {
        w->setGeometry(toPixels(l), toPixels(t), toPixels(width), toPixels(height));
    };
    picIcon = new QLabel(this);
    picIcon->setPixmap(programIcon().pixmap(32, 32));
    // The picture stays 32 by 32 pixels; the label's box only sets where it sits and how much room
    // it has.
    place(picIcon, 240, 240, 540, 540);
    lblTitle = new QLabel(kProgramTitle, this);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    // The title is two points larger than the label's default font.
    titleFont.setPointSize(titleFont.pointSize() + 2);
    lblTitle->setFont(titleFont);
    place(lblTitle, 1050, 240, 4455, 375);
    lblVersion = new QLabel(versionText(kVersionMajor, kVersionMinor, kVersionRevision), this);
    place(lblVersion, 1050, 660, 4455, 255);
    lblDescription = new QLabel("Cut, join and convert sound files; record from the sound card.", this);
    // Wrapping lets the description run onto more lines inside its taller box.
    lblDescription->setWordWrap(true);
    place(lblDescription, 1050, 960, 4455, 495);
    Label1 = new QLabel("Questions and suggestions: the Orvane team.", this);
    place(Label1, 1050, 1500, 4455, 255);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet("QFrame { color: gray; }");
    place(line, 120, 1800, 5490, 30);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    // Being the default button, OK takes Enter, which closes the dialog through accept.
    cmdOK->setDefault(true);
    place(cmdOK, 4320, 1980, 1260, 375);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // primaryScreen can be null, so the dialog is only centred when there is a screen; rect()
    // already has the fixed size, so the centres line up.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

}  // namespace soundloft
