// Embedded media player over Qt Multimedia.
#include "platform/mediaplayer.h"

#include <unistd.h>

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <memory>

#include "filesafe/filesafe.h"
#include "shared/avptr.h"

namespace {

// True when libavformat finds a sound track in the movie. The media backend waits for sound that never
// comes when a movie without a sound track is given a sound output, and never reaches its end. The movie is
// read through a copy of the descriptor the player has open, from its start.
bool hasSoundTrack(const filesafe::InputFile& movie) {
    filesafe::InputFile copy = movie.duplicate();
    if (!copy.isOpen() || ::lseek(copy.fd(), 0, SEEK_SET) != 0) return false;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return false;
    if (avptr::readThroughDescriptor(raw, copy.release()) < 0) {
        avformat_free_context(raw);
        return false;
    }
    AVIOContext* pb = raw->pb;
    if (avformat_open_input(&raw, nullptr, nullptr, nullptr) < 0) {
        avptr::FormatInputCloser::closeDescriptorSource(pb);
        return false;
    }
    avptr::InputPtr in(raw);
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
    m_player->setSource(QUrl());
    m_source.reset();
    if (fileName.isEmpty()) return;
    // The movie is opened once, as a regular file judged on the descriptor, and played through that
    // descriptor's name: a FIFO or a device put in its place never reaches the backend, which would wait on
    // it for good.
    auto movie = std::make_unique<filesafe::InputFile>();
    if (movie->open(QFile::encodeName(fileName).toStdString()) != filesafe::ReadError::None) return;
    m_source = std::move(movie);
    m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(m_source->procPath())));
}

void MediaPlayerCtl::play() {
    if (m_fileName.isEmpty() || !m_source) return;
    // Without any sound device a movie plays silently; a movie without sound gets no sound output.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !hasSoundTrack(*m_source)) {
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
