#pragma once
// The download of a menu icon's content (a game's label or a video's key),
// requested when the icon first shows, with its progress on the icon's bar.
// Readiness is kept per content key: one icon's failed download never hides
// another's finished one, and a key never fetched is never taken as ready.
#include <map>
#include <string>

#include "platform/Behaviour.h"
#include "platform/ui/Slider.h"

namespace Tamsel::Dev {

class DownloadIcon : public engine::Behaviour {
public:
    /// The last download event of any icon: true after a completion, false after a failure.
    static inline bool m_isVaildBundle = false;
    /// Each content key's state in this run: true once downloaded, false after a failure.
    static inline std::map<std::string, bool, std::less<>> s_keyReady;

    /// The "downloadbar" child.
    engine::Ref<engine::Slider> m_downloadBar;

    static bool IsVaildBundle() { return m_isVaildBundle; }
    /// Whether the content of `key` has been downloaded in this run.
    static bool IsReady(const std::string& key);
    /// Whether this icon's content has been downloaded in this run.
    bool IsReady() const { return IsReady(ContentKey()); }
    /// A game icon's label, or label + "_" + device class + "_" + language code for a video icon.
    std::string ContentKey() const;
    /// "phone" when width / height (single precision) is above 16/9 (double), else "pad".
    static std::string DeviceClass(int width, int height);
    /// The bar's value, 0 when there is no bar (autoplay reads it).
    float Progress() const;
    /// True while the icon's download runs.
    bool Downloading() const { return m_downloading; }

    void Start() override;

private:
    bool m_downloading = false;
};

}  // namespace Tamsel::Dev
