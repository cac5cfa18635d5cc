// The main window's construction, start-up, endings, picture-button rollover, wait window, help and About.
#include "audioedit/editor/frmWriteWave.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDial>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include "audioedit/editor/ButtonPictures.h"
#include "audioedit/editor/Frmwait.h"
#include "audioedit/editor/HelpWindow.h"
#include "audioedit/editor/TextIds.h"
#include "audioedit/editor/frmAbout.h"
#include "audioedit/recorder/AudioRecorder.h"

namespace soundloft {

namespace {

// Knob value set once the mixer has opened.
constexpr int kKnobStart = 65;
// Knob value set before any handler is connected, so setting it runs no handler.
constexpr int kKnobDesign = 50;
// The rate the audio library is initialised with.
constexpr int kMusicRate = 44100;

}  // namespace

// The order matters: m_sound comes first because the transport and the capture wrapper are built
// on it; buildLayout must run before PlayList takes List1; the handlers are connected before
// Form_Load so its changes reach them.
frmWriteWave::frmWriteWave(const Services& services, QWidget* parent)
    : QMainWindow(parent),
      m_services(services),
      m_files(EditorFiles::onDriveC()),
      m_segment(m_files.SegmentWave) {
    m_sound = new SoundServices(this);
    m_transport = std::make_unique<Transport>(*m_sound);
    m_capture = std::make_unique<modWave>(*m_sound->interpreter(), m_services.dialogs);
    buildLayout();
    m_playList = std::make_unique<PlayList>(*List1, m_files);
    Knob1->setValue(kKnobDesign);
    m_wait = std::make_unique<Frmwait>(m_services.paths.appDir());
    m_about = std::make_unique<frmAbout>();
    m_help = std::make_unique<HelpWindow>();
    installRollover();
    connectControls();
    connectPlayers();
    Form_Load();
}

// Stopping the decode first keeps a running decode, and the events it processes, from reaching the
// objects torn down below.
frmWriteWave::~frmWriteWave() {
    m_transport->stopConverting();
    // The sound devices go first, while every widget still stands: closing an audio sink runs the event
    // loop, which must not reach a half-destroyed window. The recorder window uses them, so it goes before.
    m_recorderWindow.reset();
    delete m_sound;
    m_sound = nullptr;
}

// An empty title becomes the program title.
int frmWriteWave::msgBox(const QString& text, int style, const QString& title) {
    return m_services.dialogs.msgBox(this, text, style, title.isEmpty() ? kProgramTitle : title);
}

// Hides QWidget::setEnabled inside this class, which is why Mic_Click names that one explicitly to
// turn off the whole window.
void frmWriteWave::setEnabled(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

// Raising keeps the wait window above the main window when it is already shown.
void frmWriteWave::showWait() {
    m_wait->show();
    m_wait->raise();
}

void frmWriteWave::hideWait() {
    m_wait->hide();
}

void frmWriteWave::connectControls() {
    connect(cmdwav, &QAction::triggered, this, [this] { cmdwav_Click(); });
    // Item i opens with compressed filter i, so these items must be in the same order as
    // kCompressedFilters; the assertion only checks that the counts match.
    QAction* const compressed[] = {Open1, ogg, aiff};
    static_assert(std::size(compressed) == std::size(kCompressedFilters),
                  "one Open item per compressed format");
    for (int i = 0; i < static_cast<int>(std::size(compressed)); ++i) {
        connect(compressed[i], &QAction::triggered, this, [this, i] {
            // The filter index is set before the click, because btnLoadFile_Click reads the filter
            // when it fills the dialog.
            m_transport->setOpenFilter(static_cast<int16_t>(i));
            btnLoadFile->click();
        });
    }
    connect(btnLoadFile, &QPushButton::clicked, this, [this] { btnLoadFile_Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1_Click(); });
    connect(Mic, &QAction::triggered, this, [this] { Mic_Click(); });
    for (int i = 0; i < kLanguageItemCount; ++i) {
        connect(languageItems[i], &QAction::triggered, this, [this, i] { languageItem_Click(i); });
    }
    connect(helpfile, &QAction::triggered, this, [this] { helpfile_Click(); });
    connect(about, &QAction::triggered, this, [this] { about_Click(); });

    // Each button's clicked signal runs its handler through a pointer to a member function.
    const std::vector<std::pair<QPushButton*, void (frmWriteWave::*)()>> clicks = {
        {cmdPlay, &frmWriteWave::cmdPlay_Click},         {CmdPause, &frmWriteWave::CmdPause_Click},
        {cmdStop, &frmWriteWave::cmdStop_Click},         {CmdBack, &frmWriteWave::CmdBack_Click},
        {CmdStep, &frmWriteWave::CmdStep_Click},         {CmdGoto, &frmWriteWave::CmdGoto_Click},
        {CmdSetin, &frmWriteWave::CmdSetin_Click},       {CmdOut, &frmWriteWave::CmdOut_Click},
        {CmdSetNew, &frmWriteWave::CmdSetNew_Click},     {CmdPlayTemp, &frmWriteWave::CmdPlayTemp_Click},
        {CmdStopTemp, &frmWriteWave::CmdStopTemp_Click}, {Command3, &frmWriteWave::Command3_Click},
        {CmdSaveas, &frmWriteWave::CmdSaveas_Click},     {CdmEnd, &frmWriteWave::CdmEnd_Click},
        {CmdaddList, &frmWriteWave::CmdaddList_Click},   {CmdUp, &frmWriteWave::CmdUp_Click},
        {CmdDown, &frmWriteWave::CmdDown_Click},         {Command5, &frmWriteWave::Command5_Click},
        {Command4, &frmWriteWave::Command4_Click},       {CmdPlayList, &frmWriteWave::CmdPlayList_Click},
        {CmdStopList, &frmWriteWave::CmdStopList_Click}, {Command2, &frmWriteWave::Command2_Click},
        {CmdCreate, &frmWriteWave::CmdCreate_Click},
    };
    for (const auto& [button, handler] : clicks) {
        // The binding is copied into its own capture because a structured binding cannot be
        // captured directly in C++17.
        connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    }
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { CmdPlayList_Click(); });

    // Dragging the slider is its Scroll; a click, a key or the end of a drag is its Click.
    connect(Slider1, &QSlider::sliderMoved, this, [this] { Slider1_Scroll(); });
    connect(Slider1, &QSlider::sliderReleased, this, [this] { Slider1_Click(); });
    // valueChanged also fires on every step of a drag, so while the slider is held down only
    // sliderReleased runs Click; any change not made by dragging, including a setValue from code,
    // runs it at once.
    connect(Slider1, &QSlider::valueChanged, this, [this] {
        if (!Slider1->isSliderDown()) Slider1_Click();
    });
    connect(Knob1, &QDial::valueChanged, this, [this] { Knob1_Change(); });

    const std::array<std::pair<QRadioButton*, int>, 4> rates = {
        {{Option1, 56}, {Option2, 96}, {Option3, 128}, {Option4, 256}}};
    // toggled fires for the option that turns off as well as for the one that turns on, so only
    // the one turning on sets the bitrate.
    for (const auto& [option, rate] : rates) {
        connect(option, &QRadioButton::toggled, this, [this, rate = rate](bool on) {
            if (on) m_segment.setBitrate(rate);
        });
    }
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void frmWriteWave::connectPlayers() {
    // One signal serves every player; the id picks the handler.
    connect(m_sound, &SoundServices::statusUpdate, this, [this](PlayerId player) {
        if (player == PlayerId::MMaudio) MMaudio_StatusUpdate();
        if (player == PlayerId::MMControl1) MMControl1_StatusUpdate();
    });
    connect(m_sound, &SoundServices::done, this, [this](PlayerId player) {
        // When the list player finishes, the next item is played.
        if (player == PlayerId::MMCPlayList) PlayNextListItem();
    });
    connect(m_sound, &SoundServices::encodeFinished, this,
            [this](bool ok, const QString& failure) { Mp3Enc1_EncodeFinished(ok, failure); });
}

// ---- start-up ----

bool frmWriteWave::setUpAudioLibrary() {
    // The checks run in order: the file must exist, then load at the expected version, then the
    // device must start at kMusicRate. Each failure is told to the user and returns false, which
    // Form_Load turns into a failed start-up.
    const QString name = AudioLibrary::fileName();
    const QString path = m_services.paths.file(name);
    if (!FileExists(path)) {
        msgBox(name + " does not exists", dlg::OKOnly + dlg::Critical, name);
        return false;
    }
    // A file that does not load counts as a library of the wrong version.
    if (!m_sound->audio.load(paths::resolve(path)) ||
        m_sound->audio.version() != AudioLibrary::kExpectedVersion) {
        msgBox(name + " version 2.2 was not loaded", dlg::OKOnly + dlg::Critical, "Incorrect " + name);
        return false;
    }
    if (!m_sound->audio.init(kMusicRate)) {
        Error_("Can't initialize device");
        return false;
    }
    return true;
}

void frmWriteWave::Form_Load() {
    // Set first, so that every relative path used later, starting with LoadLanguage, resolves in
    // the program's folder.
    QDir::setCurrent(m_services.paths.appDir());
    LoadLanguage();
    QDir().mkpath(m_files.ListFolder);
    // The timer starts before the library check, so it runs even when start-up fails.
    Timer1->start();
    if (!setUpAudioLibrary()) {
        m_startupFailed = true;
        return;
    }
    m_segment.setBitrate(SegmentState::kStartBitrate);
    // Nothing has been opened yet, so the transport, segment and go-to buttons stay off until a
    // file is opened.
    setEnabled({cmdPlay, CmdBack, cmdStop, CmdPause, CmdStep, CmdSetin, CmdOut, CmdSetNew, CmdPlayTemp,
                CmdStopTemp, CmdSaveas, Command3, CmdaddList, CmdGoto},
               false);
    CmdStopList->hide();
    // Minutes and seconds get 00 to 59, hours only 00 to 12; each number is padded to two digits,
    // so 7 becomes "07".
    for (int i = 0; i <= 59; ++i) {
        const QString two = QString("%1").arg(i, 2, 10, QChar('0'));
        if (i <= 12) cmbHH->addItem(two);
        CmbMM->addItem(two);
        CmbSS->addItem(two);
    }
    for (QComboBox* box : {cmbHH, CmbMM, CmbSS}) box->setCurrentText("00");
    // Without a mixer the knob stays at kKnobDesign and the recorder state is not set up.
    if (!m_sound->openMixer()) return;
    m_sound->findVolumeControl();
    // The handlers are connected by now, so moving from 50 to 65 runs Knob1_Change.
    Knob1->setValue(kKnobStart);
    initRecorderState();
}

void frmWriteWave::initRecorderState() {
    // The device is opened before the settings are read and the capture format is set.
    m_capture->OpenCaptureDevice();
    m_capture->readRecorderSettings(RecorderSettings::kApp, RecorderSettings::kResetRate);
    m_capture->CapturePlaying = false;
    m_capture->SetCaptureFormat();
    m_capture->MidiFile.clear();
    m_capture->RecordRate = 44100;
    m_capture->RecordChannels = 1;
    m_capture->RecordBits = 8;
}

// ---- endings ----

void frmWriteWave::releaseAudioLibrary() {
    // The decode is stopped before the library is freed, so no decode is still using it.
    m_transport->stopConverting();
    m_sound->audio.free();
}

void frmWriteWave::endProgram() {
    // A close that arrives afterwards skips the cleanup in closeEvent. openDecoded also reads this
    // flag after a decode, which runs the event loop, to drop its staging file when an ending
    // happened meanwhile.
    m_ending = true;
    m_endRequested = true;
    // Ending the program closes every window at once.
    m_wait->hide();
    m_about->hide();
    m_help->hide();
    hide();
    // A set callback replaces quitting the event loop.
    if (m_onEndProgram) {
        m_onEndProgram();
    } else {
        QApplication::quit();
    }
}

void frmWriteWave::closeEvent(QCloseEvent* event) {
    // A close that comes after an ending has run only accepts the event.
    if (!m_ending) {
        QFile::remove(m_files.WorkingWave);
        m_segment.removeFile();
        releaseAudioLibrary();
        endProgram();
    }
    event->accept();
}

void frmWriteWave::Exit1_Click() {
    // The players are closed before the library is freed and the files they may hold are deleted.
    m_sound->command(PlayerId::MMaudio, "Close");
    m_sound->command(PlayerId::MMControl1, "Close");
    releaseAudioLibrary();
    // The working and segment files are scratch files; Exit leaves no more behind than closing does.
    QFile::remove(m_files.WorkingWave);
    m_segment.removeFile();
    endProgram();
}

void frmWriteWave::CdmEnd_Click() {
    // Ending deletes the list's files, so Enter cancels.
    if (msgBox(m_texts.P(kPromptEndProgram), dlg::OKCancel + dlg::DefaultButton2) != dlg::OK) return;
    m_sound->command(PlayerId::MMaudio, "Close");
    m_sound->command(PlayerId::MMControl1, "Close");
    m_transport->stopConverting();
    QFile::remove(m_files.WorkingWave);
    m_segment.removeFile();
    QFile::remove(m_files.ConcatWave);
    // A list with fewer than two items is not cleared.
    if (m_playList->count() >= 2) m_playList->clear();
    releaseAudioLibrary();
    endProgram();
}

// ---- menus ----

void frmWriteWave::Mic_Click() {
    // The prompt is set before the recorder window is made, since that window is handed Text4.
    Text4->setText(m_texts.P(kPromptBackgroundMusic));
    QWidget::setEnabled(false);  // until the recorder window closes
    ApplyLanguage();
    openRecorderWindow();
}

void frmWriteWave::openRecorderWindow() {
    recorderWindow()->showCentred();
}

AudioRecorder* frmWriteWave::recorderWindow() {
    // The window is made once, on first use. When it unloads, release hands its ownership to
    // deleteLater, so it is not deleted inside its own signal and recorderLoaded is false
    // afterwards; the next call makes a new one.
    if (!m_recorderWindow) {
        m_recorderWindow = std::make_unique<AudioRecorder>(*m_capture, m_services.dialogs, this, Text4);
        connect(m_recorderWindow.get(), &AudioRecorder::unloaded, this,
                [this] { m_recorderWindow.release()->deleteLater(); });
    }
    return m_recorderWindow.get();
}

void frmWriteWave::helpfile_Click() {
    m_help->showPage(m_services.paths.file(kHelpFile));
}

void frmWriteWave::about_Click() {
    // The same dialog is shown each time, without being modal, and raised if it is already open.
    m_about->show();
    m_about->raise();
}

// ---- picture-button rollover ----

namespace {

// A pointer to a member of frmWriteWaveUi, so one static table serves each window and this->*
// finds the button.
struct RolloverEntry {
    QPushButton* frmWriteWaveUi::*button;
    Picture picture;
};

// Several buttons share one picture, such as the three Play buttons.
const std::array<RolloverEntry, 21> kRollover = {{
    {&frmWriteWaveUi::CmdBack, Picture::Back},       {&frmWriteWaveUi::cmdPlay, Picture::Play},
    {&frmWriteWaveUi::CmdPlayTemp, Picture::Play},   {&frmWriteWaveUi::CmdPlayList, Picture::Play},
    {&frmWriteWaveUi::cmdStop, Picture::Stop},       {&frmWriteWaveUi::CmdStopTemp, Picture::Stop},
    {&frmWriteWaveUi::CmdStopList, Picture::Stop},   {&frmWriteWaveUi::CmdPause, Picture::Pause},
    {&frmWriteWaveUi::CmdStep, Picture::Step},       {&frmWriteWaveUi::CmdUp, Picture::Up},
    {&frmWriteWaveUi::CmdDown, Picture::Down},       {&frmWriteWaveUi::Command5, Picture::DeleteItem},
    {&frmWriteWaveUi::Command4, Picture::DeleteAll}, {&frmWriteWaveUi::CdmEnd, Picture::End},
    {&frmWriteWaveUi::CmdSetin, Picture::MarkIn},    {&frmWriteWaveUi::CmdOut, Picture::MarkOut},
    {&frmWriteWaveUi::CmdSaveas, Picture::Mp3},      {&frmWriteWaveUi::CmdCreate, Picture::Mp3},
    {&frmWriteWaveUi::Command3, Picture::Wav},       {&frmWriteWaveUi::Command2, Picture::Wav},
    {&frmWriteWaveUi::CmdSetNew, Picture::Set},
}};

}  // namespace

void frmWriteWave::installRollover() {
    for (const RolloverEntry& e : kRollover) (this->*e.button)->installEventFilter(this);
}

// Gives every button in the table its normal picture and clears its rollover flag.
void frmWriteWave::ResetButtonImages() {
    for (const RolloverEntry& e : kRollover) {
        QPushButton* b = this->*e.button;
        b->setIcon(buttonPicture(e.picture, false));
        b->setProperty("rollover", false);
    }
}

// Moving over one of the three frames puts every normal picture back; moving over a table button
// resets the others first, so only one button at a time shows its rollover picture.
bool frmWriteWave::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == Frame6 || watched == Frame3 || watched == Frame10) {
            ResetButtonImages();
        } else {
            for (const RolloverEntry& e : kRollover) {
                QPushButton* b = this->*e.button;
                if (watched != b) continue;
                if (b->property("rollover").toBool()) break;  // already shown; avoid redrawing every move
                ResetButtonImages();
                b->setIcon(buttonPicture(e.picture, true));
                b->setProperty("rollover", true);
                break;
            }
        }
    }
    // The event is always passed on, so the filter never consumes it.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace soundloft
