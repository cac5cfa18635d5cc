// The start-up loader of the decoding library: QLibrary and one resolve per function of audiolib.h.
#include "platform/audio/audiolibrary.h"

#include <QFile>

AudioLibrary::~AudioLibrary() {
    free();
}

QString AudioLibrary::fileName() {
    return QStringLiteral(AUDIOLIB_FILE_NAME);
}

// Frees any context first, while m_api still holds the old library's functions, and then clears
// m_api so that isLoaded() is false for as long as this load has not fully succeeded.
bool AudioLibrary::load(const QString& libraryPath) {
    free();
    m_api = Api{};
    m_library.setFileName(libraryPath);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    // Functions are resolved into a local Api and only copied into m_api once every one is found,
    // so a partly resolved library never counts as loaded.
    Api api;
    bool complete = true;
    // decltype(slot) is a reference to the function-pointer member; removing the reference gives
    // the pointer type for the cast. Each miss overwrites m_error, so with several misses the text
    // names the last one.
    auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(m_library.resolve(name));
        if (!slot) {
            complete = false;
            m_error = QStringLiteral("%1: no function %2").arg(libraryPath, QString::fromLatin1(name));
        }
    };
    resolve(api.version, "audiolib_version");
    resolve(api.init, "audiolib_init");
    resolve(api.free, "audiolib_free");
    resolve(api.error, "audiolib_error");
    resolve(api.errorText, "audiolib_error_text");
    resolve(api.open, "audiolib_stream_open");
    resolve(api.close, "audiolib_stream_free");
    resolve(api.info, "audiolib_stream_info");
    resolve(api.length, "audiolib_stream_length");
    resolve(api.active, "audiolib_stream_active");
    resolve(api.read, "audiolib_stream_read");
    resolve(api.position, "audiolib_stream_position");
    resolve(api.rewind, "audiolib_stream_rewind");
    if (!complete) return false;
    m_api = api;
    m_error.clear();
    return true;
}

quint32 AudioLibrary::version() const {
    return isLoaded() ? m_api.version() : 0;
}

// Any earlier context and its streams are freed first, so a second init does not leak the first.
// musicRate goes through unchanged (0 or less means 44100 in the library).
bool AudioLibrary::init(int musicRate) {
    if (!isLoaded()) return false;
    free();
    m_context = m_api.init(musicRate);
    return m_context != nullptr;
}

void AudioLibrary::free() {
    if (m_context) m_api.free(m_context);
    m_context = nullptr;
}

// Before init the library is not called at all.
int AudioLibrary::errorCode() const {
    return ready() ? m_api.error(m_context) : AUDIOLIB_ERROR_NO_CONTEXT;
}

// Before a library is loaded, the loader's own message is returned. The library's text is copied
// into a QString, so it outlives the next call on the context.
QString AudioLibrary::errorText() const {
    if (!isLoaded()) return m_error;
    return QString::fromUtf8(m_api.errorText(m_context));
}

// QFile::encodeName turns the path into the file-system's 8-bit encoding for the C interface.
// Without a context the result is 0, which is never a stream.
AudioLibStream AudioLibrary::openStream(const QString& path) {
    return ready() ? m_api.open(m_context, QFile::encodeName(path).constData()) : 0;
}

// Each wrapper turns the library's 1/0 results into true/false and answers false, -1 or 0 without
// a context, as the library does for a failure.
bool AudioLibrary::freeStream(AudioLibStream stream) {
    return ready() && m_api.close(m_context, stream) != 0;
}

bool AudioLibrary::streamInfo(AudioLibStream stream, AudioLibInfo* info) {
    return ready() && m_api.info(m_context, stream, info) != 0;
}

qint64 AudioLibrary::streamLength(AudioLibStream stream) {
    return ready() ? m_api.length(m_context, stream) : -1;
}

bool AudioLibrary::isActive(AudioLibStream stream) {
    return ready() && m_api.active(m_context, stream) != 0;
}

int AudioLibrary::read(AudioLibStream stream, void* buffer, int bytes) {
    return ready() ? m_api.read(m_context, stream, buffer, bytes) : -1;
}

qint64 AudioLibrary::position(AudioLibStream stream) {
    return ready() ? m_api.position(m_context, stream) : -1;
}

bool AudioLibrary::rewind(AudioLibStream stream) {
    return ready() && m_api.rewind(m_context, stream) != 0;
}
