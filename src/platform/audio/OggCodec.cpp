// OGG Vorbis decoding through libvorbisfile.
// The header defines static callback tables we do not use; they would warn as unused.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "platform/audio/AudioCodec.h"

namespace engine::audio_detail {
namespace {

struct OggFile {
    OggVorbis_File vf{};
    bool open = false;
    ~OggFile() {
        if (open) ov_clear(&vf);
    }
};

}  // namespace

DecodedAudio DecodeOgg(const std::string& path) {
    OggFile file;
    const int rc = ov_fopen(path.c_str(), &file.vf);
    if (rc != 0) throw AudioFormatError(rc == OV_ENOTVORBIS ? "not an OGG Vorbis stream" : "unreadable OGG stream");
    file.open = true;
    const vorbis_info* info = ov_info(&file.vf, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1000)
        throw AudioFormatError("bad stream header");
    DecodedAudio out;
    out.rate = static_cast<int>(info->rate);
    out.channels = info->channels;
    // Vorbis puts the centre between the front pair for 3, 5, 6, 7 and 8 channels.
    if (out.channels >= 3 && out.channels != 4) out.rightIndex = 2;
    const ogg_int64_t total = ov_pcm_total(&file.vf, -1);
    if (total > 0) out.samples.reserve(static_cast<std::size_t>(total) * static_cast<std::size_t>(out.channels));
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long frames = ov_read_float(&file.vf, &pcm, 4096, &section);
        if (frames == 0) break;
        if (frames == OV_HOLE) continue;  // a gap in the page sequence: keep what follows
        if (frames < 0) throw AudioFormatError("corrupt audio data");
        const vorbis_info* link = ov_info(&file.vf, section);
        if (!link || link->channels != out.channels || link->rate != info->rate)
            throw AudioFormatError("stream changes format between links");
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < out.channels; ++c) {
                const float v = pcm[c][i];
                out.samples.push_back(std::isfinite(v) ? v : 0.0f);
            }
    }
    if (out.samples.empty()) throw AudioFormatError("no samples");
    return out;
}

}  // namespace engine::audio_detail
