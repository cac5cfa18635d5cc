// Hand-made WAV headers for the sound tests: the 44-byte PCM header the editor's working files carry.
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace wavfixture {

inline QByteArray header(int rate, int channels, int bits, quint32 dataBytes) {
    QByteArray h(44, '\0');
    char* p = h.data();
    const int blockAlign = channels * bits / 8;
    memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(dataBytes + 36, p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(channels, p + 22);
    qToLittleEndian<quint32>(rate, p + 24);
    qToLittleEndian<quint32>(quint32(rate) * quint32(blockAlign), p + 28);  // a crafted rate may not fit an int
    qToLittleEndian<quint16>(blockAlign, p + 32);
    qToLittleEndian<quint16>(bits, p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(dataBytes, p + 40);
    return h;
}

}  // namespace wavfixture
