// The decoding library behind audiolib.h: FFmpeg's demuxers and decoders, converted with libswresample to
// 16-bit interleaved PCM at the source's rate and channel count, handed out in blocks the caller asks for.
#define AUDIOLIB_BUILDING
#include "audiolib.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "filesafe/filesafe.h"
#include "shared/avptr.h"
#include "shared/samplerates.h"

namespace {

constexpr int kDefaultMusicRate = 44100;
constexpr int kBitsPerSample = 16;
// FFmpeg's demuxer for tracker modules; it renders at a rate we choose.
constexpr const char* kModuleDemuxer = "libopenmpt";

using avptr::avErrorText;
using avptr::CodecPtr;
using avptr::DictionaryFree;
using avptr::FramePtr;
using avptr::InputPtr;
using avptr::PacketPtr;
using avptr::SwrPtr;

// A failure as the caller sees it: our code and "file: reason".
struct Failure {
    int code = AUDIOLIB_OK;
    std::string text;
};

Failure fail(int code, const std::string& file, const std::string& reason) {
    return Failure{code, file + ": " + reason};
}
Failure failAv(int code, const std::string& file, const std::string& what, int err) {
    return fail(code, file, what + ": " + avErrorText(err));
}

int openErrorCode(int err) {
    return err == AVERROR(ENOENT) || err == AVERROR(EACCES) || err == AVERROR(EISDIR) || err == AVERROR(EIO)
               ? AUDIOLIB_ERROR_FILE_OPEN
               : AUDIOLIB_ERROR_FORMAT;
}

// Opens a container over the file's descriptor (read from its start); path names it in messages and is
// what the format is guessed by. Anything the container refers to may be opened through the file protocol
// only: a path never reaches the network.
Failure openContainer(const filesafe::InputFile& file, const std::string& path, const AVInputFormat* format,
                      int musicRate, InputPtr& out) {
    AVDictionary* raw = nullptr;
    int ret = av_dict_set(&raw, "protocol_whitelist", "file", 0);
    if (ret >= 0 && format) ret = av_dict_set_int(&raw, "sample_rate", musicRate, 0);
    std::unique_ptr<AVDictionary, DictionaryFree> options(raw);
    if (ret < 0) return failAv(AUDIOLIB_ERROR_MEMORY, path, "options", ret);
    const int fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        return fail(AUDIOLIB_ERROR_FILE_OPEN, path, std::strerror(error));
    }
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) ::close(fd);
    ret = ctx ? avptr::readThroughDescriptor(ctx, fd) : AVERROR(ENOMEM);
    if (ret < 0) {
        avformat_free_context(ctx);
        return failAv(AUDIOLIB_ERROR_MEMORY, path, "opening", ret);
    }
    AVIOContext* pb = ctx->pb;
    raw = options.release();
    ret = avformat_open_input(&ctx, path.c_str(), format, &raw);
    options.reset(raw);
    if (ret < 0) {
        avptr::FormatInputCloser::closeDescriptorSource(pb);
        const int code = openErrorCode(ret);
        if (code == AUDIOLIB_ERROR_FILE_OPEN) return fail(code, path, avErrorText(ret));
        // A demuxer that guessed wrong on junk answers with its own error (an invalid argument, a failed
        // seek): to the user it is the same thing, a file that holds no sound this library reads.
        std::string reason = "not a sound file this library knows";
        if (ret != AVERROR_INVALIDDATA) reason += " (" + avErrorText(ret) + ")";
        if (!av_find_input_format(kModuleDemuxer)) reason += " (this FFmpeg cannot read tracker modules)";
        return fail(code, path, reason);
    }
    out.reset(ctx);
    ret = avformat_find_stream_info(ctx, nullptr);
    if (ret < 0) return failAv(AUDIOLIB_ERROR_FORMAT, path, "reading stream information", ret);
    return {};
}

// One open file decoding to PCM. Decoded data waits in m_pending until reads take it.
class Decoder {
public:
    static Failure open(const std::string& path, int musicRate, std::unique_ptr<Decoder>& out);
    // Decodes a file already open (and judged); path names it in messages.
    static Failure open(filesafe::InputFile file, const std::string& path, int musicRate,
                        std::unique_ptr<Decoder>& out);
    ~Decoder() { av_channel_layout_uninit(&m_outLayout); }

    const AudioLibInfo& info() const { return m_info; }
    const std::string& path() const { return m_path; }
    const filesafe::InputFile& file() const { return m_file; }
    int musicRate() const { return m_musicRate; }
    int64_t position() const { return m_position; }
    bool active() const { return m_pendingAt < m_pending.size() || !m_ended; }
    int64_t length() const;
    // Bytes written, or -1 with *failure set.
    int read(uint8_t* buffer, int bytes, Failure& failure);

private:
    Failure openStreams(int musicRate);
    Failure fill();
    Failure convert(AVFrame* frame);
    bool pendingEmpty() const { return m_pendingAt >= m_pending.size(); }

    std::string m_path;
    int m_musicRate = kDefaultMusicRate;
    filesafe::InputFile m_file;  // the file opened once; each container reads a copy of its descriptor
    InputPtr m_input;
    CodecPtr m_codec;
    SwrPtr m_swr;
    FramePtr m_frame;
    FramePtr m_converted;
    PacketPtr m_packet;
    int m_streamIndex = -1;
    AudioLibInfo m_info{};
    AVChannelLayout m_outLayout{};
    std::vector<uint8_t> m_pending;
    size_t m_pendingAt = 0;
    int64_t m_position = 0;
    long long m_damaged = 0;
    bool m_inputDone = false;
    bool m_ended = false;
};

Failure Decoder::open(const std::string& path, int musicRate, std::unique_ptr<Decoder>& out) {
    // Only a regular file is read, judged on the descriptor read from: a FIFO would block the caller until
    // someone writes to it, and a device such as /dev/zero never ends.
    filesafe::InputFile file;
    std::string why;
    if (file.open(path, &why) != filesafe::ReadError::None) return fail(AUDIOLIB_ERROR_FILE_OPEN, path, why);
    return open(std::move(file), path, musicRate, out);
}

Failure Decoder::open(filesafe::InputFile file, const std::string& path, int musicRate,
                      std::unique_ptr<Decoder>& out) {
    if (!file.isOpen()) return fail(AUDIOLIB_ERROR_FILE_OPEN, path, std::strerror(EMFILE));
    auto d = std::make_unique<Decoder>();
    d->m_path = path;
    d->m_musicRate = musicRate;
    d->m_file = std::move(file);
    if (Failure f = d->openStreams(musicRate); f.code != AUDIOLIB_OK) return f;
    // Decode ahead to the first sound, so that a file with no decodable sound is refused at once.
    if (Failure f = d->fill(); f.code != AUDIOLIB_OK) return f;
    if (d->pendingEmpty() && d->m_damaged > 0) return fail(AUDIOLIB_ERROR_DECODE, path, "no decodable sound");
    out = std::move(d);
    return {};
}

Failure Decoder::openStreams(int musicRate) {
    if (Failure f = openContainer(m_file, m_path, nullptr, musicRate, m_input); f.code != AUDIOLIB_OK)
        return f;
    // Modules have no rate of their own: render them again at the rate the context was made for.
    if (std::strcmp(m_input->iformat->name, kModuleDemuxer) == 0) {
        const AVInputFormat* module = m_input->iformat;
        m_input.reset();
        if (Failure f = openContainer(m_file, m_path, module, musicRate, m_input); f.code != AUDIOLIB_OK)
            return f;
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index == AVERROR_DECODER_NOT_FOUND)
        return fail(AUDIOLIB_ERROR_CODEC, m_path, "no decoder for its sound");
    if (index < 0) return fail(AUDIOLIB_ERROR_FORMAT, m_path, "no sound in this file");
    m_streamIndex = index;
    for (unsigned i = 0; i < m_input->nb_streams; ++i)
        if (static_cast<int>(i) != index) m_input->streams[i]->discard = AVDISCARD_ALL;

    m_codec.reset(avcodec_alloc_context3(codec));
    if (!m_codec) return fail(AUDIOLIB_ERROR_MEMORY, m_path, "out of memory");
    int ret = avcodec_parameters_to_context(m_codec.get(), m_input->streams[index]->codecpar);
    if (ret < 0) return failAv(AUDIOLIB_ERROR_CODEC, m_path, "decoder parameters", ret);
    ret = avcodec_open2(m_codec.get(), codec, nullptr);
    if (ret < 0) return failAv(AUDIOLIB_ERROR_CODEC, m_path, "opening the decoder", ret);
    if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels <= 0)
        return fail(AUDIOLIB_ERROR_FORMAT, m_path, "sound without rate or channels");
    // Nothing in the suite can play or convert sound this slow; refused here rather than decoded into a
    // working file that no player takes.
    if (!samplerates::reachesFloor(m_codec->sample_rate))
        return fail(AUDIOLIB_ERROR_FORMAT, m_path,
                    "sample rate " + std::to_string(m_codec->sample_rate) + " Hz is below the lowest of " +
                        std::to_string(samplerates::kMinSampleRate) + " Hz");

    m_info.rate = m_codec->sample_rate;
    m_info.channels = m_codec->ch_layout.nb_channels;
    m_info.bits = kBitsPerSample;
    m_info.blockAlign = m_info.channels * kBitsPerSample / 8;
    av_channel_layout_default(&m_outLayout, m_info.channels);

    m_swr.reset(swr_alloc());
    m_frame.reset(av_frame_alloc());
    m_converted.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_swr || !m_frame || !m_converted || !m_packet)
        return fail(AUDIOLIB_ERROR_MEMORY, m_path, "out of memory");
    return {};
}

int64_t Decoder::length() const {
    const AVStream* stream = m_input->streams[m_streamIndex];
    int64_t frames = -1;
    if (stream->duration > 0)
        frames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, m_info.rate});
    else if (m_input->duration > 0)
        frames = av_rescale(m_input->duration, m_info.rate, AV_TIME_BASE);
    return frames < 0 ? -1 : frames * m_info.blockAlign;
}

// Decodes until some PCM waits or the file has ended. Damaged packets are skipped; a read error ends the
// input, so a cut file gives what it had.
Failure Decoder::fill() {
    while (pendingEmpty() && !m_ended) {
        int ret = avcodec_receive_frame(m_codec.get(), m_frame.get());
        if (ret >= 0) {
            Failure f = convert(m_frame.get());
            av_frame_unref(m_frame.get());
            if (f.code != AUDIOLIB_OK) return f;
            continue;
        }
        if (ret == AVERROR_EOF || m_inputDone) {
            m_ended = true;
            return convert(nullptr);
        }
        if (ret != AVERROR(EAGAIN)) ++m_damaged;  // a frame the decoder gave up on; feed it more
        ret = av_read_frame(m_input.get(), m_packet.get());
        if (ret < 0) {
            if (ret != AVERROR_EOF) ++m_damaged;
            ret = avcodec_send_packet(m_codec.get(), nullptr);
            if (ret < 0 && ret != AVERROR_EOF) return failAv(AUDIOLIB_ERROR_DECODE, m_path, "flushing", ret);
            m_inputDone = true;
            continue;
        }
        if (m_packet->stream_index == m_streamIndex) {
            ret = avcodec_send_packet(m_codec.get(), m_packet.get());
            if (ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) ++m_damaged;
        }
        av_packet_unref(m_packet.get());
    }
    return {};
}

// Converts one decoded frame (null: what the resampler still holds) into m_pending.
Failure Decoder::convert(AVFrame* frame) {
    if (!frame && !swr_is_initialized(m_swr.get())) return {};
    if (frame && frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        // Files that give only a channel count get the usual layout for it, as the output has.
        const int channels = frame->ch_layout.nb_channels;
        av_channel_layout_uninit(&frame->ch_layout);
        av_channel_layout_default(&frame->ch_layout, channels);
    }
    AVFrame* out = m_converted.get();
    for (int attempt = 0; attempt < 2; ++attempt) {
        av_frame_unref(out);
        out->format = AV_SAMPLE_FMT_S16;
        out->sample_rate = m_info.rate;
        int ret = av_channel_layout_copy(&out->ch_layout, &m_outLayout);
        if (ret < 0) return failAv(AUDIOLIB_ERROR_MEMORY, m_path, "channel layout", ret);
        ret = swr_convert_frame(m_swr.get(), out, frame);
        if (ret == AVERROR_INPUT_CHANGED && attempt == 0) {
            // A chained stream changed its format: set the converter up again for the new one.
            swr_close(m_swr.get());
            continue;
        }
        if (ret < 0) return failAv(AUDIOLIB_ERROR_DECODE, m_path, "converting samples", ret);
        break;
    }
    const size_t bytes = static_cast<size_t>(out->nb_samples) * m_info.blockAlign;
    if (bytes > 0) {
        if (pendingEmpty()) {
            m_pending.clear();
            m_pendingAt = 0;
        }
        m_pending.insert(m_pending.end(), out->data[0], out->data[0] + bytes);
    }
    return {};
}

int Decoder::read(uint8_t* buffer, int bytes, Failure& failure) {
    const int wanted = bytes - bytes % m_info.blockAlign;
    int done = 0;
    while (done < wanted) {
        if (pendingEmpty()) {
            if (m_ended) break;
            Failure f = fill();
            if (f.code != AUDIOLIB_OK) {
                // No way on from here: end the stream, so that a caller's loop ends too.
                m_ended = true;
                m_pending.clear();
                m_pendingAt = 0;
                if (done == 0) {
                    failure = f;
                    return -1;
                }
                break;
            }
            continue;
        }
        const size_t n = std::min(static_cast<size_t>(wanted - done), m_pending.size() - m_pendingAt);
        std::memcpy(buffer + done, m_pending.data() + m_pendingAt, n);
        m_pendingAt += n;
        done += static_cast<int>(n);
    }
    m_position += done;
    return done;
}

}  // namespace

struct AudioLib {
    int musicRate = kDefaultMusicRate;
    AudioLibStream nextHandle = 1;
    std::map<AudioLibStream, std::unique_ptr<Decoder>> streams;
    Failure last;

    void succeed() { last = Failure{}; }
    void setFailure(Failure f) { last = std::move(f); }
    Decoder* find(AudioLibStream handle) {
        const auto it = streams.find(handle);
        if (it != streams.end()) return it->second.get();
        setFailure(Failure{AUDIOLIB_ERROR_HANDLE, "audiolib: not an open stream"});
        return nullptr;
    }
};

namespace {

// Runs one call of the C interface: a null context fails, and no C++ exception crosses into the caller.
template <typename T, typename Fn>
T guarded(AudioLib* lib, T failed, Fn&& fn) {
    if (!lib) return failed;
    try {
        lib->succeed();
        return fn(*lib);
    } catch (const std::bad_alloc&) {
        lib->setFailure(Failure{AUDIOLIB_ERROR_MEMORY, "audiolib: out of memory"});
    } catch (...) {
        lib->setFailure(Failure{AUDIOLIB_ERROR_MEMORY, "audiolib: unexpected failure"});
    }
    return failed;
}

}  // namespace

extern "C" {

uint32_t audiolib_version(void) {
    return AUDIOLIB_VERSION;
}

AudioLib* audiolib_init(int32_t musicRate) {
    avptr::limitMediaAllocations();
    AudioLib* lib = new (std::nothrow) AudioLib;
    if (lib && musicRate > 0) lib->musicRate = musicRate;
    return lib;
}

void audiolib_free(AudioLib* lib) {
    delete lib;
}

int32_t audiolib_error(const AudioLib* lib) {
    return lib ? lib->last.code : AUDIOLIB_ERROR_NO_CONTEXT;
}

const char* audiolib_error_text(const AudioLib* lib) {
    return lib ? lib->last.text.c_str() : "audiolib: no context";
}

AudioLibStream audiolib_stream_open(AudioLib* lib, const char* path) {
    return guarded(lib, AudioLibStream{0}, [&](AudioLib& l) -> AudioLibStream {
        if (!path || !*path) {
            l.setFailure(Failure{AUDIOLIB_ERROR_ARGUMENT, "audiolib: no file name"});
            return 0;
        }
        std::unique_ptr<Decoder> decoder;
        if (Failure f = Decoder::open(path, l.musicRate, decoder); f.code != AUDIOLIB_OK) {
            l.setFailure(std::move(f));
            return 0;
        }
        while (l.nextHandle == 0 || l.streams.count(l.nextHandle)) ++l.nextHandle;
        const AudioLibStream handle = l.nextHandle++;
        l.streams.emplace(handle, std::move(decoder));
        return handle;
    });
}

int32_t audiolib_stream_free(AudioLib* lib, AudioLibStream stream) {
    return guarded(lib, 0, [&](AudioLib& l) { return l.find(stream) && l.streams.erase(stream) ? 1 : 0; });
}

int32_t audiolib_stream_info(AudioLib* lib, AudioLibStream stream, AudioLibInfo* info) {
    return guarded(lib, 0, [&](AudioLib& l) {
        Decoder* d = l.find(stream);
        if (!d) return 0;
        if (!info) {
            l.setFailure(Failure{AUDIOLIB_ERROR_ARGUMENT, "audiolib: no place for the information"});
            return 0;
        }
        *info = d->info();
        return 1;
    });
}

int64_t audiolib_stream_length(AudioLib* lib, AudioLibStream stream) {
    return guarded(lib, int64_t{-1}, [&](AudioLib& l) {
        Decoder* d = l.find(stream);
        return d ? d->length() : -1;
    });
}

int32_t audiolib_stream_active(AudioLib* lib, AudioLibStream stream) {
    return guarded(lib, 0, [&](AudioLib& l) {
        Decoder* d = l.find(stream);
        return d && d->active() ? 1 : 0;
    });
}

int32_t audiolib_stream_read(AudioLib* lib, AudioLibStream stream, void* buffer, int32_t bytes) {
    return guarded(lib, -1, [&](AudioLib& l) {
        Decoder* d = l.find(stream);
        if (!d) return -1;
        if (!buffer || bytes < d->info().blockAlign) {
            l.setFailure(fail(AUDIOLIB_ERROR_ARGUMENT, d->path(), "buffer smaller than one sample frame"));
            return -1;
        }
        Failure f;
        const int n = d->read(static_cast<uint8_t*>(buffer), bytes, f);
        if (n < 0) l.setFailure(std::move(f));
        return n;
    });
}

int64_t audiolib_stream_position(AudioLib* lib, AudioLibStream stream) {
    return guarded(lib, int64_t{-1}, [&](AudioLib& l) {
        Decoder* d = l.find(stream);
        return d ? d->position() : -1;
    });
}

int32_t audiolib_stream_rewind(AudioLib* lib, AudioLibStream stream) {
    return guarded(lib, 0, [&](AudioLib& l) {
        Decoder* d = l.find(stream);
        if (!d) return 0;
        // Decoding the file again from its start gives exactly the first samples back, which a seek does
        // not promise for every format (encoder delay, modules). It is the file opened first, never what
        // the name holds by now.
        std::unique_ptr<Decoder> fresh;
        if (Failure f = Decoder::open(d->file().duplicate(), d->path(), d->musicRate(), fresh);
            f.code != AUDIOLIB_OK) {
            l.setFailure(std::move(f));
            return 0;
        }
        l.streams[stream] = std::move(fresh);
        return 1;
    });
}

}  // extern "C"
