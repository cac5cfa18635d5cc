// The main window's design: every control at its place in twips, with its design-time text.
// Interface texts from the language file replace most captions at start-up.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "moviedit/convert/SettingsRules.h"
#include "moviedit/workspace/FormSurface.h"
#include "moviedit/workspace/LightTab.h"
#include "moviedit/workspace/ToolIcons.h"
#include "moviedit/workspace/frmPaint.h"
#include "platform/mediaplayer.h"
#include "platform/picturebox.h"
#include "platform/twips.h"

namespace {

// Client area of the window in twips.
constexpr int kClientWidth = 13080;
constexpr int kClientHeight = 8760;

// Design places of the controls that move or grow with the window.
constexpr int kEditorLeft = 5000, kEditorTop = 2280, kEditorWidth = 6975, kEditorHeight = 5415;
// Puts the canvas area 960 twips in and 360 down inside the editor frame, leaving 120 to the right
// and below: 6975 − 960 − 120 = 5895 wide and 5415 − 360 − 120 = 4935 high at design size.
constexpr int kCanvasLeft = 960, kCanvasTop = 360, kCanvasMargin = 120;  // canvas inside the editor frame
// The tool box sits 145 twips right of the editor frame's edge (5000 + 6975 = 11975). The palette
// sits 105 below its bottom (2280 + 5415 = 7695). layoutForSize moves both by the room the window
// gains.
constexpr int kToolboxLeft = 12120, kToolboxTop = 2280;
constexpr int kPaletteLeft = 5000, kPaletteTop = 7800;

// Each of the four twips values goes through toPixels on its own, so the width in pixels comes
// from the width in twips, not from the converted right edge minus the converted left.
void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

// Serves only widgets whose constructor takes the text first and the parent second, as QLabel,
// QPushButton, QCheckBox and QGroupBox do here. The parent owns the new widget under Qt's usual
// parent rule.
template <typename T>
T* make(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height) {
    auto* w = new T(text, parent);
    w->setObjectName(name);
    place(w, left, top, width, height);
    return w;
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                 int height) {
    return make<QGroupBox>(parent, name, caption, left, top, width, height);
}

// An editable box that starts blank. Its height is fixed at 315 twips, so labels 255 high placed
// 30 twips lower share its centre line: 330 + 157 ≈ 360 + 127.
QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, int left, int top,
                 int width) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    // With NoInsert, pressing Enter keeps the typed value in the edit field without adding it to
    // the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    // A number is typed, not picked: completing "24" to the listed "240" would change what was typed.
    c->setCompleter(nullptr);
    c->addItems(items);
    // Adding items to an empty combo selects the first one. Clearing the index and the text here
    // leaves the box empty until a value is set.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    place(c, left, top, width, 315);
    return c;
}

QLineEdit* textBox(QWidget* parent, const QString& name, int left, int top, int width, int height) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    place(t, left, top, width, height);
    return t;
}

QLabel* colourLabel(QWidget* parent, const QString& name, const QColor& colour, int left, int top, int size) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    // The Window colour of the palette is painted only when the label fills its own background.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, colour);
    l->setPalette(pal);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    place(l, left, top, size, size);
    return l;
}

}  // namespace

// Builds every control with its parent and place, then the menus, and finally sizes the window.
// The steps run in this order because the last step needs the menu bar's height, and each group's
// pages or frames must exist before their children are placed in them.
void frmPaint::buildWindow() {
    setObjectName("frmPaint");
    setWindowTitle("Movie Frame Editor");
    // The design's twips sizes suit a small dialog font.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    surface = new FormSurface(this);
    surface->setObjectName("surface");
    setCentralWidget(surface);
    surface->setMinimumSize(0, 0);  // a small window clips the controls rather than refusing the size
    QWidget* const client = surface;

    // Left column: the tab strip and its three pages, which the tab change moves into its area.
    LightTab1 = new LightTab(m_tabCaptions.value(0), m_tabCaptions.value(1), m_tabCaptions.value(2), client);
    LightTab1->setObjectName("LightTab1");
    // Three tabs, matching the three captions passed in above.
    LightTab1->setNumberOfTabs(3);
    // The pages below are placed 100 twips in from the strip's sides and 400 down from its top
    // (220 − 120, 520 − 120), so they sit inside the tab area.
    place(LightTab1, 120, 120, 4695, 7575);

    // All three pages share one rectangle. Among siblings, Qt stacks the later-created one on top,
    // so at build time fraConvert covers the other two.
    fraInputSource = frame(client, "fraInputSource", "Input Source", 220, 520, 4495, 7075);
    fraPreviewOutput = frame(client, "fraPreviewOutput", "Preview Output", 220, 520, 4495, 7075);
    fraConvert = frame(client, "fraConvert", "Convert Movie", 220, 520, 4495, 7075);

    // Input source page.
    QWidget* p = fraInputSource;
    lblSource = make<QLabel>(p, "lblSource", "Source File", 240, 240, 795, 195);
    txtSourceFile = textBox(p, "txtSourceFile", 240, 480, 2055, 285);
    cmdBrowseSource = make<QPushButton>(p, "cmdBrowseSource", "&Browse...", 2400, 480, 1095, 375);
    lblOutput = make<QLabel>(p, "lblOutput", "Output Folder", 240, 960, 960, 195);
    txtOutput = textBox(p, "txtOutput", 240, 1200, 2055, 285);
    cmdBrowseOutput = make<QPushButton>(p, "cmdBrowseOutput", "B&rowse...", 2400, 1200, 1095, 375);
    chkSameFolder = make<QCheckBox>(p, "chkSameFolder", "Same as source folder", 240, 1560, 3000, 250);
    lblOutputName = make<QLabel>(p, "lblOutputName", "Output Filename", 240, 1920, 1155, 195);
    txtOutputName = textBox(p, "txtOutputName", 240, 2160, 2055, 285);
    chkSameName = make<QCheckBox>(p, "chkSameName", "Same as source filename", 240, 2520, 3000, 250);
    // Kept at its place in the column, but neither shown nor usable.
    chkSameName->setVisible(false);
    chkSameName->setEnabled(false);
    cmdExtractFrames = make<QPushButton>(p, "cmdExtractFrames", "Extract Frames", 2400, 2880, 1695, 495);
    // Has no text of its own; lblSourcePlayer at 600 stands beside it as its caption.
    chkPlayerEnable = make<QCheckBox>(p, "chkPlayerEnable", QString(), 240, 3480, 255, 195);
    chkPlayerEnable->setToolTip("Enable or Disable Source Player");
    lblSourcePlayer = make<QLabel>(p, "lblSourcePlayer", "Source Player:", 600, 3480, 1095, 255);
    MediaPlayer = new MediaPlayerCtl(p);
    MediaPlayer->setObjectName("MediaPlayer");
    place(MediaPlayer, 240, 3720, 3615, 3135);
    // Starts disabled.
    MediaPlayer->setEnabled(false);

    // Preview page.
    p = fraPreviewOutput;
    picPreviewOutput = new PictureBox(p);
    picPreviewOutput->setObjectName("picPreviewOutput");
    place(picPreviewOutput, 240, 240, 3615, 2415);
    Frame3 = frame(p, "Frame3", "Speed", 120, 2640, 3015, 975);
    // The slider spans 1200 to 2535 twips inside Frame3. "Fast" above its left end and "Slow" near
    // its right end show which way the speed runs.
    sldTimerSpeed = new QSlider(Qt::Horizontal, Frame3);
    sldTimerSpeed->setObjectName("sldTimerSpeed");
    place(sldTimerSpeed, 1200, 480, 1335, 375);
    Label1 = make<QLabel>(Frame3, "Label1", "Fast", 1250, 240, 600, 195);
    Label4 = make<QLabel>(Frame3, "Label4", "Slow", 2160, 240, 600, 195);
    cmbSpeedReset = make<QPushButton>(Frame3, "cmbSpeedReset", "Reset", 50, 360, 1170, 495);
    cmbPreviewOutput = make<QPushButton>(p, "cmbPreviewOutput", "Start ", 3150, 2880, 1245, 615);
    // Created stopped, with its interval in milliseconds. It is parented to the window rather than
    // to the preview page.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);
    fraOutputMediaPlayer = frame(p, "fraOutputMediaPlayer", "Output", 120, 3720, 4215, 3255);
    outputMediaPlayer = new MediaPlayerCtl(fraOutputMediaPlayer);
    outputMediaPlayer->setObjectName("outputMediaPlayer");
    place(outputMediaPlayer, 120, 240, 3375, 3015);

    // Convert page.
    p = fraConvert;
    fraBitRate = frame(p, "fraBitRate", "Bit Rate (kbps)", 240, 240, 4035, 1215);
    lblAudioBitRate = make<QLabel>(fraBitRate, "lblAudioBitRate", "Audio", 240, 360, 1200, 255);
    // Each list comes from settings. The box itself starts empty.
    cmbAudioRate = combo(fraBitRate, "cmbAudioRate", settings::audioRates(), 1560, 330, 1455);
    lblVideoBitRate = make<QLabel>(fraBitRate, "lblVideoBitRate", "Video", 240, 780, 1200, 255);
    cmbVideoRate = combo(fraBitRate, "cmbVideoRate", settings::videoRates(), 1560, 750, 1455);
    fraOutputSize = frame(p, "fraOutputSize", "Output Size (pixels)", 240, 1680, 4035, 1575);
    lblOutputWidth = make<QLabel>(fraOutputSize, "lblOutputWidth", "Width", 240, 360, 1200, 255);
    cmbOutputWidth = combo(fraOutputSize, "cmbOutputWidth", settings::outputWidths(), 1560, 330, 1455);
    lblOutputHeight = make<QLabel>(fraOutputSize, "lblOutputHeight", "Height", 240, 780, 1200, 255);
    cmbOutputHeight = combo(fraOutputSize, "cmbOutputHeight", settings::outputHeights(), 1560, 750, 1455);
    chkAspectRatio =
        make<QCheckBox>(fraOutputSize, "chkAspectRatio", "4:3 Aspect Ratio", 240, 1170, 3000, 255);
    cmdSetting = make<QPushButton>(p, "cmdSetting", "&Settings...", 240, 3480, 1935, 435);
    cmdSaveDefaults = make<QPushButton>(p, "cmdSaveDefaults", "Set as &default", 2340, 3480, 1935, 435);
    cmdConvert = make<QPushButton>(p, "cmdConvert", "Convert", 1200, 4200, 2055, 615);

    // Frame sequence strip: thumbnails are drawn on the window's own surface between these controls.
    fraFrameSequence = frame(client, "fraFrameSequence", "Frame Sequence", 5040, 0, 6975, 255);
    // A flat group box only 255 twips high draws just its caption and a line, which serves as the
    // heading of the strip.
    fraFrameSequence->setFlat(true);
    // The bottoms line up at 2055 twips (1560 + 495 and 1680 + 375). Every gap between
    // neighbouring buttons is 154 twips, for example 5280 + 700 = 5980 and then 6134.
    cmdFirstFrame = make<QPushButton>(client, "cmdFirstFrame", "First", 5280, 1560, 700, 495);
    cmdJumpBack = make<QPushButton>(client, "cmdJumpBack", "< Jump", 6134, 1560, 1050, 495);
    cmdBackFrame = make<QPushButton>(client, "cmdBackFrame", "Backward", 7338, 1680, 1095, 375);
    cmdForwardFrame = make<QPushButton>(client, "cmdForwardFrame", "Forward", 8587, 1680, 1095, 375);
    cmdJumpForward = make<QPushButton>(client, "cmdJumpForward", "Jump >", 9836, 1560, 1050, 495);
    cmdLastFrame = make<QPushButton>(client, "cmdLastFrame", "End", 11040, 1560, 700, 495);

    // The canvas in its frame, with the text tool's box and its hidden measuring label.
    fraFrameEdittor = frame(client, "fraFrameEdittor", "Frame Editor", kEditorLeft, kEditorTop, kEditorWidth,
                            kEditorHeight);
    // A loaded frame gives the canvas its own pixel size; the area scrolls when that is larger than the
    // frame, so every pixel can be reached while the canvas keeps its place at 960, 360.
    canvasScroll = new QScrollArea(fraFrameEdittor);
    canvasScroll->setObjectName("canvasScroll");
    // No frame of its own, since the editor group box already draws one.
    canvasScroll->setFrameShape(QFrame::NoFrame);
    // With resizing off, the canvas keeps its own size rather than being stretched or squeezed to
    // the viewport; the scroll bars make up the difference.
    canvasScroll->setWidgetResizable(false);
    place(canvasScroll, kCanvasLeft, kCanvasTop, kEditorWidth - kCanvasLeft - kCanvasMargin,
          kEditorHeight - kCanvasTop - kCanvasMargin);
    // Created without a parent; setWidget below gives the scroll area ownership of it. At 5000 by
    // 4000 twips it fits inside the 5895 by 4935 area, so no scroll bars show at first.
    picPaint = new PictureBox;
    picPaint->setObjectName("picPaint");
    place(picPaint, 0, 0, 5000, 4000);
    canvasScroll->setWidget(picPaint);
    // As a child of the canvas, the text box is positioned in canvas coordinates and scrolls with
    // it. It starts hidden.
    txtText = new QLineEdit(picPaint);
    txtText->setObjectName("txtText");
    QFont textFont("Arial");
    textFont.setPointSizeF(9.75);
    txtText->setFont(textFont);
    txtText->setFrame(false);
    txtText->hide();
    lblTextSize = new QLabel(picPaint);
    lblTextSize->setObjectName("lblTextSize");
    // Copies txtText's font, so this must follow the font set above; text measured here then
    // matches what the box shows.
    lblTextSize->setFont(txtText->font());
    lblTextSize->hide();

    // Hidden, so picFrame inside it never appears on screen. It is given no place of its own here.
    fraPictureHolder = frame(client, "fraPictureHolder", QString(), 0, 0, 150, 150);
    fraPictureHolder->hide();
    picFrame = new PictureBox(fraPictureHolder);
    picFrame->setObjectName("picFrame");

    // Tool box: save button, the nine tools and the pen-width picker.
    fraToolbox = frame(client, "fraToolbox", QString(), kToolboxLeft, kToolboxTop, 840, 3975);
    cmdSaveFrame = make<QPushButton>(fraToolbox, "cmdSaveFrame", QString(), 45, 120, 750, 375);
    cmdSaveFrame->setToolTip("Save Current Frame");
    cmdSaveFrame->setIcon(saveFrameIcon());
    // index selects the slot in optTools; left is 0 or 360 for the two columns; top is the row.
    struct ToolPlace {
        int index, left, top;
        const char* tip;
    };
    // Rows step by 360 twips from 600 to 2040. The last tool stands alone in the left column.
    const ToolPlace tools[] = {
        {4, 0, 600, "Pencil"},   {2, 360, 600, "Eraser"},    {5, 0, 960, "Line"},
        {9, 360, 960, "Arrow"},  {6, 0, 1320, "Rectangle"},  {11, 360, 1320, "Rounded Rectangle"},
        {7, 0, 1680, "Ellipse"}, {12, 360, 1680, "Polygon"}, {8, 0, 2040, "Text"}};
    for (const ToolPlace& t : tools) {
        auto* b = new QToolButton(fraToolbox);
        b->setObjectName(QString("optTools_%1").arg(t.index));
        b->setCheckable(true);
        // Auto-exclusive checkable buttons with the same parent uncheck one another. cmdSaveFrame
        // is not checkable, so it takes no part.
        b->setAutoExclusive(true);
        b->setToolTip(t.tip);
        b->setIcon(toolIcon(t.index));
        // The 45-twip shift lines the left column up with the save button above.
        place(b, t.left + 45, t.top, 390, 375);
        // Stored by tool number rather than by table order, so slots 0, 1, 3 and 10 stay null.
        optTools[t.index] = b;
    }
    // Relies on slot 4 being filled by the table above.
    optTools[4]->setChecked(true);

    fraLineWidth = frame(fraToolbox, "fraLineWidth", QString(), 90, 2520, 660, 1215);
    // Created before the dots, so they stack above it. At 75,150 and 255 square it surrounds dot
    // 0, which sits at 195,270.
    lblDot = new QLabel(fraLineWidth);
    lblDot->setObjectName("lblDot");
    lblDot->setAutoFillBackground(true);
    lblDot->setBackgroundRole(QPalette::Highlight);
    place(lblDot, 75, 150, 255, 255);
    const int dotPlaces[8][2] = {{195, 270}, {435, 255}, {165, 495}, {420, 495},
                                 {150, 730}, {405, 715}, {140, 970}, {390, 960}};
    for (int i = 0; i < 8; ++i) {
        // Diameters run from 30 to 135 twips in steps of 15: i = 7 gives 30 + 105.
        const int diameter = 30 + 15 * i;
        auto* dot = new QLabel(fraLineWidth);
        dot->setObjectName(QString("shpDot_%1").arg(i));
        // A floor of 2 pixels keeps the smallest dot visible. A radius of half the side turns the
        // square into a circle.
        const int px = std::max(2, toPixels(diameter));
        dot->setFixedSize(px, px);
        dot->move(toPixels(dotPlaces[i][0]), toPixels(dotPlaces[i][1]));
        dot->setStyleSheet(
            QString("background:%1; border-radius:%2px;").arg(i == 0 ? "white" : "black").arg(px / 2));
        // Clicks on a dot fall through to whatever lies beneath it.
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
        shpDot[i] = dot;
    }

    // Palette: two rows of thirteen swatches and the fore and fill colour boxes.
    fraPalette = frame(client, "fraPalette", QString(), kPaletteLeft, kPaletteTop, 4500, 870);
    static const int swatches[26][3] = {
        {0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {192, 192, 192}, {128, 0, 0},   {255, 0, 0},
        {128, 128, 0}, {255, 255, 0},   {0, 128, 0},     {0, 255, 0},     {0, 128, 128}, {0, 255, 255},
        {0, 0, 128},   {0, 0, 255},     {128, 0, 128},   {255, 0, 255},   {64, 64, 0},   {255, 255, 192},
        {0, 64, 0},    {128, 255, 128}, {128, 128, 255}, {192, 255, 255}, {64, 0, 64},   {255, 128, 255},
        {128, 64, 0},  {255, 128, 0}};
    static const int columns[13] = {850,  1125, 1400, 1660, 1935, 2200, 2475,
                                    2745, 3015, 3285, 3555, 3825, 4080};
    for (int i = 0; i < 26; ++i) {
        const QColor c(swatches[i][0], swatches[i][1], swatches[i][2]);
        // Pairs share a column: i = 5 goes to columns[2] = 1400, in the lower row at 495 because i
        // is odd.
        lblColor[i] =
            colourLabel(fraPalette, QString("lblColor_%1").arg(i), c, columns[i / 2], i % 2 ? 495 : 225, 255);
    }
    // A square 555 twips wide that holds both colour boxes: the fill box spans 375 to 630 and 420
    // to 675, inside 150 to 705 and 210 to 765.
    label3 = colourLabel(fraPalette, "label3", QColor(224, 224, 224), 150, 210, 555);
    label3->setFrameStyle(QFrame::NoFrame);
    lblFillColor = colourLabel(fraPalette, "lblFillColor", Qt::white, 375, 420, 255);
    // Made after the fill box, so where the two overlap the fore box lies on top.
    lblForeColor = colourLabel(fraPalette, "lblForeColor", Qt::black, 255, 300, 255);

    // Must come before the resize below, which adds the menu bar's height.
    buildMenus();
    // The design sizes describe the client area, so the menu bar's height is added to keep the
    // surface at full design size.
    resize(toPixels(kClientWidth), toPixels(kClientHeight) + menuBar()->sizeHint().height());
}

void frmPaint::layoutForSize() {
    // The design is the smallest layout: a smaller window clips it. Room beyond the design goes to the
    // canvas, with the tool box beside it and the palette below it moving along.
    const QSize extra =
        (surface->size() - QSize(toPixels(kClientWidth), toPixels(kClientHeight))).expandedTo(QSize(0, 0));
    fraFrameEdittor->resize(toPixels(kEditorWidth) + extra.width(), toPixels(kEditorHeight) + extra.height());
    // Derived from the editor frame's new size, so it must follow the resize above.
    canvasScroll->resize(fraFrameEdittor->width() - toPixels(kCanvasLeft + kCanvasMargin),
                         fraFrameEdittor->height() - toPixels(kCanvasTop + kCanvasMargin));
    // The tool box moves only sideways and the palette only down, each keeping its other
    // coordinate from the design.
    fraToolbox->move(toPixels(kToolboxLeft) + extra.width(), toPixels(kToolboxTop));
    fraPalette->move(toPixels(kPaletteLeft), toPixels(kPaletteTop) + extra.height());
}

void frmPaint::buildMenus() {
    // An ampersand in a caption marks the next letter as the keyboard mnemonic.
    mnuFile = menuBar()->addMenu("&File");
    mnuFileOpen = mnuFile->addAction("&Open");
    mnuFileOpen->setShortcut(QKeySequence("Ctrl+O"));
    mnuFile->addSeparator();
    mnuFileSaveFrameAs = mnuFile->addAction("Save Current Frame &As...");
    mnuFileSaveFrameAs->setShortcut(QKeySequence("Ctrl+A"));
    mnuFile->addSeparator();
    mnuFileExit = mnuFile->addAction("&Exit");

    mnuEdit = menuBar()->addMenu("&Edit");
    mnuEditUndo = mnuEdit->addAction("&Undo");
    mnuEditUndo->setShortcut(QKeySequence("Ctrl+Z"));
    mnuEditRedo = mnuEdit->addAction("&Redo");
    mnuEditRedo->setShortcut(QKeySequence("Ctrl+Y"));

    mnuFormat = menuBar()->addMenu("F&ormat");
    mnuBorderStyle = mnuFormat->addMenu("&Border Style");
    const char* styles[5] = {"&Solid", "&Dash", "D&ot", "D&ashDot", "Da&shDotDot"};
    // The five items are checkable but not joined in an action group, so checking one leaves the
    // others as they are.
    for (int i = 0; i < 5; ++i) {
        mnuBorderStyleItem[i] = mnuBorderStyle->addAction(styles[i]);
        mnuBorderStyleItem[i]->setCheckable(true);
    }
    // Solid starts checked.
    mnuBorderStyleItem[0]->setChecked(true);
    mnuFormat->addSeparator();
    mnuForeColor = mnuFormat->addAction("F&oreground Color...");
    mnuFillColor = mnuFormat->addAction("Fi&ll Color...");
    mnuFont = mnuFormat->addAction("&Font...");
    mnuFont->setShortcut(QKeySequence("Ctrl+F"));

    mnuHelp = menuBar()->addMenu("&About");
    mnuHelpAbout = mnuHelp->addAction("&About...");
}
