// Embedded media player over Qt Multimedia.
#include "platform/mediaplayer.h"

#include <QAudioOutput>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

MediaPlayerCtl::MediaPlayerCtl(QWidget* parent)
    : QWidget(parent),
      m_player(new QMediaPlayer(this)),
      m_audio(new QAudioOutput(this)),
      m_video(new QVideoWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_video);
    m_player->setVideoOutput(m_video);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

MediaPlayerCtl::~MediaPlayerCtl() {
    m_player->stop();
}

void MediaPlayerCtl::setFileName(const QString& fileName) {
    m_fileName = fileName;
    m_player->stop();
    m_player->setSource(fileName.isEmpty() ? QUrl() : QUrl::fromLocalFile(fileName));
}

void MediaPlayerCtl::play() {
    if (m_fileName.isEmpty()) return;
    // Without any sound device the media backend's audio renderer crashes on the first sound it writes:
    // a movie then plays silently rather than taking the program down.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        m_player->setAudioOutput(nullptr);
    } else {
        m_audio->setDevice(device);
        m_player->setAudioOutput(m_audio);
    }
    m_player->play();
}

void MediaPlayerCtl::stop() {
    m_player->stop();
}

bool MediaPlayerCtl::isPlaying() const {
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

void selectMediaBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}
