// The audio editor's recorder window: records from the default input, optionally over a MIDI backing
// track, shows live statistics of the take, plays it back from a position chosen on the slider and saves
// it as MP3. It works on the capture state the main window owns and keeps none of its own.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/dialogs.h"

class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class Mp3Enc;
class modWave;

namespace soundloft {

// Caption before the language texts and the first refresh name the window.
inline const QString kRecorderDesignCaption = QStringLiteral("Orvane Audio Recorder");
// What the refresh puts in front of the capture status.
inline const QString kRecorderCaptionPrefix = QStringLiteral("Orvane");
// Where a take is written before it is encoded (the editor's segment file, which it replaces).
inline const QString kRecorderStagingWave = QStringLiteral("c:\\temp2.wav");
constexpr int kRecorderRefreshMs = 200;

// The recorder window's controls, owned by the window through Qt's parent chain.
struct AudioRecorderUi {
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdRecord = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdPlay = nullptr;
    QPushButton* cmdSave = nullptr;
    QGroupBox* Frame5 = nullptr;
    QSlider* Slider1 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QLabel* StatisticsLabel = nullptr;
    QTimer* Timer2 = nullptr;
};

class AudioRecorder : public QWidget, private AudioRecorderUi {
    Q_OBJECT
public:
    // capture: the shared recorder state and capture commands. owner: the main window, which this window
    // centres on and enables again when it closes. question: the owner's hidden text box that holds the
    // background-music question. All three outlive this window.
    AudioRecorder(modWave& capture, dlg::Dialogs& dialogs, QWidget* owner, const QLineEdit* question);
    ~AudioRecorder() override;

    // Shows the window at the centre of its owner, without making it modal.
    void showCentred();
    // The question, in the language shown, before a save replaces a file that is there.
    void setReplaceQuestion(const QString& question);

    void Form_Load();
    void Timer2_Timer();
    void cmdReset_Click();
    void cmdRecord_Click();
    void cmdStop_Click();
    void cmdPlay_Click();
    void cmdSave_Click();

    // The window's controls, for the code and tests that drive it from outside.
    AudioRecorderUi& ui() { return *this; }
    const AudioRecorderUi& ui() const { return *this; }

signals:
    // The window has closed and is to be destroyed; its owner is enabled again.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void connectControls();
    void Mp3Enc1_EncodeFinished(bool ok, const QString& message);
    // Keeps an encode that is still running alive beyond this window, so closing never loses a save.
    void handOverRunningEncode();
    int msgBox(const QString& text, int style);

    modWave& m_capture;
    dlg::Dialogs& m_dialogs;
    QWidget* m_owner;
    const QLineEdit* m_question;
    QString m_replaceQuestion;
    Mp3Enc* Mp3Enc1 = nullptr;             // the take's encoder, a child object
    dlg::CommonDialogState CommonDialog1;  // the MP3 save dialog
    dlg::CommonDialogState CommonDialog2;  // the MIDI open dialog
};

}  // namespace soundloft
