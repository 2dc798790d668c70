#pragma once
// The one way the system shows platform dialogs and toasts: default button
// texts come from the localization table, "\n" escapes in messages become
// line breaks, and a dialog with a cancel callback gets two buttons.
#include <functional>
#include <optional>
#include <string>

namespace Tamsel::Util {

/// One dialog's texts and callbacks.
struct OzNativePopupDesc {
    std::string title;
    std::string msg;
    std::string btnOk;
    std::string btnCancel;
    std::string btnNeutral;
    std::function<void()> okAction;
    std::function<void()> cancelAction;
    std::function<void()> neutralAction;
};

class OzNativePopupController {
public:
    using Action = std::function<void()>;
    using Localizer = std::function<std::string(const std::string& key)>;

    OzNativePopupController() = delete;

    /// The dialog itself. A cancel callback makes it a two-button dialog
    /// ("[NativePopup] OpenDialog"), otherwise it has one button ("[NativePopup] OpenDialog2").
    /// The OK callback is followed by the debug line "OK". Neutral values are accepted and not shown.
    static void ShowPopup(const std::string& desc_title, const std::string& desc_msg, const std::string& desc_btnOk,
                          const std::string& desc_btnCancel, const std::string& desc_btnNeutral,
                          Action desc_okAction, Action desc_cancelAction, Action desc_neutralAction);
    static void ShowPopup(const OzNativePopupDesc& desc);
    /// Title and message from localization keys (an empty key gives an empty text); the OK text
    /// is "alert_button_ok" when `ok` is given, the cancel text "alert_button_cancel" when
    /// `cancel` is given, else empty.
    static void ShowPopupNormal(const std::string& titleKey, const std::string& msgKey, Action ok, Action cancel);
    /// Texts given directly; absent button texts become the localized defaults. Always a
    /// two-button dialog, since a cancel callback is always passed on.
    static void ShowPopupCustom(std::optional<std::string> title, std::optional<std::string> msg,
                                std::optional<std::string> okText, std::optional<std::string> cancleText, Action ok,
                                Action cancel);
    /// Resource path of the permission notice's template.
    static constexpr const char* PERMISSION_NOTICE_PATH = "PermissionNotice/Prefabs/PermissionCanvas";
    /// Where the law asks for it (the device's country is "KR"): the permission notice, which leads
    /// to the main menu; elsewhere the main menu at once.
    static void ShowPermissionNotice();
    /// Opens the main menu; the app shell, which owns scene changes, sets it.
    static inline Action s_loadMainMenu;

    /// A platform toast, long when `isLong`.
    static void ShowToast(const std::string& msg, bool isLong);

    /// Replaces the interface-text table as the source of texts for keys (tests); empty restores it.
    static void SetLocalizer(Localizer localizer);
    static std::string Localize(const std::string& key);
};

}  // namespace Tamsel::Util
