// The audio editor's main window: it owns every control and the wiring; the state of the transport, the
// segment and the list lives in part objects of their own, which its handlers drive.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRandomGenerator>
#include <functional>
#include <memory>

#include "audioedit/editor/EditorFiles.h"
#include "audioedit/editor/LanguageRules.h"
#include "audioedit/editor/ListRules.h"
#include "audioedit/editor/PlayList.h"
#include "audioedit/editor/SegmentState.h"
#include "audioedit/editor/SoundServices.h"
#include "audioedit/editor/Transport.h"
#include "audioedit/editor/WaveRules.h"
#include "audioedit/editor/frmWriteWaveUi.h"
#include "platform/mci/modwave.h"
#include "platform/services.h"

class QFile;

namespace soundloft {

class AudioRecorder;
class Frmwait;
class frmAbout;
class HelpWindow;

// Program title of message boxes without a title of their own.
inline const QString kProgramTitle = QStringLiteral("Orvane MP3 Editor");
// Short title of the done and go-to messages.
inline const QString kShortTitle = QStringLiteral("Orvane");
// The alias under which a handler opens a WAV file to cut or save it, and closes it again.
inline const QString kVoiceAlias = QStringLiteral("voice1");
// First line of the message of a save or join that wrote nothing.
inline const QString kNotSaved = QStringLiteral("The file was not saved.");

class frmWriteWave : public QMainWindow, private frmWriteWaveUi {
    Q_OBJECT
public:
    // Builds the window and runs its start-up. When start-up must end the program, startupFailed() is
    // true afterwards and the caller does not show the window.
    explicit frmWriteWave(const Services& services, QWidget* parent = nullptr);
    ~frmWriteWave() override;

    bool startupFailed() const { return m_startupFailed; }
    const Services& services() const { return m_services; }
    const EditorFiles& files() const { return m_files; }
    const AudioTexts& texts() const { return m_texts; }
    // The capture wrapper and the recorder state that start-up and the recorder window share.
    modWave& recorderState() { return *m_capture; }
    // The recorder window; referring to it loads it (hidden) when it is not loaded.
    AudioRecorder* recorderWindow();
    bool recorderLoaded() const { return m_recorderWindow != nullptr; }
    // Asked once an ending has run: the program is to end now (tests read it instead of quitting).
    bool endRequested() const { return m_endRequested; }
    // Called when an ending ends the program; the default quits the event loop.
    void setOnEndProgram(std::function<void()> onEnd) { m_onEndProgram = std::move(onEnd); }
    // The window's controls, for the code and tests that drive it from outside.
    frmWriteWaveUi& ui() { return *this; }
    const frmWriteWaveUi& ui() const { return *this; }
    // The audio library, the hidden players, the encoder and the mixer.
    SoundServices* sound() const { return m_sound; }

    // The parts' state: the transport with the decoder and the file dialog, the segment, the list.
    Transport& transport() { return *m_transport; }
    const Transport& transport() const { return *m_transport; }
    SegmentState& segment() { return m_segment; }
    const SegmentState& segment() const { return m_segment; }
    PlayList& playList() { return *m_playList; }
    const PlayList& playList() const { return *m_playList; }

    // ---- decoder ----
    void cmdwav_Click();
    void btnLoadFile_Click();
    // Decodes the opened input into the decode's staging file; false when that file was not written whole.
    bool btnConvert_Click();
    void Error_(const QString& text);
    static bool FileExists(const QString& path);
    static QString RPP(const QString& path);

    // ---- transport ----
    void cmdPlay_Click();
    void CmdPause_Click();
    void cmdStop_Click();
    void CmdBack_Click();
    void CmdStep_Click();
    void Slider1_Click();
    void Slider1_Scroll();
    void CmdGoto_Click();
    void MMaudio_StatusUpdate();
    void Knob1_Change();

    // ---- segment ----
    void CmdSetin_Click();
    void CmdOut_Click();
    void CmdSetNew_Click();
    void CmdPlayTemp_Click();
    void CmdStopTemp_Click();
    void Command3_Click();
    void CmdSaveas_Click();
    void MMControl1_StatusUpdate();
    void Mp3Enc1_EncodeFinished(bool ok, const QString& failure);

    // ---- list ----
    void CmdaddList_Click();
    void CmdUp_Click();
    void CmdDown_Click();
    void Command5_Click();
    void Command4_Click();
    void CmdPlayList_Click();
    void CmdStopList_Click();
    void PlayNextListItem();
    void Command2_Click();
    void CmdCreate_Click();
    void Timer1_Timer();
    QStringList listNames() const;

    // ---- texts ----
    void LoadLanguage();
    void ApplyLanguage();
    void languageItem_Click(int index);

    // ---- lifecycle ----
    void Exit1_Click();
    void CdmEnd_Click();
    void Mic_Click();
    void helpfile_Click();
    void about_Click();
    void ResetButtonImages();
    Frmwait* waitWindow() const { return m_wait.get(); }
    frmAbout* aboutWindow() const { return m_about.get(); }
    HelpWindow* helpWindow() const { return m_help.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenus();
    void connectControls();
    void connectPlayers();
    void Form_Load();
    bool setUpAudioLibrary();
    void initRecorderState();
    void openRecorderWindow();
    void installRollover();
    void endProgram();
    void releaseAudioLibrary();
    void displaySetUp();
    void setEnabled(std::initializer_list<QWidget*> widgets, bool enabled);
    void enableAfterPlay();
    void showWait();
    void hideWait();
    QString checkWaveFile(QFile& file, const QString& through, bool* convertible) const;
    void openDecoded(const QString& chosen, AudioLibStream stream, bool allTransport);
    void reopenPlayers();
    void removeSegmentFile();
    // Turns the segment's buttons on or off by whether its file is there.
    void enableSegmentButtons();
    // False, with the refusal told, when the encoder did not start.
    bool startEncode(const QString& wave, const QString& mp3);
    // Asks before a save or join writes over a file that is there; false keeps it.
    bool mayReplace(const QString& target);
    // The folder the segment's MP3 save and the join to WAV start in; it exists.
    QString userDataFolder() const;
    void reportFailure(const QString& what, const QString& reason);
    int msgBox(const QString& text, int style, const QString& title = QString());

    Services m_services;
    SoundServices* m_sound = nullptr;  // child object
    std::function<void()> m_onEndProgram;
    EditorFiles m_files;
    AudioTexts m_texts;
    std::unique_ptr<modWave> m_capture;
    std::unique_ptr<AudioRecorder> m_recorderWindow;
    std::unique_ptr<Transport> m_transport;
    SegmentState m_segment;
    std::unique_ptr<PlayList> m_playList;
    std::unique_ptr<Frmwait> m_wait;
    std::unique_ptr<frmAbout> m_about;
    std::unique_ptr<HelpWindow> m_help;
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
    bool m_startupFailed = false;
    bool m_endRequested = false;
    bool m_ending = false;
};

// The recorder window's caption from the current texts: "Orvane" directly followed by caption 24.
QString recorderCaption(const AudioTexts& texts);

}  // namespace soundloft
