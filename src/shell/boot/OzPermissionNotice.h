#pragma once
// The one-time notice of the access rights the application uses, required and
// optional, shown in Korea before the main menu. Confirming it opens the menu
// and remembers the confirmation, so later starts go straight on.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace Tamsel::Util {

class OzPermissionNotice : public engine::Behaviour {
public:
    /// Integer preference: 1 once the notice was confirmed.
    static constexpr const char* PREF_KEY = "permissionNotice";
    /// Resource folder of the row pictures.
    static constexpr const char* IMAGE_FOLDER = "PermissionNotice/Images/";
    static constexpr float BASE_HEIGHT = 30;
    static constexpr float ROW_HEIGHT = 221;

    int32_t nRequire = 0;
    int32_t nOptional = 0;
    int32_t nPermissionCount = 0;
    /// Row pictures in bit order: internet, network state, camera, record, write external.
    std::vector<std::string> lstPermissionImage{"ozpermission_internet", "ozpermission_network_state",
                                                "ozpermission_camera", "ozpermission_record",
                                                "ozpermission_write_external"};

    engine::Ref<engine::RectTransform> contents;
    engine::Ref<engine::RectTransform> requiredList;
    engine::Ref<engine::RectTransform> optionalList;
    engine::Ref<engine::GameObject> noticeImage;
    engine::Ref<engine::GameObject> noticeText;
    engine::Ref<engine::Button> button;

    void Awake() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

    /// Game time on again, the main menu, the confirmation stored, the notice gone.
    void OnClickConfirm();
    /// One row per set bit of `mask` under `root`; root's height becomes 30 + 221 per row and
    /// contents grows by the same.
    void SettingPermission(engine::RectTransform& root, int32_t mask);

private:
    bool m_confirmed = false;
};

}  // namespace Tamsel::Util
