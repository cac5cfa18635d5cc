// aviconv: converts a movie (an AVI file, or anything the libraries read) into an MPEG-1 system stream with
// MPEG-1 video and, when the movie has sound, Layer II audio:
//   aviconv <movie> [<output.mpg>]
// The result is written to the output named, or without one beside the movie as <folder>/<base name>.mpg. Its
// picture rate is the MPEG-1 rate nearest to the movie's; pictures are repeated or skipped by their time
// stamps, so that the length and the sound's timing stay as they were.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/ckav.h"
#include "common/ckfiles.h"
#include "common/cklimits.h"
#include "common/ckstage.h"

using namespace convkit;

namespace {

constexpr int kQuality = 3;  // fixed quantiser: this copy is edited and encoded again later

std::string outputPath(const std::string& input) {
    const size_t slash = input.rfind('/');
    const size_t dot = input.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExt ? input.substr(0, dot) : input) + ".mpg";
}

class Converter {
public:
    Converter(const Diag& diag, std::string input, std::string output)
        : m_diag(diag), m_input(std::move(input)), m_output(output.empty() ? outputPath(m_input) : output) {}

    int run() {
        if (m_output == m_input || sameFile(m_output, m_input))
            return m_diag.fail(m_input, "the movie is already named .mpg"), 1;
        // A file of the output's name may be the user's own: never replace it.
        if (::access(m_output.c_str(), F_OK) == 0)
            return m_diag.fail(m_output, "already exists, not replaced"), 1;
        if (!m_file.open(m_output)) return m_diag.fail(m_output, m_file.error()), 1;
        bool ok = convert();
        m_out.reset();
        // Linked into place, which fails rather than replace a file that appeared meanwhile.
        if (!ok || !m_file.commit(Commit::NoReplace)) return ok && m_diag.fail(m_output, m_file.error()), 1;
        std::printf("aviconv: %s -> %s\n", m_input.c_str(), m_output.c_str());
        const bool clean =
            reportDamage(m_diag, m_input, m_videoDec) && reportDamage(m_diag, m_input, m_audioDec);
        return clean ? 0 : 1;
    }

private:
    bool convert() {
        m_in = openInput(m_diag, m_input);
        if (!m_in) return false;
        m_videoIndex = findStream(m_diag, m_input, m_in.get(), AVMEDIA_TYPE_VIDEO);
        if (m_videoIndex < 0) return false;
        m_audioIndex = chooseSound();
        if (!openVideo() || (m_audioIndex >= 0 && !openAudio())) return false;
        if (!writeHeader(m_diag, m_out.get(), m_file)) return false;

        PacketPtr pkt = makePacket();
        if (!pkt) return m_diag.av(m_input, AVERROR(ENOMEM)), false;
        const FrameSink onPicture = [this](AVFrame* f) { return picture(f); };
        const FrameSink onSound = [this](AVFrame* f) {
            return m_audioEnc.push(f, muxer(m_audioOut, m_audioEnc.context()));
        };
        for (;;) {
            int ret = av_read_frame(m_in.get(), pkt.get());
            if (ret == AVERROR_EOF) break;
            if (ret < 0) {
                m_diag.av(m_input, ret, "read error, stopping here");
                m_videoDec.noteDamage();
                break;
            }
            bool ok = true;
            if (pkt->stream_index == m_videoIndex)
                ok = m_videoDec.decode(pkt.get(), onPicture);
            else if (pkt->stream_index == m_audioIndex)
                ok = m_audioDec.decode(pkt.get(), onSound);
            av_packet_unref(pkt.get());
            if (!ok) return false;
        }
        if (!m_videoDec.decode(nullptr, onPicture)) return false;
        if (m_nextPicture == 0)
            return m_diag.fail(m_input, "no picture could be decoded (damaged or truncated file)");
        if (!encodeFrame(m_diag, m_output, m_videoEnc.get(), nullptr, muxer(m_videoOut, m_videoEnc.get())))
            return false;
        if (m_audioIndex >= 0 && (!m_audioDec.decode(nullptr, onSound) ||
                                  !m_audioEnc.push(nullptr, muxer(m_audioOut, m_audioEnc.context()))))
            return false;
        return writeTrailer(m_diag, m_out.get(), m_file);
    }

    bool openVideo() {
        AVStream* st = m_in->streams[m_videoIndex];
        if (!m_videoDec.open(m_diag, m_input, st)) return false;
        AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        if (rate.num > 0 && !pictureRateOk(rate.num, rate.den))
            return m_diag.fail(m_input, pictureRateProblem(rate.num, rate.den));
        VideoEncoderSettings s;
        s.width = st->codecpar->width;
        s.height = st->codecpar->height;
        s.frameRate = nearestMpeg1Rate(rate);
        s.qscale = kQuality;
        m_videoEnc = openMpeg1Encoder(m_diag, m_output, s);
        if (!m_videoEnc) return false;
        m_out = openOutput(m_diag, m_output, "mpeg");
        if (!m_out) return false;
        m_videoOut = avformat_new_stream(m_out.get(), nullptr);
        if (!m_videoOut) return m_diag.av(m_output, AVERROR(ENOMEM)), false;
        const int ret = avcodec_parameters_from_context(m_videoOut->codecpar, m_videoEnc.get());
        if (ret < 0) return m_diag.av(m_output, ret), false;
        m_videoOut->time_base = m_videoEnc->time_base;
        m_yuv = makeFrame();
        return m_yuv || (m_diag.av(m_output, AVERROR(ENOMEM)), false);
    }

    // The sound stream to carry over, or -1. A sound the movie has but that cannot be carried (no channels,
    // a rate out of range) is dropped with a word, so that a movie without its sound is never a surprise.
    int chooseSound() {
        const int best = av_find_best_stream(m_in.get(), AVMEDIA_TYPE_AUDIO, -1, m_videoIndex, nullptr, 0);
        std::string problem;
        if (best >= 0) {
            const AVCodecParameters* par = m_in->streams[best]->codecpar;
            problem = soundFormatProblem(par->sample_rate, par->ch_layout.nb_channels);
            if (problem.empty()) return best;
        } else {
            // The libraries pass over a sound without channels or rate; name the first one they passed.
            for (unsigned i = 0; i < m_in->nb_streams && problem.empty(); ++i) {
                const AVCodecParameters* par = m_in->streams[i]->codecpar;
                if (par->codec_type == AVMEDIA_TYPE_AUDIO)
                    problem = soundFormatProblem(par->sample_rate, par->ch_layout.nb_channels);
            }
            if (problem.empty()) return -1;  // a movie without sound
        }
        m_diag.note(m_input, "sound dropped, the movie is converted without it: " + problem);
        return -1;
    }

    bool openAudio() {
        if (!m_audioDec.open(m_diag, m_input, m_in->streams[m_audioIndex])) return false;
        const AVCodecContext* dec = m_audioDec.context();
        const long long bitRate = dec->ch_layout.nb_channels >= 2 ? 224000 : 128000;
        if (!m_audioEnc.open(m_diag, m_output, dec, bitRate)) return false;
        m_audioOut = avformat_new_stream(m_out.get(), nullptr);
        if (!m_audioOut) return m_diag.av(m_output, AVERROR(ENOMEM)), false;
        const int ret = avcodec_parameters_from_context(m_audioOut->codecpar, m_audioEnc.context());
        if (ret < 0) return m_diag.av(m_output, ret), false;
        m_audioOut->time_base = m_audioEnc.context()->time_base;
        return true;
    }

    PacketSink muxer(AVStream* st, AVCodecContext* enc) {
        return [this, st, enc](AVPacket* pkt) {
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            const int ret = av_interleaved_write_frame(m_out.get(), pkt);
            if (!m_file.ok()) return m_diag.fail(m_output, m_file.error());
            return ret >= 0 || (m_diag.av(m_output, ret, "write error"), false);
        };
    }

    // Converts a decoded picture and hands it to the encoder as often as its time stamp asks for.
    bool picture(AVFrame* f) {
        const AVStream* st = m_in->streams[m_videoIndex];
        long long slot = m_nextPicture;
        if (f->best_effort_timestamp != AV_NOPTS_VALUE) {
            if (m_firstPts == AV_NOPTS_VALUE) m_firstPts = f->best_effort_timestamp;
            const double seconds = (f->best_effort_timestamp - m_firstPts) * av_q2d(st->time_base);
            slot = std::llround(seconds * av_q2d(m_videoEnc->framerate));
        }
        if (slot < m_nextPicture && m_nextPicture > 0) return true;  // ahead of time: skip
        // A gap in the time stamps repeats a picture for no longer than the slowest rate allowed would;
        // the pictures after the gap follow on from there.
        const long long maxSlot =
            m_nextPicture + kMaxPictureSeconds * m_videoEnc->framerate.num / m_videoEnc->framerate.den;
        if (slot > maxSlot) {
            m_firstPts += av_rescale_q(slot - maxSlot, av_inv_q(m_videoEnc->framerate), st->time_base);
            slot = maxSlot;
        }
        av_frame_unref(m_yuv.get());
        m_yuv->format = AV_PIX_FMT_YUV420P;
        m_yuv->width = m_videoEnc->width;
        m_yuv->height = m_videoEnc->height;
        int ret = av_frame_get_buffer(m_yuv.get(), 0);
        if (ret < 0) return m_diag.av(m_output, ret), false;
        m_sws.reset(sws_getCachedContext(m_sws.release(), f->width, f->height,
                                         static_cast<AVPixelFormat>(f->format), m_yuv->width, m_yuv->height,
                                         AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!m_sws) return m_diag.fail(m_input, "cannot convert the picture");
        ret = sws_scale(m_sws.get(), f->data, f->linesize, 0, f->height, m_yuv->data, m_yuv->linesize);
        if (ret < 0) return m_diag.av(m_input, ret, "cannot convert the picture"), false;
        const PacketSink mux = muxer(m_videoOut, m_videoEnc.get());
        for (; m_nextPicture <= slot; ++m_nextPicture) {
            m_yuv->pts = m_nextPicture;
            m_yuv->quality = m_videoEnc->global_quality;
            if (!encodeFrame(m_diag, m_output, m_videoEnc.get(), m_yuv.get(), mux)) return false;
        }
        return true;
    }

    const Diag& m_diag;
    const std::string m_input;
    const std::string m_output;
    StagedFile m_file;  // before m_out, which writes into it until it goes
    InputPtr m_in;
    OutputPtr m_out;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    StreamDecoder m_videoDec;
    StreamDecoder m_audioDec;
    CodecPtr m_videoEnc;
    Mp2Encoder m_audioEnc;
    AVStream* m_videoOut = nullptr;
    AVStream* m_audioOut = nullptr;
    FramePtr m_yuv;
    SwsPtr m_sws;
    long long m_nextPicture = 0;
    int64_t m_firstPts = AV_NOPTS_VALUE;
};

}  // namespace

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
    av_log_set_level(AV_LOG_ERROR);
    avptr::limitMediaAllocations();
    const Diag diag("aviconv");
    if (argc != 2 && argc != 3) return diag.fail("usage", "aviconv <movie> [<output.mpg>]"), 2;
    return diag.guard([&] { return Converter(diag, argv[1], argc == 3 ? argv[2] : "").run(); });
}
