// The hair game's shape art: every sprite loads with the engine's loader, the
// touch targets are big enough for small fingers, the colour variants carry
// the colours of the game's colour table, and contact sheets of all of it (and
// of Miro assembled from the layout) are written for people to look at.
//
// The sheets go to $MIRO_ART_SHEETS when it is set, else to the test temp dir
// (printed by the test).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "platform/Json.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShapeSprite.h"

namespace {

namespace fs = std::filesystem;
using engine::Canvas2D;
using engine::PixelTransform;
using engine::RenderTarget;
using engine::Rgba;
using engine::ShapeSprite;
using engine::SpritePtr;
using engine::Vec2f;

// Root of the sprite names used below: a name is the path under this folder with forward slashes
// and without the .sprite.json ending.
const fs::path kArt = fs::path(MIRO_CONTENT_DIR) / "miro_art";
// The position in this list is the colour number used elsewhere: entry k belongs to
// miro_strand_N_color<k>, to btn_color_<k> and to the value k in MiroLook::strandColors.
// Reordering it breaks the colour checks below.
const std::vector<std::string> kColorHex = {"#27BF97", "#FF4077", "#FFBB33", "#9C57FF", "#FF982A", "#474FF4", "#FF85D6"};

fs::path SheetDir() {
    const char* env = std::getenv("MIRO_ART_SHEETS");
    // An empty variable counts as unset. The folder is created on demand, and one that already
    // exists is fine, so each writer simply calls this first.
    fs::path dir = env && *env ? fs::path(env) : fs::path(::testing::TempDir()) / "miro_art";
    fs::create_directories(dir);
    return dir;
}

/// "character/miro_face" for content/miro_art/character/miro_face.sprite.json.
std::string NameOf(const fs::path& file) {
    // The forward slashes of generic_string keep the names equal to the literals in the tests on
    // every platform. The suffix is cut by length, not searched for, so callers must pass a path
    // that ends in it: "ui/btn_check.sprite.json" has 24 characters, the suffix 12, leaving
    // "ui/btn_check".
    std::string rel = fs::relative(file, kArt).generic_string();
    return rel.substr(0, rel.size() - std::string(".sprite.json").size());
}

std::vector<fs::path> AllSpriteFiles() {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(kArt))
        if (e.is_regular_file() && e.path().string().ends_with(".sprite.json")) files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes the load order repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

/// Loaded once for the whole suite: rasterizing the backgrounds takes a moment.
const std::map<std::string, SpritePtr>& Art() {
    // The initializer runs on the first call in the process, whichever test makes it. A file that
    // fails to load keeps its name with a null sprite, so callers that walk the map must allow for
    // null.
    static const std::map<std::string, SpritePtr> art = [] {
        std::map<std::string, SpritePtr> m;
        for (const auto& f : AllSpriteFiles()) m[NameOf(f)] = ShapeSprite::LoadFile(f.string());
        return m;
    }();
    return art;
}

const engine::Sprite& Get(const std::string& name) {
    auto it = Art().find(name);
    if (it == Art().end() || !it->second) {
        // A non-fatal failure plus the placeholder lets the rest of a sheet still be drawn, so one
        // run reports all the missing names it meets while the test still fails.
        ADD_FAILURE() << "no sprite " << name;
        return *engine::Sprite::Placeholder();
    }
    return *it->second;
}

engine::Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return engine::Json::parse(in);
}

Rgba Hex(const std::string& h) {
    // Two hex digits starting at i. "#27BF97" gives v(1) = 0x27 = 39, v(3) = 0xBF = 191 and v(5) =
    // 0x97 = 151. The leading # and six digits are required; alpha is always 255.
    auto v = [&](int i) { return static_cast<std::uint8_t>(std::stoi(h.substr(static_cast<size_t>(i), 2), nullptr, 16)); };
    return {v(1), v(3), v(5), 255};
}

/// A pixel of a sprite's own texture (straight alpha).
Rgba At(const engine::Sprite& s, int x, int y) {
    // One texel is drawn into a 1x1 target and read back. x and y count from the sprite's own
    // rect, whose origin is added because the rect need not start at the texture's corner. This
    // costs a target per call, so whole sprites go through Pixels instead.
    RenderTarget t(1, 1);
    Canvas2D(t).DrawTexture(*s.GetTexture(), {s.Rect().x + x, s.Rect().y + y, 1, 1}, PixelTransform::Identity());
    return t.ReadPixel(0, 0);
}

/// The sprite's pixels, straight alpha, row by row.
std::vector<Rgba> Pixels(const engine::Sprite& s) {
    RenderTarget t(s.Rect().w, s.Rect().h);
    Canvas2D(t).DrawTexture(*s.GetTexture(), s.Rect(), PixelTransform::Identity());
    std::vector<Rgba> out;
    // Row-major order is relied on by VisibleSize: pixel (x, y) is at index y * width + x.
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) out.push_back(t.ReadPixel(x, y));
    return out;
}

// Sum of the channel differences, from 0 to 765, ignoring alpha. #27BF97 against #FF4077 gives 216
// + 127 + 32 = 375.
int ColorDistance(Rgba a, Rgba b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

/// Draws a sprite with its pivot at `pos` (y-down target pixels), uniformly scaled.
void Put(Canvas2D& c, const std::string& name, Vec2f pos, float scale = 1, Rgba tint = Rgba::White(), float flipX = 1,
         float rotation = 0) {
    // A flipX of -1 mirrors the picture about its pivot, because only the x scale changes sign.
    c.DrawSprite(Get(name), PixelTransform::TRS(pos, rotation, {scale * flipX, scale}), tint);
}

void Label(Canvas2D& c, const std::string& text, Vec2f pos, float size = 18) {
    engine::TextStyle style;
    style.size = size;
    style.align = engine::TextAlign::Center;
    c.DrawText(text, pos, style, {60, 40, 70, 255});
}

void Checker(Canvas2D& c, int w, int h) {
    c.Clear({250, 246, 252, 255});
    // Only every other square is filled over the cleared background. Even rows start at x = 0 and
    // odd rows at x = 24, both stepping 48, which makes the chequered pattern that shows up
    // transparent areas.
    for (int y = 0; y < h; y += 24)
        for (int x = (y / 24) % 2 * 24; x < w; x += 48) c.FillRect({float(x), float(y), 24, 24}, {238, 232, 244, 255});
}

/// One sheet per top folder of the art: every sprite fitted into a cell with its name.
void WriteSheet(const std::string& folder, const std::vector<std::string>& names) {
    const int cell = 240, cols = 8, labelH = 44;
    // Rounds up so that a partly filled last row gets its space: 17 names give (17 + 7) / 8 = 3
    // rows.
    const int rows = static_cast<int>((names.size() + cols - 1) / cols);
    RenderTarget sheet(cols * cell, rows * (cell + labelH));
    Canvas2D c(sheet);
    Checker(c, sheet.Width(), sheet.Height());
    for (size_t i = 0; i < names.size(); ++i) {
        const auto& s = Get(names[i]);
        const float x0 = static_cast<float>(static_cast<int>(i) % cols * cell);
        const float y0 = static_cast<float>(static_cast<int>(i) / cols * (cell + labelH));
        const float w = static_cast<float>(s.Rect().w), h = static_cast<float>(s.Rect().h);
        // Shrinks to fit with 16 px to spare but never enlarges, so small art shows at its true
        // size. A 1920x1080 picture gets min(224/1920, 224/1080), about 0.117.
        const float k = std::min(1.0f, std::min((cell - 16) / w, (cell - 16) / h));
        // Centre the sprite's rect in the cell whatever its pivot.
        const Vec2f piv = s.PivotPixels();
        // Put places the pivot, so the pivot's distance from the rect's centre is taken off,
        // scaled. A 100x60 sprite with its pivot at (0, 60) goes to (x0 + 70, y0 + 150) and covers
        // y0 + 90 to y0 + 150, around the cell centre y0 + 120.
        const Vec2f pos{x0 + cell / 2.0f - (w / 2 - piv.x) * k, y0 + cell / 2.0f - (h / 2 - piv.y) * k};
        Put(c, names[i], pos, k);
        c.FillRect({pos.x - 3, pos.y - 3, 6, 6}, {255, 0, 120, 200});  // the pivot
        // Drops the folder. A name without a slash stays whole, since npos + 1 wraps to 0.
        std::string label = names[i].substr(names[i].find('/') + 1);
        Label(c, label + "  " + std::to_string(s.Rect().w) + "x" + std::to_string(s.Rect().h),
              {x0 + cell / 2.0f, y0 + cell + 4}, 15);
    }
    const fs::path out = SheetDir() / ("sheet_" + folder + ".png");
    // A fatal assertion leaves only this function, so the caller goes on with the remaining
    // folders.
    ASSERT_TRUE(sheet.SavePng(out.string()));
    std::printf("contact sheet: %s\n", out.string().c_str());
}

TEST(MiroArt, EverySpriteLoadsWithoutErrorsAndTheSheetsAreWritten) {
    // Capture has to start before the first Art() call, because loading happens once and its
    // errors are logged only then.
    engine::Debug::BeginCapture();
    // Guards against a wrong or empty content folder, with which the loops below would pass
    // without checking anything.
    ASSERT_GT(Art().size(), 100u);
    std::map<std::string, std::vector<std::string>> byFolder;
    for (const auto& [name, sprite] : Art()) {
        EXPECT_TRUE(sprite) << name;
        // The map is ordered by name, so each folder's list comes out sorted and its sheet keeps a
        // stable layout.
        byFolder[name.substr(0, name.find('/'))].push_back(name);
    }
    for (const auto& e : engine::Debug::Captured()) EXPECT_NE(e.type, engine::LogType::Error) << e.message;
    engine::Debug::EndCapture();
    for (const auto& [folder, names] : byFolder) WriteSheet(folder, names);
}


/// How one picture of Miro is put together from the parts.
struct MiroLook {
    // Suffix of both the body and the arm sprite, so a look with arms needs art for both.
    // Designated initializers must name the fields in the order declared here, so moving a field
    // breaks the looks built below.
    std::string body = "cape";
    bool arms = false;
    std::string eyes = "open";
    std::string mouth = "smile";
    Rgba hairTint = Rgba::White();           ///< tint of the grey-white hair set (stages 0-2)
    Rgba hairTintBack = Rgba::White();       ///< Container index 2 (the back hair) is tinted darker
    // Being empty or not also selects the hair set: empty draws the tintable pictures, anything
    // else the coloured ones, and then there must be an entry for each strand in the layout.
    std::vector<int> strandColors = {};         ///< stage 3+: colour index per strand, -1 natural
    bool dirty = false, wet = false;
    std::vector<std::string> accessories = {};
};

Vec2f Offset(const engine::Json& v) { return {v[0].get<float>(), v[1].get<float>()}; }

/// Draws Miro with the root (neck) at `root`, offsets from layout.json (y up).
void DrawMiro(Canvas2D& c, const engine::Json& layout, Vec2f root, float k, const MiroLook& look) {
    // Turns a layout offset, y up and unscaled, into target pixels, y down. With the root at (500,
    // 800) and k = 0.42, the offset (100, 200) lands on (542, 716).
    auto at = [&](Vec2f off) { return Vec2f{root.x + off.x * k, root.y - off.y * k}; };
    const bool tinted = look.strandColors.empty();
    const Vec2f armL = Offset(layout["arms"]["left"]), armR = Offset(layout["arms"]["right"]);
    if (look.arms) {
        // Arms come first so that the body covers where they overlap. The right arm is the same
        // picture mirrored, with the opposite angle.
        Put(c, "character/miro_arm_" + look.body, at(armL), k, Rgba::White(), 1, 12);
        Put(c, "character/miro_arm_" + look.body, at(armR), k, Rgba::White(), -1, -12);
    }
    Put(c, "character/miro_body_" + look.body, root, k);
    // These two lie on the body but under the hair and face, so they are drawn here; the other
    // accessories wait until the end, on top of everything.
    for (const auto& a : look.accessories)
        if (a == "necklace" || a == "scarf") Put(c, "character/miro_acsr_" + a, root, k);
    // Painting order is the layering: the back hair goes over the body and under the face. The
    // tint is passed to the untinted picture as well, so looks with strand colours leave both hair
    // tints white.
    Put(c, tinted ? "character/miro_hair_back_tint" : "character/miro_hair_back", root, k, look.hairTintBack);
    Put(c, "character/miro_face", root, k);
    Put(c, "character/miro_blush", root, k);
    Put(c, "character/miro_eyes_" + look.eyes, root, k);
    Put(c, "character/miro_mouth_" + look.mouth, root, k);
    if (look.dirty) Put(c, "character/miro_hair_frizz_tint", root, k, look.hairTint);
    Put(c, tinted ? "character/miro_hair_fringe_tint" : "character/miro_hair_fringe", root, k, look.hairTint);
    const auto& strands = layout["strands"];
    // The layout decides how many strands are drawn, and strandColors is indexed without a bounds
    // check.
    for (size_t i = 0; i < strands.size(); ++i) {
        const std::string base = "character/miro_strand_" + std::to_string(i);
        const Vec2f pos = at(Offset(strands[i]["offset"]));
        if (tinted)
            Put(c, base + "_tint", pos, k, look.hairTint);
        else if (look.strandColors[i] < 0)
            Put(c, base + "_natural", pos, k);
        else
            Put(c, base + "_color" + std::to_string(look.strandColors[i]), pos, k);
    }
    // Follows the strands so that the tie lies over them; dirt, shine and drops then go over all
    // the hair.
    Put(c, "character/miro_hair_tie", at(Offset(layout["hairTie"]["offset"])), k);
    if (look.dirty) Put(c, "character/miro_hair_dirt", root, k);
    if (look.wet) {
        Put(c, "character/miro_hair_wet_shine", root, k);
        Put(c, "character/miro_hair_drops", root, k);
    }
    for (const auto& a : look.accessories)
        if (a != "necklace" && a != "scarf") Put(c, "character/miro_acsr_" + a, root, k);
}

Rgba Tint(const engine::Json& layout, const char* key) { return Hex(layout["hairTints"][key].get<std::string>()); }

TEST(MiroArt, MiroAssembledFromTheLayoutInEveryStateIsWritten) {
    const engine::Json layout = ReadJson(kArt / "layout.json");
    RenderTarget sheet(2400, 2300);
    Canvas2D c(sheet);
    Checker(c, sheet.Width(), sheet.Height());
    const float k = 0.42f;
    struct Shot {
        const char* caption;
        MiroLook look;
    };
    MiroLook dirty{.dirty = true};
    // Dirty hair uses one tint front and back, while wet and dry hair have a separate back tint in
    // the layout.
    dirty.hairTint = dirty.hairTintBack = Tint(layout, "dirty");
    MiroLook wet{.eyes = "happy", .mouth = "open", .wet = true};
    wet.hairTint = Tint(layout, "wet");
    wet.hairTintBack = Tint(layout, "wetIndex2");
    MiroLook dry{.eyes = "closed", .mouth = "grin"};
    dry.hairTint = Tint(layout, "dry");
    dry.hairTintBack = Tint(layout, "dryIndex2");
    std::vector<Shot> shots = {
        {"dirty", dirty},
        {"wet", wet},
        {"dry", dry},
        {"curious", MiroLook{.eyes = "curious", .mouth = "o", .hairTint = Tint(layout, "dry"), .hairTintBack = Tint(layout, "dryIndex2")}},
        {"surprised", MiroLook{.eyes = "surprised", .mouth = "o", .hairTint = Tint(layout, "dry"), .hairTintBack = Tint(layout, "dryIndex2")}},
        {"squint", MiroLook{.eyes = "squint", .mouth = "wavy", .hairTint = Tint(layout, "dry"), .hairTintBack = Tint(layout, "dryIndex2")}},
        {"stage 3: natural", MiroLook{.mouth = "cat", .strandColors = {-1, -1, -1}}},
        {"stage 3: 1 3 5", MiroLook{.eyes = "happy", .mouth = "open", .strandColors = {1, 3, 5}}},
        {"stage 3: 2 6 4", MiroLook{.eyes = "look_left", .strandColors = {2, 6, 4}}},
        {"basic", MiroLook{.body = "basic", .arms = true, .strandColors = {1, 3, 5}}},
    };
    const char* looks[] = {"sailor", "princess", "overall", "raincoat", "sport", "tutu", "pajama"};
    const char* acsr[] = {"crown", "necklace", "bow", "flowers", "glasses", "bunny", "scarf"};
    // Outfit i is paired with accessory i. The three strands take colours i, i + 2 and i + 4
    // modulo 7, so over the seven looks each strand shows each colour once; i = 5 gives 5, 0, 2.
    for (int i = 0; i < 7; ++i)
        shots.push_back({looks[i], MiroLook{.body = looks[i], .arms = true, .eyes = i % 2 ? "happy" : "open",
                                            .mouth = i % 2 ? "open" : "smile", .strandColors = {i % 7, (i + 2) % 7, (i + 4) % 7},
                                            .accessories = {acsr[i]}}});
    for (size_t i = 0; i < shots.size(); ++i) {
        // Five looks to a row, 480 px apart, with rows 560 px apart. Shot 7 is column 2 of row 1,
        // so its neck is at (1200, 890). The 17 shots fill four rows, the last neck line at y =
        // 2010; more rows need a taller sheet.
        const float x = 240.0f + static_cast<float>(i % 5) * 480, y = 330.0f + static_cast<float>(i / 5) * 560;
        DrawMiro(c, layout, {x, y}, k, shots[i].look);
        Label(c, shots[i].caption, {x, y + 218}, 22);
    }
    const fs::path out = SheetDir() / "miro_assembled.png";
    ASSERT_TRUE(sheet.SavePng(out.string()));
    std::printf("assembled Miro: %s\n", out.string().c_str());
}

TEST(MiroArt, ColourVariantsCarryTheColourTableAndTintableSetsAreGrey) {
    for (int s = 0; s < 3; ++s) {
        for (int k = 0; k < 7; ++k) {
            // The most common opaque colour of a variant is nearest to its own entry of the table.
            const auto px = Pixels(Get("character/miro_strand_" + std::to_string(s) + "_color" + std::to_string(k)));
            // The variant is judged by the mean of its fully opaque pixels, which keeps the soft
            // edges out of the average.
            long sum[3] = {0, 0, 0};
            long n = 0;
            for (const Rgba& p : px)
                if (p.a == 255) sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, ++n;
            // Being fatal, this also protects the divisions below from n = 0.
            ASSERT_GT(n, 2000) << s << "/" << k;
            const Rgba mean{static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
                            static_cast<std::uint8_t>(sum[2] / n), 255};
            int best = 0;
            // Finds the nearest table entry; on a tie the lower index wins. Comparing with the
            // whole table allows for shading, since the mean need only be closer to its own colour
            // than to the others.
            for (int j = 1; j < 7; ++j)
                if (ColorDistance(mean, Hex(kColorHex[j])) < ColorDistance(mean, Hex(kColorHex[best]))) best = j;
            EXPECT_EQ(best, k) << "strand " << s << " colour " << k;
        }
    }
    for (const auto& [name, sprite] : Art()) {
        // Null sprites are skipped here because the loading test already reports them.
        if (!name.ends_with("_tint") || !sprite) continue;
        int coloured = 0;
        // Each neighbouring channel pair may differ by up to 6, and fainter pixels are ignored.
        // (120, 125, 130) passes as grey, (120, 127, 127) counts as coloured.
        for (const Rgba& p : Pixels(*sprite))
            if (p.a > 200 && (std::abs(p.r - p.g) > 6 || std::abs(p.g - p.b) > 6)) ++coloured;
        EXPECT_EQ(coloured, 0) << name << " must stay grey so that the renderer colour tints it";
    }
}


/// Screen point of a position in the game's 1920x1080 space (origin at the centre, y up).
Vec2f Screen(float x, float y) { return {960 + x, 540 - y}; }

void SaveMockup(RenderTarget& frame, const std::string& name) {
    const fs::path out = SheetDir() / ("mockup_" + name + ".png");
    ASSERT_TRUE(frame.SavePng(out.string()));
    std::printf("mockup: %s\n", out.string().c_str());
}

/// The stages as the templates are meant to lay them out, at the positions the game moves Miro to.
TEST(MiroArt, StageMockupsAreWritten) {
    // Nothing here compares pixels: the test fails when a named sprite is missing or a picture
    // cannot be written, and the look itself is left to people.
    const engine::Json layout = ReadJson(kArt / "layout.json");
    MiroLook dirty{.dirty = true};
    dirty.hairTint = dirty.hairTintBack = Tint(layout, "dirty");
    // Neck position shared by the washing, drying and colouring pictures: (960 - 534, 540 + 170) =
    // (426, 710).
    const Vec2f stage1 = Screen(-534, -170);
    {
        RenderTarget f(1920, 1080);
        Canvas2D c(f);
        Put(c, "bg/bg_intro", {960, 540});
        // Sliced pictures take a target rectangle in top-left, y-down pixels, unlike Put, which
        // takes the pivot's position.
        c.DrawSliced(Get("intro/intro_board"), engine::RectF{420, 40, 1080, 300});
        for (int i = 0; i < 4; ++i) {
            const char* icons[] = {"intro/icon_wash", "intro/icon_dry", "intro/icon_color", "intro/icon_dress"};
            Put(c, icons[i], {560.0f + i * 270, 190});
            // Arrows sit halfway between icons 270 px apart, hence the 135 px shift from 560 to
            // 695, and none follows the last icon.
            if (i < 3) Put(c, "intro/intro_arrow", {695.0f + i * 270, 190}, 0.8f);
        }
        DrawMiro(c, layout, Screen(0, -170), 1.0f, dirty);
        Put(c, "wub/wub_hi", Screen(560, -480), 1.1f);
        Put(c, "ui/btn_skip", {1760, 90});
        SaveMockup(f, "stage0_intro");
    }
    {
        RenderTarget f(1920, 1080);
        Canvas2D c(f);
        Put(c, "bg/bg_bathroom", {960, 540});
        MiroLook foamy = dirty;
        foamy.eyes = "happy";
        foamy.mouth = "open";
        DrawMiro(c, layout, stage1, 1.0f, foamy);
        const char* spots[] = {"stage1/foam_spot_l", "stage1/foam_spot_m", "stage1/foam_spot_s", "stage1/foam_spot_m", "stage1/foam_spot_l"};
        // Offsets from the neck with y up, flipped when drawn: the first spot lands on (426 - 170,
        // 710 - 360) = (256, 350).
        const Vec2f at[] = {{-170, 360}, {40, 470}, {200, 380}, {-230, 250}, {230, 250}};
        for (int i = 0; i < 5; ++i) Put(c, spots[i], {stage1.x + at[i].x, stage1.y - at[i].y});
        c.DrawSliced(Get("ui/bar_frame"), engine::RectF{660, 40, 760, 100});
        // The fill is inset 18 px from the frame on the left, top and bottom. Its right end, 678 +
        // 300 = 978, is where the marker goes, so the two must change together; the drying bar
        // does the same with 678 + 460 = 1138.
        c.DrawSliced(Get("ui/bar_fill"), engine::RectF{678, 58, 300, 64});
        Put(c, "ui/bar_marker", {978, 90});
        Put(c, "ui/bar_icon_foam", {640, 90});
        Put(c, "ui/bar_goal", {1430, 90});
        Put(c, "stage1/tool_glow", Screen(560, 60));
        Put(c, "stage1/tool_shampoo_use", Screen(100, 200));
        Put(c, "stage1/foam_bubble", Screen(40, 230));
        Put(c, "stage1/foam_bubble", Screen(70, 280), 0.7f);
        Put(c, "stage1/tool_shower", Screen(600, -160));
        Put(c, "ui/hand_down", {1540, 470});
        SaveMockup(f, "stage1_wash");
    }
    {
        RenderTarget f(1920, 1080);
        Canvas2D c(f);
        Put(c, "bg/bg_bathroom", {960, 540});
        MiroLook wet{.eyes = "squint", .mouth = "wavy", .wet = true};
        wet.hairTint = Tint(layout, "wet");
        wet.hairTintBack = Tint(layout, "wetIndex2");
        DrawMiro(c, layout, stage1, 1.0f, wet);
        Put(c, "stage2/fx_wind_swirl", {stage1.x + 180, stage1.y - 330});
        c.DrawSliced(Get("ui/bar_frame"), engine::RectF{660, 40, 760, 100});
        c.DrawSliced(Get("ui/bar_fill_dry"), engine::RectF{678, 58, 460, 64});
        Put(c, "ui/bar_marker", {1138, 90});
        Put(c, "ui/bar_icon_dry", {640, 90});
        Put(c, "stage2/tool_dryer_basic_use", Screen(-170, 150));
        // Same position as the dryer on the next line, and drawn first so that the glow stays
        // behind it.
        Put(c, "stage1/tool_glow", Screen(560, 60));
        Put(c, "stage2/tool_dryer_fast", Screen(560, 60));
        SaveMockup(f, "stage2_dry");
    }
    {
        RenderTarget f(1920, 1080);
        Canvas2D c(f);
        Put(c, "bg/bg_salon", {960, 540});
        DrawMiro(c, layout, stage1, 1.0f, MiroLook{.eyes = "curious", .strandColors = {1, -1, -1}});
        const auto& st = layout["strands"][1];
        const Vec2f o = Offset(st["offset"]);
        // Repeats the placement DrawMiro uses for strand 1 at scale 1, so the line lands on the
        // strand itself.
        Put(c, "character/miro_strand_1_line", {stage1.x + o.x, stage1.y - o.y});
        // Tinted with colour 1, matching the strand already painted above and the button marked as
        // selected below.
        Put(c, "fx/fx_paint_splash", {stage1.x - 250, stage1.y - 400}, 0.6f, Hex(kColorHex[1]));
        c.DrawSliced(Get("stage3/panel_colors"), engine::RectF{1440, 60, 220, 960});
        for (int k = 0; k < 7; ++k) Put(c, "stage3/btn_color_" + std::to_string(k), {1550, 160.0f + k * 130}, 0.8f);
        // Button 1 is at y = 160 + 130 = 290; drawn after the loop so that the mark lies on top of
        // it.
        Put(c, "stage3/btn_color_selected", {1550, 290}, 0.8f);
        Put(c, "ui/btn_check", {1780, 920});
        Put(c, "ui/hand_up", {1640, 420});
        SaveMockup(f, "stage3_colour");
    }
    {
        RenderTarget f(1920, 1080);
        Canvas2D c(f);
        Put(c, "bg/bg_boutique", {960, 540});
        DrawMiro(c, layout, Screen(-560, 85), 0.75f,
                 MiroLook{.body = "sailor", .arms = true, .eyes = "happy", .mouth = "open", .strandColors = {1, 3, 5}, .accessories = {"crown"}});
        Put(c, "fx/fx_poof", Screen(-560, 380), 0.8f);
        c.DrawSliced(Get("stage4/panel_items"), engine::RectF{1100, 180, 760, 820});
        Put(c, "stage4/page_acsr_selected", Screen(600 - 150, 440));
        Put(c, "stage4/page_clothes_idle", Screen(600 + 70, 440));
        const char* names[] = {"crown", "necklace", "bow", "flowers", "glasses", "bunny", "scarf"};
        for (int i = 0; i < 7; ++i) {
            // Three to a row, 220 px apart both ways: item 4 is at (1450, 550), and item 6 stands
            // alone in the third row.
            const Vec2f p{1230.0f + (i % 3) * 220, 330.0f + (i / 3) * 220};
            Put(c, i == 0 ? "stage4/btn_item_selected" : "stage4/btn_item", p);
            Put(c, std::string("stage4/thumb_acsr_") + names[i], p);
        }
        Put(c, "ui/btn_check", {1780, 920});
        SaveMockup(f, "stage4_dress");
    }
    {
        RenderTarget f(1920, 1080);
        Canvas2D c(f);
        Put(c, "bg/bg_ending", {960, 540});
        Put(c, "bg/ending_lights", {960, 0});
        DrawMiro(c, layout, Screen(0, 60), 0.75f,
                 MiroLook{.body = "princess", .arms = true, .eyes = "happy", .mouth = "open", .strandColors = {6, 3, 1}, .accessories = {"flowers"}});
        // Comes after Miro so that the confetti falls in front, while the lights were drawn
        // behind.
        Put(c, "bg/ending_confetti", {960, 540});
        Put(c, "fx/fx_heart", Screen(-260, 300));
        Put(c, "fx/fx_star", Screen(260, 340));
        Put(c, "fx/fx_note", Screen(300, 120));
        Put(c, "ui/btn_check", {1780 , 920});
        SaveMockup(f, "ending");
    }
}


/// Width and height of the part of a sprite that can be seen (alpha above half).
std::pair<int, int> VisibleSize(const engine::Sprite& s) {
    const auto px = Pixels(s);
    const int w = s.Rect().w;
    // The box starts inside out so that the first visible pixel sets all four edges. With no
    // visible pixel the result is negative, {-w, -h}, which fails any minimum size.
    int x0 = w, y0 = s.Rect().h, x1 = -1, y1 = -1;
    for (size_t i = 0; i < px.size(); ++i) {
        if (px[i].a < 128) continue;
        const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // Both edges are inclusive, hence the + 1: columns 10 to 129 are 120 wide.
    return {x1 - x0 + 1, y1 - y0 + 1};
}

TEST(MiroArt, TouchTargetsAreBigForSmallFingersAndColourButtonsShowTheirColour) {
    // At the 1920x1080 reference, drawn at their own size.
    std::vector<std::string> targets = {"ui/btn_check", "ui/btn_check_pressed", "ui/btn_skip", "stage4/btn_item",
                                        "stage4/page_acsr_idle", "stage4/page_clothes_idle", "stage1/tool_shampoo",
                                        "stage1/tool_shower", "stage2/tool_dryer_basic", "stage2/tool_dryer_fast"};
    for (int k = 0; k < 7; ++k) targets.push_back("stage3/btn_color_" + std::to_string(k));
    for (int i = 0; i < 3; ++i) targets.push_back("character/miro_strand_" + std::to_string(i) + "_natural");
    for (const auto& name : targets) {
        const auto [w, h] = VisibleSize(Get(name));
        // The shorter visible side counts, so transparent padding around a picture cannot make a
        // target pass.
        EXPECT_GE(std::min(w, h), 120) << name << " is " << w << "x" << h;
    }
    for (int k = 0; k < 7; ++k) {
        const auto& b = Get("stage3/btn_color_" + std::to_string(k));
        // Compares exactly, alpha included, so the button's face must be flat, opaque table colour
        // at this point, 20 px below the centre.
        EXPECT_EQ(At(b, b.Rect().w / 2, b.Rect().h / 2 + 20), Hex(kColorHex[k])) << "colour button " << k;
    }
    // The tutorial hand is placed 150 px right of and below its target: the fingertip must be there.
    for (const char* hand : {"ui/hand_up", "ui/hand_down"}) {
        const auto& s = Get(hand);
        // The pivot is the point placed 150 px right of and below the target, so the target is the
        // pivot less 150 on both axes: a pivot at (200, 220) puts it at (50, 70).
        const Vec2f tip = s.PivotPixels() - Vec2f{150, 150};
        int ink = 0;
        // Counts nearly opaque pixels in the 29x29 square around that point. More than 60 of the
        // 841 must be filled, which leaves the fingertip's shape free but rejects empty space.
        for (int dy = -14; dy <= 14; ++dy)
            for (int dx = -14; dx <= 14; ++dx) ink += At(s, static_cast<int>(tip.x) + dx, static_cast<int>(tip.y) + dy).a > 200;
        EXPECT_GT(ink, 60) << hand << ": no finger at the target";
    }
}

}  // namespace
