#pragma once
// Software 2D drawing into a RenderTarget: sprites under affine transforms,
// 9-slice boxes, filled rectangles and text, all alpha-blended (source-over,
// premultiplied) and limited by a stack of clip rectangles.
//
// Sections: placement conventions, state, primitives, sprites, text.
//
// Placement: DrawSprite maps "sprite space" (sprite pixels, y-down, origin at
// the sprite's pivot) through the given transform to target pixels. Draws that
// are axis-aligned and unscaled (scale +-1) snap to whole pixels and copy rows
// directly; other draws sample bilinearly (or nearest) and anti-alias the
// outer edges by coverage.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/RenderTarget.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextEngine.h"

namespace engine {


enum class Sampling { Nearest, Bilinear };

struct CanvasRaster;
struct CanvasRecording;
struct CanvasCommand;

/// Counts of what a canvas drew, for benches and tests.
struct CanvasStats {
    std::uint64_t draws = 0;
    std::uint64_t fastBlits = 0;
    std::uint64_t scaledDraws = 0;
    std::uint64_t transformedDraws = 0;
    std::uint64_t texts = 0;
};

/// Follows a replay band by band, so that whoever reads the drawn pixels next (the window
/// presenter) can do so on the thread that drew them, while the rows are still in its cache.
class ReplayListener {
public:
    virtual ~ReplayListener() = default;
    /// Before any pixel: the rectangles this replay draws (as Damage() will give them). False
    /// declines the rest of this replay.
    virtual bool Planned(const std::vector<PixelRect>& damage) = 0;
    /// Rows [y0, y1) of the target (one band with damage) hold their final pixels. Called on the
    /// thread that drew the band: bands of one replay may be handed on at the same time.
    virtual void BandDrawn(int y0, int y1) = 0;
    /// Every band is drawn; on the calling thread of Replay, after every BandDrawn.
    virtual void Drawn() = 0;
};

class Canvas2D {
public:
    /// Draws into `target`; text goes through `text` (default: the shared engine).
    explicit Canvas2D(RenderTarget& target, TextEngine* text = nullptr);
    ~Canvas2D();
    Canvas2D(const Canvas2D&) = delete;
    Canvas2D& operator=(const Canvas2D&) = delete;

    RenderTarget& Target() { return m_target; }
    TextEngine& Text() { return *m_text; }

    // --- state ---
    /// Narrows drawing to `rect` (intersected with the current clip) until PopClip.
    void PushClip(PixelRect rect);
    void PopClip();
    /// The current clip (the whole target when no clip is pushed).
    PixelRect Clip() const;
    const CanvasStats& Stats() const { return m_stats; }
    void ResetStats() { m_stats = {}; }

    // --- recording ---
    /// From now on draws are recorded instead of drawn, until Replay or DiscardRecording. The
    /// signature of a recorded frame tells an unchanged picture before any pixel is touched,
    /// and a replay can split the target into bands drawn on several threads. Textures drawn
    /// while recording must live until the replay (text blocks are kept by the canvas).
    void BeginRecording();
    bool Recording() const { return m_recording; }
    /// A hash of everything recorded: the target size, each draw's kind, geometry, colour,
    /// clip and texture (by Texture::Id, which no later texture reuses).
    std::uint64_t RecordedSignature() const;
    /// Draws what was recorded (the same pixels as drawing it directly), in horizontal bands
    /// on up to `threads` threads, this one included; recording ends.
    void Replay(int threads = 1) { Replay(threads, nullptr); }
    /// The same, telling `listener` (if any) what is drawn and when each band is done.
    void Replay(int threads, ReplayListener* listener);
    void DiscardRecording();

    // --- damage ---
    /// Side of the square tiles damage is tracked in.
    static constexpr int kTileSize = 32;
    /// With damage tracking on, a replay draws only the tiles whose list of touching draws
    /// differs from the last replay's: the target must still hold that replay's pixels. An
    /// animated screen whose changes are small costs what they cover, not the whole frame.
    /// Off (the default), every replay draws everything.
    void SetDamageTracking(bool on);
    /// The next replay draws everything (the target's pixels were changed behind the canvas).
    void ForgetLastPicture();
    /// What the last replay drew: tiles merged into rectangles, in rows top to bottom.
    const std::vector<PixelRect>& Damage() const;

    // --- primitives ---
    /// Fills the whole target, ignoring clips.
    void Clear(Rgba color);
    /// Blends a colour over an axis-aligned rectangle; fractional edges are anti-aliased.
    void FillRect(const RectF& rect, Rgba color);
    /// Blends a colour over a transformed rectangle (local `rect` mapped by `transform`).
    void FillRect(const PixelTransform& transform, const RectF& rect, Rgba color);

    /// Draws texels `src` of `texture`; `srcToTarget` maps texel coordinates relative to
    /// src's top-left corner to target pixels.
    void DrawTexture(const Texture& texture, PixelRect src, const PixelTransform& srcToTarget, Rgba tint = Rgba::White(),
                     Sampling sampling = Sampling::Bilinear, unsigned aaEdges = kEdgeAll);
    /// The same for a window `src` that may reach past the texture: texels outside it are
    /// clear. Trimmed sprites draw their whole rect this way, so that sampling and edge
    /// coverage are exactly those of the untrimmed picture.
    void DrawTextureWindow(const Texture& texture, PixelRect src, const PixelTransform& srcToTarget,
                           Rgba tint = Rgba::White(), Sampling sampling = Sampling::Bilinear, unsigned aaEdges = kEdgeAll);

    // --- sprites ---
    /// Draws a sprite; `placement` maps sprite space (pixels, y-down, origin at the pivot) to the target.
    void DrawSprite(const Sprite& sprite, const PixelTransform& placement, Rgba tint = Rgba::White(),
                    Sampling sampling = Sampling::Bilinear);
    /// Draws a sprite with its pivot at `position`, rotated (degrees, clockwise) and scaled
    /// (a negative scale mirrors).
    void DrawSprite(const Sprite& sprite, Vec2f position, float rotation = 0.0f, Vec2f scale = {1, 1},
                    Rgba tint = Rgba::White());
    /// Draws a sprite stretched over `size` local pixels as a 9-slice box: corners keep their
    /// size (shrunk together when the box is smaller than the borders), edges stretch along
    /// one axis, the centre along both. `transform` maps the box's local pixels (origin at its
    /// top-left) to the target. A sprite without a border is simply stretched.
    void DrawSliced(const Sprite& sprite, const PixelTransform& transform, Vec2f size, Rgba tint = Rgba::White(),
                    bool fillCenter = true);
    /// Axis-aligned 9-slice into a target rectangle.
    void DrawSliced(const Sprite& sprite, const RectF& rect, Rgba tint = Rgba::White(), bool fillCenter = true);

    // --- text ---
    /// Draws text; `origin` is the top of the block and, by alignment, its left edge, centre
    /// or right edge (with a wrap width the block spans [origin.x, origin.x + wrapWidth) and
    /// lines align inside it). Returns the preferred width and height.
    Vec2f DrawText(std::string_view text, Vec2f origin, const TextStyle& style, Rgba color);
    /// Draws a text block whose top-left corner is placed by `transform` (crisp when unscaled).
    Vec2f DrawTextTransformed(std::string_view text, const PixelTransform& transform, const TextStyle& style, Rgba color);
    /// Preferred width and height of text in `style`.
    Vec2f MeasureText(std::string_view text, const TextStyle& style);

private:
    void Record(const CanvasCommand& cmd);

    RenderTarget& m_target;
    TextEngine* m_text;
    std::vector<PixelRect> m_clips;
    CanvasStats m_stats;
    std::unique_ptr<CanvasRaster> m_raster;  // this thread's drawing state
    std::unique_ptr<CanvasRecording> m_rec;
    bool m_recording = false;
};

}  // namespace engine
