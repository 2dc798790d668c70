/*
 * Shows the sound settings on a page and carries each change back to them. Moving a slider or the
 * switch calls the matching SoundSetting setter straight away and marks the page as changed.
 * Closing, pausing and destroying all go through Store, which writes only when that mark is set.
 */
#include "shell/account/OzParentSettingsPopup.h"

#include "media/SoundSetting.h"
#include "platform/Transform.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace Tamsel::Dev {

using Util::SoundSetting;

void OzParentSettingsPopup::SetUp() {
    engine::Transform& panel = Need(transform(), "panel");
    auto setText = [](engine::Transform& parent, const std::string& path, const char* key) {
        NeedComponent<engine::Text>(parent, path).text = engine::Localization::GetText(key);
    };
    setText(panel, "popup_title", "settings_parents");
    setText(panel, "row_music/label", "settings_music");
    setText(panel, "row_effects/label", "settings_effects");
    setText(panel, "row_voice/label", "settings_voice");
    setText(panel, "row_guide/label", "settings_guide_voice");
    setText(panel, "row_language/label", "desc_content_language");

    musicSlider = &NeedComponent<engine::Slider>(panel, "row_music/slider");
    effectsSlider = &NeedComponent<engine::Slider>(panel, "row_effects/slider");
    voiceSlider = &NeedComponent<engine::Slider>(panel, "row_voice/slider");
    guideVoiceToggle = &NeedComponent<engine::Toggle>(panel, "row_guide/switch");

    // The listeners hold a reference instead of a bare pointer and test it before use, so one that
    // outlives the page still sets the value but does not touch the page.
    engine::Ref<OzParentSettingsPopup> self(this);
    auto bindSlider = [self](engine::Slider& slider, float db, void (*set)(float)) {
        // The sliders work on a linear scale and the settings in decibels, so values are converted
        // in both directions. The starting value is set without notifying, otherwise just opening
        // the page would count as a change.
        slider.SetValueWithoutNotify(SoundSetting::DecibelsToLinear(db));
        slider.onValueChanged.RemoveAllListeners();
        slider.onValueChanged.AddListener([self, set](float linear) {
            set(SoundSetting::LinearToDecibels(linear));
            if (auto* page = self.get()) page->m_changed = true;
        });
    };
    bindSlider(*musicSlider, SoundSetting::BGMVolume(), &SoundSetting::SetBGMVolume);
    bindSlider(*effectsSlider, SoundSetting::SFXVolume(), &SoundSetting::SetSFXVolume);
    bindSlider(*voiceSlider, SoundSetting::VoiceVolume(), &SoundSetting::SetVoiceVolume);

    guideVoiceToggle->SetIsOnWithoutNotify(SoundSetting::GuideVoice());
    guideVoiceToggle->onValueChanged.RemoveAllListeners();
    guideVoiceToggle->onValueChanged.AddListener([self](bool on) {
        SoundSetting::SetGuideVoice(on);
        if (auto* page = self.get()) page->m_changed = true;
    });

    Bind(panel, "btn_close", [self] {
        if (auto* page = self.get()) page->ClosePopup();
    });
    // The result is not used: the call makes the set-up fail when the template has no language
    // list.
    Need(panel, "row_language/language_dropdown");
}

void OzParentSettingsPopup::Store() {
    if (!m_changed) return;
    // Clearing the mark here means that a close followed by the destruction of the page writes
    // once, not twice.
    m_changed = false;
    SoundSetting::StoreSettings();
}

void OzParentSettingsPopup::ClosePopup() {
    Store();
    GatedPopup::ClosePopup();
}

void OzParentSettingsPopup::OnApplicationPause(bool paused) {
    if (paused) Store();
}

void OzParentSettingsPopup::OnDestroy() {
    // A page whose set-up failed is destroyed too, and it has nothing to store. The base must
    // still run, because it clears the current popup.
    if (built()) Store();
    GatedPopup::OnDestroy();
}

}  // namespace Tamsel::Dev
