// Helpers of the conversion-tool tests: a private work folder, the tools run through /bin/sh -c with the
// window program's quoting, media made by ffmpeg, and checks made with ffprobe and ffmpeg's own decoding.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <string>

#include "common/ckimage.h"
#include "testenv.h"

namespace convkit_test {

inline QString quoted(const QString& s) {
    return "'" + QString(s).replace("'", "'\\''") + "'";
}
inline QString tool(const QString& name) {
    return quoted(testenv::builtAppDir() + "/convkit/" + name);
}
inline QString imgconvert() {
    return quoted(testenv::builtAppDir() + "/tmp/imgconvert");
}

// A shell prefix giving the tools' children this much address space. Sanitizer builds reserve terabytes of
// shadow memory up front and keep their own accounting, so they run without it.
#if defined(ORVANE_SANITIZE)
inline const QString kMemoryLimit;
#else
inline const QString kMemoryLimit = "ulimit -v 512000; ";
#endif

struct RunResult {
    int code = -1;
    QByteArray output;  // stdout and stderr together
};

inline RunResult shell(const QString& command, const QString& dir, int timeoutMs = 240000) {
    RunResult r;
    r.code = testenv::runProgram("/bin/sh", {"-c", command}, dir, &r.output, timeoutMs);
    return r;
}

// The work folder (current folder of most runs) and a stand-in for the tools folder, where the audio
// tools run; the built tools folder itself stays untouched.
class Workspace {
public:
    Workspace() {
        QDir(m_dir.path()).mkpath("tmp");
        QDir(m_dir.path()).mkpath("tools");
    }
    QString work() const { return m_dir.path() + "/tmp"; }
    QString tools() const { return m_dir.path() + "/tools"; }
    QString root() const { return m_dir.path(); }
    QString at(const QString& name) const { return work() + "/" + name; }
    bool exists(const QString& name) const { return QFile::exists(at(name)); }
    qint64 size(const QString& name) const { return QFileInfo(at(name)).size(); }

private:
    QTemporaryDir m_dir;
};

inline bool haveFfmpeg() {
    return testenv::haveProgram("ffmpeg") && testenv::haveProgram("ffprobe");
}

// Makes a test movie with ffmpeg: `args` sit between the inputs and the output file.
inline bool makeMedia(const QString& path, const QStringList& args) {
    QStringList all{"-v", "error", "-y"};
    all << args << path;
    QByteArray out;
    const int rc = testenv::runProgram("ffmpeg", all, QString(), &out);
    if (rc != 0) ADD_FAILURE() << "ffmpeg failed: " << out.toStdString();
    return rc == 0;
}

// Test pattern and, when asked, a tone; `seconds` long.
inline QStringList lavfiInputs(const QString& size, const QString& rate, double seconds, bool sound) {
    QStringList a{"-f", "lavfi", "-i", QString("testsrc=size=%1:rate=%2").arg(size, rate)};
    if (sound)
        a << "-f"
          << "lavfi"
          << "-i"
          << "sine=frequency=440:sample_rate=44100";
    a << "-t" << QString::number(seconds);
    return a;
}

inline QJsonObject probe(const QString& path, bool countFrames = false) {
    QStringList args{"-v", "error", "-print_format", "json", "-show_streams", "-show_format"};
    if (countFrames) args << "-count_frames";
    args << path;
    QByteArray out;
    testenv::runProgram("ffprobe", args, QString(), &out);
    return QJsonDocument::fromJson(out).object();
}

inline QJsonObject firstStream(const QJsonObject& info, const QString& type) {
    for (const auto& s : info["streams"].toArray())
        if (s.toObject()["codec_type"].toString() == type) return s.toObject();
    return {};
}

inline double rateOf(const QJsonObject& stream) {
    const QStringList parts = stream["r_frame_rate"].toString().split('/');
    return parts.size() == 2 && parts[1].toDouble() > 0 ? parts[0].toDouble() / parts[1].toDouble() : 0;
}

inline int countFrames(const QString& path) {
    return firstStream(probe(path, true), "video")["nb_read_frames"].toString().toInt();
}

// The worst PSNR (dB) between our numbered TGA pictures and ffmpeg's own decoding of the movie; -1 when the
// counts differ or a picture is unreadable.
inline double worstPsnrAgainstFfmpeg(const QString& movie, const QString& dir, int width, int height,
                                     int frames) {
    const QString raw = dir + "/reference.rgb";
    QByteArray out;
    if (testenv::runProgram("ffmpeg",
                            {"-v", "error", "-y", "-i", movie, "-f", "rawvideo", "-pix_fmt", "bgr24", raw},
                            QString(), &out) != 0)
        return -1;
    const QByteArray ref = testenv::readFile(raw);
    const qint64 frameBytes = qint64(width) * height * 3;
    if (ref.size() != frameBytes * frames) return -1;
    double worst = 1000;
    for (int n = 0; n < frames; ++n) {
        convkit::Image img;
        if (!convkit::readTga((dir + QString("/f%1.tga").arg(n)).toStdString(), img).empty()) return -1;
        if (img.width != width || img.height != height) return -1;
        double sq = 0;
        for (int y = 0; y < height; ++y) {  // reference rows run top-down, ours bottom-up
            const auto* a =
                reinterpret_cast<const uint8_t*>(ref.constData()) + n * frameBytes + qint64(y) * width * 3;
            const uint8_t* b = img.row(height - 1 - y);
            for (int i = 0; i < width * 3; ++i) sq += double(a[i] - b[i]) * (a[i] - b[i]);
        }
        const double mse = sq / frameBytes;
        worst = std::min(worst, mse == 0 ? 100.0 : 10 * std::log10(255.0 * 255.0 / mse));
    }
    return worst;
}

}  // namespace convkit_test
