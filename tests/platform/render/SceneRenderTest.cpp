#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <typeindex>

#include "TestWorld.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/addressables/AddressableLoaders.h"
#include "platform/device/Device.h"
#include "platform/Screen.h"
#include "platform/native/NativeUI.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Screenshots.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAssets.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

using namespace engine;
using testing_support::WriteFile;

namespace {

std::string Box(int w, int h, const std::string& fill) {
    return R"({"size": [)" + std::to_string(w) + ", " + std::to_string(h) +
           R"(], "layers": [{"type": "rect", "rect": [0, 0, )" + std::to_string(w) + ", " + std::to_string(h) +
           R"(], "fill": ")" + fill + R"("}]})";
}

// A 320x180 screen seen by a camera at (0.2, 0.1) with an orthographic size of
// 0.9: 100 pixels per world unit. Sprites are shape boxes at 100 pixels per unit.
const char* kScene = R"({
  "name": "Fixture",
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0.2, 0.1, -10]},
     "components": [{"type": "Camera", "orthographicSize": 0.9, "backgroundColor": "#102030"}]},
    {"name": "green", "transform": {"position": [-0.8, 0.1, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "Sprites/green", "sortingOrder": 1}]},
    {"name": "red", "transform": {"position": [-1.0, 0.1, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "Sprites/red"}]},
    {"name": "blue", "transform": {"position": [-0.9, 0.1, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "Sprites/blue", "sortingLayerName": "Background",
                     "sortingOrder": 100}]},
    {"name": "tieA", "transform": {"position": [0.7, 0.6, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "Sprites/white", "color": "#FF00FF", "sortingOrder": 5}]},
    {"name": "tieB", "transform": {"position": [0.9, 0.6, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "Sprites/red", "sortingOrder": 5}]},
    {"name": "arrow", "transform": {"position": [1.2, -0.4, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "Sprites/arrow", "flipX": true}]},
    {"name": "hidden", "active": false, "transform": {"position": [0, 0, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "Sprites/red"}]},
    {"name": "disabled", "transform": {"position": [0, 0, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "Sprites/red", "enabled": false}]},
    {"name": "panel", "transform": {"position": [1.2, 0.0, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "Sprites/frame", "drawMode": "Sliced", "size": [0.8, 0.2]}]},
    {"name": "missing", "transform": {"position": [0.2, -0.5, 0]},
     "components": [{"type": "SpriteRenderer", "sprite": "Sprites/nope"}]},
    {"name": "Backdrop", "rect": {},
     "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera", "worldCamera": "Main Camera",
                     "sortingLayerName": "Background", "sortingOrder": 0}],
     "children": [{"name": "left", "rect": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
                   "components": [{"type": "Image", "color": "#404040"}]}]},
    {"name": "Overlay", "rect": {},
     "components": [{"type": "Canvas", "renderMode": "ScreenSpaceOverlay"}],
     "children": [{"name": "bar", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [20, 20],
                                            "anchoredPosition": [240, 140]},
                   "components": [{"type": "Image", "color": "#FF8000"}]},
                  {"name": "label", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [60, 30],
                                              "anchoredPosition": [30, 25]},
                   "components": [{"type": "Text", "text": "Hi", "fontSize": 20, "color": "#FFFFFF"}]}]}
  ]
})";

class SceneRenderTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        // The device profile sets the screen when first asked for (input asks
        // once a window exists); ask now so that it does not undo the size below.
        Device::Current();
        m_savedW = Screen::width;
        m_savedH = Screen::height;
        Screen::width = 320;
        Screen::height = 180;
        WriteFile(m_res / "Sprites/red.sprite.json", Box(40, 40, "#FF0000"));
        WriteFile(m_res / "Sprites/green.sprite.json", Box(40, 40, "#00FF00"));
        WriteFile(m_res / "Sprites/blue.sprite.json", Box(80, 80, "#0000FF"));
        WriteFile(m_res / "Sprites/white.sprite.json", Box(20, 20, "#FFFFFF"));
        WriteFile(m_res / "Sprites/arrow.sprite.json", R"({"size": [40, 20], "layers": [
            {"type": "rect", "rect": [0, 0, 20, 20], "fill": "#FFFF00"},
            {"type": "rect", "rect": [20, 0, 20, 20], "fill": "#000000"}]})");
        WriteFile(m_res / "Sprites/frame.sprite.json",
                  R"({"size": [20, 20], "border": [5, 5, 5, 5], "layers": [{"type": "rect", "rect": [0, 0, 20, 20], "fill": "#00FFFF"}]})");
        WriteFile(m_res / "Scenes/Fixture.json", kScene);
        UseResources(m_res.str());
    }
    void TearDown() override {
        Screenshots::SetDirectory("");
        Screen::width = m_savedW;
        Screen::height = m_savedH;
        TestWorld::TearDown();
    }

    static void ExpectPixel(const RenderTarget& f, int x, int y, Rgba want, const char* what) {
        Rgba got = f.ReadPixel(x, y);
        EXPECT_EQ(got, want) << what << " at (" << x << ", " << y << "): got " << int(got.r) << "," << int(got.g)
                             << "," << int(got.b) << "," << int(got.a);
    }

    testing_support::TempDir m_res;
    int m_savedW = 0, m_savedH = 0;
};

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kMagenta{255, 0, 255, 255};
const Rgba kYellow{255, 255, 0, 255}, kBlack{0, 0, 0, 255}, kGrey{64, 64, 64, 255}, kSky{16, 32, 48, 255};
const Rgba kOrange{255, 128, 0, 255}, kCyan{0, 255, 255, 255};

}  // namespace

TEST_F(SceneRenderTest, SceneFixtureDrawsInSortingOrderThroughTheCamera) {
    const std::string shots = (dataDir() / "shots").string();
    Screenshots::SetDirectory(shots);
    SceneManager::LoadScene("Fixture");
    RunFrames(2);  // activated in the first frame, pictured after its first full frame

    const std::string first = shots + "/0001_scene_Fixture.png";
    ASSERT_EQ(Screenshots::Written(), std::vector<std::string>{first}) << LogText();
    const RenderTarget& f = SceneRenderer::Get()->frame();
    ASSERT_EQ(f.Width(), 320);
    ASSERT_EQ(f.Height(), 180);

    // Order in layer beats hierarchy order: green (order 1) over red where they overlap.
    ExpectPixel(f, 30, 90, kRed, "red alone");
    ExpectPixel(f, 50, 90, kGreen, "green over red");
    // The sorting layer beats the order: blue (Background, 100) stays under both.
    ExpectPixel(f, 15, 90, kBlue, "blue left of red");
    ExpectPixel(f, 85, 90, kBlue, "blue right of green");
    // Same layer and order: the later object in the hierarchy is on top; the tint multiplies.
    ExpectPixel(f, 205, 40, kMagenta, "tinted white");
    ExpectPixel(f, 215, 40, kRed, "tie broken by hierarchy");
    // The mirrored arrow has its yellow half on the right.
    ExpectPixel(f, 250, 140, kBlack, "mirrored arrow, left half");
    ExpectPixel(f, 270, 140, kYellow, "mirrored arrow, right half");
    // A sliced sprite covers its size in world units (0.8 x 0.2 around its centre at (260, 100)).
    ExpectPixel(f, 222, 92, kCyan, "sliced, top-left corner");
    ExpectPixel(f, 297, 107, kCyan, "sliced, bottom-right corner");
    ExpectPixel(f, 260, 100, kCyan, "sliced, centre");
    ExpectPixel(f, 217, 100, kSky, "left of the sliced box");
    ExpectPixel(f, 260, 87, kSky, "above the sliced box");
    ExpectPixel(f, 260, 112, kSky, "below the sliced box");
    // Inactive objects and disabled renderers draw nothing; the camera canvas
    // (Background layer, order 0) lies under every sprite and over the camera's colour.
    ExpectPixel(f, 140, 100, kGrey, "camera canvas where the hidden sprites are");
    ExpectPixel(f, 100, 10, kGrey, "camera canvas");
    ExpectPixel(f, 300, 10, kSky, "camera background");
    // Overlay canvases draw above the world, whatever the sprites' order.
    ExpectPixel(f, 240, 40, kOrange, "overlay image over a sprite");
    int lit = 0;
    for (int y = 140; y < 170; ++y)
        for (int x = 0; x < 60; ++x) lit += f.ReadPixel(x, y) != kGrey;
    EXPECT_GT(lit, 20) << "the overlay text leaves no mark";

    // The unknown sprite: one error line, and the placeholder's checker where it stands.
    EXPECT_EQ(CountLines("[Resources] " + (m_res / "Scenes/Fixture.json").string() +
                         ": /objects/10/components/0: no sprite at 'Sprites/nope'"),
              1)
        << LogText();
    int mentions = 0;
    for (const LogEntry& e : Debug::Captured()) mentions += e.message.find("Sprites/nope") != std::string::npos;
    EXPECT_EQ(mentions, 1) << LogText();
    ExpectPixel(f, 128 + 4, 118 + 4, kMagenta, "placeholder cell");
    ExpectPixel(f, 128 + 12, 118 + 4, kBlack, "placeholder cell");

    // The file holds the frame.
    auto png = Texture::LoadFile(first);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->Width(), 320);
    EXPECT_EQ(UnpremultiplyPixel(png->At(50, 90)), kGreen);
    EXPECT_EQ(UnpremultiplyPixel(png->At(270, 140)), kYellow);

    // A capture asked for by code gets the next number; the reason cannot leave the folder.
    EXPECT_EQ(Screenshots::Capture("stage_Wash"), shots + "/0002_stage_Wash.png");
    EXPECT_EQ(Screenshots::Capture("../up/and away"), shots + "/0003__._up_and_away.png");
    RunFrames(1);
    EXPECT_TRUE(std::filesystem::exists(shots + "/0002_stage_Wash.png"));
    EXPECT_TRUE(std::filesystem::exists(shots + "/0003__._up_and_away.png"));
    EXPECT_EQ(Screenshots::Written().size(), 3u);
}

TEST_F(SceneRenderTest, HeadlessFramesAreDrawnOnlyWhenAskedFor) {
    SceneManager::LoadScene("Fixture");
    RunFrames(3);
    SceneRenderer* r = SceneRenderer::Get();
    ASSERT_TRUE(r);
    // Captures are off and no window is attached: nothing was drawn.
    EXPECT_EQ(r->frame().ReadPixel(300, 10), Rgba::Transparent());
    r->Render();
    EXPECT_EQ(r->frame().ReadPixel(300, 10), kSky);
    EXPECT_EQ(r->stats().sprites, 8);  // every active, enabled renderer with a sprite

    // Moving the camera moves the world on screen: red's centre was at x 40.
    GameObject::Find("Main Camera")->transform().SetPosition({0.4f, 0.1f, -10});
    r->Render();
    ExpectPixel(r->frame(), 15, 90, kRed, "red after the camera moved right by 20 pixels");
}

TEST_F(SceneRenderTest, AnUnchangedPictureIsNotDrawnAgain) {
    SceneManager::LoadScene("Fixture");
    RunFrames(1);
    SceneRenderer* r = SceneRenderer::Get();
    r->Render();
    EXPECT_TRUE(r->frameChanged());
    const std::vector<std::uint32_t> first(r->frame().Pixels(), r->frame().Pixels() + 320 * 180);
    // Scribbling on the frame shows whether a render drew it again.
    const_cast<RenderTarget&>(r->frame()).Pixels()[0] = 0x12345678u;
    const std::uint64_t skipped = r->unchangedFrames();
    r->Render();
    EXPECT_FALSE(r->frameChanged());
    EXPECT_EQ(r->unchangedFrames(), skipped + 1);
    EXPECT_EQ(r->frame().Pixels()[0], 0x12345678u);
    const_cast<RenderTarget&>(r->frame()).Pixels()[0] = first[0];
    // Any change of what is drawn draws the frame again, only where it changed: a tint, then a
    // sprite put back.
    GameObject::Find("red")->GetComponent<SpriteRenderer>()->color = Color(1, 0.5f, 0.5f, 1);
    r->Render();
    EXPECT_TRUE(r->frameChanged());
    EXPECT_GT(r->stats().drawnPixels, 0);
    EXPECT_LT(r->stats().drawnPixels, 320 * 180 / 2);
    GameObject::Find("red")->GetComponent<SpriteRenderer>()->color = Color(1, 1, 1, 1);
    r->Render();
    EXPECT_TRUE(r->frameChanged());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), r->frame().Pixels()));
}

TEST_F(SceneRenderTest, NativeDialogsDrawAboveTheScene) {
    SceneManager::LoadScene("Fixture");
    RunFrames(1);
    const DialogPolicy policy = NativeUI::Policy();
    NativeUI::SetPolicy(DialogPolicy::None);
    SceneRenderer* r = SceneRenderer::Get();
    r->Render();
    const Rgba before = r->frame().ReadPixel(300, 10);
    NativeUI::ShowDialog("Title", "Message", "OK", [] {});
    r->Render();
    EXPECT_EQ(r->stats().dialogs, 1);
    // The backdrop dims what lies outside the panel.
    const Rgba after = r->frame().ReadPixel(300, 10);
    EXPECT_LT(after.b, before.b);
    NativeUI::Clear();
    NativeUI::SetPolicy(policy);
}

TEST_F(SceneRenderTest, AnAttachedWindowGetsEveryFrameLetterboxed) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video driver: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("scene test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    if (!window) GTEST_SKIP() << "no window: " << SDL_GetError();
    SceneManager::LoadScene("Fixture");
    SceneRenderer* r = SceneRenderer::Get();
    ASSERT_TRUE(r->AttachWindow(window));
    RunFrames(1);  // no capture asked for: the window alone makes the frame drawn
    EXPECT_EQ(r->frame().ReadPixel(300, 10), kSky);
    // 320x180 into 640x480: full width, bars above and below.
    EXPECT_EQ(r->presenter()->Viewport(), (PixelRect{0, 60, 640, 360}));
    GameObject::Find("Main Camera")->GetComponent<Camera>()->backgroundColor = Color(1, 1, 1, 1);
    RunFrames(1);
    EXPECT_EQ(r->frame().ReadPixel(300, 10), Rgba::White());
    // A window whose picture did not change is not drawn again.
    RunFrames(1);
    EXPECT_FALSE(r->frameChanged());
    r->DetachWindow();
    EXPECT_EQ(r->presenter(), nullptr);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(SceneRenderTest, SpritesLoadFromBundleBytes) {
    // A PNG made by the renderer itself, and a shape descriptor, as a bundle holds them.
    RenderTarget picture(6, 4);
    picture.Clear({0, 200, 100, 255});
    const auto png = dataDir() / "p.png";
    ASSERT_TRUE(picture.SavePng(png.string()));
    const std::string bytes = testing_support::ReadFile(png);

    const auto* loader = AddressableLoaders::Find(std::type_index(typeid(Sprite)), "sprites/p.png");
    ASSERT_NE(loader, nullptr);
    SpritePtr fromPng = SpriteFromBytes(bytes, "bundle.zip:sprites/p.png");
    ASSERT_TRUE(fromPng);
    EXPECT_EQ(fromPng->Name(), "p");
    EXPECT_EQ(fromPng->Rect(), (PixelRect{0, 0, 6, 4}));
    EXPECT_EQ(UnpremultiplyPixel(fromPng->GetTexture()->At(5, 3)), (Rgba{0, 200, 100, 255}));

    SpritePtr fromShape = SpriteFromBytes(Box(8, 2, "#FF0000"), "bundle.zip:sprites/bar.sprite.json");
    ASSERT_TRUE(fromShape);
    EXPECT_EQ(fromShape->Name(), "bar");
    EXPECT_EQ(fromShape->Rect().w, 8);

    Debug::BeginCapture();
    EXPECT_FALSE(SpriteFromBytes("not a picture", "bundle.zip:sprites/bad.png"));
    EXPECT_EQ(Debug::Captured().size(), 1u) << LogText();
    EXPECT_TRUE(HasLineContaining("bundle.zip:sprites/bad.png")) << LogText();
}
