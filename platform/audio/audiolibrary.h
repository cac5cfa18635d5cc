// Loads the decoding library (audiolib.h) from the application folder at start-up and reaches its functions
// by name, so that a missing file or a library of another version is found before anything is decoded.
#pragma once

#include <QLibrary>
#include <QString>

#include "platform/audio/audiolib.h"

class AudioLibrary {
public:
    AudioLibrary() = default;
    // Frees the context and its streams; the library itself stays mapped, as QLibrary leaves it.
    ~AudioLibrary();
    AudioLibrary(const AudioLibrary&) = delete;
    AudioLibrary& operator=(const AudioLibrary&) = delete;

    // The library's file name in the application folder (the build's one name for it).
    static QString fileName();
    // The version a loaded library must report, packed as version() returns it.
    static constexpr quint32 kExpectedVersion = AUDIOLIB_VERSION;

    // Loads the library file and resolves every function; false with errorString() when it cannot.
    bool load(const QString& libraryPath);
    bool isLoaded() const { return m_api.version != nullptr; }
    QString errorString() const { return m_error; }
    // The loaded library's packed version; 0 when none is loaded.
    quint32 version() const;

    // Creates the context that owns all streams; musicRate is the rate tracker modules are rendered at.
    bool init(int musicRate);
    bool isInitialized() const { return m_context != nullptr; }
    // Frees the context and every stream (harmless when there is none).
    void free();

    // The last call's error code (AUDIOLIB_ERROR_NO_CONTEXT before init) and its text.
    int errorCode() const;
    QString errorText() const;

    // 0 when the file holds no decodable sound.
    AudioLibStream openStream(const QString& path);
    bool freeStream(AudioLibStream stream);
    bool streamInfo(AudioLibStream stream, AudioLibInfo* info);
    qint64 streamLength(AudioLibStream stream);
    bool isActive(AudioLibStream stream);
    // Bytes written into buffer; 0 at the end, negative on error.
    int read(AudioLibStream stream, void* buffer, int bytes);
    qint64 position(AudioLibStream stream);
    bool rewind(AudioLibStream stream);

private:
    struct Api {
        AudioLibVersionFn version = nullptr;
        AudioLibInitFn init = nullptr;
        AudioLibFreeFn free = nullptr;
        AudioLibErrorFn error = nullptr;
        AudioLibErrorTextFn errorText = nullptr;
        AudioLibStreamOpenFn open = nullptr;
        AudioLibStreamFreeFn close = nullptr;
        AudioLibStreamInfoFn info = nullptr;
        AudioLibStreamLengthFn length = nullptr;
        AudioLibStreamActiveFn active = nullptr;
        AudioLibStreamReadFn read = nullptr;
        AudioLibStreamPositionFn position = nullptr;
        AudioLibStreamRewindFn rewind = nullptr;
    };
    bool ready() const { return m_context != nullptr; }

    QLibrary m_library;
    Api m_api;
    AudioLib* m_context = nullptr;
    QString m_error;
};
