#include "shell/boot/TitleScene.h"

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
#include "platform/Time.h"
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

    const auto startTime = static_cast<float>(engine::Time::time);
    s_startTime = startTime;
    // The catalogue comes up in the background; the menu's downloads check it again themselves.
    Addressable::AddressableManager::Instance()->AddressableInit();
    co_await engine::NextFrame{};

    co_await Util::Patcher::OzPatcherModule::OzPatchInit();
    s_patchedTime = engine::Time::time;
    PreloadSceneArt(SceneController::MAIN_SCENE);

    // A full extra wait, not the rest of it: a quick start still shows the title for a while.
    if (engine::Time::time - startTime < MIN_TITLE_SECONDS) co_await engine::Seconds{MIN_TITLE_SECONDS};

    RefreshAccount();
    s_handOverTime = engine::Time::time;
    Util::OzNativePopupController::ShowPermissionNotice();
}

void TitleScene::PreloadSceneArt(const std::string& sceneName) {
    const auto text = engine::Resources::ReadFile(engine::Resources::Root() + "/Scenes/" + sceneName + ".json");
    if (!text) return;
    const engine::Json scene = engine::Json::parse(*text, nullptr, false);
    std::vector<std::string> names;
    auto collect = [&names](const engine::Json& j, auto& self) -> void {
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                if ((it.key() == "sprite" || it.key() == "icons") && (it->is_string() || it->is_array())) {
                    if (it->is_string()) names.push_back(it->get<std::string>());
                    else
                        for (const auto& s : *it)
                            if (s.is_string()) names.push_back(s.get<std::string>());
                } else {
                    self(*it, self);
                }
            }
        } else if (j.is_array()) {
            for (const auto& e : j) self(e, self);
        }
    };
    collect(scene, collect);
    for (const std::string& name : names)
        if (auto sprite = engine::Resources::Load<engine::Sprite>(name)) s_preloaded.push_back(std::move(sprite));
}

}  // namespace Tamsel::Dev
