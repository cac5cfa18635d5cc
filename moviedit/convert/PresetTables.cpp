// The presets window's tables and the rewrite of video.ini without one preset.
#include "moviedit/convert/PresetTables.h"

namespace presets {

// Slot 0 holds record 0, so the list starts at slot 1 and stops before the first free slot.
QStringList PresetTables::names() const {
    QStringList out;
    for (int i = 1; i < presetCount; ++i) out << presetNames[i];
    return out;
}

// The bounds are clamped to slots 0 to 51, so a range reaching past either end scans only real
// slots, and an empty range gives -1.
int PresetTables::findSlot(const QString& name, int from, int to) const {
    for (int i = std::max(from, 0); i <= std::min(to, kSlotCount - 1); ++i)
        if (presetNames[i] == name) return i;
    return -1;
}

Record PresetTables::record(int slot) const {
    Record r;
    r.audioRate = presetAudioRate[slot];
    r.videoRate = presetVideoRate[slot];
    r.width = presetWidth[slot];
    r.height = presetHeight[slot];
    r.sameFolder = presetSameFolder[slot];
    r.outputFolder = presetOutputFolder[slot];
    r.sameName = presetSameName[slot];
    r.aspect = presetAspect[slot];
    return r;
}

void PresetTables::setRecord(int slot, const Record& r) {
    presetAudioRate[slot] = r.audioRate;
    presetVideoRate[slot] = r.videoRate;
    presetWidth[slot] = r.width;
    presetHeight[slot] = r.height;
    presetSameFolder[slot] = r.sameFolder;
    presetOutputFolder[slot] = r.outputFolder;
    presetSameName[slot] = r.sameName;
    presetAspect[slot] = r.aspect;
}

PresetTables readTables(const QStringList& lines) {
    PresetTables t;
    videoini::LineReader in(lines);
    // An empty or missing file stores no defaults; a preset saved into it must not become record 0.
    if (lines.isEmpty()) in = videoini::LineReader({QString::fromLatin1(videoini::kNoDefaults)});
    t.setRecord(0, videoini::readRecord0(in));
    int i = 1;
    // At most kMaxListed presets are read, each a name line followed by its record. Reading three
    // presets leaves i at 4, the first free slot.
    while (!in.atEnd() && i <= kMaxListed) {
        t.presetNames[i] = in.next();
        t.setRecord(i, videoini::readRecord(in));
        ++i;
    }
    t.presetCount = i;
    while (!in.atEnd()) t.unreadLines << in.next();
    return t;
}

// For example, "128" becomes " 128 " and "-3" becomes "-3 ". A text that is not numeric is
// returned unchanged.
QString numberForm(const QString& text) {
    double value = 0;
    if (!settings::isNumeric(text, &value)) return text;
    const QString digits = QString::number(value, 'g', 15);
    return value < 0 ? digits + ' ' : ' ' + digits + ' ';
}

namespace {

// Any nonzero whole value gives "1"; zero, or a text with no whole value, gives "0".
QString flagText(const QString& value) {
    const std::optional<int> whole = settings::wholeValue(value);
    return whole && *whole != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

// A record as the rewrite stores it: the three flags as "0" or "1".
Record withFlags(Record r) {
    r.sameFolder = flagText(r.sameFolder);
    r.sameName = flagText(r.sameName);
    r.aspect = flagText(r.aspect);
    return r;
}

}  // namespace

QStringList rewrittenLines(const PresetTables& t, const QString& leaveOut) {
    Record zero = withFlags(t.record(0));
    QStringList out;
    // With no defaults stored, record 0 is the marker line alone, without the rest of the record.
    if (videoini::isNoDefaults(zero.audioRate)) {
        out << zero.audioRate;
    } else {
        for (QString* number : {&zero.audioRate, &zero.videoRate, &zero.width, &zero.height})
            *number = numberForm(*number);
        out << videoini::recordLines(zero);
    }
    for (int i = 1; i < t.presetCount; ++i) {
        // Every preset whose name matches leaveOut is dropped, duplicates included, along with any
        // preset that has no name.
        if (t.presetNames[i].isEmpty() || t.presetNames[i] == leaveOut) continue;
        Record r = withFlags(t.record(i));
        // The presets' sizes are stored trimmed, while their rates stay as they were read.
        r.width = r.width.trimmed();
        r.height = r.height.trimmed();
        out << t.presetNames[i] << videoini::recordLines(r);
    }
    return out + t.unreadLines;
}

}  // namespace presets
