// The transport's state: the working-file player it drives, the decode of an opened input into the working
// file with that file's header, and the settings of the editor's one file dialog. The window's transport and
// open handlers delegate here.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "audioedit/editor/WaveRules.h"
#include "platform/audio/audiolibrary.h"
#include "platform/dialogs.h"

class QFile;

namespace soundloft {

class SoundServices;

// The compressed formats the Open menu offers, in menu order, as the open dialog's filters.
inline constexpr const char* kCompressedFilters[] = {"Mp3 (*.mp3)|*.mp3", "0GG (*.ogg)|*.ogg",
                                                     "AIFF (*.AIFF)|*.AIFF"};

class Transport {
public:
    explicit Transport(SoundServices& sound);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // ---- the working-file player ----
    int64_t position() const;
    int64_t length() const;
    void play();
    // A second pause resumes.
    void pause();
    // Back to the start, then stop.
    void stop();
    // Plays from a point; one outside the file plays from its nearer edge.
    void playFrom(int64_t ms);
    // Plays from a typed target; false, and nothing plays, when it lies beyond the end.
    bool goTo(int64_t ms);
    void setVolume(int knobValue);
    // Where a play asked from ms starts in a file of the given length.
    static int64_t playStart(int64_t ms, int64_t length);

    // ---- the decoder ----
    AudioLibStream channel() const { return m_channel; }
    bool converting() const { return m_converting; }
    int32_t decodedBytes() const { return m_decodedBytes; }
    const WaveHeader& header() const { return m_header; }
    // True when the stream's layout fits the working file's header.
    bool decodable(AudioLibStream stream) const;
    // Takes the stream of a newly opened input as the one the next decode reads.
    void setChannel(AudioLibStream stream) { m_channel = stream; }
    // The decode toggle. Called while no decode runs, it decodes the channel into path block by block,
    // calling pump between blocks; called from within pump, it ends the running decode. Either way the file
    // is closed with its sizes and the channel freed when it returns. False when the file could not be
    // created or a block could not be written to it.
    bool convert(const QString& path, const std::function<void()>& pump);
    // Ends a running decode where it is; the file keeps what was decoded so far. False when that file could
    // not be finished (see CloseWaveFile).
    bool stopConverting();
    // Writes the sizes of what was decoded into the file and closes it; harmless when none is open. False
    // when what was buffered or the sizes could not be written (a full disk shows only here).
    bool CloseWaveFile();

    // The file the user opened last, which the working file was made from; "" before the first open.
    const QString& source() const { return m_source; }
    void setSource(const QString& path) { m_source = path; }

    // ---- the file dialog ----
    // Which compressed format the open dialog offers: an index into kCompressedFilters.
    int16_t openFilter() const { return m_openFilter; }
    void setOpenFilter(int16_t filter) { m_openFilter = filter; }
    QString compressedFilter() const;
    // The editor's one file dialog: every open and save uses it, its settings persist between uses.
    dlg::CommonDialogState& fileDialog() { return m_fileDialog; }
    const dlg::CommonDialogState& fileDialog() const { return m_fileDialog; }

private:
    SoundServices& m_sound;
    AudioLibStream m_channel = 0;
    int32_t m_decodedBytes = 0;
    QByteArray m_decodeBuffer;
    bool m_converting = false;
    WaveHeader m_header;
    std::unique_ptr<QFile> m_waveFile;
    QString m_source;
    int16_t m_openFilter = 0;
    dlg::CommonDialogState m_fileDialog;
};

}  // namespace soundloft
