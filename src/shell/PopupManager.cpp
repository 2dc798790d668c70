#include "shell/PopupManager.h"

#include "content/OzResourceLoader.h"
#include "shell/BasePopup.h"

#include <stdexcept>

#include "platform/Transform.h"

namespace Tamsel::Dev {

void PopupManager::AddPopup(BasePopup* popup) { lstPopups.emplace_back(popup); }

bool PopupManager::RemovePopup() {
    while (!lstPopups.empty()) {
        engine::Ref<BasePopup> top = lstPopups.back();
        lstPopups.pop_back();
        // A popup destroyed with its scene is gone without a close; it must not take a back press.
        if (!top) continue;
        top->ClosePopup();
        return true;
    }
    return false;
}

std::shared_ptr<const engine::Template> PopupManager::LoadPopup(const std::string& popupType) {
    return Util::OzResourceLoader::Load<engine::Template>(POPUP_PATH + popupType);
}

engine::Transform& PopupManager::NeedChild(engine::Transform& parent, const std::string& path, const std::string& screen) {
    engine::Transform* t = parent.Find(path);
    if (!t) throw std::runtime_error("the " + screen + " has no \"" + path + "\"");
    return *t;
}

}  // namespace Tamsel::Dev
