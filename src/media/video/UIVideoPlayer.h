#pragma once
// The video scene's control panel: home and play-game buttons, play and pause,
// the timeline slider with its time texts, and the panel's fade: it shows at
// every touch and fades out 3 s after the last one.
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Tamsel::Dev {

class UIVideoPlayer : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_controllPanel;
    engine::Ref<engine::GameObject> m_sliderPanel;
    engine::Ref<engine::Button> m_homeBtn;
    engine::Ref<engine::Button> m_playGameBtn;
    engine::Ref<engine::Button> m_playBtn;
    engine::Ref<engine::Button> m_pauseBtn;
    engine::Ref<engine::Slider> m_timelineSlider;
    engine::Ref<engine::Text> m_currentTimeText;
    engine::Ref<engine::Text> m_durationTimeText;
    /// What fades: the panel's group, whose alpha every graphic of the panel follows.
    engine::Ref<engine::CanvasGroup> m_panelMaterial;
    engine::RoutineHandle m_corShowPanel;

    static constexpr float FADE_STEP = 0.05f;
    static constexpr float FADE_STEP_SECONDS = 0.01f;
    static constexpr float SHOW_SECONDS = 3.0f;

    /// The pause button while playing (isPause false), the play button while paused.
    void SetPlayBtnUI(bool isPause);
    /// Time texts and slider (play time / duration; 0 for a clip without length).
    void UpdateTimeline(double fPlayTime, double fDurationTime);
    float GetTimelineValue() const;
    /// Opens the game of the video ("video_makeover": one of the three at random).
    void PlayGame(bool isBtnClick);
    void OnClickHomeBtn();
    void OnHomeAction();
    engine::Routine CorShowPanel();
    /// The panel's alpha now.
    float PanelAlpha() const;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

    /// The game label of a video id (empty for a video without its own game).
    static std::string GameLabelOf(const std::string& videoId);

private:
    void RestartPanelFade();
    bool m_mouseWasDown = false;
};

}  // namespace Tamsel::Dev
