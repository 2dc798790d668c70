#pragma once
// The main menu: the strip of game and video icons with their downloads, the
// guide's narration, the toys that move when tapped, the info button for
// grown-ups and the more-apps button. Each icon's object name is its label and
// decides what a tap does.
#include <functional>
#include <string>

#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace Tamsel::Dev {

class MainScene : public engine::Behaviour {
public:
    static constexpr const char* WUB_NARRATION_SOUND = "wub_narration";
    static constexpr const char* MAIN_BGM = "bgm_main";

    /// True once the event popups were offered in this run.
    static inline bool m_isFirstOpenToday = false;
    /// The narration that is playing (none when none runs).
    engine::RoutineHandle m_corNarration;

    /// Where later parts of the system plug in. Each is empty until that part is built; a tap
    /// that needs an empty one writes one line and does nothing else.
    /// Offers the remote event popups once per run.
    static inline std::function<void()> s_showEventPopups;
    /// Opens the grown-ups' gate and, past it, the account popup.
    static inline std::function<void()> s_openInfo;
    /// Makes `videoLabel` the video to play.
    static inline std::function<void(const std::string& videoLabel)> s_setVideoToPlay;

    void Awake() override;
    void OnDestroy() override;

    /// A tap on `icon` (bound to every icon's click with the icon itself).
    void OnClickIcon(engine::GameObject& icon);
    void OnClickInfo();

    /// True while the guide narrates.
    bool Narrating() const { return m_corNarration.IsRunning(); }

private:
    engine::Routine CorOpening();
    engine::Routine CorNarration(int first, int last);
    void BindIcons(engine::Transform& root);
    void OpenGame(engine::GameObject& icon, const std::string& label);
    void OpenVideo(engine::GameObject& icon, const std::string& label);
    void PlayIconAnimation(engine::GameObject& icon);
};

/// The more-apps button: one of two pictures at random, and the maker's other apps on a tap.
class MoreAppsIcon : public engine::Behaviour {
public:
    engine::Ref<engine::Component> moreappsIcon;
    std::vector<std::string> icons;
    /// Opens the maker's page of apps; set by the account SDK when it is built in.
    static inline std::function<void()> s_moveMoreApps;

    void Awake() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
    void JumpMoreApps();
};

}  // namespace Tamsel::Dev
