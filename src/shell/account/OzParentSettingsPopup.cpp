#include "shell/account/OzParentSettingsPopup.h"

#include <stdexcept>

#include "media/SoundSetting.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/account/OzTIDWrapper.h"
#include "shell/PopupManager.h"

namespace Tamsel::Dev {

using Util::SoundSetting;

namespace {

engine::Ref<OzParentSettingsPopup>& CurrentRef() {
    static engine::Ref<OzParentSettingsPopup> current;
    return current;
}

engine::Transform& Need(engine::Transform& parent, const std::string& path) {
    return PopupManager::NeedChild(parent, path, "parents' settings");
}

template <class T>
T& NeedComponent(engine::Transform& parent, const std::string& path) {
    auto* c = Need(parent, path).gameObject().GetComponent<T>();
    if (!c) throw std::runtime_error("\"" + path + "\" of the parents' settings lacks a part it needs");
    return *c;
}

void SetText(engine::Transform& parent, const std::string& path, const char* key) {
    NeedComponent<engine::Text>(parent, path).text = engine::Localization::GetText(key);
}

}  // namespace

OzParentSettingsPopup* OzParentSettingsPopup::Current() { return CurrentRef().get(); }

OzParentSettingsPopup* OzParentSettingsPopup::Open() {
    if (auto* open = Current(); open && open->gameObject().activeInHierarchy()) return open;
    return PopupManager::InstantiatePopup<OzParentSettingsPopup>(TEMPLATE);
}

void OzParentSettingsPopup::OpenBehindGate() {
    Tid::OzTIDWrapper::BehindGate([] { Open(); });
}

void OzParentSettingsPopup::Awake() {
    try {
        SetUp();
        m_built = true;
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[Exception] ") + e.what());
        // A page missing some of its controls is not shown half-built.
        gameObject().SetActive(false);
        engine::Destroy(&gameObject());
        return;
    }
    CurrentRef() = this;
}

void OzParentSettingsPopup::SetUp() {
    engine::Transform& panel = Need(transform(), "panel");
    SetText(panel, "popup_title", "settings_parents");
    SetText(panel, "row_music/label", "settings_music");
    SetText(panel, "row_effects/label", "settings_effects");
    SetText(panel, "row_voice/label", "settings_voice");
    SetText(panel, "row_guide/label", "settings_guide_voice");
    SetText(panel, "row_language/label", "desc_content_language");

    musicSlider = &NeedComponent<engine::Slider>(panel, "row_music/slider");
    effectsSlider = &NeedComponent<engine::Slider>(panel, "row_effects/slider");
    voiceSlider = &NeedComponent<engine::Slider>(panel, "row_voice/slider");
    guideVoiceToggle = &NeedComponent<engine::Toggle>(panel, "row_guide/switch");

    engine::Ref<OzParentSettingsPopup> self(this);
    auto bindSlider = [self](engine::Slider& slider, float db, void (*set)(float)) {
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

    auto& close = NeedComponent<engine::Button>(panel, "btn_close");
    close.onClick.RemoveAllListeners();
    close.onClick.AddListener([self] {
        if (auto* page = self.get()) page->ClosePopup();
    });
    Need(panel, "row_language/language_dropdown");
}

void OzParentSettingsPopup::Store() {
    if (!m_changed) return;
    m_changed = false;
    SoundSetting::StoreSettings();
}

void OzParentSettingsPopup::ClosePopup() {
    Store();
    std::erase_if(PopupManager::lstPopups, [this](const engine::Ref<BasePopup>& p) { return p.get() == this; });
    BasePopup::ClosePopup();
}

void OzParentSettingsPopup::OnApplicationPause(bool paused) {
    if (paused) Store();
}

void OzParentSettingsPopup::OnDestroy() {
    if (m_built) Store();
    if (CurrentRef().get() == this) CurrentRef() = engine::Ref<OzParentSettingsPopup>{};
}

void OzParentSettingsPopup::ChangeDropdownArrowStatus(bool state) {
    engine::Transform* arrow = transform().Find("panel/row_language/language_dropdown/Arrow");
    if (!arrow) return;
    arrow->SetLocalEulerAngles(state ? engine::Vector3{180, 0, 0} : engine::Vector3{0, 0, 0});
}

}  // namespace Tamsel::Dev
