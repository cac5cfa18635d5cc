// The presets window's tables: video.ini's record 0 and the presets after it, read into slots, and the
// lines of the file written anew without one preset. Plain rules, no widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "moviedit/convert/VideoIni.h"

namespace presets {

using Record = videoini::Record;

constexpr int kSlotCount = 52;        // slots 0 to 51; slot 0 is record 0
constexpr int kMaxListed = 50;        // presets read into slots 1 to 50
constexpr int kFullPresetCount = 50;  // from this presetCount on, Save refuses

using Table = std::array<QString, kSlotCount>;

struct PresetTables {
    Table presetNames;
    Table presetAudioRate;  // slot 0: "---" when no defaults are stored
    Table presetVideoRate;
    Table presetWidth;
    Table presetHeight;
    Table presetSameFolder;
    Table presetOutputFolder;  // only when the same-folder flag is 0
    Table presetSameName;
    Table presetAspect;
    int presetCount = 1;  // the first free slot
    // Lines after the last preset that fits the slots, written back unchanged so a rewrite loses nothing.
    QStringList unreadLines;

    // The names of slots 1 to presetCount - 1, in file order.
    QStringList names() const;
    // The first slot in [from, to] whose name equals the given one (exact case), or -1.
    int findSlot(const QString& name, int from, int to) const;
    // Slot i as a record.
    Record record(int slot) const;
    void setRecord(int slot, const Record& r);
};

// Fills the tables from the file's lines; a missing file reads as no lines (no defaults, no presets).
PresetTables readTables(const QStringList& lines);

// The whole file written anew, leaving out every listed preset of the given name: record 0 with its first
// four numbers in number form, the other presets in order, then the lines that were not read.
QStringList rewrittenLines(const PresetTables& tables, const QString& leaveOut);

// A numeric text in number form: a blank in the place of a plus sign, the number, a blank after it.
// Other texts stay as they are.
QString numberForm(const QString& text);

}  // namespace presets
