// The WAV header reader every WAV file from outside passes through, and the writer over what it read.
#include <QByteArray>

#include "platform/wav/wavheader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    wav::Header header;
    wav::Samples samples;
    if (wav::readHeader(bytes, &header, &samples) == wav::ReadError::None) {
        // The samples the reader names must lie inside the input.
        if (samples.offset < 0 || samples.bytes < 0 || samples.offset + samples.bytes > bytes.size())
            __builtin_trap();
        wav::waveHeaderBytes(header);
    }
    wav::parseWaveHeader(bytes, &header);
    return 0;
}
