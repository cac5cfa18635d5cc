// The decoding library's open path: a file of any kind opened as a stream, its format and length asked,
// and a little of it decoded, as the audio editor does before it writes the working file.
#include <vector>

#include "fuzzkit.h"
#include "platform/audio/audiolib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AudioLib* lib = audiolib_init(44100);
    if (!lib) return 0;
    const std::string path = fuzzkit::writeInput("sound", data, size);
    const AudioLibStream stream = audiolib_stream_open(lib, path.c_str());
    if (stream == 0) return 0;
    AudioLibInfo info{};
    audiolib_stream_info(lib, stream, &info);
    audiolib_stream_length(lib, stream);
    std::vector<char> buffer(16384);
    for (int i = 0; i < 8 && audiolib_stream_active(lib, stream); ++i)
        if (audiolib_stream_read(lib, stream, buffer.data(), static_cast<int32_t>(buffer.size())) <= 0) break;
    audiolib_stream_free(lib, stream);
    return 0;
}
