#include "shell/boot/TitleScene.h"


#include "content/AddressableManager.h"
#include "content/OzPatcherModule.h"
#include "content/OzResourceLoader.h"
#include "media/OzSoundManager.h"
#include "platform/LoadContext.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/SpritePreload.h"
#include "shell/SceneController.h"
#include "platform/StaticCoroutine.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/Application.h"
#include "platform/BackgroundJob.h"
#include "platform/render/SpriteAssets.h"
#include "platform/audio/AudioClip.h"
#include "platform/device/Device.h"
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

namespace {

// The title's music and voice, read and decoded on a thread of their own: together they take
// longer than a frame.
struct TitleSounds {
    std::vector<std::pair<std::string, std::string>> items;  // resource path, its file
    std::vector<std::shared_ptr<const engine::AudioClip>> made;
    engine::BackgroundJob job;

    /// Asks for `path` as OzResourceLoader::Load would find it in `language`; a sound made from a
    /// descriptor is left to that load.
    void Add(const std::string& path, engine::SystemLanguage language) {
        const std::string variant = Util::OzResourceLoader::CombineResourcePath(path, language);
        const std::string resource = engine::Resources::FileFor<engine::AudioClip>(variant).empty() ? path : variant;
        std::string file = engine::Resources::FileFor<engine::AudioClip>(resource);
        if (file.ends_with(".wav") || file.ends_with(".ogg")) items.emplace_back(resource, std::move(file));
    }
    void Start() {
        made.resize(items.size());
        job.Start([this] {
            for (std::size_t i = 0; i < items.size(); ++i) {
                const auto& [resource, file] = items[i];
                const std::string name = resource.substr(resource.find_last_of('/') + 1);
                made[i] = file.ends_with(".wav") ? engine::AudioClip::LoadWav(file, name)
                                                 : engine::AudioClip::LoadOgg(file, name);
            }
        });
    }
    /// Keeps what was made with the resources, where the sound manager's loads find it.
    void Adopt() {
        job.Wait();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (made[i]) engine::Resources::Adopt<engine::AudioClip>(items[i].first, made[i]);
    }
};

}  // namespace

engine::Routine TitleScene::CorInitProject(engine::Ref<TitleScene> title) {
    RefreshAccount();
    if (title && title->m_titleCover) title->m_titleCover->gameObject().SetActive(true);
    const std::string bgm = std::string(kCommonSounds) + "bgm_main";
    const std::string voice = std::string(kCommonSounds) + "wub_title";
    const engine::SystemLanguage spoken = Util::OzLanguageManager::ContentsLanguage();
    auto sounds = std::make_unique<TitleSounds>();
    sounds->Add(bgm, engine::Device::Current().systemLanguage);
    sounds->Add(voice, spoken);
    sounds->Start();
    // The cover is drawn while the music is made, which must not keep the first picture off the
    // screen. In a window the title waits frames for it; a run on the simulated clock takes it at
    // the next frame, so its frames never depend on the thread.
    co_await engine::NextFrame{};
    if (!engine::Application::isHeadless)
        while (!sounds->job.done()) co_await engine::NextFrame{};
    sounds->Adopt();

    auto* sound = Util::OzSoundManager::Instance();
    sound->PlayBGM(bgm, 1.0f);
    sound->PlayVoice(Util::OzResourceLoader::Load<engine::AudioClip>(voice, spoken), 1.0f);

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
    // The lettering only the main thread can make is made a few milliseconds a frame there.
    if (!engine::Application::isHeadless) {
        while (!IsArtPreloaded()) co_await engine::NextFrame{};
        while (!FinishPreloadingArt(kLetteringSliceSeconds)) co_await engine::NextFrame{};
    }
    FinishPreloadingArt();

    RefreshAccount();
    s_handOverTime = engine::Time::time;
    Util::OzNativePopupController::ShowPermissionNotice();
}

namespace {

engine::SpritePreload& Preloader() {
    static engine::SpritePreload preloader;
    return preloader;
}

}  // namespace

void TitleScene::StartPreloadingArt(const std::vector<std::string>& files) {
    std::vector<std::string> names;
    for (const std::string& file : files) {
        if (file.empty()) continue;
        if (const auto text = engine::Resources::ReadFile(file))
            engine::SpritePreload::CollectSpriteNames(engine::Json::parse(*text, nullptr, false), names);
    }
    Preloader().Start(names);
}

bool TitleScene::IsArtPreloaded() { return Preloader().ThreadsDone(); }

bool TitleScene::FinishPreloadingArt(double seconds) {
    engine::SpritePreload& preloader = Preloader();
    const bool done = preloader.Finish(seconds);
    for (auto& sprite : preloader.TakeKept()) s_preloaded.push_back(std::move(sprite));
    return done;
}

}  // namespace Tamsel::Dev
