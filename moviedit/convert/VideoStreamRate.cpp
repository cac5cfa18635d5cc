// Measuring a finished movie's video: the system stream's packets of its first video stream, and in them
// the video's start codes. Read in blocks, so a long movie never sits in memory whole.
#include "moviedit/convert/VideoStreamRate.h"

#include <QFile>
#include <algorithm>

#include "platform/fileio.h"

namespace streamrate {

namespace {

constexpr qint64 kBlockBytes = 1 << 20;

// Start codes: of the video stream's pictures and sequence headers, and of the system stream's parts.
constexpr unsigned char kPictureCode = 0x00, kSequenceHeaderCode = 0xB3;
constexpr unsigned char kEndCode = 0xB9, kPackCode = 0xBA, kSystemHeaderCode = 0xBB;
constexpr unsigned char kFirstVideoStream = 0xE0, kLastVideoStream = 0xEF;

// Pictures a second for the 4-bit picture rate code of an MPEG-1 sequence header; 0 where it names none.
double pictureRateOf(int code) {
    static const double rates[] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
    return code > 0 && code < int(std::size(rates)) ? rates[code] : 0;
}

unsigned char byteAt(const QByteArray& bytes, qsizetype i) {
    return static_cast<unsigned char>(bytes.at(i));
}

// Counts the video stream's bytes, pictures and picture rate, fed in pieces of any size: a start code
// split between two pieces is found all the same.
class VideoScanner {
public:
    void feed(const QByteArray& piece) {
        static const QByteArray startCode("\0\0\1", 3);
        m_stream.bytes += piece.size();
        const QByteArray bytes = m_carry + piece;
        // A start code is 00 00 01 and its code byte; a sequence header's picture rate is the low half of
        // the eighth byte from its start. Scanning stops where a code or a header runs past the piece.
        qsizetype next = 0;
        for (qsizetype i = bytes.indexOf(startCode); i >= 0; i = bytes.indexOf(startCode, next)) {
            if (i + 3 >= bytes.size()) break;
            const unsigned char code = byteAt(bytes, i + 3);
            if (code == kSequenceHeaderCode && m_stream.picturesPerSecond == 0) {
                if (i + 7 >= bytes.size()) break;
                m_stream.picturesPerSecond = pictureRateOf(byteAt(bytes, i + 7) & 0x0F);
            } else if (code == kPictureCode) {
                ++m_stream.pictures;
            }
            next = i + 4;
        }
        m_carry = bytes.mid(std::max(next, bytes.size() - 7));
    }
    const VideoStream& stream() const { return m_stream; }

private:
    VideoStream m_stream;
    QByteArray m_carry;  // the bytes after the last code found that could begin one
};

// The file's bytes from a position on, read ahead in blocks.
class Reader {
public:
    Reader(QFile& file, const std::atomic<bool>* stop) : m_file(file), m_stop(stop) {}
    // True when n bytes from the position are there to read, and the reading has not been stopped.
    bool has(qsizetype n) {
        while (m_buffer.size() - m_pos < n) {
            if (stopped()) return false;
            const QByteArray block = m_file.read(kBlockBytes);
            if (block.isEmpty()) return false;
            m_buffer = m_buffer.mid(m_pos) + block;
            m_pos = 0;
        }
        return true;
    }
    bool stopped() const { return m_stop && m_stop->load(); }
    unsigned char at(qsizetype offset) const { return byteAt(m_buffer, m_pos + offset); }
    QByteArray take(qsizetype offset, qsizetype n) const { return m_buffer.mid(m_pos + offset, n); }
    void skip(qsizetype n) { m_pos += n; }
    // Moves to the next 00 00 01 from the position on; false at the end of the file without one.
    bool toStartCode() {
        static const QByteArray startCode("\0\0\1", 3);
        for (;;) {
            const qsizetype found = m_buffer.indexOf(startCode, m_pos);
            if (found >= 0) {
                m_pos = found;
                return true;
            }
            m_pos = std::max(m_pos, m_buffer.size() - 2);  // what could begin one
            if (!has(m_buffer.size() - m_pos + 1)) return false;
        }
    }

private:
    QFile& m_file;
    const std::atomic<bool>* m_stop;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

// Where a video packet's data begins after its header: MPEG-1's stuffing, buffer size and time stamps, or
// MPEG-2's header with its length. The packet's end when the header runs past it.
qsizetype payloadStart(const QByteArray& packet) {
    qsizetype i = 0;
    while (i < packet.size() && byteAt(packet, i) == 0xFF) ++i;
    if (i >= packet.size()) return packet.size();
    if ((byteAt(packet, i) & 0xC0) == 0x80)
        return i + 3 <= packet.size() ? i + 3 + byteAt(packet, i + 2) : packet.size();
    if ((byteAt(packet, i) & 0xC0) == 0x40) i += 2;
    if (i >= packet.size()) return packet.size();
    const unsigned char flags = byteAt(packet, i);
    if ((flags & 0xF0) == 0x20) return i + 5;
    if ((flags & 0xF0) == 0x30) return i + 10;
    return i + 1;  // 0x0F: no time stamps
}

}  // namespace

std::optional<VideoStream> measureMovie(const QString& path, const std::atomic<bool>* stop) {
    QFile file;
    if (fileio::openRegular(file, path) != fileio::ReadError::None) return std::nullopt;
    Reader in(file, stop);
    VideoScanner video;
    int videoId = -1;  // the first video stream met; any other is passed over
    while (in.toStartCode() && in.has(4)) {
        const unsigned char code = in.at(3);
        if (code == kEndCode) break;
        if (code == kPackCode) {
            // MPEG-2's pack header has '01' in its first bits, 14 bytes and stuffing; MPEG-1's has 12.
            if (!in.has(5)) break;
            const bool mpeg2 = (in.at(4) & 0xC0) == 0x40;
            if (!in.has(mpeg2 ? 14 : 12)) break;
            in.skip(mpeg2 ? 14 + (in.at(13) & 0x07) : 12);
            continue;
        }
        if (code < kSystemHeaderCode) {
            in.skip(1);
            continue;
        }
        if (!in.has(6)) break;
        const qsizetype length = (qsizetype(in.at(4)) << 8) | in.at(5);
        if (!in.has(6 + length)) break;  // cut off inside the packet
        if (code >= kFirstVideoStream && code <= kLastVideoStream && (videoId < 0 || videoId == code)) {
            videoId = code;
            const QByteArray packet = in.take(6, length);
            const qsizetype start = payloadStart(packet);
            if (start < packet.size()) video.feed(packet.mid(start));
        }
        in.skip(6 + length);
    }
    const VideoStream& s = video.stream();
    if (in.stopped() || file.error() != QFileDevice::NoError || s.pictures == 0 || s.picturesPerSecond == 0)
        return std::nullopt;
    return s;
}

bool aboveAsked(double reachedKbps, long long askedKbps) {
    return reachedKbps > static_cast<double>(askedKbps) * (1 + kTolerance);
}

}  // namespace streamrate
