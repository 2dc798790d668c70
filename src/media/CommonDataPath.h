#pragma once
// Resource paths of the common clips and shell templates (relative to the
// built-in resources root).

namespace Tamsel::Util {

class CommonDataPath {
public:
    CommonDataPath() = delete;

    /// The button click every menu, popup and video button plays at volume 1.
    static constexpr const char* COMMON_BTN_SOUND = "Common/Sounds/btn";
    /// Folder of the common clips.
    static constexpr const char* COMMON_SOUND_BASE = "Common/Sounds/";
    /// Folder of the popup templates.
    static constexpr const char* COMMON_POPUP_BASE = "UI/Popup/";
    /// The loading screen template.
    static constexpr const char* COMMON_LOADING_PATH = "UI/Loading/LoadingCanvas";
    /// Name of the main theme clip in COMMON_SOUND_BASE.
    static constexpr const char* BGM_MAIN = "bgm_main";
};

}  // namespace Tamsel::Util
