/*
 * Drives the video scene's controls: it shows the play state and time that MainVideoPlayer passes
 * in, gives the slider's position back to it, and leaves for the menu or a game. The panel's
 * visibility is one routine, CorShowPanel, which fades in, waits and fades out. Start launches it,
 * and FixedUpdate restarts it when it sees a new touch or mouse press. The video id shared through
 * VideoPlayInfo decides which game the play-game button opens.
 */
#include "media/video/UIVideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "game/core/RunGameDis.h"
#include "media/CommonDataPath.h"
#include "media/OzSoundManager.h"
#include "media/video/VideoPlayInfo.h"
#include "platform/LoadContext.h"
#include "platform/Math.h"
#include "platform/input/Input.h"
#include "services/device/DateTimeUtils.h"
#include "services/logging/MakeOverLogSender.h"
#include "shell/SceneController.h"

namespace Tamsel::Dev {

namespace {

void PlayClick() {
    Util::OzSoundManager::Instance()->PlaySound(Util::CommonDataPath::COMMON_BTN_SOUND, 1.0f);
}

}  // namespace

// The whole id has to match. "video_makeover" and an id not yet set both give an empty label,
// which PlayGame takes as the sign to draw a game.
std::string UIVideoPlayer::GameLabelOf(const std::string& videoId) {
    if (videoId == "video_miro") return "lb_miro";
    if (videoId == "video_zebb") return "lb_zebb";
    if (videoId == "video_tuvi") return "lb_tuvi";
    return {};
}

void UIVideoPlayer::Awake() {
    engine::Ref<UIVideoPlayer> self(this);
    if (m_homeBtn) {
        m_homeBtn->onClick.RemoveAllListeners();
        m_homeBtn->onClick.AddListener([self] {
            if (self) self->OnClickHomeBtn();
        });
    }
    if (m_timelineSlider) m_timelineSlider->SetValueWithoutNotify(0);
    const std::string zero = DateTimeUtils::ConvertTimeSecondsToText(0);
    if (m_currentTimeText) m_currentTimeText->text = zero;
    if (m_durationTimeText) m_durationTimeText->text = zero;
    // With no group assigned, the one on the control panel is used; the fade works through this
    // reference.
    if (!m_panelMaterial && m_controllPanel)
        m_panelMaterial = engine::Ref<engine::CanvasGroup>(m_controllPanel->GetComponent<engine::CanvasGroup>());
    if (m_homeBtn)
        m_homeBtn->onClick.AddListener([] {
            PlayClick();
            SceneController::LoadingMainScene();
        });
    if (m_playGameBtn)
        m_playGameBtn->onClick.AddListener([self] {
            if (self) self->PlayGame(true);
        });
}

void UIVideoPlayer::Start() { m_corShowPanel = StartRoutine(CorShowPanel()); }

void UIVideoPlayer::OnDestroy() {
    StopRoutine(m_corShowPanel);
    // The fade may be stopped at any point, so the group is put back to fully opaque.
    if (m_panelMaterial) m_panelMaterial->alpha = 1;
}

void UIVideoPlayer::SetPlayBtnUI(bool isPause) {
    if (m_pauseBtn) m_pauseBtn->gameObject().SetActive(!isPause);
    if (m_playBtn) m_playBtn->gameObject().SetActive(isPause);
}

// Negative times count as 0 and fractions of a second are cut off, so 61.9 s is shown as 61 s. The
// slider gets the ratio: 30 s of 120 s puts it at 0.25.
void UIVideoPlayer::UpdateTimeline(double fPlayTime, double fDurationTime) {
    if (m_durationTimeText)
        m_durationTimeText->text = DateTimeUtils::ConvertTimeSecondsToText(static_cast<int>(std::max(0.0, fDurationTime)));
    if (m_currentTimeText)
        m_currentTimeText->text = DateTimeUtils::ConvertTimeSecondsToText(static_cast<int>(std::max(0.0, fPlayTime)));
    // A clip without length (none loaded yet) keeps the slider at the start rather than at NaN.
    const double value = fDurationTime > 0 ? std::clamp(fPlayTime / fDurationTime, 0.0, 1.0) : 0.0;
    // Set without notifying, so that the regular refresh during playback does not reach the
    // slider's listeners as if the child had moved it.
    if (m_timelineSlider) m_timelineSlider->SetValueWithoutNotify(static_cast<float>(value));
}

// Without a slider the position is 0, which MainVideoPlayer's seeking turns into the start of the
// clip.
float UIVideoPlayer::GetTimelineValue() const { return m_timelineSlider ? m_timelineSlider->value() : 0.0f; }

void UIVideoPlayer::PlayGame(bool isBtnClick) {
    std::string label = GameLabelOf(VideoPlayInfo::PlayVideoId());
    if (label.empty()) {
        static const char* games[] = {"lb_miro", "lb_zebb", "lb_tuvi"};
        // The drawn index has to be 0, 1 or 2; a change to the list above needs the bound changed
        // with it.
        label = games[engine::Random::Range(0, 3)];
    }
    // Set before the scene load is asked for, so that whatever runs during the load finds the
    // chosen label.
    RunGameDis::GameLabel = label;
    SceneController::LoadingGameScene();
    // Calls that do not come from the button pass false and are left out of the tap log.
    if (isBtnClick) MakeOverLogSender::SendQuickPlayTap(label);
}

void UIVideoPlayer::OnClickHomeBtn() {
    PlayClick();
    MakeOverLogSender::SendOnBtn(true, true, RunGameDis::GameLabel, static_cast<int32_t>(RunGameDis::Stage));
    OnHomeAction();
}

void UIVideoPlayer::OnHomeAction() { SceneController::LoadingMainScene(); }

float UIVideoPlayer::PanelAlpha() const { return m_panelMaterial ? m_panelMaterial->alpha : 1.0f; }

// Fades start from the current alpha, so a restart in mid-fade does not jump. From 0 to 1 takes
// about 20 steps of 0.05 with 0.01 s between them; from 0.4 it takes about 12. The min and max
// keep rounding from carrying alpha past 1 or below 0.
engine::Routine UIVideoPlayer::CorShowPanel() {
    auto setAlpha = [this](float a) {
        if (m_panelMaterial) m_panelMaterial->alpha = a;
    };
    while (PanelAlpha() < 1) {
        setAlpha(std::min(1.0f, PanelAlpha() + FADE_STEP));
        co_await engine::Seconds{FADE_STEP_SECONDS};
    }
    co_await engine::Seconds{SHOW_SECONDS};
    while (PanelAlpha() > 0) {
        setAlpha(std::max(0.0f, PanelAlpha() - FADE_STEP));
        co_await engine::Seconds{FADE_STEP_SECONDS};
    }
    // Reached when the routine runs to its end; the handle is cleared so that it no longer refers
    // to a finished routine.
    m_corShowPanel = {};
}

void UIVideoPlayer::RestartPanelFade() {
    // Without the stop, an old fade-out and the new fade-in would pull the alpha in opposite
    // directions. Restarting also begins the 3 s wait again.
    StopRoutine(m_corShowPanel);
    m_corShowPanel = StartRoutine(CorShowPanel());
}

void UIVideoPlayer::FixedUpdate() {
    // A finger that touches or moves keeps the panel up; in a window the mouse stands in for it.
    bool touched = false;
    // The first finger alone is looked at, and one that rests without moving does not restart the
    // fade.
    if (engine::Input::touchCount() > 0) {
        const engine::TouchPhase phase = engine::Input::GetTouch(0).phase;
        touched = phase == engine::TouchPhase::Began || phase == engine::TouchPhase::Moved;
    }
    const bool mouseDown = engine::Input::GetMouseButton(0);
    // Counts the change from up to down, so a held button restarts the fade once rather than at
    // every step.
    if (mouseDown && !m_mouseWasDown) touched = true;
    // Has to follow the comparison and run on every call, or the next press would be missed or
    // counted twice.
    m_mouseWasDown = mouseDown;
    if (touched) RestartPanelFade();
}

void UIVideoPlayer::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    // A key that is absent leaves its member as it was; the generic parameter lets one helper
    // serve the different reference types.
    auto ref = [&](const char* key, auto& out) {
        if (data.contains(key)) ctx.Reference(data[key], out);
    };
    ref("m_controllPanel", m_controllPanel);
    ref("m_sliderPanel", m_sliderPanel);
    ref("m_homeBtn", m_homeBtn);
    ref("m_playGameBtn", m_playGameBtn);
    ref("m_playBtn", m_playBtn);
    ref("m_pauseBtn", m_pauseBtn);
    ref("m_timelineSlider", m_timelineSlider);
    ref("m_currentTimeText", m_currentTimeText);
    ref("m_durationTimeText", m_durationTimeText);
    ref("m_panelMaterial", m_panelMaterial);
}

}  // namespace Tamsel::Dev
