#pragma once
// The contents-language list of the account popup: Korean, English, Spanish
// and one empty option. Choosing an option sets the contents language; the
// dropdown's own image shows one sprite while the list is open, another while
// it is closed.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/device/SystemLanguage.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"

namespace engine {
class Image;
class Sprite;
class Text;
class Toggle;
class Transform;
}  // namespace engine

namespace Tamsel::Util {

class DropdownContentsLanguage : public engine::Behaviour, public engine::IPointerClickHandler {
public:
    /// Option position -> language, filled when the options are built.
    std::map<int32_t, engine::SystemLanguage> dicLanguageInfo;
    engine::Ref<engine::Dropdown> languageDropDown;
    /// Position of the selected option.
    int32_t nSelectValue = 0;
    /// The option items of the opened list (without the template and the last item).
    std::vector<engine::Ref<engine::Transform>> lstItem;
    /// The dropdown's look while open and while closed.
    std::shared_ptr<const engine::Sprite> onImage;
    std::shared_ptr<const engine::Sprite> offImage;
    engine::Ref<engine::Toggle> togle;
    engine::Ref<engine::Image> image;

    /// Sets the contents language for the option chosen (3 asks for Japanese, which the manager refuses).
    void OnValueChanged(int id);
    /// Plays `aniName` on the animator of every collected option item.
    void SendMessageChangeValue(const std::string& aniName);

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    /// The dropdown opens its list on the same click (it comes first on the object).
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

private:
    void ShowSprite(const std::shared_ptr<const engine::Sprite>& sprite);
    engine::ListenerId m_listener = 0;
};

/// The popup that holds the language list; it turns the list's arrow while the list is open.
class IDropdownArrowHolder {
public:
    virtual ~IDropdownArrowHolder() = default;
    virtual void ChangeDropdownArrowStatus(bool state) = 0;
};

/// On the dropdown's opened list: tells the account popup that the list opened or closed.
class DropdownTriggerActive : public engine::Behaviour {
public:
    /// The scene's account information popup; found when this list is created.
    IDropdownArrowHolder* infoPopup = nullptr;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    /// The popup as an engine object, so that a popup destroyed first is noticed.
    engine::Ref<engine::Behaviour> m_popup;
    IDropdownArrowHolder* Popup() const;
};

/// A link text underlined by its child "underline": a row of "_" about as wide as the text.
class CustomTextUnderline : public engine::Behaviour {
public:
    engine::Ref<engine::Text> linkText;

    void Awake() override;
    void Start() override;
    /// Fills `underline` with as many "_" as fit under this object's text (at least one).
    void CreateUnderLine(engine::Text* underline);
};

/// Registers the three components by name for templates (idempotent).
void RegisterLanguageComponents();

}  // namespace Tamsel::Util
