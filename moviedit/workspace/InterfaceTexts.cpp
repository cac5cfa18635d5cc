// Puts the language file's interface texts on the main window's controls at start-up.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "moviedit/workspace/frmPaint.h"

void frmPaint::ApplyInterfaceTexts(int number) {
    LoadLanguageStrings(m_services.paths.appDir(), number, &m_tables);
    const auto I = [this](int i) { return getInterfaceStr(i); };

    mnuFile->setTitle(I(0));
    mnuFileOpen->setText(I(2));
    mnuFileSaveFrameAs->setText(I(5));
    mnuFileExit->setText(I(8));
    mnuEdit->setTitle(I(9));
    mnuEditUndo->setText(I(10));
    mnuEditRedo->setText(I(11));
    mnuFormat->setTitle(I(12));
    mnuBorderStyle->setTitle(I(13));
    for (int i = 0; i < 5; ++i) mnuBorderStyleItem[i]->setText(I(14 + i));
    mnuForeColor->setText(I(19));
    mnuFillColor->setText(I(20));
    mnuFont->setText(I(21));
    mnuHelp->setTitle(I(22));
    mnuHelpAbout->setText(I(22));
    setWindowTitle(I(23));
    fraInputSource->setTitle(I(27));
    fraFrameSequence->setTitle(I(28));
    fraFrameEdittor->setTitle(I(29));
    lblSource->setText(I(32));
    lblOutput->setText(I(33));
    chkSameFolder->setText(I(34));
    lblOutputName->setText(I(35));
    lblSourcePlayer->setText(I(36));
    cmdBrowseSource->setText(I(37));
    cmdBrowseOutput->setText(I(37));
    cmdExtractFrames->setText(I(38));
    cmdFirstFrame->setText(I(39));
    cmdJumpBack->setText("< " + I(40));
    cmdBackFrame->setText(I(41));
    cmdForwardFrame->setText(I(42));
    cmdJumpForward->setText(I(40) + " >");
    cmdLastFrame->setText(I(43));
    fraPreviewOutput->setTitle(I(44));
    Frame3->setTitle(I(45));
    Label1->setText(I(46));
    Label4->setText(I(47));
    fraOutputMediaPlayer->setTitle(I(48));
    cmbSpeedReset->setText(I(49));
    cmbPreviewOutput->setText(I(50));
    fraConvert->setTitle(I(52));
    fraBitRate->setTitle(I(53) + " (kbps)");
    lblAudioBitRate->setText(I(54));
    lblVideoBitRate->setText(I(55));
    fraOutputSize->setTitle(I(56) + " (" + I(57) + ")");
    lblOutputWidth->setText(I(58));
    lblOutputHeight->setText(I(59));
    chkAspectRatio->setText("4:3 " + I(60));
    cmdSetting->setText(I(61));
    cmdSaveDefaults->setText(I(62));
    cmdConvert->setText(I(63));
    cmdSaveFrame->setToolTip(I(4));
    const int toolTips[][2] = {{4, 64},  {2, 65}, {5, 66},  {9, 67}, {6, 68},
                               {11, 69}, {7, 70}, {12, 71}, {8, 72}};
    for (const auto& t : toolTips) optTools[t[0]]->setToolTip(I(t[1]));
    fitCaptions();
}

// A translated caption may be longer than its design width: labels and check boxes grow to the right
// instead of cutting the text.
void frmPaint::fitCaptions() {
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!label->text().isEmpty() && label->sizeHint().width() > label->width())
            label->resize(label->sizeHint().width(), label->height());
    }
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        if (!box->text().isEmpty() && box->sizeHint().width() > box->width())
            box->resize(box->sizeHint().width(), box->height());
    }
}
