/*
 * Holds the parts of the gated popups that do not depend on the derived class, so the class
 * template only forwards to them.
 */
#include "shell/account/GatedPopup.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/World.h"
#include "platform/ui/Button.h"

namespace Tamsel::Dev::gated_popup {

bool BuildWhole(BasePopup& popup, const std::function<void()>& setUp) {
    try {
        setUp();
        return true;
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("[Exception] ") + e.what());
        popup.gameObject().SetActive(false);
        // Hidden before it is destroyed, so the half-built popup is not left on screen. The caller
        // gets false and does not make it the current popup.
        engine::Destroy(&popup.gameObject());
        return false;
    }
}

void Forget(const BasePopup& popup) {
    // Compares addresses, so other popups of the same class stay listed; a popup that is not
    // listed changes nothing.
    std::erase_if(PopupManager::lstPopups, [&popup](const engine::Ref<BasePopup>& p) { return p.get() == &popup; });
}

void TurnArrow(engine::Transform& root, const char* path, bool open) {
    engine::Transform* arrow = root.Find(path);
    if (!arrow) return;
    arrow->SetLocalEulerAngles(open ? engine::Vector3{180, 0, 0} : engine::Vector3{0, 0, 0});
}

void Bind(engine::Transform& parent, const std::string& path, const std::string& screen, std::function<void()> action) {
    auto* button = PopupManager::NeedChild(parent, path, screen).gameObject().GetComponent<engine::Button>();
    // When this is thrown during a set-up, BuildWhole catches it and takes the whole popup away.
    if (!button) throw std::runtime_error("\"" + path + "\" of the " + screen + " is not a button");
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

}  // namespace Tamsel::Dev::gated_popup
