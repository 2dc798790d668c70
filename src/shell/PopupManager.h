#pragma once
// The stack of open popups, in the order they became active, so that the
// back key closes the topmost one first. Popup templates are loaded by name
// from "UI/Popup/".
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/SingletonComponent.h"
#include "platform/Template.h"

namespace Tamsel::Dev {

class BasePopup;

class PopupManager : public Util::SingletonComponent<PopupManager> {
public:
    /// Resource folder of the popup templates.
    static constexpr const char* POPUP_PATH = "UI/Popup/";
    /// The click every popup plays when it closes.
    static constexpr const char* CLICK_SOUND = "Common/Sounds/btn";

    /// Open popups, the oldest first; lives for the whole run.
    static inline std::vector<engine::Ref<BasePopup>> lstPopups;

    /// Puts a popup on top of the stack.
    static void AddPopup(BasePopup* popup);
    /// Closes the topmost popup still alive; false (and nothing changes) when none is open.
    static bool RemovePopup();
    /// The template "UI/Popup/" + `popupType`, or null (with the loader's debug line).
    static std::shared_ptr<const engine::Template> LoadPopup(const std::string& popupType);
};

}  // namespace Tamsel::Dev
