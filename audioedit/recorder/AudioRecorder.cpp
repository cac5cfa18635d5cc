// The recorder window's behaviour: load, the periodic refresh, record, stop, play, save as MP3, reset and
// close, all through the shared capture wrapper.
#include "audioedit/recorder/AudioRecorder.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QWindow>

#include "audioedit/editor/EditorFiles.h"
#include "audioedit/editor/frmWriteWave.h"
#include "platform/audio/mp3enc.h"
#include "platform/mci/interpreter.h"
#include "platform/mci/modwave.h"

namespace soundloft {

namespace {

const QString kMidiFilter = QStringLiteral("Midi file (*.mid)|*.mid");
const QString kMp3Filter = QStringLiteral("MP3 file (*.mp3)|*.mp3");
constexpr int kMp3SampleRate = 44100;
constexpr int kEmptySliderMaximum = 10;

}  // namespace

AudioRecorder::AudioRecorder(modWave& capture, dlg::Dialogs& dialogs, QWidget* owner,
                             const QLineEdit* question)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_capture(capture),
      m_dialogs(dialogs),
      m_owner(owner),
      m_question(question) {
    // No parent: a disabled owner would disable its child windows along with it.
    buildLayout();
    Timer2 = new QTimer(this);
    Timer2->setInterval(kRecorderRefreshMs);
    Mp3Enc1 = new Mp3Enc(this);
    connectControls();
    Form_Load();
}

AudioRecorder::~AudioRecorder() = default;

void AudioRecorder::connectControls() {
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(cmdRecord, &QPushButton::clicked, this, [this] { cmdRecord_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdPlay, &QPushButton::clicked, this, [this] { cmdPlay_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    connect(Mp3Enc1, &Mp3Enc::EncodeFinished, this, [this](Mp3Enc::Status status, const QString& message) {
        Mp3Enc1_EncodeFinished(status == Mp3Enc::Status::Ok, message);
    });
}

int AudioRecorder::msgBox(const QString& text, int style) {
    return m_dialogs.msgBox(this, text, style, kProgramTitle);
}

void AudioRecorder::showCentred() {
    if (m_owner) {
        if (QWindow* ownerWindow = m_owner->windowHandle()) {
            winId();  // the native window must exist before it can name its owner
            windowHandle()->setTransientParent(ownerWindow);
        }
        QRect place = rect();
        place.moveCenter(m_owner->frameGeometry().center());
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void AudioRecorder::Form_Load() {
    m_capture.OpenCaptureDevice();
    m_capture.readRecorderSettings(RecorderSettings::kApp, RecorderSettings::kLoadRate);
    m_capture.RecordBits = 16;
    m_capture.RecordRate = 44100;
    m_capture.CapturePlaying = false;
    m_capture.SetCaptureFormat();
    m_capture.MidiFile.clear();
    // The refresh runs from load on, also while the window is hidden.
    Timer2->start();
}

void AudioRecorder::Timer2_Timer() {
    // A box of an earlier refresh (or of a click) is still open: its nested event loop ticks too.
    if (m_capture.isShowingMessage()) return;
    m_capture.GetCaptureStatistics();
    StatisticsLabel->setText(m_capture.CaptureStatistics);
    m_capture.GetCaptureMode();
    if (windowTitle() != m_capture.CaptureStatus)
        setWindowTitle(kRecorderCaptionPrefix + m_capture.CaptureStatus);
    if (windowTitle().contains(QLatin1String("stopped"), Qt::CaseSensitive)) {
        cmdStop->setEnabled(false);
        cmdPlay->setEnabled(true);
    }
}

void AudioRecorder::cmdRecord_Click() {
    const QString question = m_question ? m_question->text() : QString();
    if (msgBox(question, dlg::YesNo) == dlg::Yes) {
        CommonDialog2.filter = kMidiFilter;
        CommonDialog2.flags = 0;  // a typed name need not exist
        if (!m_dialogs.showOpen(this, CommonDialog2)) return;
        // The command layer reads the name between quotation marks; one inside it would end the name early
        // and let the rest be read as part of the command.
        if (CommonDialog2.fileName.contains(QLatin1Char('"'))) {
            msgBox("A MIDI file name may not contain a quotation mark: " + CommonDialog2.fileName,
                   dlg::OKOnly);
            return;
        }
        m_capture.MidiFile = CommonDialog2.fileName;
        const std::optional<QString> shortName = m_capture.GetShortName(m_capture.MidiFile);
        if (!shortName) return;
        m_capture.MidiFile = *shortName;
    }
    m_capture.OpenCaptureDevice();
    m_capture.SetCaptureFormat();
    m_capture.StartCapture();
    cmdStop->setEnabled(true);
    cmdPlay->setEnabled(false);
    cmdSave->setEnabled(false);
    cmdRecord->setEnabled(false);
}

void AudioRecorder::cmdStop_Click() {
    m_capture.StopCapture();
    cmdSave->setEnabled(true);
    cmdPlay->setEnabled(true);
    cmdStop->setEnabled(false);
    // A stopped recording stands at its end, so the position is its length. A stopped playback keeps the
    // take's range, also when it is stopped before its first sound was heard (its position still 0).
    if (!m_capture.CapturePlaying) {
        const int32_t position = m_capture.GetCapturePosition();
        Slider1->setMaximum(position == 0 ? kEmptySliderMaximum : position);
    }
    m_capture.CapturePlaying = false;
}

void AudioRecorder::cmdPlay_Click() {
    m_capture.PlayCaptureFrom(Slider1->value());
    m_capture.CapturePlaying = true;
    cmdStop->setEnabled(true);
    cmdPlay->setEnabled(false);
}

void AudioRecorder::cmdSave_Click() {
    // The staging file is the running encode's input: saving over it now would spoil that MP3.
    if (Mp3Enc1->isEncoding()) {
        msgBox("The previous recording is still being saved as MP3. Please try again when it is saved.",
               dlg::OKOnly);
        return;
    }
    CommonDialog1.fileName.clear();
    CommonDialog1.filter = kMp3Filter;
    CommonDialog1.filterIndex = 1;
    CommonDialog1.defaultExt.clear();
    // The window asks before replacing, once the name carries its extension: a name typed without one
    // becomes another file, which the dialog would not have asked about.
    CommonDialog1.flags = 0;
    if (!m_dialogs.showSave(this, CommonDialog1)) return;
    CommonDialog1.fileName =
        dlg::withFilterExtension(CommonDialog1.fileName, CommonDialog1.filter, CommonDialog1.filterIndex);
    const QString target = CommonDialog1.fileName;
    if (target.isEmpty()) return;
    if (!mayReplace(m_dialogs, this, kProgramTitle, target, m_replaceQuestion)) return;
    QString failure;
    if (!m_capture.SaveCapture(kRecorderStagingWave, &failure)) {
        // The recording could not be written out for the encoder: the user's file stays as it was.
        if (!failure.isEmpty()) msgBox("The MP3 file could not be saved: " + target + ": " + failure, dlg::OKOnly);
        return;
    }
    Mp3Enc1->setSampleRate(kMp3SampleRate);
    if (!Mp3Enc1->Encode(mci::localPath(kRecorderStagingWave), target)) return;
}

void AudioRecorder::setReplaceQuestion(const QString& question) {
    m_replaceQuestion = question;
}

void AudioRecorder::Mp3Enc1_EncodeFinished(bool ok, const QString& message) {
    if (ok) {
        msgBox("File is Save", dlg::OKOnly);
    } else {
        msgBox("The MP3 file could not be saved: " + message, dlg::OKOnly);
    }
}

void AudioRecorder::cmdReset_Click() {
    Slider1->setMaximum(kEmptySliderMaximum);
    Slider1->setValue(0);
    Slider1->update();
    cmdRecord->setEnabled(true);
    cmdStop->setEnabled(false);
    cmdPlay->setEnabled(false);
    cmdSave->setEnabled(false);
    m_capture.OpenCaptureDevice();
    m_capture.readRecorderSettings(RecorderSettings::kResetApp, RecorderSettings::kResetRate);
    m_capture.CapturePlaying = false;
    m_capture.MidiFile.clear();
    m_capture.SetCaptureFormat();
}

void AudioRecorder::handOverRunningEncode() {
    if (!Mp3Enc1->isEncoding() || !m_owner) return;
    Mp3Enc* encoder = Mp3Enc1;
    Mp3Enc1 = nullptr;
    disconnect(encoder, nullptr, this, nullptr);
    encoder->setParent(m_owner);
    dlg::Dialogs& dialogs = m_dialogs;
    QWidget* owner = m_owner;
    connect(encoder, &Mp3Enc::EncodeFinished, encoder,
            [encoder, &dialogs, owner](Mp3Enc::Status status, const QString& message) {
                dialogs.msgBox(owner,
                               status == Mp3Enc::Status::Ok ? QStringLiteral("File is Save")
                                                            : "The MP3 file could not be saved: " + message,
                               dlg::OKOnly, kProgramTitle);
                encoder->deleteLater();
            });
}

void AudioRecorder::closeEvent(QCloseEvent* event) {
    Timer2->stop();
    m_capture.CloseCaptureDevice();
    if (!m_capture.writeRecorderSettings(RecorderSettings::kResetApp)) {
        msgBox("The recorder settings could not be stored.", dlg::OKOnly);
    }
    handOverRunningEncode();
    event->accept();
    if (m_owner) m_owner->setEnabled(true);
    emit unloaded();
}

}  // namespace soundloft
