/*
 * Makes known signals, puts them on disk as audio files and measures what comes back. Samples
 * start as doubles in [-1, 1], interleaved by channel; MakeWav turns them into bytes for
 * WriteBytes, while WriteOgg encodes straight to a path, which TempDir can supply. Rms and Peak
 * work on float samples, and ReadWav16 turns a simple WAV file back into such floats. The
 * functions are inline so that several test sources can include them.
 */
#pragma once
// Helpers for the audio tests: a temporary folder, WAV and OGG writers that
// share no code with the engine's readers, and level measurements.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace audio_test {

namespace fs = std::filesystem;

/// A fresh folder under the system temp dir, removed with the object.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        m_path = fs::temp_directory_path() / ("makeover-audio-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_path);
    }
    ~TempDir() {
        // The error_code form keeps a failed removal from throwing out of a destructor, which
        // would end the test program.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends the low bytes first, as RIFF fields need: Put(b, 0x1234, 2) adds 0x34 and then 0x12.
// Higher bits are dropped, and bytes may be at most 8.
inline void Put(std::vector<std::uint8_t>& b, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

enum class WavEncoding { Pcm, Float, ExtensiblePcm };

/// Encodes samples in [-1, 1] (interleaved) as a WAV image of the given width and encoding.
inline std::vector<std::uint8_t> MakeWav(const std::vector<double>& samples, int rate, int channels, int bits,
                                         WavEncoding encoding = WavEncoding::Pcm) {
    std::vector<std::uint8_t> data;
    for (double s : samples) {
        if (encoding == WavEncoding::Float) {
            if (bits == 32) {
                float f = static_cast<float>(s);
                std::uint32_t u;
                std::memcpy(&u, &f, 4);
                Put(data, u, 4);
            } else {
                // Any float width other than 32 is written as 64 bits, so bits must be 32 or 64 to
                // agree with the header.
                std::uint64_t u;
                std::memcpy(&u, &s, 8);
                Put(data, u, 8);
            }
            continue;
        }
        switch (bits) {
            // 8-bit WAV is unsigned around 128: -1 becomes 1, 0 becomes 128 and 1 becomes 255.
            case 8: data.push_back(static_cast<std::uint8_t>(std::lround(s * 127.0) + 128)); break;
            case 16: Put(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767.0))), 2); break;
            case 24: Put(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(s * 8388607.0))), 3); break;
            default: Put(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llround(s * 2147483647.0))), 4); break;
        }
    }
    const bool ext = encoding == WavEncoding::ExtensiblePcm;
    const int fmtSize = ext ? 40 : 16;
    std::vector<std::uint8_t> b;
    PutTag(b, "RIFF");
    // Counts all that follows this field: the WAVE tag, the format chunk, the data chunk and the
    // 12-byte LIST chunk. With 100 data bytes and the 16-byte format it is 4 + 24 + 108 + 12 =
    // 148, for a file of 156 bytes.
    Put(b, 4 + 8 + fmtSize + 8 + data.size() + 8 + 4, 4);
    PutTag(b, "WAVE");
    // An unrelated chunk before the format, as some editors write.
    PutTag(b, "LIST");
    Put(b, 4, 4);
    PutTag(b, "INFO");
    PutTag(b, "fmt ");
    Put(b, static_cast<std::uint64_t>(fmtSize), 4);
    // 1 is PCM and 3 is IEEE float; 0xFFFE says that the real encoding stands in the identifier at
    // the end of the chunk.
    Put(b, ext ? 0xFFFE : (encoding == WavEncoding::Float ? 3 : 1), 2);
    Put(b, static_cast<std::uint64_t>(channels), 2);
    Put(b, static_cast<std::uint64_t>(rate), 4);
    Put(b, static_cast<std::uint64_t>(rate * channels * bits / 8), 4);
    Put(b, static_cast<std::uint64_t>(channels * bits / 8), 2);
    Put(b, static_cast<std::uint64_t>(bits), 2);
    if (ext) {
        // The extension is 2 bytes of valid bits, 4 of speaker mask and 16 of identifier; with
        // this 2-byte field it raises the format chunk from 16 to 40.
        Put(b, 22, 2);
        Put(b, static_cast<std::uint64_t>(bits), 2);
        Put(b, channels == 1 ? 0x4 : 0x3, 4);
        static const std::uint8_t kPcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        b.insert(b.end(), kPcmGuid, kPcmGuid + 16);
    }
    PutTag(b, "data");
    Put(b, data.size(), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline std::vector<double> Sine(double freq, double amp, int rate, int frames, int channels = 1) {
    std::vector<double> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) s.push_back(amp * std::sin(2.0 * std::numbers::pi * freq * i / rate));
    return s;
}

/// Writes an OGG Vorbis file with libvorbisenc.
inline bool WriteOgg(const std::string& path, const std::vector<double>& interleaved, int rate, int channels) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) return false;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    // Flushing ends the page after the headers even if it is not full, because Vorbis audio must
    // begin on a new page.
    while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, static_cast<std::size_t>(og.header_len), f);
        std::fwrite(og.body, 1, static_cast<std::size_t>(og.body_len), f);
    }
    const int frames = static_cast<int>(interleaved.size()) / channels;
    int done = 0;
    bool eos = false;
    // Input goes in by chunks of up to 1024 frames: 2500 frames give 1024, 1024 and 452. The turn
    // after that has none left and signals the end.
    while (!eos) {
        const int chunk = std::min(1024, frames - done);
        if (chunk > 0) {
            // libvorbis wants one array per channel, so the interleaved input is split here.
            float** buf = vorbis_analysis_buffer(&vd, chunk);
            for (int i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = static_cast<float>(interleaved[static_cast<std::size_t>((done + i) * channels + c)]);
            vorbis_analysis_wrote(&vd, chunk);
            done += chunk;
        } else {
            // A count of zero tells the encoder that the input is over, so it gives out its
            // remaining blocks and marks the last packet.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // Gives out a page once enough data has gathered or the stream ends; until then
                // packets wait in the stream.
                while (ogg_stream_pageout(&os, &og)) {
                    std::fwrite(og.header, 1, static_cast<std::size_t>(og.header_len), f);
                    std::fwrite(og.body, 1, static_cast<std::size_t>(og.body_len), f);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (chunk <= 0 && !eos) {
            // All data given and the encoder drained: the last page carries end-of-stream.
            while (ogg_stream_flush(&os, &og)) {
                std::fwrite(og.header, 1, static_cast<std::size_t>(og.header_len), f);
                std::fwrite(og.body, 1, static_cast<std::size_t>(og.body_len), f);
            }
            eos = true;
        }
    }
    std::fclose(f);
    ogg_stream_clear(&os);
    // The block and the DSP state are cleared before vorbis_info, which the state points to.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

/// RMS of one channel of interleaved stereo float frames [from, to).
inline double Rms(std::span<const float> stereo, std::size_t from, std::size_t to, int channel = 0) {
    double sum = 0.0;
    // Keeps an empty range from dividing by zero and a reversed one from wrapping in the unsigned
    // subtraction.
    if (to <= from) return 0.0;
    for (std::size_t i = from; i < to; ++i) {
        // The range counts frames, so its end may be at most half the span's size, and channel
        // must be 0 or 1.
        const double v = stereo[2 * i + static_cast<std::size_t>(channel)];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

inline double Peak(std::span<const float> s) {
    double m = 0.0;
    for (float v : s) m = std::max(m, static_cast<double>(std::fabs(v)));
    return m;
}

/// A 16-bit stereo WAV file read back by hand: header fields and samples scaled to [-1, 1].
struct WavFile {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<float> samples;
};

inline WavFile ReadWav16(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WavFile w;
    // Accepts just the plain 44-byte header with the data tag at offset 36. Output of MakeWav,
    // which puts a LIST chunk first, comes back as the empty result with zero fields.
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 36, "data", 4) != 0)
        return w;
    auto u16 = [&](std::size_t at) { return b[at] | (b[at + 1] << 8); };
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    };
    w.format = u16(20);
    w.channels = u16(22);
    w.rate = static_cast<int>(u32(24));
    w.bits = u16(34);
    const std::uint32_t size = u32(40);
    // Stops at the declared size or the end of the file, whichever comes first, and leaves out an
    // odd last byte.
    for (std::size_t i = 44; i + 1 < 44 + size && i + 1 < b.size(); i += 2)
        w.samples.push_back(static_cast<std::int16_t>(u16(i)) / 32768.0f);
    return w;
}

}  // namespace audio_test
