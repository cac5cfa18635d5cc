/* The suite's decoding library: turns a sound file (MP3, Ogg Vorbis, AIFF, WAV, tracker modules where the
 * FFmpeg build has a module demuxer) into 16-bit interleaved PCM at the source's rate and channel count.
 * Built as a shared library in the application folder and loaded at start-up, so that a missing or wrong
 * library is found before any work starts. Not thread-safe: one context belongs to one thread. */
#ifndef ORVANE_AUDIOLIB_H
#define ORVANE_AUDIOLIB_H

#include <stdint.h>

#if defined(AUDIOLIB_BUILDING)
#define AUDIOLIB_API __attribute__((visibility("default")))
#else
#define AUDIOLIB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Packed as the start-up check expects it: minor version in the high word, major in the low word. */
#define AUDIOLIB_VERSION_MAJOR 2
#define AUDIOLIB_VERSION_MINOR 2
#define AUDIOLIB_VERSION ((uint32_t)((AUDIOLIB_VERSION_MINOR << 16) | AUDIOLIB_VERSION_MAJOR))

/* Error codes of the last call on a context. */
enum AudioLibError {
    AUDIOLIB_OK = 0,
    AUDIOLIB_ERROR_NO_CONTEXT = 1, /* the context is null */
    AUDIOLIB_ERROR_MEMORY = 2,
    AUDIOLIB_ERROR_FILE_OPEN = 3, /* missing or unreadable file */
    AUDIOLIB_ERROR_FORMAT = 4,    /* not a sound file this library knows, or no sound in it */
    AUDIOLIB_ERROR_CODEC = 5,     /* no decoder for the sound it holds */
    AUDIOLIB_ERROR_DECODE = 6,    /* damaged data, nothing decodable */
    AUDIOLIB_ERROR_HANDLE = 7,    /* not a stream of this context */
    AUDIOLIB_ERROR_ARGUMENT = 8
};

typedef struct AudioLib AudioLib;
/* Streams are numbered per context; 0 is never a stream, so a stale or zero handle is refused, not followed.
 */
typedef uint32_t AudioLibStream;

typedef struct AudioLibInfo {
    int32_t rate;       /* samples per second of the decoded data */
    int32_t channels;   /* interleaved in the decoded data */
    int32_t bits;       /* always 16 */
    int32_t blockAlign; /* bytes per sample frame: channels * bits / 8 */
} AudioLibInfo;

AUDIOLIB_API uint32_t audiolib_version(void);

/* A context owns every stream opened through it. musicRate: rate at which tracker modules are rendered
 * (files that carry samples keep their own rate); 0 or less picks 44100. Null when out of memory. */
AUDIOLIB_API AudioLib* audiolib_init(int32_t musicRate);
/* Frees the context and all its streams. A null context is ignored. */
AUDIOLIB_API void audiolib_free(AudioLib* lib);

/* Code and text ("file: reason") of the last call's failure; AUDIOLIB_OK and "" after a success. The text
 * stays valid until the next call on the context. */
AUDIOLIB_API int32_t audiolib_error(const AudioLib* lib);
AUDIOLIB_API const char* audiolib_error_text(const AudioLib* lib);

/* Opens a file for decoding; 0 when it holds no decodable sound or sound below the suite's lowest sample
 * rate (shared/samplerates.h). A file whose sound is empty opens and ends at once. */
AUDIOLIB_API AudioLibStream audiolib_stream_open(AudioLib* lib, const char* path);
AUDIOLIB_API int32_t audiolib_stream_free(AudioLib* lib, AudioLibStream stream);

/* 1 with *info filled, 0 on failure. */
AUDIOLIB_API int32_t audiolib_stream_info(AudioLib* lib, AudioLibStream stream, AudioLibInfo* info);
/* Expected length of the decoded data in bytes, from the file's duration; -1 when unknown. Only an
 * estimate: the bytes the reads return are what counts. */
AUDIOLIB_API int64_t audiolib_stream_length(AudioLib* lib, AudioLibStream stream);
/* 1 while decoded data may remain, 0 once a read reached the end (or failed for good, or on error). */
AUDIOLIB_API int32_t audiolib_stream_active(AudioLib* lib, AudioLibStream stream);
/* Decodes up to `bytes` bytes (whole sample frames only) into buffer. Returns the bytes written, 0 at the
 * end, -1 on error. Damaged stretches of a file are skipped as a player would. */
AUDIOLIB_API int32_t audiolib_stream_read(AudioLib* lib, AudioLibStream stream, void* buffer, int32_t bytes);
/* Bytes returned by reads since the start; -1 on error. */
AUDIOLIB_API int64_t audiolib_stream_position(AudioLib* lib, AudioLibStream stream);
/* Back to the start, so that the next reads return the same data again. 1 on success. */
AUDIOLIB_API int32_t audiolib_stream_rewind(AudioLib* lib, AudioLibStream stream);

/* The same functions as pointer types, for a loader that resolves them by name. */
typedef uint32_t (*AudioLibVersionFn)(void);
typedef AudioLib* (*AudioLibInitFn)(int32_t);
typedef void (*AudioLibFreeFn)(AudioLib*);
typedef int32_t (*AudioLibErrorFn)(const AudioLib*);
typedef const char* (*AudioLibErrorTextFn)(const AudioLib*);
typedef AudioLibStream (*AudioLibStreamOpenFn)(AudioLib*, const char*);
typedef int32_t (*AudioLibStreamFreeFn)(AudioLib*, AudioLibStream);
typedef int32_t (*AudioLibStreamInfoFn)(AudioLib*, AudioLibStream, AudioLibInfo*);
typedef int64_t (*AudioLibStreamLengthFn)(AudioLib*, AudioLibStream);
typedef int32_t (*AudioLibStreamActiveFn)(AudioLib*, AudioLibStream);
typedef int32_t (*AudioLibStreamReadFn)(AudioLib*, AudioLibStream, void*, int32_t);
typedef int64_t (*AudioLibStreamPositionFn)(AudioLib*, AudioLibStream);
typedef int32_t (*AudioLibStreamRewindFn)(AudioLib*, AudioLibStream);

#ifdef __cplusplus
}
#endif

#endif
