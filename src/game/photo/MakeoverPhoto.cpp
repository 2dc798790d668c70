#include "game/photo/MakeoverPhoto.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "game/photo/UserDirs.h"
#include "media/OzSoundManager.h"
#include "platform/Application.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Debug.h"
#include "platform/AtomicFile.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Tamsel::Dev {

namespace fs = std::filesystem;
using engine::Debug;

namespace {

constexpr float kFlashSeconds = 0.4f;
/// Room between the check button and the camera button, in screen pixels at 1080 lines.
constexpr float kGap = 40.f;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

/// XDG_PICTURES_DIR from a user-dirs.dirs file, of which a bounded part is read.
std::string FromUserDirs(const fs::path& file, const std::string& home) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string text(UserDirs::kMaxBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return UserDirs::PicturesFrom(text, home);
}

/// The screen rectangle of a 2D collider, through the main camera.
std::optional<engine::Rect> ScreenRectOf(engine::GameObject& go) {
    auto* col = go.GetComponent<engine::Collider2D>();
    engine::Camera* cam = engine::Camera::main();
    if (!col || !cam) return std::nullopt;
    const engine::Rect b = col->bounds();
    const engine::Vector3 a = cam->WorldToScreenPoint({b.xMin(), b.yMin(), 0});
    const engine::Vector3 c = cam->WorldToScreenPoint({b.xMax(), b.yMax(), 0});
    return engine::Rect{std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
}

/// Whole-file read; the file is our own PNG of a moment ago.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// A name that is not taken yet in any of `dirs`: the name, else "_2", "_3", ... before ".png".
std::string FreeName(const std::string& name, const std::vector<fs::path>& dirs) {
    const std::string stem = name.substr(0, name.size() - 4);
    for (int n = 1; n < 1000; ++n) {
        std::string candidate = n == 1 ? name : stem + "_" + std::to_string(n) + ".png";
        bool taken = false;
        for (const fs::path& d : dirs) taken = taken || fs::exists(d / candidate);
        if (!taken) return candidate;
    }
    return name;
}

}  // namespace

// ---- placing and pressing ------------------------------------------------------------------

MakeoverPhoto* MakeoverPhoto::ShowBeside(engine::GameObject& check) {
    auto t = engine::Resources::Load<engine::Template>(TEMPLATE_PATH);
    if (!t) {
        Debug::LogError(std::string("[Exception] no photo template at '") + TEMPLATE_PATH + "'");
        return nullptr;
    }
    engine::GameObject* go = t->Instantiate();
    auto* photo = go ? go->GetComponent<MakeoverPhoto>() : nullptr;
    if (!photo) {
        Debug::LogError(std::string("[Exception] ") + TEMPLATE_PATH + " has no MakeoverPhoto");
        return nullptr;
    }
    photo->m_check = &check;
    photo->Place();
    return photo;
}

void MakeoverPhoto::Awake() {
    if (engine::Transform* b = transform().Find("btn_photo")) m_button = &b->gameObject();
    if (engine::Transform* f = transform().Find("flash")) m_flash = &f->gameObject();
    if (m_flash) m_flash->SetActive(false);
    if (!m_button) {
        Debug::LogError("[Exception] the photo canvas has no 'btn_photo'");
        return;
    }
    if (auto* button = m_button->GetComponent<engine::Button>()) {
        engine::Ref<MakeoverPhoto> self(this);
        button->onClick.AddListener([self] {
            if (self) self->TakePhoto();
        });
    }
}

void MakeoverPhoto::Update() { Place(); }

void MakeoverPhoto::Place() {
    // The check button moves into its ending place and may still be animating in: the camera
    // button follows it, left of it, at the same height.
    auto* rect = m_button ? dynamic_cast<engine::RectTransform*>(&m_button->transform()) : nullptr;
    auto* canvas = GetComponent<engine::Canvas>();
    if (!rect || !canvas || !m_check || !m_check->activeInHierarchy()) return;
    auto check = ScreenRectOf(*m_check);
    if (!check) return;
    const float scale = canvas->scaleFactor > 0 ? canvas->scaleFactor : 1.f;
    const engine::Vector2 size = rect->sizeDelta();
    const engine::Vector2 centre = check->center();
    const float x = centre.x - check->width / 2 - kGap * scale - size.x * scale / 2;
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetAnchoredPosition({x / scale, centre.y / scale});
}

bool MakeoverPhoto::TakePhoto() {
    if (m_busy) return false;
    engine::SceneRenderer* renderer = engine::SceneRenderer::Get();
    if (!renderer) return false;
    // One drawing of the stage without the interface: the canvases on the interface layers sit
    // out, then come back before anything else sees them gone.
    const int firstInterfaceLayer = engine::SortingLayerOrder("UI");
    std::vector<engine::Ref<engine::Canvas>> hidden;
    for (engine::Canvas* c : engine::FindObjectsOfType<engine::Canvas>())
        if (c->enabled() && c->isRootCanvas() && c->sortingLayerOrder() >= firstInterfaceLayer) {
            c->SetEnabled(false);
            hidden.emplace_back(c);
        }
    // The writer gets a copy: the renderer draws the next frame into its own target meanwhile.
    auto shot = std::make_shared<const engine::RenderTarget>(renderer->Render());
    for (auto& c : hidden)
        if (c) c->SetEnabled(true);

    m_lastPhoto.clear();
    m_writer.Start([this, shot, name = FileName(std::time(nullptr))] { m_written = Keep(*shot, name); });
    Util::OzSoundManager::Instance()->PlaySound(SHUTTER_SOUND, 1.f);
    m_busy = true;
    StartRoutine(Flash());
    return true;
}

engine::Routine MakeoverPhoto::Flash() {
    if (m_button) engine::Tween::PunchScale(m_button->transform(), {0.25f, 0.25f, 0}, 0.3f);
    auto* image = m_flash ? m_flash->GetComponent<engine::Image>() : nullptr;
    if (m_flash) m_flash->SetActive(true);
    for (float t = 0; t < kFlashSeconds; t += engine::Time::deltaTime) {
        if (image) image->color.a = 1.f - t / kFlashSeconds;
        co_await engine::NextFrame{};
    }
    if (m_flash) m_flash->SetActive(false);
    // A window never waits on the writer; the simulated clock takes the photo here, at one point.
    if (!engine::Application::isHeadless)
        while (!m_writer.done()) co_await engine::NextFrame{};
    FinishWriting();
    m_busy = false;
}

void MakeoverPhoto::FinishWriting() {
    m_writer.Wait();
    m_lastPhoto = std::move(m_written);
    m_written.clear();
    if (!m_lastPhoto.empty()) Debug::Log("[Photo] saved " + m_lastPhoto);
}

// ---- where pictures go -----------------------------------------------------------------------

fs::path MakeoverPhoto::PicturesDirectory() {
    if (std::string dir = Env("XDG_PICTURES_DIR"); !dir.empty() && dir.front() == '/') return dir;
    const std::string home = Env("HOME");
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') config = home.empty() ? std::string() : home + "/.config";
    if (!config.empty())
        if (std::string dir = FromUserDirs(fs::path(config) / "user-dirs.dirs", home); !dir.empty()) return dir;
    if (home.empty()) return {};
    return fs::path(home) / "Pictures";
}

std::string MakeoverPhoto::FileName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    std::strftime(text, sizeof text, "Makeover_%Y-%m-%d_%H-%M-%S.png", &local);
    return text;
}

std::string MakeoverPhoto::Keep(const engine::RenderTarget& frame, const std::string& name) {
    const fs::path album = fs::path(engine::Application::persistentDataPath()) / ALBUM_FOLDER;
    const fs::path pictures = PicturesDirectory();
    const fs::path folder = pictures.empty() ? fs::path() : pictures / "Makeover";
    std::error_code ec;
    fs::create_directories(album, ec);
    if (ec) {
        Debug::LogError("[Photo] cannot make the album folder " + album.string() + ": " + ec.message());
        return {};
    }
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) Debug::LogError("[Photo] cannot make the pictures folder " + folder.string() + ": " + ec.message());
    }
    const bool toPictures = !folder.empty() && !ec;
    std::vector<fs::path> dirs{album};
    if (toPictures) dirs.push_back(folder);
    const std::string file = FreeName(name, dirs);

    // Encoded once beside the album, then written into place in both folders.
    const fs::path encoded = album / (".photo-" + std::to_string(::getpid()) + ".png");
    if (!frame.SavePng(encoded.string())) return {};
    const std::string png = ReadAll(encoded);
    fs::remove(encoded, ec);
    if (png.empty()) return {};

    std::string kept, why;
    if (toPictures && engine::WriteFileAtomically(folder / file, png, &why)) kept = (folder / file).string();
    else if (toPictures) Debug::LogError("[Photo] cannot write " + (folder / file).string() + ": " + why);
    if (engine::WriteFileAtomically(album / file, png, &why)) {
        if (kept.empty()) kept = (album / file).string();
        TrimAlbum(album, ALBUM_SIZE);
    } else {
        Debug::LogError("[Photo] cannot write " + (album / file).string() + ": " + why);
    }
    return kept;
}

void MakeoverPhoto::TrimAlbum(const fs::path& album, int keep) {
    std::vector<fs::path> photos;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(album, ec)) {
        const std::string n = e.path().filename().string();
        if (e.is_regular_file() && n.rfind("Makeover_", 0) == 0 && e.path().extension() == ".png")
            photos.push_back(e.path());
    }
    if (static_cast<int>(photos.size()) <= keep) return;
    // The names are date-times, so their order is the order they were taken; a second photo of
    // the same second ("_2") sorts after the first.
    std::sort(photos.begin(), photos.end());
    for (size_t i = 0; i + static_cast<size_t>(keep) < photos.size(); ++i) fs::remove(photos[i], ec);
}

}  // namespace Tamsel::Dev
