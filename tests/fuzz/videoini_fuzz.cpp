// video.ini and the preset tables read from it: the file's lines, record 0, the named presets, and the file
// the presets window writes back.
#include "fuzzkit.h"
#include "moviedit/convert/PresetTables.h"
#include "moviedit/convert/VideoIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzkit::writeInput("video.ini", data, size);
    QStringList lines;
    if (!videoini::readLines(QString::fromStdString(path), &lines)) return 0;
    videoini::LineReader in(lines);
    const videoini::Record first = videoini::readRecord0(in);
    while (!in.atEnd()) videoini::recordLines(videoini::readRecord(in));
    videoini::replaceRecord0(lines, first);
    const presets::PresetTables tables = presets::readTables(lines);
    for (const QString& name : tables.names()) tables.findSlot(name, 1, presets::kMaxListed);
    presets::rewrittenLines(tables, tables.presetNames[1]);
    for (int slot = 0; slot < presets::kSlotCount; ++slot) tables.record(slot);
    return 0;
}
