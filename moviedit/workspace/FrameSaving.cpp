// Saving the canvas: the "Save Current Frame" button into the frame store, Save As to a BMP or JPEG file,
// the save routine behind the save question, and File > Open, which asks that question first.
#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/Captions.h"
#include "moviedit/workspace/FrameSaveNames.h"
#include "moviedit/workspace/JpegWriter.h"
#include "moviedit/workspace/cDIBSection.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/handlerguard.h"
#include "platform/picturebox.h"

void frmPaint::connectSavingHandlers() {
    connect(cmdSaveFrame, &QPushButton::clicked, this, &frmPaint::cmdSaveFrame_Click);
    connect(mnuFileSaveFrameAs, &QAction::triggered, this, &frmPaint::mnuFileSaveFrameAs_Click);
    connect(mnuFileOpen, &QAction::triggered, this, &frmPaint::mnuFileOpen_Click);
}

void frmPaint::cmdSaveFrame_Click() {
    // With an empty store there is no frame to save.
    if (m_frames.count() < 1) return;
    // An exception's text is shown with the error code; a plain saveBmp failure below shows the
    // code alone.
    const auto failed = [this](const QString& text) { ShowErrorCode(kCodeSaveFailed, text); };
    handler::guarded(failed, [&] {
        // The frame's name becomes its store file. A later SaveCurrentFrame therefore writes back
        // there, as a bitmap unless the store name ends in a JPEG extension.
        m_frames.setFrameFileName(getSavingPath());
        if (!picPaint->surface().saveBmp(m_frames.frameFileName())) {
            ShowErrorCode(kCodeSaveFailed);
            return;
        }
        m_frames.savedIntoStore();
        // This redraws the strip and then resets undo, sets the image buffer and marks the frame
        // clean; it stops after the redraw if the strip ends early.
        ResizeAndDisplayFrameSeq();
        setFrameEditorCaption();
    });
}

void frmPaint::SaveCurrentFrame() {
    const QString frameFileName = m_frames.frameFileName();
    if (frameFileName.isEmpty()) {
        // Save As returns here once a name is set, so there is no loop. It does nothing if the
        // store is empty or the dialog is cancelled.
        mnuFileSaveFrameAs_Click();
        return;
    }
    const auto failed = [this](const QString& text) { ShowErrorCode(kCodeSaveFailed, text); };
    handler::guarded(failed, [&] {
        // A JPEG name goes through a DIB copy of the canvas at quality 90; any other name is
        // written as a bitmap.
        if (framesave::isJpegName(frameFileName)) {
            cDIBSection dib;
            dib.CreateFromPicture(picPaint->surface().image());
            const bool written = SaveJPG(
                dib, frameFileName, framesave::kJpegQuality, [this](int message, const QString& detail) {
                    msgBox(getErrorMsg(message) + detail, dlg::OKOnly + dlg::Critical, appTitle());
                });
            if (!written) return;  // the writer has said why; the frame stays dirty
        } else if (!picPaint->surface().saveBmp(frameFileName)) {
            ShowErrorCode(kCodeSaveFailed);
            return;
        }
        // The frame is marked clean only after a successful write, so a failure leaves it dirty
        // for the next save question.
        m_frames.markClean();
    });
}

void frmPaint::mnuFileSaveFrameAs_Click() {
    if (m_frames.count() < 1) return;
    // Returning false makes an exception count as not named, so no save follows.
    const auto failed = [this](const QString&) {
        ShowErrorCode(kCodeSaveFailed);
        return false;
    };
    const bool named = handler::guarded(failed, [&] {
        dlg::CommonDialogState& frameSaveDialog = m_frames.saveDialog();
        // For current frame 3 the title is the caption without its access key, then " (", the
        // frame word, " 3)".
        frameSaveDialog.dialogTitle = captions::withoutMnemonic(getInterfaceStr(kTextSaveFrameAs)) + " (" +
                                      getInterfaceStr(kTextFrame) + " " +
                                      QString::number(m_frames.current()) + ")";
        frameSaveDialog.filter = framesave::kFilter;
        // The offered name has no picture extension, so the chosen filter supplies it.
        frameSaveDialog.fileName = framesave::offeredName(frameSaveDialog.fileName);
        if (!m_services.dialogs.showSave(this, frameSaveDialog) || frameSaveDialog.fileName.isEmpty())
            return false;
        // For example, "a.bmp" chosen with the JPEG entry becomes "a.jpg".
        const QString name = framesave::nameForFilter(frameSaveDialog.fileName, frameSaveDialog.filterIndex);
        // The dialog asked about the name it returned; a changed extension names another file, which
        // is replaced only when the user agrees.
        if (name != frameSaveDialog.fileName && QFileInfo::exists(name) &&
            msgBox(getPrompt(kPromptReplaceFiles), dlg::YesNo + dlg::Exclamation) != dlg::Yes)
            return false;
        m_frames.setFrameFileName(name);
        return true;
    });
    if (named) SaveCurrentFrame();
}

void frmPaint::mnuFileOpen_Click() {
    const auto failed = [this](const QString& text) { ShowErrorCode(kCodeOpenFailed, text); };
    handler::guarded(failed, [&] {
        // A clean frame asks nothing and proceeds as if No was answered.
        const int answer = m_frames.dirty() ? askSaveQuestion() : int(dlg::No);
        if (answer == dlg::Yes) SaveCurrentFrame();  // a failed or cancelled save still goes on
        // Only a completed browse clears the dirty flag and restarts undo. Form_Resize runs after
        // any answer, including Cancel.
        if (answer != dlg::Cancel && cmdBrowseSource_Click()) {
            m_frames.markClean();
            ResetUndo();
        }
        Form_Resize();
    });
}
