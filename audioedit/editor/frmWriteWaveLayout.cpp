// The main window's design: menus, frames and every control at its place in twips, with design-time texts
// and colours. The language texts replace most captions at start-up.
#include <QComboBox>
#include <QDial>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>

#include "audioedit/editor/ButtonPictures.h"
#include "audioedit/editor/frmWriteWave.h"
#include "platform/twips.h"

namespace soundloft {

namespace {

constexpr int kClientWidth = 12120;
constexpr int kClientHeight = 6360;

const char* const kTopBand = "rgb(255, 192, 128)";
const char* const kSegmentArea = "rgb(128, 128, 255)";
const char* const kSegmentCaption = "rgb(255, 255, 128)";

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

template <typename T>
T* make(QWidget* parent, const QString& name, int left, int top, int width, int height) {
    auto* w = new T(parent);
    w->setObjectName(name);
    place(w, left, top, width, height);
    return w;
}

// The selector "QGroupBox#name" matches only this box, so a frame's colours never carry over to
// group boxes nested inside it. For example, frame(..., "Frame5", ..., kTopBand) yields
// "QGroupBox#Frame5 { background-color: rgb(255, 192, 128); ... }". A zero margin-top keeps the
// title inside the box's own rectangle instead of above it.
QGroupBox* frame(QWidget* parent, const QString& name, int left, int top, int width, int height,
                 const char* background, const char* caption = "black") {
    auto* box = make<QGroupBox>(parent, name, left, top, width, height);
    box->setStyleSheet(
        QString("QGroupBox#%1 { background-color: %2; border: 1px solid gray; margin-top: 0px; }"
                "QGroupBox#%1::title { color: %3; subcontrol-origin: padding; left: 6px; }")
            .arg(name, background, caption));
    return box;
}

// Sets the design-time text; the language texts may replace it at start-up.
QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
              int height) {
    auto* l = make<QLabel>(parent, name, left, top, width, height);
    l->setText(text);
    return l;
}

// A picture button of the rollover table, or one that keeps its own picture.
QPushButton* pictureButton(QWidget* parent, const QString& name, Picture picture, int left, int top,
                           int width, int height) {
    auto* b = make<QPushButton>(parent, name, left, top, width, height);
    b->setIcon(buttonPicture(picture, false));
    // Small enough to leave room for a caption where the texts give the button one.
    const int side = std::min({toPixels(width), toPixels(height)}) - 12;
    // The icon is the button's shorter side less 12 pixels, capped at 24. For example, a button
    // 65×33 pixels gets a 21×21 icon, and one 160×40 pixels gets 28, which is capped to 24.
    b->setIconSize(QSize(std::min(side, 24), std::min(side, 24)));
    // With mouse tracking on, the button receives move events even while no mouse button is held.
    b->setMouseTracking(true);
    return b;
}

QComboBox* goToBox(QWidget* parent, const QString& name, int left) {
    // Every go-to box sits at top 840 on the client, not inside Frame4. Frame4 starts at x 6600,
    // so cmbHH at 6840 lies under "Hours", which Frame4 places at client (6840, 600) with height
    // 255.
    auto* c = make<QComboBox>(parent, name, left, 840, 615, 315);
    c->setEditable(true);
    // A time is typed, not picked: completing "1" to the listed "10" would go to another time.
    c->setCompleter(nullptr);
    c->setStyleSheet("QComboBox { background-color: rgb(255, 128, 0); }");
    return c;
}

}  // namespace

// Each menu and action gets an object name equal to its member's name. Mic is an action placed
// straight on the bar, so it runs without opening a menu.
void frmWriteWave::buildMenus() {
    QMenuBar* bar = menuBar();
    File = bar->addMenu("&File");
    File->setObjectName("File");
    Exit1 = File->addAction("E&xit");
    Exit1->setObjectName("Exit1");
    Fopen = bar->addMenu("&Open");
    Fopen->setObjectName("Fopen");
    cmdwav = Fopen->addAction("Open Wav");
    cmdwav->setObjectName("cmdwav");
    Open1 = Fopen->addAction("Open Mp3");
    Open1->setObjectName("Open1");
    ogg = Fopen->addAction("Open Ogg");
    ogg->setObjectName("ogg");
    aiff = Fopen->addAction("Open AIFF");
    aiff->setObjectName("aiff");
    Mic = bar->addAction("&Mic in");
    Mic->setObjectName("Mic");
    opt1 = bar->addMenu("O&ption");
    opt1->setObjectName("opt1");
    language = opt1->addMenu("&Language");
    language->setObjectName("language");
    // kLanguageItems supplies one caption and name per entry; the loop fills every slot of
    // languageItems in table order.
    for (int i = 0; i < kLanguageItemCount; ++i) {
        QAction* item = language->addAction(QString::fromLatin1(kLanguageItems[i].caption));
        item->setObjectName(QString::fromLatin1(kLanguageItems[i].name));
        item->setCheckable(true);
        languageItems[i] = item;
    }
    // This indexes items 0 and 1, so the table needs at least two entries. The items are
    // checkable, but nothing here groups them, so nothing makes them exclusive.
    languageItems[0]->setChecked(true);
    languageItems[1]->setEnabled(false);  // French is shown disabled and does nothing
    help = bar->addMenu("&Help");
    help->setObjectName("help");
    helpfile = help->addAction("&Help");
    helpfile->setObjectName("helpfile");
    about = help->addAction("&About");
    about->setObjectName("about");
}

// The menus are built before the client widget. adjustSize() and setFixedSize() come last, so the
// window's size covers the menu bar and the finished, fixed client.
void frmWriteWave::buildLayout() {
    setObjectName("frmWriteWave");
    setWindowTitle(kProgramTitle);
    setWindowIcon(programIcon());
    buildMenus();
    auto* client = new QWidget(this);  // every control below is owned through this parent chain
    client->setObjectName("client");
    setCentralWidget(client);
    // Fixing the size before adjustSize() lets the window's size follow from it.
    client->setFixedSize(toPixels(kClientWidth), toPixels(kClientHeight));

    // Top band: position text, level bars, go-to.
    Frame9 = frame(client, "Frame9", 120, 120, 9255, 1695, kTopBand);
    // Frames 5, 2 and 4 are siblings of Frame9 on the client, not its children. Being created
    // later, they are stacked above it inside its rectangle.
    Frame5 = frame(client, "Frame5", 240, 360, 2775, 1335, kTopBand);
    lblTime = label(Frame5, "lblTime", "Time :", 120, 360, 2535, 315);
    lblAudio = label(Frame5, "lblAudio", "00:00:00 / 00:00:00", 120, 720, 2535, 435);
    QFont big = lblAudio->font();
    big.setPointSize(11);
    big.setBold(true);
    lblAudio->setFont(big);
    Frame2 = frame(client, "Frame2", 3240, 360, 3135, 1335, kTopBand);
    // Columns are 480 twips apart; a 375-wide bar leaves a gap of 105.
    static constexpr std::array<int, 6> kColumns = {120, 600, 1080, 1560, 2040, 2520};
    // Bars 0–5 form the row at 600 and bars 6–11 the row at 960, both left to right. Bars 12–17
    // form the row at 240, right to left: i = 12 goes to column 5 (2520) and i = 17 to column 0
    // (120). Every bar starts hidden.
    for (int i = 0; i < 18; ++i) {
        int top = 0;
        int column = 0;
        if (i < 6) {
            top = 600;
            column = i;
        } else if (i < 12) {
            top = 960;
            column = i - 6;
        } else {
            top = 240;
            column = 17 - i;
        }
        // The coordinates are relative to Frame2, and the object names run Shape1_0 to Shape1_17.
        auto* bar = make<QFrame>(Frame2, QString("Shape1_%1").arg(i), kColumns[column], top, 375, 255);
        bar->setFrameShape(QFrame::Box);
        bar->setStyleSheet("QFrame { border: 1px solid rgb(0, 96, 0); background-color: rgb(64, 224, 64); }");
        bar->hide();
        Shape1[i] = bar;
    }
    Frame4 = frame(client, "Frame4", 6600, 360, 2655, 1335, kTopBand);
    Label1 = label(Frame4, "Label1", "Hours", 240, 240, 720, 255);
    Label2 = label(Frame4, "Label2", "Minutes", 960, 240, 720, 255);
    Label3 = label(Frame4, "Label3", "Seconds", 1680, 240, 900, 255);
    for (QLabel* l : {Label1, Label2, Label3}) {
        QFont small = l->font();
        small.setPointSize(8);
        l->setFont(small);
    }
    // Each box is 615 wide and they start 720 apart, leaving 105 between them.
    cmbHH = goToBox(client, "cmbHH", 6840);
    CmbMM = goToBox(client, "CmbMM", 7560);
    CmbSS = goToBox(client, "CmbSS", 8280);
    // The button shares CmbSS's left edge and sits below it.
    CmdGoto = make<QPushButton>(client, "CmdGoto", 8280, 1200, 735, 375);
    CmdGoto->setText("Go");

    // Transport.
    Frame6 = frame(client, "Frame6", 120, 1800, 8415, 1575, kTopBand);
    // Together with the event filter installed at the end, this lets the window see mouse moves
    // over the frame even when no button is held.
    Frame6->setMouseTracking(true);
    // The transport buttons step 1080 twips (975 wide plus a 105 gap) along Frame6's row at 960.
    CmdBack = pictureButton(Frame6, "CmdBack", Picture::Back, 1560, 960, 975, 495);
    cmdPlay = pictureButton(Frame6, "cmdPlay", Picture::Play, 2640, 960, 975, 495);
    cmdStop = pictureButton(Frame6, "cmdStop", Picture::Stop, 3720, 960, 975, 495);
    CmdPause = pictureButton(Frame6, "CmdPause", Picture::Pause, 4800, 960, 975, 495);
    CmdStep = pictureButton(Frame6, "CmdStep", Picture::Step, 5880, 960, 975, 495);
    // The slider is a child of the client, laid over Frame6 (client 120, 1800). Its range of 0–0
    // keeps it from moving until something widens the range.
    Slider1 = make<QSlider>(client, "Slider1", 240, 2040, 8175, 495);
    Slider1->setOrientation(Qt::Horizontal);
    Slider1->setRange(0, 0);
    Frame11 = frame(client, "Frame11", 8640, 1800, 735, 1575, kTopBand);
    Knob1 = make<QDial>(Frame11, "Knob1", 30, 120, 675, 675);
    Knob1->setRange(0, 65);
    Knob1->setNotchesVisible(true);
    speakerPicture = make<QLabel>(Frame11, "speakerPicture", 180, 960, 375, 375);
    // The name is qualified because the member speakerPicture hides the namespace function inside
    // this member function.
    speakerPicture->setPixmap(soundloft::speakerPicture(toPixels(375)));

    // Segment area.
    Frame7 = frame(client, "Frame7", 120, 3600, 9255, 2655, kSegmentArea, kSegmentCaption);
    Frame8 = frame(client, "Frame8", 2880, 3720, 3120, 2415, kSegmentArea, kSegmentCaption);
    // The times are children of Frame8. Txtin lands at client y 3720 + 1020 = 4740, just below
    // CmdSetin (4080–4695), and TxtOut at 5700, just below CmdOut (5040–5655).
    Txtin = label(Frame8, "Txtin", "00:00:00", 240, 1020, 1575, 255);
    TxtOut = label(Frame8, "TxtOut", "00:00:00", 240, 1980, 1575, 255);
    for (QLabel* mark : {Txtin, TxtOut}) mark->setStyleSheet("QLabel { color: rgb(255, 255, 128); }");
    CmdSetin = pictureButton(client, "CmdSetin", Picture::MarkIn, 3120, 4080, 1575, 615);
    CmdOut = pictureButton(client, "CmdOut", Picture::MarkOut, 3120, 5040, 1575, 615);
    CmdSetNew = pictureButton(client, "CmdSetNew", Picture::Set, 4920, 4320, 855, 975);
    Frame1 = frame(client, "Frame1", 480, 4320, 1935, 1215, kSegmentArea, kSegmentCaption);
    // All four are siblings in Frame1, so Qt's default auto-exclusivity allows only one to be
    // checked at a time.
    Option1 = make<QRadioButton>(Frame1, "Option1", 240, 300, 735, 375);
    Option2 = make<QRadioButton>(Frame1, "Option2", 1080, 300, 735, 375);
    Option3 = make<QRadioButton>(Frame1, "Option3", 240, 720, 735, 375);
    Option4 = make<QRadioButton>(Frame1, "Option4", 1080, 720, 735, 375);
    const std::array<QRadioButton*, 4> options = {Option1, Option2, Option3, Option4};
    const std::array<const char*, 4> rates = {"56", "96", "128", "256"};
    for (size_t i = 0; i < options.size(); ++i) {
        options[i]->setText(rates[i]);
        options[i]->setStyleSheet("QRadioButton { color: rgb(255, 255, 128); }");
    }
    // "128" is the choice at start.
    Option3->setChecked(true);
    Frame3 = frame(client, "Frame3", 6240, 3720, 2895, 2415, kSegmentArea, kSegmentCaption);
    Frame3->setMouseTracking(true);
    Label4 = label(Frame3, "Label4", "00:00:00 / 00:00:00", 120, 300, 2655, 255);
    Label4->setStyleSheet("QLabel { color: rgb(255, 255, 128); }");
    CmdPlayTemp = pictureButton(Frame3, "CmdPlayTemp", Picture::Play, 120, 660, 855, 495);
    CmdStopTemp = pictureButton(Frame3, "CmdStopTemp", Picture::Stop, 1020, 660, 855, 495);
    CmdaddList = make<QPushButton>(Frame3, "CmdaddList", 1920, 660, 855, 495);
    CmdaddList->setText("+ List");
    Command3 = pictureButton(Frame3, "Command3", Picture::Wav, 1560, 1200, 975, 495);
    CdmEnd = pictureButton(Frame3, "CdmEnd", Picture::End, 1560, 1800, 975, 495);
    // CmdSaveas lies on the client at y 4920, the same height as Command3 (Frame3 3720 + 1200),
    // and to its left.
    CmdSaveas = pictureButton(client, "CmdSaveas", Picture::Mp3, 6720, 4920, 975, 495);

    // List area.
    Frame10 = frame(client, "Frame10", 9480, 120, 2535, 6135, kTopBand);
    Frame10->setMouseTracking(true);
    // The list and its buttons are children of the client, laid over Frame10.
    List1 = make<QListWidget>(client, "List1", 9600, 360, 2295, 2985);
    List1->setStyleSheet(
        "QListWidget { color: rgb(128, 255, 128); background-color: palette(window-text); }");
    CmdPlayList = pictureButton(client, "CmdPlayList", Picture::Play, 9600, 3480, 975, 495);
    // This shares CmdPlayList's rectangle exactly. Being created later, it covers the play button
    // unless one of the two is hidden.
    CmdStopList = pictureButton(client, "CmdStopList", Picture::Stop, 9600, 3480, 975, 495);
    CmdUp = pictureButton(client, "CmdUp", Picture::Up, 10800, 3480, 495, 495);
    CmdDown = pictureButton(client, "CmdDown", Picture::Down, 11400, 3480, 495, 495);
    Command5 = pictureButton(client, "Command5", Picture::DeleteItem, 9600, 4080, 2295, 435);
    Command4 = pictureButton(client, "Command4", Picture::DeleteAll, 9600, 4680, 2295, 435);
    Command2 = pictureButton(client, "Command2", Picture::Wav, 9600, 5280, 2295, 435);
    CmdCreate = pictureButton(client, "CmdCreate", Picture::Mp3, 9600, 5760, 2295, 435);

    // Never shown: procedures that the menus run, and the recorder's question text.
    btnLoadFile = new QPushButton(client);
    btnLoadFile->setObjectName("btnLoadFile");
    btnLoadFile->hide();
    btnConvert = new QPushButton(client);
    btnConvert->setObjectName("btnConvert");
    btnConvert->hide();
    Text4 = new QLineEdit(client);
    Text4->setObjectName("Text4");
    Text4->hide();

    // The timer's parent is the window, not the client. Its interval is set here, but it is not
    // started.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);

    // The window becomes the event filter of these three frames, so its eventFilter sees their
    // events before they do.
    for (QWidget* w :
         {static_cast<QWidget*>(Frame6), static_cast<QWidget*>(Frame3), static_cast<QWidget*>(Frame10)}) {
        w->installEventFilter(this);
    }
    adjustSize();
    setFixedSize(size());
}

}  // namespace soundloft
