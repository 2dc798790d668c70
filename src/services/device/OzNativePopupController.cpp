/*
 * Turns texts, localization keys and callbacks into platform dialogs and toasts. The normal,
 * custom and descriptor forms all end in the long ShowPopup, which expands line breaks and picks
 * one or two buttons by whether a cancel callback exists. Keys are resolved through a replaceable
 * localizer held in one shared slot. The permission notice stands apart: it either puts up a
 * template or opens the main menu.
 */
#include "services/device/OzNativePopupController.h"

#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "services/device/OzNativeManager.h"
#include "platform/localization/Localization.h"
#include "platform/native/NativeUI.h"

namespace Tamsel::Util {

namespace {
// A function-local static is built on first use, so the slot also works for calls made during
// static initialization.
OzNativePopupController::Localizer& LocalizerSlot() {
    static OzNativePopupController::Localizer localizer;
    return localizer;
}

// Turns a backslash followed by "n" into one line break, so four characters such as a, backslash,
// n, b become three. A lone backslash at the end is copied. The backslash has no escape of its
// own: of two before an "n", the first is copied and the second makes the break.
std::string ExpandLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

void OzNativePopupController::SetLocalizer(Localizer localizer) { LocalizerSlot() = std::move(localizer); }

std::string OzNativePopupController::Localize(const std::string& key) {
    const auto& localizer = LocalizerSlot();
    // An empty std::function tests false, which is how an empty localizer brings the table back.
    return localizer ? localizer(key) : engine::Localization::GetText(key);
}

void OzNativePopupController::ShowPopup(const std::string& desc_title, const std::string& desc_msg,
                                        const std::string& desc_btnOk, const std::string& desc_btnCancel,
                                        const std::string& /*desc_btnNeutral*/, Action desc_okAction,
                                        Action desc_cancelAction, Action /*desc_neutralAction*/) {
    // Only the message is expanded; title and button texts go out as given.
    const std::string msg = ExpandLineBreaks(desc_msg);
    // The wrapper makes a missing OK callback harmless to press, and the log line follows once the
    // callback has returned.
    Action ok = [okAction = std::move(desc_okAction)] {
        if (okAction) okAction();
        engine::Debug::Log("OK");
    };
    if (desc_cancelAction) {
        engine::Debug::Log("[NativePopup] OpenDialog");
        engine::NativeUI::ShowDialog(desc_title, msg, desc_btnOk, desc_btnCancel, std::move(ok),
                                     std::move(desc_cancelAction));
    } else {
        engine::Debug::Log("[NativePopup] OpenDialog2");
        engine::NativeUI::ShowDialog(desc_title, msg, desc_btnOk, std::move(ok));
    }
}

void OzNativePopupController::ShowPopup(const OzNativePopupDesc& desc) {
    // The callbacks are copied out of the descriptor, so it can be shown again.
    ShowPopup(desc.title, desc.msg, desc.btnOk, desc.btnCancel, desc.btnNeutral, desc.okAction, desc.cancelAction,
              desc.neutralAction);
}

void OzNativePopupController::ShowPopupNormal(const std::string& titleKey, const std::string& msgKey, Action ok,
                                              Action cancel) {
    const std::string title = titleKey.empty() ? "" : Localize(titleKey);
    const std::string msg = msgKey.empty() ? "" : Localize(msgKey);
    // The callbacks are tested here, before they are moved into ShowPopup; a moved-from one could
    // no longer tell whether a text is wanted.
    const std::string okText = ok ? Localize("alert_button_ok") : "";
    const std::string cancelText = cancel ? Localize("alert_button_cancel") : "";
    ShowPopup(title, msg, okText, cancelText, "", std::move(ok), std::move(cancel), nullptr);
}

void OzNativePopupController::ShowPopupCustom(std::optional<std::string> title, std::optional<std::string> msg,
                                              std::optional<std::string> okText, std::optional<std::string> cancleText,
                                              Action ok, Action cancel) {
    // Only an absent text gets the default; an empty string counts as given and stays empty.
    if (!okText) okText = Localize("alert_button_ok");
    if (!cancleText) cancleText = Localize("alert_button_cancel");
    engine::Debug::Log(Localize("alert_button_cancel"));
    engine::Debug::Log("캔슬 : " + *cancleText);
    // The wrapper is never empty, even around a missing callback, and that is what makes ShowPopup
    // choose two buttons.
    Action cancelAction = [cancel = std::move(cancel)] {
        if (cancel) cancel();
    };
    ShowPopup(title.value_or(""), msg.value_or(""), *okText, *cancleText, "", std::move(ok), std::move(cancelAction),
              nullptr);
}

void OzNativePopupController::ShowPermissionNotice() {
    // An exact comparison: an empty or lower-case country goes straight to the main menu.
    if (OzNativeManager::GetCountryCodeFromNative() == "KR") {
        if (auto notice = engine::Resources::Load<engine::Template>(PERMISSION_NOTICE_PATH)) {
            // Returns without opening the menu, which is left to the notice. A template that fails
            // to load falls through to the menu, so the player is not stuck.
            notice->Instantiate();
            return;
        }
        engine::Debug::LogError(std::string("[Exception] the permission notice ") + PERMISSION_NOTICE_PATH +
                                " is missing; opening the main menu");
    }
    if (s_loadMainMenu)
        s_loadMainMenu();
    else
        engine::Debug::LogError("[Exception] nothing opens the main menu in this build");
}

void OzNativePopupController::ShowToast(const std::string& msg, bool isLong) { engine::NativeUI::ShowToast(msg, isLong); }

}  // namespace Tamsel::Util
