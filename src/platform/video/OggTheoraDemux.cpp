/*
 * Parses a whole in-memory Ogg file in one pass and returns it as a DemuxedVideo. Pages are routed
 * by serial number to a per-track stream, and the packets that come out go to one of two handlers:
 * Theora packets are stored still compressed with an index entry each, Vorbis packets are decoded
 * at once to interleaved floats. Checks on completeness, picture geometry and frame rate need the
 * whole file or all headers, so they follow the page loop. A failed check throws, and unwinding
 * releases the library states.
 */
#include "platform/video/OggTheoraDemux.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace engine {

// Walks back from the clamped frame number. With keyframes at 0 and 64, frame 70 gives 64, frame
// 63 gives 0, and a number past the end counts as the last frame. DemuxOggTheora rejects a file
// whose first frame is not a keyframe, so the walk finds one for its results.
int DemuxedVideo::KeyframeAtOrBefore(int frame) const {
    frame = std::clamp(frame, 0, std::max(0, FrameCount() - 1));
    for (int i = frame; i >= 0; --i)
        if (frames[static_cast<std::size_t>(i)].keyframe) return i;
    return 0;
}

namespace {

[[noreturn]] void Fail(const std::string& why) { throw VideoFormatError(why); }

/// The C states of libogg, libtheora and libvorbis, cleared on every way out.
struct Streams {
    ogg_sync_state sync{};
    std::map<int, ogg_stream_state> streams;
    th_info theoraInfo{};
    th_comment theoraComment{};
    // Allocated by libtheora when it reads the setup header, so it stays null until then and the
    // destructor tests it.
    th_setup_info* theoraSetup = nullptr;
    vorbis_info vorbisInfo{};
    vorbis_comment vorbisComment{};
    vorbis_dsp_state vorbisDsp{};
    vorbis_block vorbisBlock{};
    // Set only once the DSP state and the block are both initialised; the destructor clears those
    // two only then.
    bool vorbisDecoding = false;

    Streams() {
        ogg_sync_init(&sync);
        th_info_init(&theoraInfo);
        th_comment_init(&theoraComment);
        vorbis_info_init(&vorbisInfo);
        vorbis_comment_init(&vorbisComment);
    }
    // Dependents go first: the block belongs to the DSP state, which in turn refers to the
    // vorbis_info.
    ~Streams() {
        if (vorbisDecoding) {
            vorbis_block_clear(&vorbisBlock);
            vorbis_dsp_clear(&vorbisDsp);
        }
        vorbis_comment_clear(&vorbisComment);
        vorbis_info_clear(&vorbisInfo);
        if (theoraSetup) th_setup_free(theoraSetup);
        th_comment_clear(&theoraComment);
        th_info_clear(&theoraInfo);
        for (auto& [serial, s] : streams) ogg_stream_clear(&s);
        ogg_sync_clear(&sync);
    }
    Streams(const Streams&) = delete;
    Streams& operator=(const Streams&) = delete;
};

// Unknown lasts until a track's first packet. Packets of an Other track are still pulled out, so
// gaps are noticed, but their content is ignored.
enum class Kind { Unknown, Theora, Vorbis, Other };

struct Track {
    Kind kind = Kind::Unknown;
    int headersSeen = 0;
    bool ended = false;
    // Position from the latest page that carried one; -1 until such a page arrives.
    ogg_int64_t lastGranule = -1;
};

}  // namespace

std::shared_ptr<DemuxedVideo> DemuxOggTheora(std::string_view bytes, const VideoLimits& limits) {
    if (bytes.size() < 27 || bytes.substr(0, 4) != "OggS") Fail("not an Ogg file");
    // Tested before the copy below, so an oversized input costs no second buffer. The shift turns
    // bytes into megabytes: the default limit prints as 256.
    if (bytes.size() > limits.maxFileBytes)
        Fail("the file is larger than " + std::to_string(limits.maxFileBytes >> 20) + " MB");

    auto out = std::make_shared<DemuxedVideo>();
    Streams st;
    std::map<int, Track> tracks;
    int theoraSerial = -1, vorbisSerial = -1;
    std::size_t soundFrames = 0;
    // Counted in sample frames, not floats. The rate is not known yet, so the highest accepted one
    // is used: 3600 seconds give 691,200,000 frames.
    const std::size_t maxSoundFrames = static_cast<std::size_t>(limits.maxSoundSeconds * 192000);

    // The sync layer gets the whole file in one piece, so when it later asks for more data the
    // input is used up.
    char* buffer = ogg_sync_buffer(&st.sync, static_cast<long>(bytes.size()));
    if (!buffer) Fail("the file is too large to read");
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&st.sync, static_cast<long>(bytes.size()));

    auto onTheoraPacket = [&](Track& track, ogg_packet& op) {
        if (track.headersSeen < 3) {
            // Positive means a header was taken, zero that picture data has begun, negative an
            // error. Picture data before the third header is therefore refused.
            const int r = th_decode_headerin(&st.theoraInfo, &st.theoraComment, &st.theoraSetup, &op);
            if (r > 0) {
                // The raw bytes are kept because each TheoraDecoder has to parse the headers again
                // for itself.
                out->headers.emplace_back(reinterpret_cast<const char*>(op.packet), static_cast<std::size_t>(op.bytes));
                ++track.headersSeen;
                return;
            }
            if (r < 0 || track.headersSeen < 3) Fail("the video track's headers are damaged");
        }
        if (static_cast<int>(out->frames.size()) >= limits.maxFrames)
            Fail("the video has more than " + std::to_string(limits.maxFrames) + " frames");
        // Offsets and sizes are stored in 32 bits, so the joined packets must stay within that
        // range.
        if (out->packetBytes.size() + static_cast<std::size_t>(op.bytes) > 0xFFFFFFFFu) Fail("the video track is too large");
        TheoraPacket p;
        // Taken before the append: packets of 500, 0 and 300 bytes get offsets 0, 500 and 500.
        p.offset = static_cast<std::uint32_t>(out->packetBytes.size());
        p.size = static_cast<std::uint32_t>(op.bytes);
        // An empty packet repeats the frame before it; it is never a keyframe.
        p.keyframe = op.bytes > 0 && th_packet_iskeyframe(&op) == 1;
        out->packetBytes.append(reinterpret_cast<const char*>(op.packet), static_cast<std::size_t>(op.bytes));
        out->frames.push_back(p);
    };

    auto onVorbisPacket = [&](Track& track, ogg_packet& op) {
        if (track.headersSeen < 3) {
            if (vorbis_synthesis_headerin(&st.vorbisInfo, &st.vorbisComment, &op) != 0)
                Fail("the sound track's headers are damaged");
            if (++track.headersSeen == 3) {
                // Checked before the decoder is set up, because its buffers and the output size
                // depend on these values.
                if (st.vorbisInfo.channels < 1 || st.vorbisInfo.channels > limits.maxSoundChannels ||
                    st.vorbisInfo.rate < 8000 || st.vorbisInfo.rate > 192000)
                    Fail("the sound track has an unsupported format");
                if (vorbis_synthesis_init(&st.vorbisDsp, &st.vorbisInfo) != 0) Fail("the sound track cannot be decoded");
                vorbis_block_init(&st.vorbisDsp, &st.vorbisBlock);
                st.vorbisDecoding = true;
                out->soundRate = static_cast<int>(st.vorbisInfo.rate);
                out->soundChannels = st.vorbisInfo.channels;
            }
            return;
        }
        if (vorbis_synthesis(&st.vorbisBlock, &op) == 0) vorbis_synthesis_blockin(&st.vorbisDsp, &st.vorbisBlock);
        float** pcm = nullptr;
        int n;
        // One packet can complete several batches of samples, or none, as with the first audio
        // packet, which has nothing to overlap with.
        while ((n = vorbis_synthesis_pcmout(&st.vorbisDsp, &pcm)) > 0) {
            soundFrames += static_cast<std::size_t>(n);
            // Tested before the resize, so the limit also bounds the memory used.
            if (soundFrames > maxSoundFrames) Fail("the sound track is too long");
            const int ch = out->soundChannels;
            const std::size_t at = out->sound.size();
            out->sound.resize(at + static_cast<std::size_t>(n) * ch);
            // libvorbis returns one array per channel; this interleaves them. In stereo, frame 3
            // of channel 1 lands at offset 7 of the batch.
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < ch; ++c) out->sound[at + static_cast<std::size_t>(i) * ch + c] = pcm[c][i];
            // Marks the samples as consumed; without it pcmout would return the same ones again
            // and the loop would not end.
            vorbis_synthesis_read(&st.vorbisDsp, n);
        }
    };

    ogg_page page;
    for (;;) {
        const int r = ogg_sync_pageout(&st.sync, &page);
        if (r == 0) break;
        if (r < 0) Fail("the file is damaged (an Ogg page fails its check)");
        const int serial = ogg_page_serialno(&page);
        auto it = st.streams.find(serial);
        if (it == st.streams.end()) {
            // A new serial number is accepted only on a page flagged as the beginning of a stream.
            if (!ogg_page_bos(&page)) Fail("the file is damaged (a page of an unknown track)");
            if (st.streams.size() >= 16) Fail("the file has too many tracks");
            it = st.streams.emplace(serial, ogg_stream_state{}).first;
            ogg_stream_init(&it->second, serial);
        }
        Track& track = tracks[serial];
        if (track.ended) Fail("the file is damaged (a page after the end of its track)");
        if (ogg_stream_pagein(&it->second, &page) != 0) Fail("the file is damaged (a page out of order)");
        if (ogg_page_eos(&page)) track.ended = true;
        // A page on which no packet ends has position -1 and must not overwrite the last real one.
        if (ogg_page_granulepos(&page) >= 0) track.lastGranule = ogg_page_granulepos(&page);

        ogg_packet op;
        int pr;
        // A packet that continues on a later page is held back by the stream until that page has
        // been added.
        while ((pr = ogg_stream_packetout(&it->second, &op)) != 0) {
            if (pr < 0) Fail("the file is damaged (a packet is missing)");
            if (track.kind == Kind::Unknown) {
                // The first packet of a track says what it carries.
                if (op.bytes >= 7 && std::memcmp(op.packet, "\x80theora", 7) == 0) {
                    if (theoraSerial >= 0) Fail("the file has two video tracks");
                    track.kind = Kind::Theora;
                    theoraSerial = serial;
                } else if (op.bytes >= 7 && std::memcmp(op.packet, "\x01vorbis", 7) == 0) {
                    // Only the first Vorbis track is decoded; further ones are ignored, while a
                    // second Theora track is an error.
                    track.kind = vorbisSerial >= 0 ? Kind::Other : Kind::Vorbis;
                    if (track.kind == Kind::Vorbis) vorbisSerial = serial;
                } else {
                    track.kind = Kind::Other;
                }
            }
            if (track.kind == Kind::Theora)
                onTheoraPacket(track, op);
            else if (track.kind == Kind::Vorbis)
                onVorbisPacket(track, op);
        }
    }
    // Bytes left over that never made a page: the file was cut short.
    if (st.sync.fill > st.sync.returned) Fail("the file is truncated");

    if (theoraSerial < 0) Fail("the file has no Theora video track");
    if (tracks[theoraSerial].headersSeen < 3) Fail("the file is truncated (the video track's headers are incomplete)");
    if (vorbisSerial < 0) Fail("the file has no Vorbis sound track");
    if (tracks[vorbisSerial].headersSeen < 3) Fail("the file is truncated (the sound track's headers are incomplete)");
    if (out->frames.empty()) Fail("the video has no frames");
    // A file cut exactly between two pages leaves no spare bytes, so only the missing
    // end-of-stream flag shows it.
    if (!tracks[theoraSerial].ended || !tracks[vorbisSerial].ended) Fail("the file is truncated (a track has no end)");

    const th_info& ti = st.theoraInfo;
    out->frameWidth = static_cast<int>(ti.frame_width);
    out->frameHeight = static_cast<int>(ti.frame_height);
    out->pictureX = static_cast<int>(ti.pic_x);
    out->pictureY = static_cast<int>(ti.pic_y);
    out->pictureWidth = static_cast<int>(ti.pic_width);
    out->pictureHeight = static_cast<int>(ti.pic_height);
    if (out->frameWidth > limits.maxPictureSide || out->frameHeight > limits.maxPictureSide)
        Fail("the picture is larger than " + std::to_string(limits.maxPictureSide) + " pixels a side");
    if (out->pictureWidth <= 0 || out->pictureHeight <= 0) Fail("the picture is empty");
    // The converter reads the visible region straight out of the decoded planes.
    if (out->pictureX < 0 || out->pictureY < 0 || out->pictureX + out->pictureWidth > out->frameWidth ||
        out->pictureY + out->pictureHeight > out->frameHeight)
        Fail("the picture lies outside its frame");
    // Tested before FrameRate() divides by the denominator.
    if (ti.fps_numerator == 0 || ti.fps_denominator == 0) Fail("the video has no frame rate");
    out->fpsNumerator = static_cast<int>(ti.fps_numerator);
    out->fpsDenominator = static_cast<int>(ti.fps_denominator);
    if (out->FrameRate() < 1 || out->FrameRate() > 240) Fail("the video's frame rate is out of range");
    switch (ti.pixel_fmt) {
        case TH_PF_420: out->pixelFormat = 0; break;
        case TH_PF_422: out->pixelFormat = 2; break;
        case TH_PF_444: out->pixelFormat = 3; break;
        default: Fail("the video's pixel format is unsupported");
    }
    if (!out->frames.front().keyframe) Fail("the video does not start with a keyframe");

    // The last page's position tells how much of the final block is real sound.
    const ogg_int64_t soundEnd = tracks[vorbisSerial].lastGranule;
    // The position counts samples per channel: with 96,256 stereo frames decoded and an end at
    // 96,000, 192,000 floats remain. An end at or past the decoded count changes nothing.
    if (soundEnd >= 0 && static_cast<std::size_t>(soundEnd) < soundFrames)
        out->sound.resize(static_cast<std::size_t>(soundEnd) * out->soundChannels);
    return out;
}

}  // namespace engine
