// Embedded media player over Qt Multimedia.
#include "platform/mediaplayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// True when libavformat finds a sound track in the movie. The media backend waits for sound that never
// comes when a movie without a sound track is given a sound output, and never reaches its end.
bool hasSoundTrack(const QString& fileName) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(fileName).constData(), nullptr, nullptr) < 0)
        return false;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> in(
        raw, [](AVFormatContext* c) { avformat_close_input(&c); });
    if (avformat_find_stream_info(in.get(), nullptr) < 0) return false;
    return av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
}

}  // namespace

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
    // Without any sound device a movie plays silently; a movie without sound gets no sound output.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !hasSoundTrack(m_fileName)) {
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
    // Qt 6.4's FFmpeg backend divides by a stream's average picture rate, which a movie of one or two
    // pictures does not have, and crashes without a sound device: the GStreamer backend (with the MPEG
    // demultiplexer and the libav decoders installed) plays every movie the suite makes or reads.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
}
