#pragma once
// The stack of open popups, in the order they became active, so that the
// back key closes the topmost one first. Popup templates are loaded by name
// from "UI/Popup/".
#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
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

    /// Instantiates the template `popupType` and returns its popup component T when T could set
    /// itself up whole in Awake (`built()`); null otherwise (T has destroyed itself then).
    template <class T>
    static T* InstantiatePopup(const std::string& popupType) {
        auto popupTemplate = LoadPopup(popupType);
        if (!popupTemplate) return nullptr;
        engine::GameObject* go = popupTemplate->Instantiate();
        T* popup = go ? go->GetComponent<T>() : nullptr;
        return popup && popup->built() ? popup : nullptr;
    }

    /// The object at `path` below `parent`; throws std::runtime_error naming the popup (`screen`)
    /// and the path when there is none, so a popup's set-up can refuse a template missing a part.
    static engine::Transform& NeedChild(engine::Transform& parent, const std::string& path, const std::string& screen);
};

}  // namespace Tamsel::Dev
