/*
 * Builds the list of access rights from the application settings, holds game time while it shows
 * and goes on to the main menu. Awake packs the settings into two bit masks, SettingPermission
 * turns each mask into picture rows, and OnClickConfirm is the way out for the button and for
 * Awake's early exits. Bit i of a mask, entry i of the setting arrays and entry i of
 * lstPermissionImage must stand for the same right.
 */
#include "shell/boot/OzPermissionNotice.h"

#include "content/OzResourceLoader.h"
#include "platform/LoadContext.h"
#include "platform/Debug.h"
#include "platform/PlayerPrefs.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/render/Sprite.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "services/device/OzNativePopupController.h"
#include "services/device/OzSettingAppInfomation.h"

namespace Tamsel::Util {

using EngineEditor::OzSettingAppInfomation;

namespace {
/// The first object named `name` below `root`, depth first.
engine::Transform* FindDeep(engine::Transform& root, std::string_view name) {
    // The name of root itself is not compared. Null means no match, and the callers then skip
    // their step.
    for (int i = 0; i < root.childCount(); ++i) {
        engine::Transform* child = root.GetChild(i);
        if (child->gameObject().name == name) return child;
        if (engine::Transform* found = FindDeep(*child, name)) return found;
    }
    return nullptr;
}
}  // namespace

void OzPermissionNotice::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    // A key that is absent leaves its reference empty; Awake and SettingPermission test each one
    // before using it.
    if (data.contains("contents")) ctx.Reference(data["contents"], contents);
    if (data.contains("requiredList")) ctx.Reference(data["requiredList"], requiredList);
    if (data.contains("optionalList")) ctx.Reference(data["optionalList"], optionalList);
    if (data.contains("noticeImage")) ctx.Reference(data["noticeImage"], noticeImage);
    if (data.contains("noticeText")) ctx.Reference(data["noticeText"], noticeText);
    if (data.contains("button")) ctx.Reference(data["button"], button);
}

void OzPermissionNotice::Awake() {
    if (engine::PlayerPrefs::GetInt(PREF_KEY, 0) != 0) {
        OnClickConfirm();
        return;
    }
    // 1 scales the canvas by screen height alone; portrait and square screens get a blend that
    // leans towards the width.
    if (auto* scaler = GetComponent<engine::CanvasScaler>())
        scaler->matchWidthOrHeight = engine::Screen::width > engine::Screen::height ? 1.0f : 0.38f;
    if (button) button->onClick.AddListener([this] { OnClickConfirm(); });

    const auto& s = OzSettingAppInfomation::Instance();
    const bool required[] = {s.RequireInternet, s.RequireNetworkState, s.RequireCamera, s.RequireRecord,
                             s.RequireWriteExternal};
    const bool optional[] = {s.OptionalInternet, s.OptionalNetworkState, s.OptionalCamera, s.OptionalRecord,
                             s.OptionalWriteExternal};
    nRequire = nOptional = 0;
    // Internet and camera required, for example, set bits 0 and 2, so nRequire becomes 1 + 4 = 5.
    for (int i = 0; i < 5; ++i) {
        if (required[i]) nRequire |= 1 << i;
        if (optional[i]) nOptional |= 1 << i;
    }
    if (nRequire == 0 && nOptional == 0) {
        // Nothing to tell: the child still has to reach the menu.
        engine::Debug::Log("[Debug] no permission to announce; opening the main menu");
        OnClickConfirm();
        return;
    }
    if (nOptional == 0)
        for (const char* name : {"Optional_title", "Optional_desc", "Optional_offset"})
            if (engine::Transform* t = FindDeep(transform(), name)) t->gameObject().SetActive(false);

    engine::Debug::Log("[Debug] permission notice shown");
    // Reached only when the notice really shows; OnClickConfirm sets the scale back to 1.
    engine::Time::timeScale = 0;
    if (requiredList) SettingPermission(*requiredList, nRequire);
    // SettingPermission adds to this count, so after the reset it holds the optional rows alone.
    nPermissionCount = 0;
    if (optionalList) SettingPermission(*optionalList, nOptional);

    if (noticeImage) noticeImage->SetActive(true);
    if (noticeText) noticeText->SetActive(false);

    // Half a centimetre in pixels, rounded down: 320 dpi gives 62. A finger must move further than
    // that before a press turns into a drag.
    if (engine::Transform* es = FindDeep(transform(), "PermissionEventSystem"))
        if (auto* system = es->gameObject().GetComponent<engine::EventSystem>())
            system->pixelDragThreshold = static_cast<int>(engine::Screen::dpi * 0.5f / 2.54f);
}

void OzPermissionNotice::SettingPermission(engine::RectTransform& root, int32_t mask) {
    float height = BASE_HEIGHT;
    // Mask 5 makes rows 0 and 2 and a height of 30 + 2 * 221 = 472. An empty mask makes no row but
    // still takes the base height of 30.
    for (int i = 0; i < static_cast<int>(lstPermissionImage.size()); ++i) {
        if ((mask & (1 << i)) == 0) continue;
        engine::GameObject* row = engine::GameObject::CreateUI(lstPermissionImage[static_cast<size_t>(i)]);
        row->transform().SetParent(&root, false);
        auto* image = row->AddComponent<engine::Image>();
        image->sprite = OzResourceLoader::Load<engine::Sprite>(IMAGE_FOLDER + lstPermissionImage[static_cast<size_t>(i)]);
        image->raycastTarget = false;
        image->SetNativeSize();
        row->transform().SetLocalScale({1, 1, 1});
        ++nPermissionCount;
        height += ROW_HEIGHT;
    }
    const engine::Vector2 size = root.sizeDelta();
    root.SetSizeDelta({size.x, height});
    // Added to the present height, not set, because the required and the optional list both extend
    // the same contents; a repeated call for one list would add its height again.
    if (contents) contents->SetSizeDelta({contents->sizeDelta().x, contents->sizeDelta().y + height});
}

void OzPermissionNotice::OnClickConfirm() {
    // Keeps a repeated press from opening the menu a second time.
    if (m_confirmed) return;
    m_confirmed = true;
    engine::Time::timeScale = 1;
    if (OzNativePopupController::s_loadMainMenu) OzNativePopupController::s_loadMainMenu();
    // Also stored when Awake found nothing to announce, so the next start leaves at Awake's first
    // check.
    engine::PlayerPrefs::SetInt(PREF_KEY, 1);
    engine::PlayerPrefs::Save();
    engine::Destroy(&gameObject());
}

}  // namespace Tamsel::Util
