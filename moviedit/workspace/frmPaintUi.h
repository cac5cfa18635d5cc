// The movie frame editor's controls: every widget and action of the main window, owned by their Qt
// parents. The window inherits this struct privately; other code reaches the controls through ui().
#pragma once

#include <array>

// Forward declarations suffice because the struct holds only pointers. Code that calls these
// controls includes the full headers, as frmPaintLayout.cpp does.
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;
class QTimer;
class QToolButton;
class LightTab;
class MediaPlayerCtl;
class PictureBox;
class FormSurface;

// Every member starts null. buildWindow and buildMenus fill them in; until those have run, any
// member read is null.
struct frmPaintUi {
    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSaveFrameAs = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditRedo = nullptr;
    QMenu* mnuFormat = nullptr;
    QMenu* mnuBorderStyle = nullptr;
    // Slots 0 to 4 hold Solid, Dash, Dot, DashDot and DashDotDot, in the order buildMenus adds
    // them.
    std::array<QAction*, 5> mnuBorderStyleItem{};
    QAction* mnuForeColor = nullptr;
    QAction* mnuFillColor = nullptr;
    QAction* mnuFont = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpAbout = nullptr;

    FormSurface* surface = nullptr;  // the window's own drawing surface (client area)
    LightTab* LightTab1 = nullptr;
    QGroupBox* fraInputSource = nullptr;
    QGroupBox* fraPreviewOutput = nullptr;
    QGroupBox* fraConvert = nullptr;

    // input source page
    QLabel* lblSource = nullptr;
    QLineEdit* txtSourceFile = nullptr;
    QPushButton* cmdBrowseSource = nullptr;
    QLabel* lblOutput = nullptr;
    QLineEdit* txtOutput = nullptr;
    QPushButton* cmdBrowseOutput = nullptr;
    QCheckBox* chkSameFolder = nullptr;
    QLabel* lblOutputName = nullptr;
    QLineEdit* txtOutputName = nullptr;
    // Hidden and disabled when the window is built.
    QCheckBox* chkSameName = nullptr;
    QCheckBox* chkPlayerEnable = nullptr;
    QLabel* lblSourcePlayer = nullptr;
    MediaPlayerCtl* MediaPlayer = nullptr;

    // preview page
    PictureBox* picPreviewOutput = nullptr;
    QPushButton* cmbPreviewOutput = nullptr;
    QGroupBox* Frame3 = nullptr;
    QSlider* sldTimerSpeed = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* cmbSpeedReset = nullptr;
    // Parented to the window, with a 500 ms interval set when it is built.
    QTimer* Timer1 = nullptr;
    QGroupBox* fraOutputMediaPlayer = nullptr;
    MediaPlayerCtl* outputMediaPlayer = nullptr;

    // convert page
    QGroupBox* fraBitRate = nullptr;
    QLabel* lblAudioBitRate = nullptr;
    QComboBox* cmbAudioRate = nullptr;
    QLabel* lblVideoBitRate = nullptr;
    QComboBox* cmbVideoRate = nullptr;
    QGroupBox* fraOutputSize = nullptr;
    QLabel* lblOutputWidth = nullptr;
    QComboBox* cmbOutputWidth = nullptr;
    QLabel* lblOutputHeight = nullptr;
    QComboBox* cmbOutputHeight = nullptr;
    QCheckBox* chkAspectRatio = nullptr;
    QPushButton* cmdSetting = nullptr;
    QPushButton* cmdSaveDefaults = nullptr;
    QPushButton* cmdConvert = nullptr;
    // Placed on the input source page by buildWindow.
    QPushButton* cmdExtractFrames = nullptr;

    // strip and canvas
    QPushButton* cmdFirstFrame = nullptr;
    QPushButton* cmdJumpBack = nullptr;
    QPushButton* cmdBackFrame = nullptr;
    QPushButton* cmdForwardFrame = nullptr;
    QPushButton* cmdJumpForward = nullptr;
    QPushButton* cmdLastFrame = nullptr;
    QGroupBox* fraFrameSequence = nullptr;
    QGroupBox* fraFrameEdittor = nullptr;
    QScrollArea* canvasScroll = nullptr;  // lets a frame larger than the canvas frame be seen whole
    // Owned by canvasScroll once set as its widget. txtText and lblTextSize are its children.
    PictureBox* picPaint = nullptr;
    QLineEdit* txtText = nullptr;
    QLabel* lblTextSize = nullptr;
    QGroupBox* fraPictureHolder = nullptr;
    PictureBox* picFrame = nullptr;

    // tool box and palette
    QGroupBox* fraToolbox = nullptr;
    QPushButton* cmdSaveFrame = nullptr;
    // Unfilled slots stay null, so indexing a tool number outside that set gives a null pointer.
    std::array<QToolButton*, 13> optTools{};  // indices 2, 4..9, 11, 12 exist
    QGroupBox* fraLineWidth = nullptr;
    // Index i has a diameter of 30 + 15·i twips. Dot 0 is white and the rest are black.
    std::array<QLabel*, 8> shpDot{};
    QLabel* lblDot = nullptr;
    QGroupBox* fraPalette = nullptr;
    // Index i sits in column i/2: top row when i is even, bottom row when odd.
    std::array<QLabel*, 26> lblColor{};
    // The light square behind the fore and fill colour boxes.
    QLabel* label3 = nullptr;
    QLabel* lblForeColor = nullptr;
    QLabel* lblFillColor = nullptr;
};
