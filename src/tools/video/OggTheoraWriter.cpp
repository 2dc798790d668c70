/*
 * Encodes RGBA frames with Theora and float samples with Vorbis, and weaves both into one Ogg file
 * held in memory. The constructor opens the encoders and stores their header pages; AddFrame and
 * AddSound then feed them, and State::Collect cuts the resulting packets into pages stamped with a
 * time. Because the pages of each track wait in a list of their own, callers may feed picture and
 * sound in whatever interleaving suits them. Finish has to come last: it ends both tracks, merges
 * the lists by time and puts the headers in front.
 */
#include "tools/video/OggTheoraWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace makeover::video {

namespace {

// A finished Ogg page with its sort key. Collect appends pages with rising order and, within a
// track, non-falling time, which is the sorted input that the merge in Finish requires.
struct Page {
    double time;
    int order;  // keeps pages of equal time in the order written
    std::string bytes;
};

// Copies header and body, because the page libogg hands out points into the stream's own buffers,
// which later calls on that stream reuse.
std::string PageBytes(const ogg_page& p) {
    std::string s(reinterpret_cast<const char*>(p.header), static_cast<std::size_t>(p.header_len));
    s.append(reinterpret_cast<const char*>(p.body), static_cast<std::size_t>(p.body_len));
    return s;
}

inline std::uint8_t Clamp8(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

// Holds the encoders, both Ogg streams and the pages made so far. The Vorbis members are set up
// only when sound is true, so code that touches them, the destructor included, must test it first.
struct OggTheoraWriter::State {
    WriterSettings s;
    int frameW = 0, frameH = 0;
    th_enc_ctx* enc = nullptr;
    ogg_stream_state video{};
    ogg_stream_state audio{};
    vorbis_info vi{};
    vorbis_comment vc{};
    vorbis_dsp_state vd{};
    vorbis_block vb{};
    bool sound = false;
    // Kept apart from secondaryPages because Ogg wants the first pages of all tracks before any
    // other page; Finish joins the two strings in that order.
    std::string headPages;       // the first page of each track
    std::string secondaryPages;  // the rest of the headers
    std::vector<Page> videoPages, audioPages;
    int order = 0;
    // Planes of the padded frame size, chroma at half size in both directions. They are reused for
    // each frame, so what EncodeFrame does not overwrite stays as it was.
    std::vector<std::uint8_t> y, cb, cr;
    // One frame is held back so that the last one can be marked as the end.
    std::vector<std::uint32_t> pending;
    bool havePending = false;
    int frames = 0;

    // Moves pages from a stream into the list of its track. Without flush only pages libogg
    // considers full come out, which keeps page overhead low; with flush the remainder is forced
    // out, as needed at the end of a track.
    void Collect(ogg_stream_state& os, bool isVideo, bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            const ogg_int64_t gp = ogg_page_granulepos(&page);
            std::vector<Page>& list = isVideo ? videoPages : audioPages;
            // A page on which no packet ends has no position of its own; it goes with the one before.
            double t = list.empty() ? 0 : list.back().time;
            // Both formulas give the time at which the page's last completed packet ends, so the
            // two tracks compare on one scale. For sound the position counts sample frames: 88200
            // at 44100 Hz is 2.0 s.
            if (gp >= 0) t = isVideo ? th_granule_time(enc, gp) : static_cast<double>(gp) / s.soundRate;
            list.push_back({t, order++, PageBytes(page)});
        }
    }

    // Converts one picture into the planes, hands them to Theora and pages the packets that come
    // back. Pass last only for the final frame, since it sets the end-of-stream mark on the
    // packet.
    void EncodeFrame(const std::vector<std::uint32_t>& rgba, bool last) {
        // RGB to studio-range Y'CbCr (BT.601), chroma averaged over 2x2 blocks. The padding beyond
        // the picture keeps the black it was given at the start.
        const int cw = frameW / 2;
        for (int row = 0; row < s.height; ++row) {
            for (int col = 0; col < s.width; ++col) {
                const std::uint32_t p = rgba[static_cast<std::size_t>(row) * s.width + col];
                const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
                // Fixed point with 128 added for rounding. White gives (56100 + 128) >> 8 = 219,
                // plus 16 is 235; black gives 16. Red sits in the lowest byte of the pixel.
                y[static_cast<std::size_t>(row) * frameW + col] = Clamp8(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            }
        }
        for (int row = 0; row < s.height; row += 2) {
            for (int col = 0; col < s.width; col += 2) {
                int r = 0, g = 0, b = 0, n = 0;
                // The bounds tests stop a block at the picture's edge. With the even sizes the
                // constructor insists on, n always ends at 4.
                for (int dy = 0; dy < 2 && row + dy < s.height; ++dy)
                    for (int dx = 0; dx < 2 && col + dx < s.width; ++dx) {
                        const std::uint32_t p = rgba[static_cast<std::size_t>(row + dy) * s.width + col + dx];
                        r += p & 0xFF;
                        g += (p >> 8) & 0xFF;
                        b += (p >> 16) & 0xFF;
                        ++n;
                    }
                r /= n;
                g /= n;
                b /= n;
                const std::size_t at = static_cast<std::size_t>(row / 2) * cw + col / 2;
                cb[at] = Clamp8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
                cr[at] = Clamp8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
            }
        }
        // The planes are described at the full padded size, since the encoder takes whole coded
        // frames; the visible part was declared in the constructor.
        th_ycbcr_buffer buf;
        buf[0] = {frameW, frameH, frameW, y.data()};
        buf[1] = {frameW / 2, frameH / 2, frameW / 2, cb.data()};
        buf[2] = {frameW / 2, frameH / 2, frameW / 2, cr.data()};
        if (th_encode_ycbcr_in(enc, buf) != 0) throw std::runtime_error("the video encoder refused a frame");
        ogg_packet op;
        while (th_encode_packetout(enc, last ? 1 : 0, &op) > 0) {
            ogg_stream_packetin(&video, &op);
            Collect(video, true, false);
        }
        ++frames;
    }

    // Passes on each block Vorbis has enough samples for. Packets are taken through the bitrate
    // calls, hence the null packet given to vorbis_analysis. Call it after every
    // vorbis_analysis_wrote.
    void DrainSound() {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&audio, &op);
                Collect(audio, false, false);
            }
        }
    }
};

OggTheoraWriter::OggTheoraWriter(const WriterSettings& settings) : m(std::make_unique<State>()) {
    State& st = *m;
    st.s = settings;
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2)
        throw std::runtime_error("the picture size must be positive and even");
    // Theora codes whole 16x16 blocks, so sizes round up: 854 becomes 864, while 480 stays. The
    // picture occupies the top left corner, matching the zero offsets below and the rows
    // EncodeFrame fills.
    st.frameW = (settings.width + 15) & ~15;
    st.frameH = (settings.height + 15) & ~15;
    th_info ti;
    th_info_init(&ti);
    ti.frame_width = static_cast<ogg_uint32_t>(st.frameW);
    ti.frame_height = static_cast<ogg_uint32_t>(st.frameH);
    ti.pic_width = static_cast<ogg_uint32_t>(settings.width);
    ti.pic_height = static_cast<ogg_uint32_t>(settings.height);
    ti.pic_x = ti.pic_y = 0;
    ti.fps_numerator = static_cast<ogg_uint32_t>(settings.fpsNumerator);
    ti.fps_denominator = static_cast<ogg_uint32_t>(settings.fpsDenominator);
    ti.aspect_numerator = ti.aspect_denominator = 1;
    ti.colorspace = TH_CS_UNSPECIFIED;
    ti.pixel_fmt = TH_PF_420;
    ti.target_bitrate = settings.bitrate;
    // A positive bitrate takes precedence, and quality is then zeroed.
    ti.quality = settings.bitrate > 0 ? 0 : settings.quality;
    // Six bits of the granule position count frames since the last keyframe, which gives 64
    // values; the clamp of the keyframe interval to 64 below depends on this number.
    ti.keyframe_granule_shift = 6;
    st.enc = th_encode_alloc(&ti);
    th_info_clear(&ti);
    if (!st.enc) throw std::runtime_error("the video encoder refused the settings");
    ogg_uint32_t keyframes = static_cast<ogg_uint32_t>(std::clamp(settings.keyframeInterval, 1, 64));
    th_encode_ctl(st.enc, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &keyframes, sizeof(keyframes));
    // Asks the encoder for its highest speed level and selects it, trading some compression for
    // shorter encoding.
    int speed = 0;
    if (th_encode_ctl(st.enc, TH_ENCCTL_GET_SPLEVEL_MAX, &speed, sizeof(speed)) == 0)
        th_encode_ctl(st.enc, TH_ENCCTL_SET_SPLEVEL, &speed, sizeof(speed));
    st.y.resize(static_cast<std::size_t>(st.frameW) * st.frameH);
    st.cb.resize(static_cast<std::size_t>(st.frameW / 2) * (st.frameH / 2));
    st.cr.resize(st.cb.size());
    // Black in studio range is 16 for luma and 128 for chroma. Zeros here would tint the padding
    // and bleed into the blocks at the picture's edge.
    std::fill(st.y.begin(), st.y.end(), 16);
    std::fill(st.cb.begin(), st.cb.end(), 128);
    std::fill(st.cr.begin(), st.cr.end(), 128);

    // The serial number tells the tracks apart, so it must differ from the one given to the sound
    // stream.
    ogg_stream_init(&st.video, 0x7EE0);
    th_comment tc;
    th_comment_init(&tc);
    ogg_packet op;
    bool first = true;
    while (th_encode_flushheader(st.enc, &tc, &op) > 0) {
        ogg_stream_packetin(&st.video, &op);
        if (first) {
            // The first page of a track holds its first header alone.
            ogg_page page;
            while (ogg_stream_flush(&st.video, &page)) st.headPages += PageBytes(page);
            first = false;
        }
    }
    th_comment_clear(&tc);
    {
        // Flushing the remaining headers makes the first picture data start on a fresh page.
        ogg_page page;
        while (ogg_stream_flush(&st.video, &page)) st.secondaryPages += PageBytes(page);
    }

    st.sound = settings.soundChannels > 0;
    if (st.sound) {
        vorbis_info_init(&st.vi);
        if (vorbis_encode_init_vbr(&st.vi, settings.soundChannels, settings.soundRate, settings.soundQuality) != 0)
            throw std::runtime_error("the sound encoder refused the settings");
        vorbis_comment_init(&st.vc);
        vorbis_analysis_init(&st.vd, &st.vi);
        vorbis_block_init(&st.vd, &st.vb);
        ogg_stream_init(&st.audio, 0x50D0);
        ogg_packet id, comm, code;
        vorbis_analysis_headerout(&st.vd, &st.vc, &id, &comm, &code);
        ogg_page page;
        ogg_stream_packetin(&st.audio, &id);
        while (ogg_stream_flush(&st.audio, &page)) st.headPages += PageBytes(page);
        // The comment and codebook headers may share pages, but are flushed before any sound
        // packet for the same reason as the picture headers.
        ogg_stream_packetin(&st.audio, &comm);
        ogg_stream_packetin(&st.audio, &code);
        while (ogg_stream_flush(&st.audio, &page)) st.secondaryPages += PageBytes(page);
    }
}

// Releases the Vorbis objects in reverse order of their setup, because the block refers to the
// analysis state and that state to vi.
OggTheoraWriter::~OggTheoraWriter() {
    State& st = *m;
    if (st.sound) {
        ogg_stream_clear(&st.audio);
        vorbis_block_clear(&st.vb);
        vorbis_dsp_clear(&st.vd);
        vorbis_comment_clear(&st.vc);
        vorbis_info_clear(&st.vi);
    }
    ogg_stream_clear(&st.video);
    if (st.enc) th_encode_free(st.enc);
}

// Encodes the frame from the call before and keeps this one, so output runs one frame behind until
// Finish. A size mismatch throws before anything is changed.
void OggTheoraWriter::AddFrame(std::span<const std::uint32_t> rgba) {
    State& st = *m;
    if (rgba.size() != static_cast<std::size_t>(st.s.width) * st.s.height)
        throw std::runtime_error("a frame of the wrong size");
    if (st.havePending) st.EncodeFrame(st.pending, false);
    st.pending.assign(rgba.begin(), rgba.end());
    st.havePending = true;
}

// Does nothing without a sound track. Floats that do not fill a whole frame are dropped: 7 floats
// in stereo count as 3 frames.
void OggTheoraWriter::AddSound(std::span<const float> interleaved) {
    State& st = *m;
    if (!st.sound) return;
    const int ch = st.s.soundChannels;
    std::size_t total = interleaved.size() / static_cast<std::size_t>(ch);
    std::size_t at = 0;
    while (at < total) {
        // Feeds small portions to bound the analysis buffer; 10000 frames go in as 4096, 4096 and
        // 1808. The loop never reports 0 frames, which Vorbis would take as the end of the sound.
        const int n = static_cast<int>(std::min<std::size_t>(total - at, 4096));
        float** buf = vorbis_analysis_buffer(&st.vd, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < ch; ++c) buf[c][i] = interleaved[(at + static_cast<std::size_t>(i)) * ch + c];
        vorbis_analysis_wrote(&st.vd, n);
        st.DrainSound();
        at += static_cast<std::size_t>(n);
    }
}

// Encodes the held frame as the last one, flushes both tracks and assembles the file. The encoders
// are at their end afterwards, so no more frames or sound may follow.
std::string OggTheoraWriter::Finish() {
    State& st = *m;
    if (st.havePending) {
        st.EncodeFrame(st.pending, true);
        st.havePending = false;
    }
    st.Collect(st.video, true, true);
    if (st.sound) {
        // Zero frames signals the end of the sound, which lets the drain below release the final
        // blocks.
        vorbis_analysis_wrote(&st.vd, 0);
        st.DrainSound();
        st.Collect(st.audio, false, true);
    }
    // Pages in time order, so that a reader meets picture and sound together.
    std::vector<Page> pages;
    // On equal times the page made earlier goes first, so the result depends only on the order of
    // the calls.
    std::merge(st.videoPages.begin(), st.videoPages.end(), st.audioPages.begin(), st.audioPages.end(),
               std::back_inserter(pages), [](const Page& a, const Page& b) {
                   return a.time < b.time || (a.time == b.time && a.order < b.order);
               });
    std::string out = st.headPages + st.secondaryPages;
    for (const Page& p : pages) out += p.bytes;
    st.videoPages.clear();
    st.audioPages.clear();
    return out;
}

}  // namespace makeover::video
