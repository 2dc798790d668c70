#pragma once
// Names of the popup templates under "UI/Popup/".

namespace Tamsel::Dev {

struct PopupType {
    /// The account information popup.
    static constexpr const char* infoPopup = "PopupLoginInfo_landscape";
};

}  // namespace Tamsel::Dev
