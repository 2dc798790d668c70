// The ending's photo: where pictures go, the album's bound, and a picture of the stage that leaves
// the game's controls out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "app/GameRegistration.h"
#include "game/photo/MakeoverPhoto.h"
#include "platform/Application.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/Template.h"
#include "platform/World.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"

using namespace engine;
using Tamsel::Dev::MakeoverPhoto;
namespace fs = std::filesystem;

namespace {

/// Sets (or, with nullopt, unsets) an environment variable for one test and puts it back after.
class Env {
public:
    Env(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~Env() {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class MakeoverPhotoTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        app::RegisterGameComponents();
    }
    testing_support::TempDir home;
};

}  // namespace

TEST_F(MakeoverPhotoTest, PicturesGoWhereTheDesktopKeepsThem) {
    const std::string h = home.str();
    testing_support::WriteFile(home / ".config/user-dirs.dirs",
                               "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    testing_support::WriteFile(home / "other/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/shared pictures\"\n");
    struct Case {
        std::optional<std::string> home, config, pictures;
        std::string expected;
    };
    const Case cases[] = {
        {h, std::nullopt, "/data/pics", "/data/pics"},                 // the variable wins
        {h, std::nullopt, "relative/pics", h + "/Bilder"},             // a relative one means nothing
        {h, std::nullopt, std::nullopt, h + "/Bilder"},                // the desktop's file, $HOME expanded
        {h, h + "/other", std::nullopt, "/srv/shared pictures"},       // ... found through XDG_CONFIG_HOME
        {h, h + "/none", std::nullopt, h + "/Pictures"},               // no file: the usual folder
        {std::nullopt, std::nullopt, std::nullopt, ""},                // no home: no pictures folder
    };
    for (const Case& c : cases) {
        Env a("HOME", c.home), b("XDG_CONFIG_HOME", c.config), p("XDG_PICTURES_DIR", c.pictures);
        EXPECT_EQ(MakeoverPhoto::PicturesDirectory().string(), c.expected)
            << "HOME=" << c.home.value_or("-") << " XDG_CONFIG_HOME=" << c.config.value_or("-")
            << " XDG_PICTURES_DIR=" << c.pictures.value_or("-");
    }
}

TEST_F(MakeoverPhotoTest, TheAlbumKeepsTheLastFiftyAndThePicturesFolderKeepsThemAll) {
    Env p("XDG_PICTURES_DIR", (home / "pics").string());
    RenderTarget frame(8, 6);
    frame.Clear(Rgba{200, 40, 90, 255});
    const std::time_t start = 1766664000;  // 2025-12-25, noon UTC
    for (int i = 0; i < 52; ++i) ASSERT_FALSE(MakeoverPhoto::Keep(frame, MakeoverPhoto::FileName(start + i)).empty());
    // A second photo in the same second gets a name of its own.
    const std::string again = MakeoverPhoto::Keep(frame, MakeoverPhoto::FileName(start + 51));
    EXPECT_NE(again.find("_2.png"), std::string::npos) << again;

    const auto pictures = Names(home / "pics" / "Makeover");
    const auto album = Names(fs::path(Application::persistentDataPath()) / MakeoverPhoto::ALBUM_FOLDER);
    EXPECT_EQ(pictures.size(), 53u);
    ASSERT_EQ(album.size(), 50u);
    // The oldest went; the newest (and the same-second one) stayed.
    EXPECT_EQ(album.front(), MakeoverPhoto::FileName(start + 3));
    EXPECT_EQ(album.back(), fs::path(again).filename().string());
    auto t = Texture::LoadFile(again);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), 8);
    EXPECT_EQ(UnpremultiplyPixel(t->At(3, 3)).r, 200);
}

TEST_F(MakeoverPhotoTest, ThePhotoShowsTheStageWithoutTheButtons) {
    Env p("XDG_PICTURES_DIR", (home / "pics").string());
    // A blue scene behind, a green interface canvas in front (the game's buttons), a check button.
    GameObject* camera = GameObject::Create("Main Camera");
    auto* cam = camera->AddComponent<Camera>();
    cam->backgroundColor = Color{0, 0, 1, 1};
    cam->orthographicSize = 5.4f;
    camera->tag = "MainCamera";
    Template ui("GameUI", "ui.json", Json::parse(R"({"name": "GameUI", "rect": {}, "components": [
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingLayerName": "UI"}],
      "children": [{"name": "buttons", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    "components": [{"type": "Image", "color": "#00FF00"}]}]})"));
    GameObject* gameUI = ui.Instantiate();
    GameObject* check = GameObject::Create("btn_check");
    check->AddComponent<BoxCollider2D>();
    MakeoverPhoto* photo = MakeoverPhoto::ShowBeside(*check);
    ASSERT_NE(photo, nullptr);
    RunFrames(2);
    EXPECT_EQ(SceneRenderer::Get()->Render().ReadPixel(5, 5).g, 255);  // the screen shows the green

    ASSERT_TRUE(photo->TakePhoto()) << LogText();
    EXPECT_FALSE(photo->TakePhoto());  // one photo at a time
    // The interface is back at once, and the flash covers the screen for a moment.
    EXPECT_TRUE(gameUI->GetComponent<Canvas>()->enabled());
    RunFrames(1);
    EXPECT_GT(SceneRenderer::Get()->Render().ReadPixel(5, 5).r, 200);
    // The picture is written on a thread and kept by the time the flash has faded.
    RunFor(1.0);
    EXPECT_FALSE(photo->busy());
    EXPECT_EQ(SceneRenderer::Get()->Render().ReadPixel(5, 5).g, 255);
    const std::string file = photo->lastPhoto();
    ASSERT_FALSE(file.empty()) << LogText();
    EXPECT_EQ(fs::path(file).parent_path(), home / "pics" / "Makeover");
    auto t = Texture::LoadFile(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), Screen::width);
    EXPECT_EQ(t->Height(), Screen::height);
    for (auto [x, y] : {std::pair{5, 5}, {Screen::width / 2, Screen::height / 2}, {Screen::width - 5, Screen::height - 5}}) {
        const Rgba c = UnpremultiplyPixel(t->At(x, y));
        EXPECT_EQ(c.g, 0) << x << "," << y;
        EXPECT_EQ(c.b, 255) << x << "," << y;
    }
    EXPECT_TRUE(HasLineContaining("[Photo] saved " + file)) << LogText();
}

TEST_F(MakeoverPhotoTest, APhotoStillBeingWrittenWhenTheEndingGoesIsKeptWhole) {
    Env p("XDG_PICTURES_DIR", (home / "pics").string());
    GameObject* check = GameObject::Create("btn_check");
    check->AddComponent<BoxCollider2D>();
    MakeoverPhoto* photo = MakeoverPhoto::ShowBeside(*check);
    ASSERT_NE(photo, nullptr);
    RunFrames(1);
    ASSERT_TRUE(photo->TakePhoto());
    DestroyImmediate(&photo->gameObject());
    const auto kept = Names(home / "pics" / "Makeover");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(Texture::LoadFile((home / "pics" / "Makeover" / kept.front()).string()));
    EXPECT_EQ(Names(fs::path(Application::persistentDataPath()) / MakeoverPhoto::ALBUM_FOLDER), kept);
}
