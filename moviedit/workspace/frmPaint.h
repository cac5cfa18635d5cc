// The movie frame editor's main window: it owns the controls (frmPaintUi) and the wiring; the state of
// the canvas tools, the frame store and the conversion lives in part objects of their own (paint(),
// frames(), conversion()), which its handlers drive. Each part's handlers live in the part's own folder.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "moviedit/convert/Conversion.h"
#include "moviedit/convert/VideoIni.h"
#include "moviedit/paint/PaintState.h"
#include "moviedit/workspace/FrameStrip.h"
#include "moviedit/workspace/frmPaintUi.h"
#include "platform/services.h"
#include "shared/language.h"

class QComboBox;
class frmAbout;
class frmConverting;

class frmPaint : public QMainWindow, private frmPaintUi {
    Q_OBJECT
public:
    // Builds the window and runs its start-up; the window is shown by the caller.
    explicit frmPaint(const Services& services, QWidget* parent = nullptr);
    ~frmPaint() override;

    const Services& services() const { return m_services; }
    // The window's controls, for the code and tests that drive it from outside.
    frmPaintUi& ui() { return *this; }
    const frmPaintUi& ui() const { return *this; }
    // Every message box's title, as the window's start-up set it.
    const QString& appTitle() const { return m_appTitle; }
    // The About window while it is open; closing the editor closes it.
    void setAboutWindow(frmAbout* about);

    static constexpr char kAppTitle[] = "Orvane";  // every message box's title, or its first part
    // The language the registry chooses, as the editor numbers its languages.
    static int registryLanguageNumber(reg::Registry& registry);

    // ---- error reporting and small helpers used across the editor ----
    void ShowErrorCode(int code, const QString& description = QString());
    QString GetShortPath(const QString& path) const;
    static int FindLastChar(const QString& text, const QString& ch);
    bool IsGettingFrames() const { return m_conversion.isGettingFrames(); }
    template <typename T>
    static T ChooseValue(bool condition, const T& whenTrue, const T& whenFalse) {
        return condition ? whenTrue : whenFalse;
    }
    // Message box titled appTitle (or as given) through the dialog service.
    int msgBox(const QString& text, int style, const QString& title = QString());

    // ---- language tables ----
    QString getPrompt(int index) const { return lang::item(m_tables.prompts, index); }
    QString getErrorMsg(int index) const { return lang::item(m_tables.errorMessages, index); }
    QString getInterfaceStr(int index) const { return lang::item(m_tables.interfaceStrings, index); }
    QString title(int index) const { return lang::item(m_tables.titles, index); }
    const lang::Tables& tables() const { return m_tables; }
    QString ApplyInterfaceTexts(int languageNumber);  // returns what is wrong with the language file

    // Minimum size rule; public because canvas changes call it.
    void Form_Resize();

    // The save routine behind the save question (closing, File > Open).
    void SaveCurrentFrame();
    // The question asked before an edited frame is replaced; returns the answer.
    int askSaveQuestion();
    // Deletes the temporary files; false when one could not be deleted.
    bool KillFile();

    // The frame store's file of frame n.
    QString frameFile(int n) const;
    // Paints frame n (or, when its file is missing, the picture last loaded) into the preview box;
    // false when there is nothing to paint or the file cannot be read.
    bool paintPreviewFrame(int n);

    // Tab strip pages: switch to a tab's page (the strip's tab-change event).
    void LightTab1_AfterTabChange(int tab);
    static constexpr int PreviewTab = 1;  // the "Preview Output" page, shown after an extraction or a rebuild

    // ---- undo ring (moviedit/paint/CanvasUndo.cpp) ----
    void SetImageBuffer();  // push the canvas
    void ResetUndo();       // the canvas becomes the only snapshot
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void ResetCanvas();
    // The canvas's outer size in twips, as the undo ring records it.
    QSize canvasSizeTwips() const;

    // ---- polygon and text tools (moviedit/paint) ----
    void picPaint_DblClick();  // closes an open polygon onto the canvas

    // ==== frame store, strip, preview (workspace) ====
    // The state they work on: frame count, strip position, the frame on the canvas and its flags, preview.
    FrameStrip& frames() { return m_frames; }
    const FrameStrip& frames() const { return m_frames; }
    // Full strip redraw: the strip, then the canvas becomes the undo ring's starting state.
    void ResizeAndDisplayFrameSeq();
    // The strip alone from its first thumbnail; false when it stopped at a missing or unreadable frame file.
    bool drawFrameStrip();
    void cmdFirstFrame_Click();
    void cmdJumpBack_Click();
    void cmdBackFrame_Click();
    void cmdForwardFrame_Click();
    void cmdJumpForward_Click();
    void cmdLastFrame_Click();
    // A mouse release on the window's own surface (twips): picks the thumbnail under it for editing.
    void SelectFrameAt(int button, int shift, double x, double y);
    // Loads a picture file onto the canvas at the picture's own size; false leaves the canvas unchanged.
    bool loadCanvasPicture(const QString& path);
    // The store file of the frame on the canvas.
    QString getSavingPath() const;
    // Marks the sequence as edited or not; an edited one is rebuilt from its frames.
    void SetEdit(bool edited) { m_frames.setEdited(edited); }
    // Stops and empties the output player and deletes the previous output movie; false when it stays.
    bool KillOutput();
    // Paints the preview's current frame into the preview box; false on a painting error.
    bool PreviewOutput();
    void cmbPreviewOutput_Click();
    void Timer1_Timer();
    void sldTimerSpeed_Change();
    void cmbSpeedReset_Click();
    void connectPreviewHandlers();
    static constexpr int DefaultPreviewSpeed = 30;  // milliseconds per preview frame

    // ==== frame saving (workspace) ====
    void cmdSaveFrame_Click();
    void mnuFileSaveFrameAs_Click();
    void mnuFileOpen_Click();
    // Wires the save button and the File menu's Open and Save As.
    void connectSavingHandlers();

    // ==== tool runner, progress, settings, source, extraction, rebuild (convert) ====
    // The conversion's state: tool runner, step counters, source kind and work names (convert/Conversion).
    Conversion& conversion() { return m_conversion; }
    const Conversion& conversion() const { return m_conversion; }

    // -- progress window (convert/frmConverting.cpp)
    void StepProgress();                              // next step: both captions; loads the progress window
    void showProgressWindow();                        // modeless, when not visible
    void progressFormDestroyed(frmConverting* form);  // called by the window object as it dies

    // -- output settings panel and video.ini (convert/OutputSettings.cpp)
    bool IsPositive(QComboBox* box);  // may empty the box and show error 0
    void leaveField(QComboBox* box);  // the box's rule when the focus leaves it
    void cmbAudioRate_LostFocus();
    void MakeOutputSizeEven();
    void chkAspectRatio_Click();
    void cmdSaveDefaults_Click();
    void cmdSetting_Click();                // opens the presets window
    videoini::Record outputRecord() const;  // the panel as a video.ini record
    QString settingsFile() const;           // video.ini beside the program, or in the user's data
    void reportDamagedSettings();           // error 15 with the file's path

    // -- source movie and output target (convert/SourceTarget.cpp)
    bool cmdBrowseSource_Click();  // also File > Open; true when a source movie was chosen
    void txtSourceFile_LostFocus();
    void chkSameFolder_Click();
    void chkSameName_Click();
    void chkPlayerEnable_Click();
    void cmdBrowseOutput_Click();
    QString BrowseForFolder(QWidget* owner, const QString& title);  // "" when cancelled

    // -- frame extraction (convert/FrameExtraction.cpp)
    void cmdExtractFrames_Click();
    void ErrorHandle();  // the extraction's clean-up after a failure: error 11

    // -- output presets (convert/frmSetting.cpp)
    void showPresetsWindow();  // modeless; it disables this window while it is open

    // -- movie rebuild (convert/MovieRebuild.cpp)
    void cmdConvert_Click();
    void CancelConvert();  // the rebuild's clean-up after a failure or a Cancel; no message
    // Stops and empties the output player; its frame's caption then names no movie either.
    void emptyOutputPlayer();

    // ==== canvas, tools, drawing options (paint) ====
    // The canvas tools' state: tool, pen, stroke, open polygon, undo ring, dialog memory.
    PaintState& paint() { return m_paint; }
    const PaintState& paint() const { return m_paint; }

    void optTools_MouseDown(int index, int button, int shift, double x, double y);
    void picPaint_MouseDown(int button, int shift, double x, double y);
    void picPaint_MouseMove(int button, int shift, double x, double y);
    void picPaint_MouseUp(int button, int shift, double x, double y);
    void picPaint_KeyUp(int keyCode, int shift);

    void CommitText();
    void txtText_KeyDown(int keyCode, int shift);
    void txtText_KeyUp(int keyCode, int shift);
    void txtText_LostFocus();

    QColor foreColor() const;  // the fore colour box's colour
    QColor fillColor() const;  // the fill colour box's colour
    void lblColor_MouseDown(int index, int button, int shift, double x, double y);
    void lblForeColor_DblClick();
    void lblFillColor_DblClick();
    void fraLineWidth_MouseDown(int button, int shift, double x, double y);  // x, y in twips
    void mnuBorderStyleItem_Click(int index);
    void mnuFont_Click();
    void mnuFileExit_Click();
    void mnuHelpAbout_Click();
    // The frame editor's caption naming the frame on the canvas.
    void setFrameEditorCaption();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildWindow();  // the window design: every control at its place
    void buildMenus();
    void layoutForSize();   // the canvas area follows the window beyond its design size
    void surfaceResized();  // layout, then the strip again: a smaller client area cut its drawing off
    void fitCaptions();
    void connectHandlers();
    // Each part of the editor wires its own controls.
    void connectStripHandlers();
    void connectConvertHandlers();
    void connectPaintHandlers();
    void connectTextBox();
    void connectDrawingOptions();
    // canvas steps shared by several paint handlers
    void placeTextBox(double x, double y);  // a text tool press on the canvas
    void takeForeColor(QColor color);
    void updateUndoMenu();
    void Form_Load();
    void Form_Activate();
    void Form_GotFocus();
    void Form_LostFocus();
    bool Form_Unload();        // false cancels the closing
    void closeOwnedWindows();  // the About, presets and progress windows, when open
    void Form_Terminate();

    // start-up steps that belong to other parts of the editor
    void SetToolCursor();
    void InitConvertSettings();
    void InitTabs();
    void SetTabCaptions();
    void showFirstFramePreview();

    // strip and preview steps behind the window's handlers
    void scrollStrip(strip::Button button);
    void setPreviewPeriod(int milliseconds);
    void stopPreview();

    Services m_services;
    PaintState m_paint;
    lang::Tables m_tables;
    QString m_appTitle;
    int m_languageNumber = 0;
    QPointer<frmAbout> m_aboutWindow;
    FrameStrip m_frames;
    QStringList m_tabCaptions;  // the tab strip's default captions, read while the window is built
    bool m_terminated = false;
    Conversion m_conversion;  // after the tables, which it reads
};
