// The MIDI file reader the sequencer uses for a backing track's timing.
#include <QByteArray>

#include "platform/mci/midifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mci::MidiTiming timing;
    mci::parseMidiTiming(QByteArray(reinterpret_cast<const char*>(data), int(size)), &timing);
    return 0;
}
