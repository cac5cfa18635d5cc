// The WAV header reader of the audio editor, which every list file of a join passes through.
#include <QByteArray>

#include "audioedit/editor/WaveRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    soundloft::WaveHeader header;
    if (soundloft::parseWaveHeader(QByteArray(reinterpret_cast<const char*>(data), int(size)), &header))
        soundloft::waveHeaderBytes(header);
    return 0;
}
