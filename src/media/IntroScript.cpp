/*
 * Runs the start sequence as a chain of routines. Start works out the path, loads the clip or its
 * artwork, begins loading the next scene with activation held back, and starts PlayVideo.
 * PlayVideo waits for PlayClip or ShowArtwork, then for the policy agreement if none is stored,
 * and last for GoLoadedScene, which lets the scene in. The order matters: GetVideoPath sets
 * isLandscape, which InitVideo reads, and sceneAsync must be set before GoLoadedScene polls it.
 */
#include "media/IntroScript.h"

#include "content/OzResourceLoader.h"
#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"
#include "platform/LoadContext.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/Screen.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"

namespace Tamsel::Util {

namespace {

constexpr const char* kPolicyKey = "policy_agree";

// The intro drawn over the whole screen: the artwork kept whole on a sky-blue ground.
engine::Json ArtworkCanvas() {
    using engine::Json;
    // The ground comes before the art among the children so that the art is drawn over it. The art
    // has no sprite here; ShowArtwork finds the child by its name "art" and sets one, so the two
    // must keep the same name.
    return Json{{"name", "IntroArtwork"},
                {"rect", Json::object()},
                {"components", Json::array({Json{{"type", "Canvas"}, {"renderMode", "ScreenSpaceOverlay"},
                                                 {"sortingLayerName", "UI"}},
                                            Json{{"type", "CanvasScaler"}, {"uiScaleMode", "ScaleWithScreenSize"},
                                                 {"referenceResolution", {1920, 1080}}, {"matchWidthOrHeight", 0.5}}})},
                {"children", Json::array({Json{{"name", "ground"},
                                               {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                                               {"components", Json::array({Json{{"type", "Image"}, {"color", "#7ADEFF"}}})}},
                                          Json{{"name", "art"},
                                               {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                                               {"components", Json::array({Json{{"type", "Image"},
                                                                                {"preserveAspect", true}}})}}})}};
}

}  // namespace

void RegisterIntroComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::ComponentRegistry::Instance().Register<IntroScript>("IntroScript");
}

void IntroScript::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    skipIntro = ctx.Get<bool>(data, "skipIntro", skipIntro);
    nextSceneName = ctx.Get<std::string>(data, "nextSceneName", nextSceneName);
    // Both enums are read as their plain numbers, so 10 in defaltLanguage gives English; the
    // current values serve as fallbacks.
    languageUsage = static_cast<LanguageUsage>(ctx.Get<int>(data, "languageUsage", static_cast<int>(languageUsage)));
    defaltLanguage = static_cast<Language>(ctx.Get<int>(data, "defaltLanguage", static_cast<int>(defaltLanguage)));
}

bool IntroScript::CheckScreenOrientation() const { return engine::Screen::width > engine::Screen::height; }

// Also stores the orientation for InitVideo. A 1920 by 1080 screen gives
// "Intro/Videos/Landscape/1560x720"; a 1080 by 1920 one gives "Intro/Videos/Portrait/720x1560",
// and a square screen counts as portrait.
std::string IntroScript::GetVideoPath() {
    isLandscape = engine::Screen::width > engine::Screen::height;
    return std::string(Video_root) + (isLandscape ? landscape_folder : portrait_folder) +
           (isLandscape ? introName : introNamePortrait);
}

void IntroScript::GoNextSceneImmediately() { engine::SceneManager::LoadSceneAsync(nextSceneName); }

// Starts the load but holds the scene back, so it cannot replace the intro before GoLoadedScene
// allows it.
void IntroScript::LoadNextSceneAsync() {
    sceneAsync = engine::SceneManager::LoadSceneAsync(nextSceneName);
    sceneAsync.SetAllowSceneActivation(false);
}

// Decides what PlayVideo will show: videoPlayer is set here only when there is a clip, and m_art
// only when there is none.
void IntroScript::InitVideo() {
    if (introClip) {
        videoPlayer = GetComponent<engine::VideoPlayer>();
        if (!videoPlayer) videoPlayer = gameObject().AddComponent<engine::VideoPlayer>();
        videoPlayer->SetClip(introClip);
        return;
    }
    // The clip's stand-in: the artwork of the same shape, in the device's language where one exists.
    const std::string path = std::string(Art_root) + (isLandscape ? landscape_folder : portrait_folder) +
                             (isLandscape ? introName : introNamePortrait);
    m_art = OzResourceLoader::Load<engine::Sprite>(path);
}

void IntroScript::Start() {
    // This path loads the next scene without a hold and starts neither the intro nor the
    // agreement.
    if (skipIntro) return GoNextSceneImmediately();
    const std::string path = GetVideoPath();
    introClip = OzResourceLoader::Load<engine::VideoClip>(path);
    InitVideo();
    // Only logged: with neither clip nor artwork, PlayVideo goes straight on to the agreement and
    // the next scene.
    if (!introClip && !m_art) {
        engine::Debug::LogError("인트로 파일 경로가 존재하지 않습니다. : " + path);
    }
    LoadNextSceneAsync();
    StartRoutine(PlayVideo());
}

engine::Routine IntroScript::PlayClip() {
    // A local reference, tested again after each wait because the player may be destroyed between
    // frames.
    engine::Ref<engine::VideoPlayer> player = videoPlayer;
    // Shared with the listener, which may outlive this sequence.
    auto failed = std::make_shared<bool>(false);
    // Added before Prepare, so an error raised while preparing is caught as well and ends the wait
    // below.
    const auto errorListener = player->errorReceived.AddListener([failed](const std::string& message) {
        engine::Debug::LogError("[Intro] the intro clip cannot play: " + message);
        *failed = true;
    });
    player->Prepare();
    while (player && !player->isPrepared() && !*failed) co_await engine::NextFrame{};
    if (player && !*failed) {
        player->Play();
        // The limit counts from the start of playback: a clip started at time 5 is cut off at 25
        // if it is still playing.
        const double limit = engine::Time::time + MAX_CLIP_SECONDS;
        while (player && player->isPlaying() && !*failed && engine::Time::time < limit) co_await engine::NextFrame{};
    }
    if (player) {
        player->errorReceived.RemoveListener(errorListener);
        player->Stop();  // the last picture goes with it
    }
}

engine::Routine IntroScript::ShowArtwork() {
    engine::Template canvas("IntroArtwork", "", ArtworkCanvas());
    engine::GameObject* go = canvas.Instantiate(&transform(), /*keepName=*/true);
    // Kept as a reference, because the object may be gone by the time the wait below ends.
    m_artwork = go;
    if (engine::Transform* art = go->transform().Find("art"))
        if (auto* image = art->gameObject().GetComponent<engine::Image>()) image->sprite = m_art;
    co_await engine::Seconds{INTRO_SECONDS};
    if (auto* art = m_artwork.get()) art->SetActive(false);
}

engine::Routine IntroScript::PlayVideo() {
    co_await engine::NextFrame{};
    if (videoPlayer)
        co_await PlayClip();
    else if (m_art)
        co_await ShowArtwork();
    // The same sky blue as the artwork's ground: #7ADEFF is 122, 222, 255, which divided by 255
    // gives about 0.48, 0.87 and 1. The background therefore keeps its colour when the artwork is
    // hidden.
    if (engine::Camera* camera = engine::Camera::main()) camera->backgroundColor = engine::Color{0.48f, 0.87f, 1.f, 1.f};

    // A first start asks for the agreement even when the intro itself was missing: skipping it
    // would start the game without one.
    if (engine::PlayerPrefs::GetInt(kPolicyKey, 0) == 0) {
        if (policyOpener) {
            // Set before the opener is called, because the callback may run inside that call; set
            // afterwards, it would overwrite the answer and the loop would wait on.
            isWaitPolicyAgree = true;
            engine::Ref<IntroScript> self(this);
            // The callback may arrive after this component is destroyed, so it goes through a
            // reference instead of a bare this. Either answer ends the wait.
            policyOpener([self](bool) {
                if (auto* intro = self.get()) intro->isWaitPolicyAgree = false;
            });
            while (isWaitPolicyAgree) co_await engine::NextFrame{};
        } else {
            engine::Debug::LogError("[Exception] no policy agreement screen in this build");
        }
    }
    co_await GoLoadedScene();
}

engine::Routine IntroScript::GoLoadedScene() {
    while (sceneAsync.progress() < 0.9f) co_await engine::NextFrame{};
    // Reached once progress is at least 0.9: at 0.85 the loop waits another frame. This lifts the
    // hold set in LoadNextSceneAsync.
    sceneAsync.SetAllowSceneActivation(true);
    co_await engine::NextFrame{};
}

}  // namespace Tamsel::Util
