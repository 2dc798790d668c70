#include "shell/boot/TitleScene.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <thread>

#include "content/AddressableManager.h"
#include "content/OzPatcherModule.h"
#include "content/OzResourceLoader.h"
#include "media/OzSoundManager.h"
#include "platform/LoadContext.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "shell/SceneController.h"
#include "platform/StaticCoroutine.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/Application.h"
#include "platform/render/SpriteAssets.h"
#include "platform/audio/AudioClip.h"
#include "services/device/OzLanguageManager.h"
#include "services/device/OzNativePopupController.h"

namespace Tamsel::Dev {

namespace {
constexpr const char* kCommonSounds = "Common/Sounds/";
}  // namespace

void TitleScene::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("m_titleCover")) ctx.Reference(data["m_titleCover"], m_titleCover);
}

void TitleScene::Awake() {
    if (!m_titleCover) {
        engine::Debug::LogError("[Exception] the title has no cover");
        return;
    }
    const engine::SystemLanguage language = Util::OzLanguageManager::ContentsLanguage();
    const int chosen = language == engine::SystemLanguage::Korean ? 2 : language == engine::SystemLanguage::Spanish ? 1 : 0;
    engine::Transform& cover = m_titleCover->transform();
    // Children 0 to 2 are the cover art per language; any further ones show in every language.
    for (int i = 0; i < cover.childCount() && i < 3; ++i) cover.GetChild(i)->gameObject().SetActive(i == chosen);
    m_titleCover->gameObject().SetActive(false);
}

void TitleScene::Start() {
    // The boot must not end with the title's scene: it runs on the process-wide runner.
    StaticCoroutine::StartStaticCoroutine(CorInitProject(this));
    if (!transform().parent()) engine::DontDestroyOnLoad(gameObject());
}

void TitleScene::RefreshAccount() {
    if (s_refreshToken)
        s_refreshToken();
    else
        engine::Debug::Log("[Debug] account: no session");
    if (s_writeStatus)
        s_writeStatus();
    else
        engine::Debug::Log("[Debug] account status: no session");
}

engine::Routine TitleScene::CorInitProject(engine::Ref<TitleScene> title) {
    RefreshAccount();
    if (title && title->m_titleCover) title->m_titleCover->gameObject().SetActive(true);
    // The cover is drawn before the music is made: the title's music is synthesized when it is
    // first loaded, and that must not keep the first picture off the screen.
    co_await engine::NextFrame{};

    auto* sound = Util::OzSoundManager::Instance();
    sound->PlayBGM(std::string(kCommonSounds) + "bgm_main", 1.0f);
    sound->PlayVoice(Util::OzResourceLoader::Load<engine::AudioClip>(std::string(kCommonSounds) + "wub_title",
                                                                     Util::OzLanguageManager::ContentsLanguage()),
                     1.0f);

    // The menu's and the loading screen's pictures are made while the title holds.
    const std::string loadingCanvas = engine::Resources::FileFor<engine::Template>(SceneController::LOADING_CANVAS_PATH);
    StartPreloadingArt({engine::Resources::Root() + "/Scenes/" + SceneController::MAIN_SCENE + ".json", loadingCanvas});

    const auto startTime = static_cast<float>(engine::Time::time);
    s_startTime = startTime;
    // The catalogue comes up in the background; the menu's downloads check it again themselves.
    Addressable::AddressableManager::Instance()->AddressableInit();
    co_await engine::NextFrame{};

    co_await Util::Patcher::OzPatcherModule::OzPatchInit();
    s_patchedTime = engine::Time::time;

    // A full extra wait, not the rest of it: a quick start still shows the title for a while.
    if (engine::Time::time - startTime < MIN_TITLE_SECONDS) co_await engine::Seconds{MIN_TITLE_SECONDS};
    // In a window the title goes on moving until the pictures are made; a run on the simulated
    // clock waits for them at this one point, so that its frames never depend on the threads.
    if (!engine::Application::isHeadless)
        while (!IsArtPreloaded()) co_await engine::NextFrame{};
    FinishPreloadingArt();

    RefreshAccount();
    s_handOverTime = engine::Time::time;
    Util::OzNativePopupController::ShowPermissionNotice();
}

namespace {

// The pictures being made for the title's preload: names in the order the files give them, each
// made once by whichever thread takes it.
struct ArtPreload {
    std::vector<std::pair<std::string, std::string>> items;  // resource path, its file
    // made[i] is written once, by one thread; empty: only the main thread can make it.
    std::vector<std::optional<engine::SpritePtr>> made;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    std::atomic<bool> cancel{false};
};

struct ArtPreloader {
    std::shared_ptr<ArtPreload> run;
    std::vector<std::thread> threads;

    void Join() {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        threads.clear();
    }
    void Stop() {
        if (run) run->cancel.store(true);
        Join();
        run.reset();
    }
    ~ArtPreloader() { Stop(); }
};

ArtPreloader& Preloader() {
    static ArtPreloader preloader;
    return preloader;
}

void CollectSpriteNames(const engine::Json& j, std::vector<std::string>& names) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if ((it.key() == "sprite" || it.key() == "icons") && (it->is_string() || it->is_array())) {
                if (it->is_string()) names.push_back(it->get<std::string>());
                else
                    for (const auto& s : *it)
                        if (s.is_string()) names.push_back(s.get<std::string>());
            } else {
                CollectSpriteNames(*it, names);
            }
        }
    } else if (j.is_array()) {
        for (const auto& e : j) CollectSpriteNames(e, names);
    }
}

void MakeArt(const std::shared_ptr<ArtPreload>& run) {
    for (;;) {
        const std::size_t i = run->next.fetch_add(1);
        if (i >= run->items.size() || run->cancel.load()) return;
        run->made[i] = engine::LoadSpriteFileOffMainThread(run->items[i].second);
        run->finished.fetch_add(1);
    }
}

}  // namespace

void TitleScene::StartPreloadingArt(const std::vector<std::string>& files) {
    ArtPreloader& preloader = Preloader();
    preloader.Stop();
    auto run = std::make_shared<ArtPreload>();
    std::set<std::string> seen;
    for (const std::string& file : files) {
        if (file.empty()) continue;
        const auto text = engine::Resources::ReadFile(file);
        if (!text) continue;
        std::vector<std::string> names;
        CollectSpriteNames(engine::Json::parse(*text, nullptr, false), names);
        for (std::string& name : names) {
            if (!seen.insert(name).second) continue;
            std::string found = engine::Resources::FileFor<engine::Sprite>(name);
            if (!found.empty()) run->items.emplace_back(std::move(name), std::move(found));
        }
    }
    run->made.resize(run->items.size());
    preloader.run = run;
    // A few threads, and fewer than the cores, so that the title keeps moving meanwhile.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>(run->items.size(), std::min(3u, cores - 1));
    for (std::size_t i = 0; i < threads; ++i) preloader.threads.emplace_back([run] { MakeArt(run); });
}

bool TitleScene::IsArtPreloaded() {
    const auto& run = Preloader().run;
    return !run || run->finished.load() == run->items.size();
}

void TitleScene::FinishPreloadingArt() {
    ArtPreloader& preloader = Preloader();
    if (!preloader.run) return;
    preloader.Join();
    const std::shared_ptr<ArtPreload> run = std::move(preloader.run);
    for (std::size_t i = 0; i < run->items.size(); ++i) {
        const std::string& name = run->items[i].first;
        // One that did not load has said why already.
        engine::SpritePtr sprite = !run->made[i] ? engine::Resources::Load<engine::Sprite>(name)
                                   : *run->made[i] ? engine::Resources::Adopt<engine::Sprite>(name, *run->made[i])
                                                   : nullptr;
        if (sprite) s_preloaded.push_back(std::move(sprite));
    }
}

}  // namespace Tamsel::Dev
