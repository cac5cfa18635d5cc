// The bitmap's rows go to the encoder as they are: blue-green-red, bottom-up, with the row pitch.
#include "moviedit/workspace/JpegWriter.h"

#include <turbojpeg.h>

#include <memory>

#include "moviedit/TextIds.h"
#include "moviedit/workspace/cDIBSection.h"
#include "platform/fileio.h"

namespace {

constexpr int kTurboJpegFailure = -1;  // the status TurboJPEG's calls return on failure
// Full colour resolution: thin coloured lines painted on a frame would bleed with halved chroma.
constexpr TJSAMP kSubsampling = TJSAMP_444;

struct CompressorDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct BufferDeleter {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// The whole file reaches the disk before it replaces an older one of that name.
bool writeFile(const QString& fileName, const unsigned char* data, unsigned long size) {
    QString why;
    if (fileio::writeWhole(
            fileName, QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)), &why))
        return true;
    qWarning("cinemill: %s", qUtf8Printable(why));
    return false;
}

}  // namespace

bool SaveJPG(const cDIBSection& dib, const QString& fileName, int quality, const JpegErrorReport& report) {
    std::unique_ptr<void, CompressorDeleter> compressor(tjInitCompress());
    if (!compressor) {
        report(kErrorJpegInitFailed, QStringLiteral(": ") + QString::number(kTurboJpegFailure));
        return false;
    }
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    const int status =
        dib.DIBSectionBitsPtr()
            ? tjCompress2(compressor.get(), dib.DIBSectionBitsPtr(), dib.Width(), dib.BytesPerScanLine(),
                          dib.Height(), TJPF_BGR, &raw, &size, kSubsampling, quality, TJFLAG_BOTTOMUP)
            : kTurboJpegFailure;  // an empty bitmap cannot be encoded
    std::unique_ptr<unsigned char, BufferDeleter> jpeg(raw);
    if (status != 0 || !writeFile(fileName, jpeg.get(), size)) {
        report(kErrorJpegWriteFailed, QString());
        return false;
    }
    return true;
}
