// RIFF WAV reading and writing. Our own reader rather than SDL's so that
// every PCM width, float data and the extensible header decode the same way
// on every build, and so that a broken file says exactly what is wrong.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/audio/AudioCodec.h"

namespace engine::audio_detail {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Built byte by byte, so neither host byte order nor the alignment of p matters. Bytes 0x44 0xAC
// give 0xAC44, that is 44100.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would run into the sign bit.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Whatever passes here is what DecodeSample and DecodeWav rely on without testing again. The
// caller must have made sure that size bytes are readable at p. The byte rate at offset 8 is
// skipped.
Format ParseFormat(const std::uint8_t* p, std::uint32_t size) {
    if (size < 16) throw AudioFormatError("format chunk too short");
    Format f;
    f.tag = U16(p);
    f.channels = U16(p + 2);
    f.rate = static_cast<int>(U32(p + 4));
    f.blockAlign = U16(p + 12);
    f.bits = U16(p + 14);
    // The extensible tag is only a wrapper, so the real encoding replaces it before the checks
    // below and they judge both header kinds alike.
    if (f.tag == kFormatExtensible) {
        if (size < 40) throw AudioFormatError("extensible format chunk too short");
        f.tag = U16(p + 24);  // first two bytes of the sub-format GUID
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat)
        throw AudioFormatError("unsupported encoding " + std::to_string(f.tag));
    if (f.channels < 1 || f.channels > 8) throw AudioFormatError("bad channel count");
    // A stored rate of 2^31 or more turns negative in the cast to int and fails the lower limit.
    if (f.rate < 1000 || f.rate > 768000) throw AudioFormatError("bad sample rate");
    const bool pcmOk = f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool floatOk = f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64);
    if (!pcmOk && !floatOk) throw AudioFormatError("unsupported sample width " + std::to_string(f.bits));
    // Samples must be packed without padding: two channels of 24 bits need 2 * 24 / 8 = 6 bytes.
    // This also keeps blockAlign above zero for the division in DecodeWav.
    if (f.blockAlign != f.channels * f.bits / 8) throw AudioFormatError("bad block alignment");
    return f;
}

// Integer samples are divided by half their range, which puts them in -1 up to just below 1. Float
// samples keep their value, even beyond that range.
float DecodeSample(const Format& f, const std::uint8_t* p) {
    if (f.tag == kFormatFloat) {
        double v;
        if (f.bits == 32) {
            float x;
            std::memcpy(&x, p, 4);  // WAV is little-endian, like every machine we build for
            v = x;
        } else {
            std::memcpy(&v, p, 8);
        }
        // NaN and infinity become silence, so they can't spread through later mixing.
        return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
    }
    switch (f.bits) {
        // 8-bit WAV is unsigned with its middle at 128: 0 gives -1, 128 gives 0 and 255 gives
        // 0.9921875.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<std::int16_t>(U16(p)) / 32768.0f;
        case 24: {
            std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            // Carries the sign of bit 23 into the wider integer: 0xFFFFFF is 16777215, less
            // 16777216 is -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(p))) / 2147483648.0);
    }
}

}  // namespace

// Walks the chunks in file order and returns at the first data chunk, so later chunks are not
// looked at. The overall RIFF size is not compared with the real length.
DecodedAudio DecodeWav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw AudioFormatError("not a RIFF WAVE file");
    const std::uint8_t* p = bytes.data() + 12;
    const std::uint8_t* end = bytes.data() + bytes.size();
    bool haveFormat = false;
    Format f;
    while (end - p >= 8) {
        const std::uint8_t* id = p;
        const std::uint32_t size = U32(p + 4);
        p += 8;
        const std::size_t available = static_cast<std::size_t>(end - p);
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // Has to come before ParseFormat, which checks size against the layout but not against
            // the end of the buffer.
            if (size > available) throw AudioFormatError("truncated format chunk");
            f = ParseFormat(p, size);
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // Until a format is read, blockAlign is 0 and the frame count below would divide by
            // it.
            if (!haveFormat) throw AudioFormatError("data before format chunk");
            // Writers that stream often leave the size unset; take what is there.
            const std::size_t usable = std::min<std::size_t>(size, available);
            // Only whole frames count: 10 bytes of 16-bit stereo, 4 per frame, give 2 frames and
            // the last 2 bytes are dropped.
            const std::size_t frames = usable / static_cast<std::size_t>(f.blockAlign);
            if (frames == 0) throw AudioFormatError("no samples");
            DecodedAudio out;
            out.rate = f.rate;
            out.channels = f.channels;
            out.samples.resize(frames * static_cast<std::size_t>(f.channels));
            const int bytesPerSample = f.bits / 8;
            for (std::size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = DecodeSample(f, p + i * static_cast<std::size_t>(bytesPerSample));
            return out;
        }
        // The next chunk can't be located past a truncated one, so the search ends and the throw
        // below names what was not found.
        if (size > available) break;
        // Chunks start at even offsets and the pad byte is not part of size: a chunk of 5 bytes
        // advances 6.
        p += size + (size & 1u);
    }
    throw AudioFormatError(haveFormat ? "no data chunk" : "no format chunk");
}

namespace {

// Fills the fixed 44-byte header for 16-bit PCM. dataBytes may be at most kMaxDataBytes, or the
// RIFF size wraps around.
void WavHeader(std::uint8_t (&header)[44], std::uint32_t dataBytes, int rate, int channels) {
    auto put16 = [&](int at, std::uint32_t v) {
        header[at] = static_cast<std::uint8_t>(v);
        header[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](int at, std::uint32_t v) {
        put16(at, v & 0xFFFFu);
        put16(at + 2, v >> 16);
    };
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so the header adds 44 - 8 = 36.
    put32(4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, kFormatPcm);
    put16(22, static_cast<std::uint32_t>(channels));
    put32(24, static_cast<std::uint32_t>(rate));
    put32(28, static_cast<std::uint32_t>(rate * channels * 2));
    put16(32, static_cast<std::uint32_t>(channels * 2));
    put16(34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(40, dataBytes);
}

// Converts up to 4096 samples at a time into little-endian bytes. A short write stops it with
// false and leaves the earlier blocks in the file; an empty span succeeds without writing.
bool WriteSamples(std::FILE* file, std::span<const std::int16_t> interleaved) {
    std::uint8_t bytes[8192];
    for (std::size_t at = 0; at < interleaved.size();) {
        const std::size_t n = std::min(interleaved.size() - at, sizeof bytes / 2);
        for (std::size_t i = 0; i < n; ++i) {
            const auto v = static_cast<std::uint16_t>(interleaved[at + i]);
            bytes[2 * i] = static_cast<std::uint8_t>(v);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        if (std::fwrite(bytes, 1, 2 * n, file) != 2 * n) return false;
        at += n;
    }
    return true;
}

constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFu - 36;  // what a RIFF size field holds

}  // namespace

bool WriteWav16(const std::string& path, std::span<const std::int16_t> interleaved, int rate, int channels) {
    // Tested before fopen, so a refused call does not truncate a file already at that path.
    if (interleaved.size() * 2 > kMaxDataBytes) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    std::uint8_t header[44];
    WavHeader(header, static_cast<std::uint32_t>(interleaved.size() * 2), rate, channels);
    if (std::fwrite(header, 1, sizeof header, file.get()) != sizeof header) return false;
    if (!WriteSamples(file.get(), interleaved)) return false;
    // fclose flushes the last buffered bytes, so its result can reveal a full disk. release()
    // comes first to keep the deleter from closing the handle twice.
    return std::fclose(file.release()) == 0;
}

WavStreamWriter::~WavStreamWriter() {
    if (m_file) std::fclose(m_file);
}

bool WavStreamWriter::Open(const std::string& path, int rate, int channels) {
    m_rate = rate;
    m_channels = channels;
    m_dataBytes = 0;
    m_ok = true;
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) return m_ok = false;
    // Sizes of 0 until Finish: a reader of a run that was killed still finds the format, and
    // readers that meet a streamed file take the samples that are there.
    std::uint8_t header[44];
    WavHeader(header, 0, rate, channels);
    m_ok = std::fwrite(header, 1, sizeof header, m_file) == sizeof header;
    return m_ok;
}

// A failure is sticky: after one failed or refused block, later ones are ignored and Finish
// reports false.
void WavStreamWriter::Append(std::span<const std::int16_t> interleaved) {
    if (!m_file || !m_ok) return;
    if (m_dataBytes + interleaved.size() * 2 > kMaxDataBytes) {
        m_ok = false;  // the header could not say how long it is
        return;
    }
    m_ok = WriteSamples(m_file, interleaved);
    m_dataBytes += interleaved.size() * 2;
}

// Rewrites the header over its first version, now with the real data size. Clearing m_file keeps
// the destructor from closing it again and makes a second Finish return false.
bool WavStreamWriter::Finish() {
    if (!m_file) return false;
    std::uint8_t header[44];
    WavHeader(header, static_cast<std::uint32_t>(m_dataBytes), m_rate, m_channels);
    bool ok = m_ok && std::fseek(m_file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, m_file) == sizeof header;
    // fclose stands first in the condition so that the file is closed even when an earlier step
    // failed.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

}  // namespace engine::audio_detail
