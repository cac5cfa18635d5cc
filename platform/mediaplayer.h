// An embedded media player: a video surface with the file name, play and stop operations the windows use.
// The media backend is chosen once for the program (see selectMediaBackend).
#pragma once

#include <QWidget>
#include <memory>

class QMediaPlayer;
class QAudioOutput;
class QVideoWidget;
namespace filesafe {
class InputFile;
}

class MediaPlayerCtl : public QWidget {
    Q_OBJECT
public:
    explicit MediaPlayerCtl(QWidget* parent = nullptr);
    ~MediaPlayerCtl() override;

    // An empty name empties the player.
    void setFileName(const QString& fileName);
    QString fileName() const { return m_fileName; }
    void play();
    void stop();
    bool isPlaying() const;
    QMediaPlayer* player() const { return m_player; }

private:
    QString m_fileName;
    std::unique_ptr<filesafe::InputFile> m_source;  // the movie, open while it is the player's
    QMediaPlayer* m_player;                         // owned by this widget
    QAudioOutput* m_audio;                          // owned by this widget
    QVideoWidget* m_video;                          // child widget
};

// Chooses the media backend that plays every MPEG-1 system stream, however short, unless the user chose one.
// Must run before the application object exists.
void selectMediaBackend();
