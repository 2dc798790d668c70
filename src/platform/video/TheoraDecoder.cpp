#include "platform/video/TheoraDecoder.h"

#include <theora/theoradec.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// BT.601 studio range in 16.16 fixed point.
constexpr int kY = 76309;       // 255/219
constexpr int kRv = 104597;     // 1.402 * 255/224
constexpr int kGu = 25675;      // 0.344136 * 255/224
constexpr int kGv = 53279;      // 0.714136 * 255/224
constexpr int kBu = 132201;     // 1.772 * 255/224

inline int Clamp8(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// One row of pixels from luma and the row's chroma terms, already one per pixel: a loop without
// lookups or branches that the compiler turns into vector code (eight pixels at a time where the
// processor has AVX2, chosen when the program loads).
#if defined(__clang__)
#define MAKEOVER_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#elif defined(__GNUC__)
#define MAKEOVER_PIXEL_LOOP __attribute__((target_clones("avx2", "default"), optimize("O3")))
#else
#define MAKEOVER_PIXEL_LOOP
#endif

MAKEOVER_PIXEL_LOOP
void ConvertRow(const std::uint8_t* ys, const int* red, const int* green, const int* blue, int width, std::uint32_t* dst) {
    for (int x = 0; x < width; ++x) {
        const int c = ys[x] * kY + (32768 - 16 * kY);  // with the rounding half
        const int r = Clamp8((c + red[x]) >> 16);
        const int g = Clamp8((c + green[x]) >> 16);
        const int b = Clamp8((c + blue[x]) >> 16);
        dst[x] = static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
                 0xFF000000u;
    }
}

}  // namespace

void ConvertYuvToRgba(const YuvPlane planes[3], int pictureX, int pictureY, int width, int height, std::uint32_t* out) {
    if (width <= 0 || height <= 0) return;
    const YuvPlane& yp = planes[0];
    const int xShift = planes[1].width < yp.width ? 1 : 0;
    const int yShift = planes[1].height < yp.height ? 1 : 0;
    // The chroma terms of one chroma row, spread to one per pixel; the luma rows that share the
    // chroma row (two in 4:2:0) reuse them.
    thread_local std::vector<int> terms;
    terms.resize(static_cast<std::size_t>(width) * 3);
    int* red = terms.data();
    int* green = red + width;
    int* blue = green + width;
    int chromaRow = -1;
    for (int row = 0; row < height; ++row) {
        const int y = pictureY + row;
        if ((y >> yShift) != chromaRow) {
            chromaRow = y >> yShift;
            const std::uint8_t* us = planes[1].data + static_cast<std::ptrdiff_t>(chromaRow) * planes[1].stride;
            const std::uint8_t* vs = planes[2].data + static_cast<std::ptrdiff_t>(chromaRow) * planes[2].stride;
            for (int col = 0; col < width; ++col) {
                const int cx = (pictureX + col) >> xShift;
                const int u = us[cx] - 128;
                const int v = vs[cx] - 128;
                red[col] = kRv * v;
                green[col] = -kGu * u - kGv * v;
                blue[col] = kBu * u;
            }
        }
        ConvertRow(yp.data + static_cast<std::ptrdiff_t>(y) * yp.stride + pictureX, red, green, blue, width,
                   out + static_cast<std::ptrdiff_t>(row) * width);
    }
}

TheoraDecoder::TheoraDecoder(std::shared_ptr<const DemuxedVideo> video) : m_video(std::move(video)) { Open(); }

TheoraDecoder::~TheoraDecoder() { Close(); }

void TheoraDecoder::Close() {
    if (m_dec) th_decode_free(m_dec);
    m_dec = nullptr;
}

void TheoraDecoder::Open() {
    Close();
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    bool ok = m_video->headers.size() == 3;
    for (std::size_t i = 0; ok && i < m_video->headers.size(); ++i) {
        const std::string& h = m_video->headers[i];
        ogg_packet op{};
        op.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(h.data()));
        op.bytes = static_cast<long>(h.size());
        op.b_o_s = i == 0;
        op.packetno = static_cast<ogg_int64_t>(i);
        ok = th_decode_headerin(&info, &comment, &setup, &op) > 0;
    }
    if (ok) m_dec = th_decode_alloc(&info, setup);
    if (setup) th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    if (!m_dec) throw VideoFormatError("the video track's headers do not decode");
    m_next = 0;
}

int TheoraDecoder::SeekToKeyframe(int frame) {
    const int key = m_video->KeyframeAtOrBefore(frame);
    if (key != m_next) {
        // A fresh decoder has no reference frames left over from elsewhere in the file.
        Open();
        // Keyframe numbering of the granule positions starts over from this frame.
        ogg_int64_t granule = 0;
        th_decode_ctl(m_dec, TH_DECCTL_SET_GRANPOS, &granule, sizeof(granule));
        m_next = key;
    }
    return m_next;
}

bool TheoraDecoder::Decode(std::uint32_t* rgba) {
    if (m_next >= m_video->FrameCount()) return false;
    const std::string_view data = m_video->PacketData(m_next);
    ogg_packet op{};
    op.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(data.data()));
    op.bytes = static_cast<long>(data.size());
    op.packetno = 3 + m_next;
    op.granulepos = -1;
    const int r = th_decode_packetin(m_dec, &op, nullptr);
    // TH_DUPFRAME: an empty packet repeats the last frame, which the decoder still holds.
    if (r != 0 && r != TH_DUPFRAME)
        throw VideoFormatError("video frame " + std::to_string(m_next) + " does not decode");
    ++m_next;
    if (!rgba) return true;
    th_ycbcr_buffer buf;
    if (th_decode_ycbcr_out(m_dec, buf) != 0) throw VideoFormatError("a video frame cannot be read out");
    YuvPlane planes[3];
    for (int i = 0; i < 3; ++i) planes[i] = {buf[i].width, buf[i].height, buf[i].stride, buf[i].data};
    const DemuxedVideo& v = *m_video;
    ConvertYuvToRgba(planes, v.pictureX, v.pictureY, v.pictureWidth, v.pictureHeight, rgba);
    return true;
}

}  // namespace engine
