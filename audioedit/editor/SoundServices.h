// The sound components the main window drives: the decoding library, the three hidden players, the
// command-string interface for cuts and saves, the MP3 encoder and the speakers mixer. This object owns
// them and gives the window one place through which every sound call goes.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/audio/audiolibrary.h"

class Mp3Enc;
namespace mci {
class CommandInterpreter;
}

namespace soundloft {

enum class PlayerId { MMaudio, MMControl1, MMCPlayList };

class SoundServices : public QObject {
    Q_OBJECT
public:
    explicit SoundServices(QObject* parent = nullptr);
    ~SoundServices() override;

    AudioLibrary audio;

    // Player control properties and commands ("Open", "Close", "Play", "Pause", "Stop", "Prev").
    void setFileName(PlayerId player, const QString& fileName);
    QString fileName(PlayerId player) const;
    // The result code of the command (0 = done); the players' callers may ignore it, as the control does.
    int command(PlayerId player, const QString& command);
    void setFrom(PlayerId player, int64_t ms);
    int64_t position(PlayerId player) const;
    int64_t length(PlayerId player) const;
    void setNotify(PlayerId player, bool notify);
    bool isPlaying(PlayerId player) const;
    // Whether the player has its file open.
    bool isOpen(PlayerId player) const;

    // The one command interpreter of the program: the recorder's capture goes through it too, so that its
    // "close all" also closes the players.
    mci::CommandInterpreter* interpreter() const { return m_interpreter; }
    // "open <path> type waveaudio alias <alias>" and "save <alias> <path>" built as commands, so that no
    // file name is ever read as part of a command string.
    int openWave(const QString& path, const QString& alias);
    int saveWave(const QString& alias, const QString& path);
    // One command string; the result code (0 = done).
    int sendString(const QString& command);
    // The length of an element opened under an alias, in its time format; 0 when it cannot be asked.
    int64_t aliasLength(const QString& alias) const;
    // A readable sentence for a result code of the above.
    static QString errorText(int code);
    // What the user is told of a failed command on path: the file and the system's reason when a file could
    // not be read or written (a full disk, a file-size limit), else path and the code's sentence.
    QString failureText(const QString& path, int code) const;

    // The MP3 encoder; encode returns at once and encodeFinished follows on this thread.
    void setBitrate(int kbps);
    void setSampleRate(int hz);
    // False, with no finish to come, while an encode runs.
    bool encode(const QString& wavePath, const QString& mp3Path);
    bool isEncoding() const;

    // The speakers mixer; false when there is none.
    bool openMixer();
    bool findVolumeControl();
    bool setVolume(uint32_t value);

signals:
    void statusUpdate(soundloft::PlayerId player);
    void done(soundloft::PlayerId player);
    // ok false: nothing was written, and failure says which file and why.
    void encodeFinished(bool ok, const QString& failure);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    mci::CommandInterpreter* m_interpreter;  // child object
    Mp3Enc* m_encoder;                       // child object
};

}  // namespace soundloft
