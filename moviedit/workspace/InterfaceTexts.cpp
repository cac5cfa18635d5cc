// Puts the language file's interface texts on the main window's controls at start-up.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/frmPaint.h"

// The language file is loaded into m_tables first, so every getInterfaceStr call below reads the
// new tables; the texts are applied whatever the load returned, and its problem text goes back to
// the caller.
QString frmPaint::ApplyInterfaceTexts(int number) {
    const QString problem = LoadLanguageStrings(m_services.paths.appDir(), number, &m_tables);
    const auto I = [this](int i) { return getInterfaceStr(i); };

    mnuFile->setTitle(I(kTextFileMenu));
    mnuFileOpen->setText(I(kTextOpen));
    mnuFileSaveFrameAs->setText(I(kTextSaveFrameAs));
    mnuFileExit->setText(I(kTextExit));
    mnuEdit->setTitle(I(kTextEditMenu));
    mnuEditUndo->setText(I(kTextUndo));
    mnuEditRedo->setText(I(kTextRedo));
    mnuFormat->setTitle(I(kTextFormatMenu));
    mnuBorderStyle->setTitle(I(kTextBorderStyle));
    // The five border style items take five consecutive text ids starting at
    // kTextFirstBorderStyle.
    for (int i = 0; i < 5; ++i) mnuBorderStyleItem[i]->setText(I(kTextFirstBorderStyle + i));
    mnuForeColor->setText(I(kTextForeColor));
    mnuFillColor->setText(I(kTextFillColor));
    mnuFont->setText(I(kTextFont));
    // The Help menu's title and its only item share the About text.
    mnuHelp->setTitle(I(kTextAbout));
    mnuHelpAbout->setText(I(kTextAbout));
    setWindowTitle(I(kTextMainTitle));
    fraInputSource->setTitle(I(kTextInputSource));
    fraFrameSequence->setTitle(I(kTextFrameSequence));
    fraFrameEdittor->setTitle(I(kTextFrameEditor));
    lblSource->setText(I(kTextSourceFile));
    lblOutput->setText(I(kTextOutputFolder));
    chkSameFolder->setText(I(kTextSameAsSource));
    lblOutputName->setText(I(kTextOutputName));
    lblSourcePlayer->setText(I(kTextSourcePlayer));
    cmdBrowseSource->setText(I(kTextBrowse));
    cmdBrowseOutput->setText(I(kTextBrowse));
    cmdExtractFrames->setText(I(kTextExtractFrames));
    cmdFirstFrame->setText(I(kTextFirst));
    // The arrows are added around the translated word and are not part of the language file.
    cmdJumpBack->setText("< " + I(kTextJump));
    cmdBackFrame->setText(I(kTextBackward));
    cmdForwardFrame->setText(I(kTextForward));
    cmdJumpForward->setText(I(kTextJump) + " >");
    cmdLastFrame->setText(I(kTextEnd));
    fraPreviewOutput->setTitle(I(kTextPreviewOutput));
    Frame3->setTitle(I(kTextSpeed));
    Label1->setText(I(kTextFast));
    Label4->setText(I(kTextSlow));
    fraOutputMediaPlayer->setTitle(I(kTextOutput));
    cmbSpeedReset->setText(I(kTextReset));
    cmbPreviewOutput->setText(I(kTextStart));
    fraConvert->setTitle(I(kTextConvertMovie));
    // The unit stays untranslated; the output size's unit, by contrast, comes from the language
    // file.
    fraBitRate->setTitle(I(kTextBitRate) + " (kbps)");
    lblAudioBitRate->setText(I(kTextAudio));
    lblVideoBitRate->setText(I(kTextVideo));
    fraOutputSize->setTitle(I(kTextOutputSize) + " (" + I(kTextPixels) + ")");
    lblOutputWidth->setText(I(kTextWidth));
    lblOutputHeight->setText(I(kTextHeight));
    // The ratio itself is fixed text in front of the translated words.
    chkAspectRatio->setText("4:3 " + I(kTextAspectRatio));
    cmdSetting->setText(I(kTextSettings));
    cmdSaveDefaults->setText(I(kTextSetAsDefault));
    cmdConvert->setText(I(kTextConvert));
    // The save button has no caption here, only a tooltip.
    cmdSaveFrame->setToolTip(I(kTextSaveFrame));
    // Pairs of optTools index and text id; the indices are not consecutive, and tool buttons not
    // listed keep whatever tooltip they had.
    const int toolTips[][2] = {{4, kTextPencil},  {2, kTextEraser},    {5, kTextLine},
                               {9, kTextArrow},   {6, kTextRectangle}, {11, kTextRoundedRectangle},
                               {7, kTextEllipse}, {12, kTextPolygon},  {8, kTextTextTool}};
    for (const auto& t : toolTips) optTools[t[0]]->setToolTip(I(t[1]));
    // Runs last so that every size hint already measures the new texts.
    fitCaptions();
    return problem;
}

// A translated caption may be longer than its design width: labels and check boxes grow to the right
// instead of cutting the text.
void frmPaint::fitCaptions() {
    // Only widens, never narrows, keeps the height and skips empty captions; the whole child tree
    // is searched, not only direct children.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!label->text().isEmpty() && label->sizeHint().width() > label->width())
            label->resize(label->sizeHint().width(), label->height());
    }
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        if (!box->text().isEmpty() && box->sizeHint().width() > box->width())
            box->resize(box->sizeHint().width(), box->height());
    }
}
