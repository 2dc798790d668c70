#include "platform/render/Canvas2D.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <thread>

#include "platform/Fnv1a.h"
#include "platform/render/PixelOps.h"
#include "platform/render/RenderWorkers.h"

namespace engine {
namespace {

// Pixels per step of the skip test over empty texture tiles.
constexpr int kChunk = 16;

// True when every texel of [x0, x1] x [y0, y1] is clear: the texture's tiles answer most asks;
// a thin rectangle (reads clamped to the clear margin of a trimmed sprite, whose tile holds
// the picture's edge too) is answered from the texels themselves.
bool ClearIn(const Texture& tex, int x0, int y0, int x1, int y1) {
    if (tex.EmptyIn(x0, y0, x1, y1)) return true;
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, tex.Width() - 1), y1 = std::min(y1, tex.Height() - 1);
    if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > 48) return false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (tex.At(x, y)) return false;
    return true;
}

// floor() for the small coordinates of the inner loops without a libm call.
inline int FastFloor(float v) {
    const int i = static_cast<int>(v);
    return (static_cast<float>(i) > v) ? i - 1 : i;
}

// Narrows the pixels [xo0, xo1] of a row of a turned draw to those whose samples can read a texel
// that is not clear: the row reads texel window coordinates u0 + du*x, v0 + dv*x (at pixel
// centres), its texels are [lx, hx] x [ly, hy] of the texture, the window starts at src's corner.
// The layered character art is an island in a clear canvas; the clear margins of each row are
// cut off here with a few tile lookups instead of being walked. False when the row reads only
// clear texels.
bool NarrowToContent(const Texture& tex, PixelRect src, float u0, float v0, float du, float dv, int lx, int ly, int hx,
                     int hy, int& xo0, int& xo1) {
    const float va = v0 + dv * static_cast<float>(xo0), vb = v0 + dv * static_cast<float>(xo1);
    // Every row a sample of this span can read, with a texel to spare for bilinear taps.
    const int tv0 = std::clamp(src.y + FastFloor(std::min(va, vb)) - 2, ly, hy);
    const int tv1 = std::clamp(src.y + FastFloor(std::max(va, vb)) + 2, ly, hy);
    if (tex.EmptyIn(lx, tv0, hx, tv1)) return false;
    // The first and last columns of those rows that hold anything (tile-granular, conservative).
    int lo = lx, hi = hx;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (tex.EmptyIn(lx, tv0, mid, tv1)) lo = mid + 1;
        else hi = mid;
    }
    const int first = lo;
    lo = first, hi = hx;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (tex.EmptyIn(mid, tv0, hx, tv1)) hi = mid - 1;
        else lo = mid;
    }
    const int last = lo;
    // Reads clamp to [lx, hx]: a held edge column keeps everything beyond it.
    const float uLo = first > lx ? static_cast<float>(first - src.x) - 2.0f : -1e30f;
    const float uHi = last < hx ? static_cast<float>(last - src.x) + 3.0f : 1e30f;
    if (std::fabs(du) < 1e-12f) return u0 >= uLo && u0 <= uHi;
    float t1 = (uLo - u0) / du, t2 = (uHi - u0) / du;
    if (t1 > t2) std::swap(t1, t2);
    // An open side gives a huge bound: keep it near the span before it becomes an int.
    t1 = std::clamp(t1, static_cast<float>(xo0) - 2.0f, static_cast<float>(xo1) + 2.0f);
    t2 = std::clamp(t2, static_cast<float>(xo0) - 2.0f, static_cast<float>(xo1) + 2.0f);
    const int n0 = std::max(xo0, FastFloor(t1) - 1), n1 = std::min(xo1, static_cast<int>(std::ceil(t2)) + 1);
    if (n1 < n0) return false;
    xo0 = n0, xo1 = n1;
    return true;
}

/// The two texels a sample at texture coordinate `t` reads (the same one twice without filtering)
/// and the weight of the second in 1/256ths, kept inside the `size` texels of the source.
struct Taps {
    int i0, i1;
    std::uint32_t frac;
};
inline Taps SampleTaps(float t, bool bilinear, int size) {
    int i0, i1;
    std::uint32_t frac = 0;
    if (bilinear) {
        const float s = t - 0.5f;
        i0 = FastFloor(s);
        frac = std::min<std::uint32_t>(256, static_cast<std::uint32_t>((s - static_cast<float>(i0)) * 256.0f + 0.5f));
        i1 = i0 + 1;
    } else {
        i0 = i1 = FastFloor(t);
    }
    return {std::clamp(i0, 0, size - 1), std::clamp(i1, 0, size - 1), frac};
}

// Where an unscaled, unturned draw (scale +-1) puts the window's top-left texel; nothing for others.
// Pixel-centre rounding (ceil(x - 0.5)) matches the hard edges of scaled pieces, so a snapped
// 9-slice corner meets its stretched edge exactly.
std::optional<std::pair<int, int>> SnappedOffset(const PixelTransform& m, PixelRect src) {
    if (m.b != 0 || m.c != 0 || std::fabs(m.a) != 1.0f || std::fabs(m.d) != 1.0f) return std::nullopt;
    const float left = m.a > 0 ? m.tx : m.tx - static_cast<float>(src.w);
    const float top = m.d > 0 ? m.ty : m.ty - static_cast<float>(src.h);
    return std::pair{static_cast<int>(std::ceil(left - 0.5f)), static_cast<int>(std::ceil(top - 0.5f))};
}

inline std::uint32_t CoverByte(float c) {
    if (c <= 0.0f) return 0;
    if (c >= 1.0f) return 255;
    return static_cast<std::uint32_t>(c * 255.0f + 0.5f);
}

// Coverage of pixel [p, p+1) by the span [lo, hi): anti-aliased sides take the
// exact overlap, hard sides use the pixel-centre rule so neighbours partition.
inline float SpanCover(int p, float lo, float hi, bool aaLo, bool aaHi) {
    const float fp = static_cast<float>(p);
    const float centre = fp + 0.5f;
    const float left = aaLo ? std::max(fp, lo) : (centre >= lo ? fp : fp + 1.0f);
    const float right = aaHi ? std::min(fp + 1.0f, hi) : (centre < hi ? fp + 1.0f : fp);
    return std::clamp(right - left, 0.0f, 1.0f);
}

}  // namespace

/// The drawing state of one thread: where it draws, the clip of the current draw and the
/// scratch rows of the inner loops.
struct CanvasRaster {
    explicit CanvasRaster(RenderTarget& t, CanvasStats* s) : target(t), stats(s) {}

    void FillRect(const RectF& rect, Rgba color);
    void Draw(const Texture& texture, PixelRect src, const PixelTransform& m, Rgba tint, Sampling sampling,
              unsigned aaEdges);
    void BlitUnscaled(const Texture& tex, PixelRect src, bool flipX, bool flipY, int dx, int dy,
                      const pixel::Tint& tint);
    void DrawAxisScaled(const Texture& tex, PixelRect src, const PixelTransform& m, const pixel::Tint& tint,
                        Sampling sampling, unsigned aa);
    void DrawGeneral(const Texture& tex, PixelRect src, const PixelTransform& m, const pixel::Tint& tint,
                     Sampling sampling, unsigned aa);

    RenderTarget& target;
    CanvasStats* stats;  // null: nothing counted
    PixelRect clip;  // the pixels this call may change
    // The draw's own clip, of which `clip` may be a part (a tile of a replay): rotated draws
    // start their fixed-point walk where this one lets them, so that a part drawn alone gets
    // exactly the pixels of the whole.
    PixelRect own;
    std::vector<std::int32_t> colIndex;
    std::vector<std::uint32_t> colFrac;
    std::vector<std::uint32_t> colCover;
    std::vector<std::uint32_t> spanBuf;
    std::vector<std::uint32_t> partialCols;
};

struct CanvasCommand {
    enum Kind : std::uint8_t { Clear, Fill, Image } kind = Image;
    const Texture* texture = nullptr;
    PixelRect src;
    PixelTransform m;
    RectF rect;
    Rgba color;
    Sampling sampling = Sampling::Bilinear;
    unsigned aa = kEdgeAll;
    PixelRect clip;
    PixelRect bounds;  // what the draw can touch, inside its clip
    std::uint64_t hash = 0;  // of everything above but the bounds (which follow from it)
};

constexpr std::uint64_t kHashSeed = kFnv1aOffset;

// Below this many damaged pixels a replay stays on the calling thread: waking the others costs
// about what they would save.
constexpr long long kOneThreadPixels = 384 * 1024;

// FNV-1a over the bytes of values.
struct Hasher {
    std::uint64_t hash = kHashSeed;
    void Mix(const void* data, std::size_t n) { hash = Fnv1aBytes(data, n, hash); }
    template <class T>
    void MixValue(const T& v) {
        Mix(&v, sizeof v);
    }
};

struct CanvasRecording : Hasher {
    std::vector<CanvasCommand> commands;
    std::vector<std::shared_ptr<const Texture>> keep;  // text blocks the text cache may drop meanwhile
    std::vector<std::unique_ptr<CanvasRaster>> bands;  // one per thread of a replay

    // Damage: per tile, a hash of the draws that touch it, in order, as of the last replay.
    bool trackDamage = false;
    bool lastValid = false;
    int tilesX = 0, tilesY = 0;
    std::vector<std::uint64_t> lastTiles, tiles;
    std::vector<PixelRect> damage;  // what the last replay drew
    std::vector<PixelRect> runs;    // this replay's runs of tiles to draw, by tile row
    std::vector<int> rowRuns;       // index into `runs` where each tile row starts (tilesY + 1)

    // Backdrop: the picture of the frame's first draws (the clear, the background, what else
    // stays put) while they stay the same. A changed tile starts from a copy of it and draws
    // only the rest: a scaled full-screen background is not resampled under every moving thing.
    std::unique_ptr<RenderTarget> backdrop;
    std::vector<std::unique_ptr<CanvasRaster>> backdropBands;
    std::vector<std::uint64_t> backdropHashes;  // of the draws it holds
    std::vector<std::uint64_t> lastHashes;      // of every draw of the last replay
    int replaysSinceBackdrop = 1 << 20;
};

namespace {

// A few threads that draw bands of a replayed frame. The pool lives as long as the process;
// its threads sleep between frames.
class BandWorkers {
public:
    static BandWorkers& Get() {
        static BandWorkers workers;
        return workers;
    }
    int Threads() const { return static_cast<int>(m_threads.size()) + 1; }

    /// Runs job(band, thread) for every band in [0, bands) on up to `threads` threads, this one
    /// included, and returns when all are done.
    void Run(int bands, int threads, const std::function<void(int, int)>& job) {
        threads = std::clamp(threads, 1, Threads());
        if (threads == 1 || bands <= 1) {
            for (int b = 0; b < bands; ++b) job(b, 0);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_job = &job;
            m_bands = bands;
            m_next.store(0);
            m_active = threads - 1;
            m_busy = threads - 1;
            ++m_generation;
        }
        m_wake.notify_all();
        Work(0);
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_busy == 0; });
        m_job = nullptr;
    }

    ~BandWorkers() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads) t.join();
    }

private:
    BandWorkers() {
        // Few threads: the frame is bound by memory bandwidth soon, and the machine has other work.
        const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
        const int extra = static_cast<int>(std::min(3u, hw > 1 ? hw - 1 : 0u));
        for (int i = 0; i < extra; ++i) m_threads.emplace_back([this, i] { Loop(i + 1); });
    }

    void Work(int thread) {
        for (int b = m_next.fetch_add(1); b < m_bands; b = m_next.fetch_add(1)) (*m_job)(b, thread);
    }

    void Loop(int thread) {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || (m_generation != seen && thread <= m_active); });
                if (m_stop) return;
                seen = m_generation;
            }
            Work(thread);
            std::lock_guard lock(m_mutex);
            if (--m_busy == 0) m_done.notify_one();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int, int)>* m_job = nullptr;
    int m_bands = 0;
    std::atomic<int> m_next{0};
    int m_active = 0, m_busy = 0;
    std::uint64_t m_generation = 0;
    bool m_stop = false;
};


}  // namespace

Canvas2D::Canvas2D(RenderTarget& target, TextEngine* text)
    : m_target(target),
      m_text(text ? text : &TextEngine::Shared()),
      m_raster(std::make_unique<CanvasRaster>(target, &m_stats)),
      m_rec(std::make_unique<CanvasRecording>()) {}

Canvas2D::~Canvas2D() = default;

void Canvas2D::BeginRecording() {
    DiscardRecording();
    m_recording = true;
    m_rec->MixValue(m_target.Width());
    m_rec->MixValue(m_target.Height());
}

void Canvas2D::DiscardRecording() {
    m_recording = false;
    m_rec->commands.clear();
    m_rec->keep.clear();
    m_rec->hash = kHashSeed;
}

std::uint64_t Canvas2D::RecordedSignature() const { return m_rec->hash; }

void Canvas2D::Record(const CanvasCommand& cmd) {
    CanvasRecording& r = *m_rec;
    Hasher h;
    h.MixValue(cmd.kind);
    h.MixValue(cmd.color);
    h.MixValue(cmd.clip);
    if (cmd.kind == CanvasCommand::Fill) h.MixValue(cmd.rect);
    if (cmd.kind == CanvasCommand::Image) {
        h.MixValue(cmd.texture->Id());
        h.MixValue(cmd.src);
        if (const auto snapped = SnappedOffset(cmd.m, cmd.src)) {
            // An unscaled draw lands on whole pixels: where it lands is all that counts, so a
            // picture that drifts by a fraction of a pixel is not a change until it steps.
            h.MixValue(cmd.m.a);
            h.MixValue(cmd.m.d);
            h.MixValue(*snapped);
        } else {
            h.MixValue(cmd.m);
            h.MixValue(cmd.sampling);
            h.MixValue(cmd.aa);
        }
    }
    r.commands.push_back(cmd);
    r.commands.back().hash = h.hash;
    r.MixValue(h.hash);
}

void Canvas2D::SetDamageTracking(bool on) {
    m_rec->trackDamage = on;
    ForgetLastPicture();
}

void Canvas2D::ForgetLastPicture() {
    m_rec->lastValid = false;
    m_rec->backdropHashes.clear();
    m_rec->lastHashes.clear();
}

const std::vector<PixelRect>& Canvas2D::Damage() const { return m_rec->damage; }

namespace {

// Works out which tiles this replay draws (`runs`, by tile row) and what it reports as damage.
void PlanReplay(CanvasRecording& r, int width, int height) {
    constexpr int T = Canvas2D::kTileSize;
    const int tx = (width + T - 1) / T, ty = (height + T - 1) / T;
    const std::size_t count = static_cast<std::size_t>(tx) * static_cast<std::size_t>(ty);
    std::vector<char> dirty(count, 1);
    if (r.trackDamage) {
        // A tile's pixels follow from the draws that touch it, in their order: the same list
        // (textures by id, which no later texture reuses) gives the same pixels.
        r.tiles.assign(count, kHashSeed);
        for (const CanvasCommand& cmd : r.commands) {
            const PixelRect b = cmd.kind == CanvasCommand::Clear ? PixelRect{0, 0, width, height}
                                                                 : cmd.bounds.Intersect({0, 0, width, height});
            if (b.Empty()) continue;
            for (int j = b.y / T; j <= (b.Bottom() - 1) / T; ++j)
                for (int i = b.x / T; i <= (b.Right() - 1) / T; ++i) {
                    std::uint64_t& t = r.tiles[static_cast<std::size_t>(j) * tx + i];
                    t = Fnv1aChain(t, cmd.hash);
                }
        }
        if (r.lastValid && r.tilesX == tx && r.tilesY == ty)
            for (std::size_t i = 0; i < count; ++i) dirty[i] = r.tiles[i] != r.lastTiles[i];
        std::swap(r.tiles, r.lastTiles);
        r.tilesX = tx, r.tilesY = ty;
        r.lastValid = true;
    }
    r.runs.clear();
    r.rowRuns.assign(static_cast<std::size_t>(ty) + 1, 0);
    r.damage.clear();
    for (int j = 0; j < ty; ++j) {
        r.rowRuns[static_cast<std::size_t>(j)] = static_cast<int>(r.runs.size());
        const int y = j * T, h = std::min(T, height - y);
        for (int i = 0; i < tx;) {
            if (!dirty[static_cast<std::size_t>(j) * tx + i]) {
                ++i;
                continue;
            }
            const int i0 = i;
            while (i < tx && dirty[static_cast<std::size_t>(j) * tx + i]) ++i;
            const PixelRect run{i0 * T, y, std::min(i * T, width) - i0 * T, h};
            r.runs.push_back(run);
            // A run right under a damage rect of the same columns grows it downwards.
            auto above = std::find_if(r.damage.begin(), r.damage.end(), [&](const PixelRect& d) {
                return d.x == run.x && d.w == run.w && d.Bottom() == y;
            });
            if (above != r.damage.end()) above->h += h;
            else r.damage.push_back(run);
        }
    }
    r.rowRuns[static_cast<std::size_t>(ty)] = static_cast<int>(r.runs.size());
}

}  // namespace

namespace {

// Draws commands [begin, end) into `part` of `target`.
void DrawPart(RenderTarget& target, CanvasRaster& raster, const std::vector<CanvasCommand>& commands, std::size_t begin,
              std::size_t end, PixelRect part) {
    for (std::size_t i = begin; i < end; ++i) {
        const CanvasCommand& cmd = commands[i];
        if (cmd.kind == CanvasCommand::Clear) {
            const std::uint32_t p = PremultiplyPixel(cmd.color);
            for (int y = part.y; y < part.Bottom(); ++y) std::fill(target.Row(y) + part.x, target.Row(y) + part.Right(), p);
            continue;
        }
        raster.clip = cmd.bounds.Intersect(part).Empty() ? PixelRect{} : cmd.clip.Intersect(part);
        if (raster.clip.Empty()) continue;
        raster.own = cmd.clip;
        if (cmd.kind == CanvasCommand::Fill) raster.FillRect(cmd.rect, cmd.color);
        else raster.Draw(*cmd.texture, cmd.src, cmd.m, cmd.color, cmd.sampling, cmd.aa);
    }
}

// How many leading draws of this frame the backdrop can stand for (0: none), building it
// again when the draws that lead the frame have changed and stayed the same for two frames.
std::size_t PrepareBackdrop(CanvasRecording& r, RenderTarget& target, int threads) {
    const std::vector<CanvasCommand>& cmds = r.commands;
    std::size_t common = 0;
    while (common < cmds.size() && common < r.lastHashes.size() && cmds[common].hash == r.lastHashes[common]) ++common;
    r.lastHashes.resize(cmds.size());
    for (std::size_t i = 0; i < cmds.size(); ++i) r.lastHashes[i] = cmds[i].hash;
    ++r.replaysSinceBackdrop;
    const bool sized = r.backdrop && r.backdrop->Width() == target.Width() && r.backdrop->Height() == target.Height();
    const std::size_t held = r.backdropHashes.size();
    if (sized && held > 0 && held <= cmds.size() &&
        std::equal(r.backdropHashes.begin(), r.backdropHashes.end(), cmds.begin(),
                   [](std::uint64_t h, const CanvasCommand& c) { return h == c.hash; }))
        return held;
    // At most one rebuild in a while, so that a frame whose first draws keep changing costs
    // no more than drawing it.
    r.backdropHashes.clear();
    if (common == 0 || common == cmds.size() || r.replaysSinceBackdrop < 30) return 0;
    if (!sized) {
        r.backdropBands.clear();  // they draw into the old one
        r.backdrop = std::make_unique<RenderTarget>(target.Width(), target.Height());
    }
    while (static_cast<int>(r.backdropBands.size()) < threads)
        r.backdropBands.push_back(std::make_unique<CanvasRaster>(*r.backdrop, nullptr));
    const int W = target.Width(), H = target.Height(), T = Canvas2D::kTileSize;
    BandWorkers::Get().Run((H + T - 1) / T, threads, [&](int band, int thread) {
        DrawPart(*r.backdrop, *r.backdropBands[static_cast<std::size_t>(thread)], cmds, 0, common,
                 {0, band * T, W, std::min(T, H - band * T)});
    });
    for (std::size_t i = 0; i < common; ++i) r.backdropHashes.push_back(cmds[i].hash);
    r.replaysSinceBackdrop = 0;
    return common;
}

}  // namespace

void Canvas2D::Replay(int threads, ReplayListener* listener) {
    m_recording = false;
    CanvasRecording& r = *m_rec;
    PlanReplay(r, m_target.Width(), m_target.Height());
    const int bands = static_cast<int>(r.rowRuns.size()) - 1;
    threads = std::clamp(threads, 1, BandWorkers::Get().Threads());
    const int backdropThreads = threads;
    if (r.trackDamage) {
        long long damaged = 0;
        for (const PixelRect& run : r.runs) damaged += static_cast<long long>(run.w) * run.h;
        if (damaged < kOneThreadPixels) threads = 1;
    }
    while (static_cast<int>(r.bands.size()) < threads) r.bands.push_back(std::make_unique<CanvasRaster>(m_target, nullptr));
    const std::size_t from = r.trackDamage && !r.runs.empty() ? PrepareBackdrop(r, m_target, backdropThreads) : 0;
    if (listener && !listener->Planned(r.damage)) listener = nullptr;
    auto job = [&](int band, int thread) {
        CanvasRaster& raster = *r.bands[static_cast<std::size_t>(thread)];
        for (int k = r.rowRuns[static_cast<std::size_t>(band)]; k < r.rowRuns[static_cast<std::size_t>(band) + 1]; ++k) {
            const PixelRect part = r.runs[static_cast<std::size_t>(k)];
            if (from > 0)
                for (int y = part.y; y < part.Bottom(); ++y)
                    std::memcpy(m_target.Row(y) + part.x, r.backdrop->Row(y) + part.x,
                                static_cast<std::size_t>(part.w) * sizeof(std::uint32_t));
            DrawPart(m_target, raster, r.commands, from, r.commands.size(), part);
        }
        // Handed on by the thread that drew it, while its rows are in this core's cache.
        if (listener && r.rowRuns[static_cast<std::size_t>(band)] < r.rowRuns[static_cast<std::size_t>(band) + 1])
            listener->BandDrawn(band * kTileSize, std::min(m_target.Height(), (band + 1) * kTileSize));
    };
    BandWorkers::Get().Run(bands, threads, job);
    if (listener) listener->Drawn();
    r.commands.clear();
    r.keep.clear();
    r.hash = kHashSeed;
}

void RunInParallel(int jobs, int threads, const std::function<void(int, int)>& job) {
    BandWorkers::Get().Run(jobs, threads, job);
}

void Canvas2D::PushClip(PixelRect rect) { m_clips.push_back(Clip().Intersect(rect)); }

void Canvas2D::PopClip() {
    if (!m_clips.empty()) m_clips.pop_back();
}

PixelRect Canvas2D::Clip() const {
    const PixelRect all = m_target.Bounds();
    return m_clips.empty() ? all : m_clips.back().Intersect(all);
}

void Canvas2D::Clear(Rgba color) {
    if (m_recording) {
        // Nothing drawn before a clear shows.
        const bool recording = m_recording;
        BeginRecording();
        m_recording = recording;
        CanvasCommand cmd;
        cmd.kind = CanvasCommand::Clear;
        cmd.color = color;
        cmd.bounds = m_target.Bounds();
        Record(cmd);
        return;
    }
    m_target.Clear(color);
}

void Canvas2D::FillRect(const RectF& rect, Rgba color) {
    if (color.a == 0 || rect.w <= 0 || rect.h <= 0) return;
    const PixelRect clip = Clip();
    const int x0 = std::max(clip.x, FastFloor(rect.x)), x1 = std::min(clip.Right(), static_cast<int>(std::ceil(rect.Right())));
    const int y0 = std::max(clip.y, FastFloor(rect.y)), y1 = std::min(clip.Bottom(), static_cast<int>(std::ceil(rect.Bottom())));
    if (x0 >= x1 || y0 >= y1) return;
    ++m_stats.draws;
    if (m_recording) {
        CanvasCommand cmd;
        cmd.kind = CanvasCommand::Fill;
        cmd.rect = rect;
        cmd.color = color;
        cmd.clip = clip;
        cmd.bounds = {x0, y0, x1 - x0, y1 - y0};
        Record(cmd);
        return;
    }
    m_raster->clip = m_raster->own = clip;
    m_raster->FillRect(rect, color);
}

void Canvas2D::FillRect(const PixelTransform& transform, const RectF& rect, Rgba color) {
    if (transform.b == 0 && transform.c == 0 && transform.a > 0 && transform.d > 0) {
        const Vec2f p = transform.Apply({rect.x, rect.y});
        FillRect(RectF{p.x, p.y, rect.w * transform.a, rect.h * transform.d}, color);
        return;
    }
    const Sprite& white = *Sprite::White();
    const auto& tex = *white.GetTexture();
    const PixelTransform m = transform * PixelTransform::Translate(rect.x, rect.y) *
                       PixelTransform::Scale(rect.w / static_cast<float>(tex.Width()), rect.h / static_cast<float>(tex.Height()));
    DrawTexture(tex, white.Rect(), m, color, Sampling::Nearest);
}

void Canvas2D::DrawTexture(const Texture& texture, PixelRect src, const PixelTransform& m, Rgba tint, Sampling sampling,
                           unsigned aaEdges) {
    DrawTextureWindow(texture, src.Intersect({0, 0, texture.Width(), texture.Height()}), m, tint, sampling, aaEdges);
}

void Canvas2D::DrawTextureWindow(const Texture& texture, PixelRect src, const PixelTransform& m, Rgba tint,
                                 Sampling sampling, unsigned aaEdges) {
    if (src.Empty() || tint.a == 0 || src.Intersect({0, 0, texture.Width(), texture.Height()}).Empty()) return;
    ++m_stats.draws;
    if (m.b == 0 && m.c == 0 && (m.a == 0 || m.d == 0)) return;
    if (m_recording) {
        const PixelRect clip = Clip();
        // Where the draw can touch: its corners' box, one pixel wider for edge coverage.
        const float w = static_cast<float>(src.w), h = static_cast<float>(src.h);
        const Vec2f corners[4] = {m.Apply({0, 0}), m.Apply({w, 0}), m.Apply({0, h}), m.Apply({w, h})};
        float bx0 = corners[0].x, bx1 = bx0, by0 = corners[0].y, by1 = by0;
        for (const auto& c : corners) {
            bx0 = std::min(bx0, c.x), bx1 = std::max(bx1, c.x);
            by0 = std::min(by0, c.y), by1 = std::max(by1, c.y);
        }
        PixelRect box{FastFloor(bx0) - 1, FastFloor(by0) - 1, static_cast<int>(std::ceil(bx1)) - FastFloor(bx0) + 3,
                      static_cast<int>(std::ceil(by1)) - FastFloor(by0) + 3};
        if (const auto at = SnappedOffset(m, src)) box = {at->first, at->second, src.w, src.h};
        CanvasCommand cmd;
        cmd.kind = CanvasCommand::Image;
        cmd.texture = &texture;
        cmd.src = src;
        cmd.m = m;
        cmd.color = tint;
        cmd.sampling = sampling;
        cmd.aa = aaEdges;
        cmd.clip = clip;
        cmd.bounds = box.Intersect(clip);
        if (cmd.bounds.Empty()) return;
        Record(cmd);
        return;
    }
    m_raster->clip = m_raster->own = Clip();
    m_raster->Draw(texture, src, m, tint, sampling, aaEdges);
}

void CanvasRaster::FillRect(const RectF& rect, Rgba color) {
    const int x0 = std::max(clip.x, FastFloor(rect.x)), x1 = std::min(clip.Right(), static_cast<int>(std::ceil(rect.Right())));
    const int y0 = std::max(clip.y, FastFloor(rect.y)), y1 = std::min(clip.Bottom(), static_cast<int>(std::ceil(rect.Bottom())));
    if (x0 >= x1 || y0 >= y1) return;
    const std::uint32_t src = PremultiplyPixel(color);
    colCover.resize(static_cast<std::size_t>(x1 - x0));
    bool fullRow = true;
    for (int x = x0; x < x1; ++x) {
        colCover[x - x0] = CoverByte(SpanCover(x, rect.x, rect.Right(), true, true));
        fullRow = fullRow && colCover[x - x0] == 255;
    }
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t cy = CoverByte(SpanCover(y, rect.y, rect.Bottom(), true, true));
        if (!cy) continue;
        std::uint32_t* row = target.Row(y);
        if (cy == 255 && fullRow && color.a == 255) {
            std::fill(row + x0, row + x1, src);
            continue;
        }
        const std::uint32_t rowSrc = cy == 255 ? src : pixel::Mul(src, cy);
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t c = colCover[x - x0];
            if (!c) continue;
            row[x] = pixel::Over(row[x], c == 255 ? rowSrc : pixel::Mul(rowSrc, c));
        }
    }
}

void CanvasRaster::Draw(const Texture& texture, PixelRect src, const PixelTransform& m, Rgba tint, Sampling sampling,
                        unsigned aaEdges) {
    const pixel::Tint t(tint);
    if (m.b == 0 && m.c == 0) {
        if (m.a == 0 || m.d == 0) return;
        if (const auto at = SnappedOffset(m, src)) {
            BlitUnscaled(texture, src, m.a < 0, m.d < 0, at->first, at->second, t);
            return;
        }
        DrawAxisScaled(texture, src, m, t, sampling, aaEdges);
        return;
    }
    DrawGeneral(texture, src, m, t, sampling, aaEdges);
}

void CanvasRaster::BlitUnscaled(const Texture& tex, PixelRect src, bool flipX, bool flipY, int dx, int dy,
                            const pixel::Tint& tint) {
    // Only target pixels whose texel the texture holds (a window may reach past it: clear there).
    const int lx = std::max(src.x, 0), hx = std::min(src.Right(), tex.Width()) - 1;
    const int ly = std::max(src.y, 0), hy = std::min(src.Bottom(), tex.Height()) - 1;
    if (hx < lx || hy < ly) return;
    const PixelRect held{flipX ? dx + src.x + src.w - 1 - hx : dx + lx - src.x, flipY ? dy + src.y + src.h - 1 - hy : dy + ly - src.y,
                         hx - lx + 1, hy - ly + 1};
    const PixelRect dst = PixelRect{dx, dy, src.w, src.h}.Intersect(held).Intersect(clip);
    if (dst.Empty()) return;
    if (stats) ++stats->fastBlits;
    const int texW = tex.Width();
    const std::uint32_t* pixels = tex.Pixels();
    if (flipX) spanBuf.resize(static_cast<std::size_t>(dst.w));
    for (int y = dst.y; y < dst.Bottom(); ++y) {
        const int sy = flipY ? src.y + src.h - 1 - (y - dy) : src.y + (y - dy);
        const std::uint32_t* srow = pixels + static_cast<std::size_t>(sy) * texW;
        std::uint32_t* d = target.Row(y) + dst.x;
        const std::uint32_t* s;
        if (!flipX) {
            s = srow + src.x + (dst.x - dx);
        } else {
            const int sxStart = src.x + src.w - 1 - (dst.x - dx);
            for (int i = 0; i < dst.w; ++i) spanBuf[static_cast<std::size_t>(i)] = srow[sxStart - i];
            s = spanBuf.data();
        }
        if (tint.identity && tex.Opaque())
            std::memcpy(d, s, static_cast<std::size_t>(dst.w) * sizeof(std::uint32_t));
        else
            pixel::BlendSpan(d, s, dst.w, tint);
    }
}

void CanvasRaster::DrawAxisScaled(const Texture& tex, PixelRect src, const PixelTransform& m, const pixel::Tint& tint,
                              Sampling sampling, unsigned aa) {
    // The texels the texture holds: a window may reach past it, and reads clamp to what is there.
    const int lx = std::max(src.x, 0), hx = std::min(src.Right(), tex.Width()) - 1;
    const int ly = std::max(src.y, 0), hy = std::min(src.Bottom(), tex.Height()) - 1;
    if (hx < lx || hy < ly) return;
    const float w = static_cast<float>(src.w), h = static_cast<float>(src.h);
    const float xa = std::min(m.tx, m.tx + m.a * w), xb = std::max(m.tx, m.tx + m.a * w);
    const float ya = std::min(m.ty, m.ty + m.d * h), yb = std::max(m.ty, m.ty + m.d * h);
    // Which local edge lies on the low side of the target axis depends on mirroring.
    const bool aaXLo = (aa & (m.a > 0 ? kEdgeLeft : kEdgeRight)) != 0;
    const bool aaXHi = (aa & (m.a > 0 ? kEdgeRight : kEdgeLeft)) != 0;
    const bool aaYLo = (aa & (m.d > 0 ? kEdgeTop : kEdgeBottom)) != 0;
    const bool aaYHi = (aa & (m.d > 0 ? kEdgeBottom : kEdgeTop)) != 0;
    const int x0 = std::max(clip.x, FastFloor(xa)), x1 = std::min(clip.Right(), static_cast<int>(std::ceil(xb)));
    const int y0 = std::max(clip.y, FastFloor(ya)), y1 = std::min(clip.Bottom(), static_cast<int>(std::ceil(yb)));
    if (x0 >= x1 || y0 >= y1) return;
    if (stats) ++stats->scaledDraws;
    const bool bilinear = sampling == Sampling::Bilinear;

    const std::size_t n = static_cast<std::size_t>(x1 - x0);
    colIndex.resize(n * 2);
    colFrac.resize(n);
    colCover.resize(n);
    spanBuf.resize(n);
    const float invA = 1.0f / m.a;
    for (int x = x0; x < x1; ++x) {
        const std::size_t k = static_cast<std::size_t>(x - x0);
        colCover[k] = CoverByte(SpanCover(x, xa, xb, aaXLo, aaXHi));
        const float u = std::clamp((static_cast<float>(x) + 0.5f - m.tx) * invA, 0.0f, w);
        const Taps t = SampleTaps(u, bilinear, src.w);
        colIndex[2 * k] = std::clamp(src.x + t.i0, lx, hx);
        colIndex[2 * k + 1] = std::clamp(src.x + t.i1, lx, hx);
        colFrac[k] = t.frac;
    }
    partialCols.clear();
    for (std::size_t k = 0; k < n; ++k)
        if (colCover[k] != 255) partialCols.push_back(static_cast<std::uint32_t>(k));
    const float invD = 1.0f / m.d;
    const int texW = tex.Width();
    const std::uint32_t* pixels = tex.Pixels();
    std::uint32_t* span = spanBuf.data();
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t cy = CoverByte(SpanCover(y, ya, yb, aaYLo, aaYHi));
        if (!cy) continue;
        const float v = std::clamp((static_cast<float>(y) + 0.5f - m.ty) * invD, 0.0f, h);
        const Taps rows = SampleTaps(v, bilinear, src.h);
        const int j0 = rows.i0, j1 = rows.i1;
        const std::uint32_t fy = rows.frac;
        const int rowA = std::clamp(src.y + j0, ly, hy), rowB = std::clamp(src.y + j1, ly, hy);
        const std::uint32_t* r0 = pixels + static_cast<std::size_t>(rowA) * texW;
        const std::uint32_t* r1 = pixels + static_cast<std::size_t>(rowB) * texW;
        const int jLo = std::min(rowA, rowB), jHi = std::max(rowA, rowB);
        for (std::size_t kb = 0; kb < n; kb += kChunk) {
            const std::size_t ke = std::min(n, kb + kChunk);
            // Columns map monotonically to texels, so the chunk's ends bound what it reads.
            const int iLo = std::min(colIndex[2 * kb], colIndex[2 * (ke - 1)]);
            const int iHi = std::max(colIndex[2 * kb + 1], colIndex[2 * (ke - 1) + 1]);
            if (ClearIn(tex, std::min(iLo, iHi), jLo, std::max(iLo, iHi), jHi)) {
                std::fill(span + kb, span + ke, 0u);
                continue;
            }
            if (!bilinear) {
                for (std::size_t k = kb; k < ke; ++k) span[k] = r0[colIndex[2 * k]];
            } else if (fy == 0 || j0 == j1) {
                for (std::size_t k = kb; k < ke; ++k)
                    span[k] = pixel::Lerp(r0[colIndex[2 * k]], r0[colIndex[2 * k + 1]], colFrac[k]);
            } else {
                std::size_t k = kb;
                for (; k + 1 < ke; k += 2) {
                    const int a0 = colIndex[2 * k], a1 = colIndex[2 * k + 1];
                    const int b0 = colIndex[2 * k + 2], b1 = colIndex[2 * k + 3];
                    if (a1 == a0 + 1 && b1 == b0 + 1) {
                        pixel::BilinearPair(r0, r1, a0, colFrac[k], fy, r0, r1, b0, colFrac[k + 1], fy, span + k);
                    } else {
                        span[k] = pixel::BilinearAt(r0, r1, a0, a1, colFrac[k], fy);
                        span[k + 1] = pixel::BilinearAt(r0, r1, b0, b1, colFrac[k + 1], fy);
                    }
                }
                for (; k < ke; ++k)
                    span[k] = pixel::BilinearAt(r0, r1, colIndex[2 * k], colIndex[2 * k + 1], colFrac[k], fy);
            }
        }
        if (cy == 255) {
            for (std::uint32_t k : partialCols) span[k] = colCover[k] ? pixel::Mul(span[k], colCover[k]) : 0u;
        } else {
            for (std::size_t k = 0; k < n; ++k) {
                const std::uint32_t c = (colCover[k] * cy + 127) / 255;
                span[k] = c ? pixel::Mul(span[k], c) : 0u;
            }
        }
        pixel::BlendSpan(target.Row(y) + x0, span, static_cast<int>(n), tint);
    }
}

void CanvasRaster::DrawGeneral(const Texture& tex, PixelRect src, const PixelTransform& m, const pixel::Tint& tint,
                           Sampling sampling, unsigned aa) {
    // The texels the texture holds: a window may reach past it, and reads clamp to what is there.
    const int lx = std::max(src.x, 0), hx = std::min(src.Right(), tex.Width()) - 1;
    const int ly = std::max(src.y, 0), hy = std::min(src.Bottom(), tex.Height()) - 1;
    if (hx < lx || hy < ly) return;
    const float w = static_cast<float>(src.w), h = static_cast<float>(src.h);
    const PixelTransform inv = m.Inverse();
    if (inv.a == 0 && inv.b == 0 && inv.c == 0 && inv.d == 0) return;
    // Target pixels per texel across each pair of edges, for distance-based coverage.
    const float su = 1.0f / std::sqrt(inv.a * inv.a + inv.c * inv.c);
    const float sv = 1.0f / std::sqrt(inv.b * inv.b + inv.d * inv.d);
    const Vec2f corners[4] = {m.Apply({0, 0}), m.Apply({w, 0}), m.Apply({0, h}), m.Apply({w, h})};
    float bx0 = corners[0].x, bx1 = bx0, by0 = corners[0].y, by1 = by0;
    for (const auto& c : corners) {
        bx0 = std::min(bx0, c.x), bx1 = std::max(bx1, c.x);
        by0 = std::min(by0, c.y), by1 = std::max(by1, c.y);
    }
    const int x0 = std::max(clip.x, FastFloor(bx0) - 1), x1 = std::min(clip.Right(), static_cast<int>(std::ceil(bx1)) + 1);
    const int y0 = std::max(clip.y, FastFloor(by0) - 1), y1 = std::min(clip.Bottom(), static_cast<int>(std::ceil(by1)) + 1);
    if (x0 >= x1 || y0 >= y1) return;
    // Columns as the draw's own clip has them: rows are found and walked in these, then cut to `clip`.
    const int ax0 = std::max(own.x, FastFloor(bx0) - 1), ax1 = std::min(own.Right(), static_cast<int>(std::ceil(bx1)) + 1);
    if (stats) ++stats->transformedDraws;
    const bool aaL = aa & kEdgeLeft, aaR = aa & kEdgeRight, aaT = aa & kEdgeTop, aaB = aa & kEdgeBottom;
    const float mu = 0.5f / su + 1e-3f, mv = 0.5f / sv + 1e-3f;
    // Where every coverage factor is 1 the per-pixel edge maths can be skipped.
    const float innerU0 = (aaL ? 0.5f / su : 0.0f) + 1e-3f, innerU1 = (aaR ? w - 0.5f / su : w) - 1e-3f;
    const float innerV0 = (aaT ? 0.5f / sv : 0.0f) + 1e-3f, innerV1 = (aaB ? h - 0.5f / sv : h) - 1e-3f;
    const bool bilinear = sampling == Sampling::Bilinear;
    const int texW = tex.Width();
    const std::uint32_t* pixels = tex.Pixels();
    spanBuf.resize(static_cast<std::size_t>(x1 - x0));
    // 16.16 fixed-point steps along a row for the interior loop.
    const auto dU = static_cast<std::int32_t>(std::lround(inv.a * 65536.0f));
    const auto dV = static_cast<std::int32_t>(std::lround(inv.b * 65536.0f));

    // Solves lo < f0 + k*x < hi for x, narrowing [xs, xe].
    auto narrow = [](float f0, float k, float lo, float hi, float& xs, float& xe) {
        if (std::fabs(k) < 1e-12f) {
            if (f0 <= lo || f0 >= hi) xe = xs - 1;
            return;
        }
        float t1 = (lo - f0) / k, t2 = (hi - f0) / k;
        if (t1 > t2) std::swap(t1, t2);
        xs = std::max(xs, t1);
        xe = std::min(xe, t2);
    };

    auto sampleEdge = [&](float u, float v) -> std::uint32_t {
        float cov = 1.0f;
        cov *= aaL ? std::clamp(u * su + 0.5f, 0.0f, 1.0f) : (u >= 0 ? 1.0f : 0.0f);
        cov *= aaR ? std::clamp((w - u) * su + 0.5f, 0.0f, 1.0f) : (u < w ? 1.0f : 0.0f);
        cov *= aaT ? std::clamp(v * sv + 0.5f, 0.0f, 1.0f) : (v >= 0 ? 1.0f : 0.0f);
        cov *= aaB ? std::clamp((h - v) * sv + 0.5f, 0.0f, 1.0f) : (v < h ? 1.0f : 0.0f);
        const std::uint32_t c = CoverByte(cov);
        if (!c) return 0u;
        const float cu = std::clamp(u, 0.0f, w), cv = std::clamp(v, 0.0f, h);
        std::uint32_t p;
        if (bilinear) {
            const float fu = cu - 0.5f, fv = cv - 0.5f;
            const int i = FastFloor(fu), j = FastFloor(fv);
            const auto ffx = static_cast<std::uint32_t>((fu - static_cast<float>(i)) * 256.0f + 0.5f);
            const auto ffy = static_cast<std::uint32_t>((fv - static_cast<float>(j)) * 256.0f + 0.5f);
            const int i0 = std::clamp(src.x + i, lx, hx), i1 = std::clamp(src.x + i + 1, lx, hx);
            const int j0 = std::clamp(src.y + j, ly, hy), j1 = std::clamp(src.y + j + 1, ly, hy);
            const std::uint32_t* r0 = pixels + static_cast<std::size_t>(j0) * texW;
            const std::uint32_t* r1 = pixels + static_cast<std::size_t>(j1) * texW;
            p = pixel::BilinearAt(r0, r1, i0, i1, std::min<std::uint32_t>(ffx, 256), std::min<std::uint32_t>(ffy, 256));
        } else {
            const int i = std::clamp(src.x + FastFloor(cu), lx, hx);
            const int j = std::clamp(src.y + FastFloor(cv), ly, hy);
            p = pixels[static_cast<std::size_t>(j) * texW + i];
        }
        return c == 255 ? p : pixel::Mul(p, c);
    };

    // The readable texels relative to the window's corner.
    const int rx0 = lx - src.x, rx1 = hx - src.x, ry0 = ly - src.y, ry1 = hy - src.y;
    for (int y = y0; y < y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        // u, v at the centre of pixel x are u0 + inv.a*x and v0 + inv.b*x.
        const float u0 = inv.a * 0.5f + inv.c * py + inv.tx;
        const float v0 = inv.b * 0.5f + inv.d * py + inv.ty;
        float xs = static_cast<float>(ax0), xe = static_cast<float>(ax1 - 1);
        narrow(u0, inv.a, -mu, w + mu, xs, xe);
        narrow(v0, inv.b, -mv, h + mv, xs, xe);
        if (xe < xs) continue;
        const int ao0 = std::max(ax0, FastFloor(xs)), ao1 = std::min(ax1 - 1, static_cast<int>(std::ceil(xe)));
        if (ao1 < ao0) continue;
        float is = static_cast<float>(ao0), ie = static_cast<float>(ao1);
        int ai0 = ao1 + 1, ai1 = ao1;  // empty interior unless found below
        if (innerU1 > innerU0 && innerV1 > innerV0) {
            narrow(u0, inv.a, innerU0, innerU1, is, ie);
            narrow(v0, inv.b, innerV0, innerV1, is, ie);
            if (ie >= is) {
                ai0 = std::max(ao0, static_cast<int>(std::ceil(is)));
                ai1 = std::min(ao1, FastFloor(ie));
                if (ai1 < ai0) ai0 = ao1 + 1, ai1 = ao1;
            }
        }
        int xo0 = std::max(ao0, x0), xo1 = std::min(ao1, x1 - 1);
        if (xo1 < xo0) continue;
        if (!NarrowToContent(tex, src, u0, v0, inv.a, inv.b, lx, ly, hx, hy, xo0, xo1)) continue;
        int xi0 = std::max(ai0, xo0), xi1 = std::min(ai1, xo1);
        if (xi1 < xi0) xi0 = xo1 + 1, xi1 = xo1;
        std::uint32_t* span = spanBuf.data() - xo0;  // indexed by target x
        for (int x = xo0; x <= xo1; ++x) {
            if (x == xi0) {
                // Interior: fixed-point stepping from the interior's first column, clamped only at
                // the last texel.
                const float fx = static_cast<float>(ai0);
                const float uStart = u0 + inv.a * fx - (bilinear ? 0.5f : 0.0f);
                const float vStart = v0 + inv.b * fx - (bilinear ? 0.5f : 0.0f);
                auto U = static_cast<std::int32_t>(std::lround(uStart * 65536.0f)) + (x - ai0) * dU;
                auto V = static_cast<std::int32_t>(std::lround(vStart * 65536.0f)) + (x - ai0) * dV;
                // In chunks: a chunk whose texels (both taps of every sample) lie in empty
                // tiles of the texture is skipped without sampling; drawn parts of the
                // layered character art are small islands in mostly empty canvases.
                const int reach = bilinear ? 1 : 0;
                while (x <= xi1) {
                    const int n = std::min(kChunk, xi1 - x + 1);
                    const std::int32_t Ue = U + (n - 1) * dU, Ve = V + (n - 1) * dV;
                    const int iu0 = std::clamp(std::min(U, Ue) >> 16, rx0, rx1), iu1 = std::clamp((std::max(U, Ue) >> 16) + reach, rx0, rx1);
                    const int iv0 = std::clamp(std::min(V, Ve) >> 16, ry0, ry1), iv1 = std::clamp((std::max(V, Ve) >> 16) + reach, ry0, ry1);
                    const int xc = x + n - 1;
                    if (ClearIn(tex, src.x + iu0, src.y + iv0, src.x + iu1, src.y + iv1)) {
                        std::fill(span + x, span + xc + 1, 0u);
                        x += n, U += n * dU, V += n * dV;
                        continue;
                    }
                    if (bilinear) {
                        // Pairs whose four texels all lie inside take the two-at-once path.
                        const std::int32_t uLo = rx0 * 65536, vLo = ry0 * 65536, uHi = rx1 * 65536, vHi = ry1 * 65536;
                        auto inside = [&](std::int32_t uu, std::int32_t vv) {
                            return uu >= uLo && vv >= vLo && uu < uHi && vv < vHi;
                        };
                        for (; x + 1 <= xc && inside(U, V) && inside(U + dU, V + dV); x += 2, U += 2 * dU, V += 2 * dV) {
                            const std::int32_t U2 = U + dU, V2 = V + dV;
                            const std::uint32_t* a0 = pixels + static_cast<std::size_t>(src.y + (V >> 16)) * texW;
                            const std::uint32_t* b0 = pixels + static_cast<std::size_t>(src.y + (V2 >> 16)) * texW;
                            pixel::BilinearPair(a0, a0 + texW, src.x + (U >> 16), static_cast<std::uint32_t>(U >> 8) & 0xFF,
                                                static_cast<std::uint32_t>(V >> 8) & 0xFF, b0, b0 + texW, src.x + (U2 >> 16),
                                                static_cast<std::uint32_t>(U2 >> 8) & 0xFF,
                                                static_cast<std::uint32_t>(V2 >> 8) & 0xFF, span + x);
                        }
                        for (; x <= xc; ++x, U += dU, V += dV) {
                            const int i = U >> 16, j = V >> 16;
                            const int i0 = src.x + std::clamp(i, rx0, rx1), i1 = src.x + std::clamp(i + 1, rx0, rx1);
                            const int j0 = src.y + std::clamp(j, ry0, ry1), j1 = src.y + std::clamp(j + 1, ry0, ry1);
                            const std::uint32_t* r0 = pixels + static_cast<std::size_t>(j0) * texW;
                            const std::uint32_t* r1 = pixels + static_cast<std::size_t>(j1) * texW;
                            span[x] = pixel::BilinearAt(r0, r1, i0, i1, static_cast<std::uint32_t>(U >> 8) & 0xFF,
                                                        static_cast<std::uint32_t>(V >> 8) & 0xFF);
                        }
                    } else {
                        for (; x <= xc; ++x, U += dU, V += dV) {
                            const int i = src.x + std::clamp(U >> 16, rx0, rx1), j = src.y + std::clamp(V >> 16, ry0, ry1);
                            span[x] = pixels[static_cast<std::size_t>(j) * texW + i];
                        }
                    }
                }
                if (x > xo1) break;
            }
            const float fx = static_cast<float>(x);
            span[x] = sampleEdge(u0 + inv.a * fx, v0 + inv.b * fx);
        }
        pixel::BlendSpan(target.Row(y) + xo0, span + xo0, xo1 - xo0 + 1, tint);
    }
}

void Canvas2D::DrawSprite(const Sprite& sprite, const PixelTransform& placement, Rgba tint, Sampling sampling) {
    if (!sprite.GetTexture()) return;
    const Vec2f pivot = sprite.PivotPixels();
    DrawTextureWindow(*sprite.GetTexture(), sprite.TexelWindow({0, 0, sprite.Rect().w, sprite.Rect().h}),
                      placement * PixelTransform::Translate(-pivot.x, -pivot.y), tint, sampling, kEdgeAll);
}

void Canvas2D::DrawSprite(const Sprite& sprite, Vec2f position, float rotation, Vec2f scale, Rgba tint) {
    DrawSprite(sprite, PixelTransform::TRS(position, rotation, scale), tint);
}

void Canvas2D::DrawSliced(const Sprite& sprite, const PixelTransform& transform, Vec2f size, Rgba tint, bool fillCenter) {
    if (!sprite.GetTexture() || size.x <= 0 || size.y <= 0) return;
    const Texture& tex = *sprite.GetTexture();
    const PixelRect rect = sprite.Rect();
    if (rect.Empty()) return;
    if (!sprite.Border()) {
        const PixelTransform stretch =
            transform * PixelTransform::Scale(size.x / static_cast<float>(rect.w), size.y / static_cast<float>(rect.h));
        DrawTextureWindow(tex, sprite.TexelWindow({0, 0, rect.w, rect.h}), stretch, tint);
        return;
    }
    if (transform.a == 1 && transform.d == 1 && transform.b == 0 && transform.c == 0) {
        // An unscaled box snaps as a whole: its corners copy crisply and its
        // stretched edges then start on whole pixels too, so the outline is even.
        const float sx = std::ceil(transform.tx - 0.5f), sy = std::ceil(transform.ty - 0.5f);
        const Vec2f snapped{std::round(size.x), std::round(size.y)};
        if (sx != transform.tx || sy != transform.ty || snapped.x != size.x || snapped.y != size.y) {
            if (snapped.x > 0 && snapped.y > 0)
                DrawSliced(sprite, PixelTransform::Translate(sx, sy), snapped, tint, fillCenter);
            return;
        }
    }
    const SpriteBorder b = *sprite.Border();
    const int L = std::clamp(b.left, 0, rect.w), R = std::clamp(b.right, 0, rect.w - L);
    const int T = std::clamp(b.top, 0, rect.h), B = std::clamp(b.bottom, 0, rect.h - T);
    float dl = static_cast<float>(L), dr = static_cast<float>(R), dt = static_cast<float>(T), db = static_cast<float>(B);
    // A box smaller than its borders shrinks the corners together instead of overlapping them.
    if (dl + dr > size.x) {
        const float f = size.x / (dl + dr);
        dl *= f, dr *= f;
    }
    if (dt + db > size.y) {
        const float f = size.y / (dt + db);
        dt *= f, db *= f;
    }
    const int srcX[4] = {0, L, rect.w - R, rect.w};
    const int srcY[4] = {0, T, rect.h - B, rect.h};
    const float dstX[4] = {0, dl, size.x - dr, size.x};
    const float dstY[4] = {0, dt, size.y - db, size.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            const int sw = srcX[i + 1] - srcX[i], sh = srcY[j + 1] - srcY[j];
            const float dw = dstX[i + 1] - dstX[i], dh = dstY[j + 1] - dstY[j];
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            unsigned edges = 0;
            if (dstX[i] == 0) edges |= kEdgeLeft;
            if (dstX[i + 1] == size.x) edges |= kEdgeRight;
            if (dstY[j] == 0) edges |= kEdgeTop;
            if (dstY[j + 1] == size.y) edges |= kEdgeBottom;
            const PixelTransform piece = transform * PixelTransform::Translate(dstX[i], dstY[j]) *
                                   PixelTransform::Scale(dw / static_cast<float>(sw), dh / static_cast<float>(sh));
            DrawTexture(tex, {rect.x + srcX[i], rect.y + srcY[j], sw, sh}, piece, tint, Sampling::Bilinear, edges);
        }
}

void Canvas2D::DrawSliced(const Sprite& sprite, const RectF& rect, Rgba tint, bool fillCenter) {
    DrawSliced(sprite, PixelTransform::Translate(rect.x, rect.y), {rect.w, rect.h}, tint, fillCenter);
}

Vec2f Canvas2D::DrawText(std::string_view text, Vec2f origin, const TextStyle& style, Rgba color) {
    auto block = m_text->Render(text, style);
    if (!block) return {0, 0};
    float x = origin.x;
    if (style.wrapWidth <= 0) {
        if (style.align == TextAlign::Center) x -= static_cast<float>(block->boxWidth) * 0.5f;
        if (style.align == TextAlign::Right) x -= static_cast<float>(block->boxWidth);
    }
    ++m_stats.texts;
    if (block->texture) {
        if (m_recording) m_rec->keep.push_back(block->texture);
        DrawTexture(*block->texture, {0, 0, block->texture->Width(), block->texture->Height()},
                    PixelTransform::Translate(x, origin.y), color);
    }
    return {static_cast<float>(block->width), static_cast<float>(block->height)};
}

Vec2f Canvas2D::DrawTextTransformed(std::string_view text, const PixelTransform& transform, const TextStyle& style, Rgba color) {
    auto block = m_text->Render(text, style);
    if (!block) return {0, 0};
    ++m_stats.texts;
    if (block->texture) {
        if (m_recording) m_rec->keep.push_back(block->texture);
        DrawTexture(*block->texture, {0, 0, block->texture->Width(), block->texture->Height()}, transform, color);
    }
    return {static_cast<float>(block->width), static_cast<float>(block->height)};
}

Vec2f Canvas2D::MeasureText(std::string_view text, const TextStyle& style) { return m_text->Measure(text, style); }

}  // namespace engine
