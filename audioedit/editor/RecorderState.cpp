// Reading the recorder settings into the shared recorder state.
#include "audioedit/editor/RecorderState.h"

#include "platform/settings.h"

namespace soundloft {

namespace {

// Parses the trimmed text as an int, for example " 44100 " gives 44100; text that is no whole
// number falls back to the fallback's own parse, which Qt makes 0 when that is no number either.
int32_t wholeNumber(const QString& text, const QString& fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback.toInt();
}

// Only "True" or "False" count, in any case and with blanks trimmed; anything else takes the
// fallback, which is true only when it reads "True" as it stands.
bool truthValue(const QString& text, const QString& fallback) {
    const QString t = text.trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
    if (t.compare("False", Qt::CaseInsensitive) == 0) return false;
    return fallback.compare("True", Qt::CaseInsensitive) == 0;
}

}  // namespace

// Each default goes both to the store, for a missing key, and to the parser, for a stored value it
// cannot read.
void readRecorderSettings(const QString& appName, const RecorderDefaults& d, RecorderState* s) {
    const auto get = [&](const char* key, const QString& def) {
        return settings::GetSetting(appName, kRecorderSettingsSection, QString::fromLatin1(key), def);
    };
    s->RecordRate = wholeNumber(get("Rate", d.rate), d.rate);
    s->RecordChannels = static_cast<int16_t>(wholeNumber(get("Channels", d.channels), d.channels));
    s->RecordBits = static_cast<int16_t>(wholeNumber(get("Resolution", d.resolution), d.resolution));
    s->AutoSaveFileName = get("WaveFileName", d.waveFileName);
    s->AutoSave = truthValue(get("WaveAutomaticSave", d.autoSave), d.autoSave);
}

}  // namespace soundloft
