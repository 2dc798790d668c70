/*
 * Runs the main menu from its opening to the taps that leave it. Awake starts the opening routine
 * and binds the buttons; the routine clears the title scene, then handles narration, music and the
 * event popups. A tap is sorted by the text in the icon's name, and games and videos open only
 * once their download is ready. Static callbacks link to the info popup, the video player and the
 * more-apps page, and are tested before use because they may be empty. Narration runs as a routine
 * whose handle keeps a second tap from starting another.
 */
#include "shell/menu/MainScene.h"

#include <fmt/format.h>

#include "content/OzResourceLoader.h"
#include "game/core/RunGameDis.h"
#include "media/OzSoundManager.h"
#include "platform/LoadContext.h"
#include "platform/Debug.h"
#include "platform/Math.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "services/device/OzLanguageManager.h"
#include "services/logging/MakeOverLogSender.h"
#include "services/logging/OzFirebaseManager.h"
#include "shell/SceneController.h"
#include "shell/boot/TitleScene.h"
#include "shell/menu/DownloadIcon.h"
#include "shell/menu/MainIconAnimationPlayer.h"

namespace Tamsel::Dev {

namespace {
constexpr const char* kCommonSounds = "Common/Sounds/";

void PlayClick() { Util::OzSoundManager::Instance()->PlaySound(std::string(kCommonSounds) + "btn", 1.0f); }
}  // namespace

// ---- opening and end -----------------------------------------------------------------------

void MainScene::Awake() {
    StartRoutine(CorOpening());
    if (engine::GameObject* info = engine::GameObject::Find("btn_info"))
        if (auto* button = info->GetComponent<engine::Button>()) {
            // Cleared first so that the button ends up with this one handler.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([this] { OnClickInfo(); });
        }
    if (engine::GameObject* strip = engine::GameObject::Find("IconStrip")) BindIcons(strip->transform());
}

void MainScene::BindIcons(engine::Transform& root) {
    // Each icon's listener carries the icon itself: the tap, not whatever the event system
    // happens to have selected, says which icon it was.
    for (int i = 0; i < root.childCount(); ++i) {
        engine::Transform* child = root.GetChild(i);
        if (auto* button = child->gameObject().GetComponent<engine::Button>()) {
            // The listener holds a Ref and tests it on the tap, so an icon that has since been
            // destroyed is ignored.
            engine::Ref<engine::GameObject> icon = &child->gameObject();
            button->onClick.AddListener([this, icon] {
                if (icon) OnClickIcon(*icon);
            });
        } else {
            // Descends only where there is no button, so icons may sit inside plain containers,
            // while buttons nested in another button are not bound.
            BindIcons(*child);
        }
    }
}

engine::Routine MainScene::CorOpening() {
    for (TitleScene* title : engine::FindObjectsOfType<TitleScene>()) engine::Destroy(&title->gameObject());
    TitleScene::s_preloaded.clear();  // the menu holds its own pictures now
    co_await engine::NextFrame{};

    // AppStart is static and cleared here, so the greeting plays on the first menu after launch
    // and not on returns from a game or video.
    if (SceneController::AppStart) {
        SceneController::AppStart = false;
        m_corNarration = StartRoutine(CorNarration(1, 1));
    }
    Util::OzFirebaseManager::SetScreenView("Main");
    auto* sound = Util::OzSoundManager::Instance();
    // Music that is already the menu's keeps playing without a restart.
    if (sound->GetNameBGM() != MAIN_BGM) {
        sound->StopBGM();
        sound->PlayBGM(std::string(kCommonSounds) + MAIN_BGM, 1.0f);
    }
    // Despite its name, the flag is false until the first opening has passed. It is static, so it
    // survives scene changes, and it is set even when no callback is installed.
    if (!m_isFirstOpenToday) {
        if (s_showEventPopups) s_showEventPopups();
        m_isFirstOpenToday = true;
        engine::Debug::Log("event");
    }
}

void MainScene::OnDestroy() {
    m_corNarration = {};
    // Uses InstanceIfExists so that tearing the scene down does not create a sound manager.
    if (auto* sound = Util::OzSoundManager::InstanceIfExists()) sound->StopAllSound();
}

// ---- taps ----------------------------------------------------------------------------------

void MainScene::OnClickIcon(engine::GameObject& icon) {
    PlayClick();
    const std::string label = icon.name;
    engine::Debug::Log("[Debug] label : " + label);
    // The tests look for the text anywhere in the name and the first match wins, so a name holding
    // both "video_" and "lb_" opens a video.
    if (label.find("video_") != std::string::npos) {
        OpenVideo(icon, label);
    } else if (label.find("lb_") != std::string::npos) {
        OpenGame(icon, label);
    } else if (label.find("narration_") != std::string::npos && !m_corNarration.IsRunning()) {
        // A tap plays clips 1 and 2, the opening just clip 1. While narration runs, the branch's
        // condition fails and the tap starts nothing new.
        m_corNarration = StartRoutine(CorNarration(1, 2));
        PlayIconAnimation(icon);
    } else if (label.find("interactive_") != std::string::npos) {
        PlayIconAnimation(icon);
    }
}

void MainScene::OpenGame(engine::GameObject& icon, const std::string& label) {
    auto* download = icon.GetComponent<DownloadIcon>();
    // A tap before the download has finished, or after it failed, does nothing beyond the click
    // sound and the log line.
    if (!download || !download->IsReady()) return;
    MakeOverLogSender::SendMainIconTap(label);
    // Label and stage are static and must be set before the scene change, as no arguments are
    // passed to the loading call.
    RunGameDis::GameLabel = label;
    RunGameDis::Stage = MakeoverStage::Intro;
    SceneController::LoadingGameScene();
}

void MainScene::OpenVideo(engine::GameObject& icon, const std::string& label) {
    auto* download = icon.GetComponent<DownloadIcon>();
    if (!download || !download->IsReady()) return;
    // Checked before the tap is logged, so the log counts only videos that really open.
    if (!s_setVideoToPlay) {
        engine::Debug::Log("[Debug] " + label + ": this build has no video scene yet");
        return;
    }
    MakeOverLogSender::SendMainIconTap(label);
    s_setVideoToPlay(label);
    SceneController::LoadingVideoScene();
}

void MainScene::PlayIconAnimation(engine::GameObject& icon) {
    // GetChild(0) needs a child; an icon without one, or whose first child has no player, just
    // does not move.
    if (icon.transform().childCount() == 0) return;
    if (auto* player = icon.transform().GetChild(0)->gameObject().GetComponent<MainIconAnimationPlayer>())
        player->PlayAnimation();
}

engine::Routine MainScene::CorNarration(int first, int last) {
    auto* sound = Util::OzSoundManager::Instance();
    for (int n = first; n <= last; ++n) {
        // Clip 1 loads from "Common/Sounds/wub_narration01", in the contents language.
        auto clip = Util::OzResourceLoader::Load<engine::AudioClip>(
            fmt::format("{}{}{:02}", kCommonSounds, WUB_NARRATION_SOUND, n), Util::OzLanguageManager::ContentsLanguage());
        // Waiting here keeps the clips from overlapping; the handle reports running until the last
        // one ends.
        co_await sound->PlayVoiceAsync(clip, 1.0f);
    }
}

void MainScene::OnClickInfo() {
    PlayClick();
    Util::OzFirebaseManager::SendEventLog("info_tap");
    if (!s_openInfo) {
        engine::Debug::Log("[Debug] info: this build has no account popup yet");
        return;
    }
    s_openInfo();
}

// ---- more apps -----------------------------------------------------------------------------

void MoreAppsIcon::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("moreappsIcon")) ctx.Reference(data["moreappsIcon"], moreappsIcon);
    if (auto it = data.find("icons"); it != data.end() && it->is_array())
        for (const auto& s : *it)
            if (s.is_string()) icons.push_back(s.get<std::string>());
}

void MoreAppsIcon::Awake() {
    // Bound before the picture checks below, so the button works even when no picture can be
    // chosen.
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener([this] { JumpMoreApps(); });
    auto* image = dynamic_cast<engine::Image*>(moreappsIcon.get());
    // Fewer than two names leaves the existing picture; with more than two, the draw still uses
    // just the first two.
    if (!image || icons.size() < 2) return;
    const auto& chosen = icons[static_cast<size_t>(engine::Random::Range(0, 2))];
    image->sprite = engine::Resources::Load<engine::Sprite>(chosen);
}

void MoreAppsIcon::JumpMoreApps() {
    PlayClick();
    Util::OzFirebaseManager::SendEventLog("moreapps_tap");
    if (s_moveMoreApps)
        s_moveMoreApps();
    else
        engine::Debug::Log("[Debug] more apps: this build has no account SDK to open the maker's page");
}

}  // namespace Tamsel::Dev
