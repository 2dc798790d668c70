#pragma once
// The first scene: the intro in the shape of the screen, the policy agreement on a first start,
// then the next scene, which has been loading behind it all along.
//
// The intro is a video clip in the device's language, played by the video player on this object
// (one is added when the scene has none). A build made without its videos shows the intro artwork
// of the same name and shape for a few seconds instead. Nothing here can hang the start: a missing
// or broken intro still asks for the agreement, a missing agreement screen still goes on.
#include <functional>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"

namespace engine {
class GameObject;
class Sprite;
class VideoClip;
class VideoPlayer;
}  // namespace engine

namespace Tamsel::Util {

class IntroScript : public engine::Behaviour {
public:
    enum class LanguageUsage : int32_t { UseDefaltLanguage = 0, UseSystemLanguage = 1 };
    enum class Language : int32_t { Korean = 23, English = 10, Japanese = 22, Chinese = 6 };

    bool skipIntro = false;
    LanguageUsage languageUsage = LanguageUsage::UseSystemLanguage;
    Language defaltLanguage = Language::English;
    std::string nextSceneName = "SplashScene";
    engine::AsyncOperation sceneAsync;
    static constexpr const char* Video_root = "Intro/Videos/";
    static constexpr const char* landscape_folder = "Landscape/";
    static constexpr const char* portrait_folder = "Portrait/";
    static constexpr const char* introName = "1560x720";
    static constexpr const char* introNamePortrait = "720x1560";
    /// Where the artwork that stands in for the clip lives (same sub-folders and names).
    static constexpr const char* Art_root = "Intro/Art/";
    /// Seconds the artwork shows when there is no clip.
    static constexpr float INTRO_SECONDS = 3.0f;
    /// The longest an intro clip may hold the start (a clip that never ends does not hang it).
    static constexpr float MAX_CLIP_SECONDS = 20.0f;
    std::shared_ptr<const engine::VideoClip> introClip;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    bool isLandscape = false;
    bool isWaitPolicyAgree = true;

    /// Opens the policy agreement with a callback (the app shell sets it; empty: no agreement screen).
    static inline std::function<void(std::function<void(bool)>)> policyOpener;

    std::string GetVideoPath();
    void LoadNextSceneAsync();
    void InitVideo();
    engine::Routine PlayVideo();
    engine::Routine GoLoadedScene();
    void GoNextSceneImmediately();
    bool CheckScreenOrientation() const;

    void Start() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

    /// The artwork shown for the clip (null before it shows or when there is none).
    engine::GameObject* artwork() const { return m_artwork.get(); }

private:
    engine::Routine ShowArtwork();
    engine::Routine PlayClip();
    std::shared_ptr<const engine::Sprite> m_art;
    engine::Ref<engine::GameObject> m_artwork;
};

/// Registers IntroScript for scene files (idempotent).
void RegisterIntroComponents();

}  // namespace Tamsel::Util
