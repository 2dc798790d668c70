/*
 * Requests an icon's content once on Start and tracks the outcome in a table shared by the icons.
 * The key comes from the object's name, extended for videos by screen class and language.
 * Completion, failure and progress arrive through callbacks that may outlive the icon.
 */
#include "shell/menu/DownloadIcon.h"

#include "content/AddressableManager.h"
#include "platform/Debug.h"
#include "platform/Screen.h"
#include "services/device/OzLanguageManager.h"

namespace Tamsel::Dev {

bool DownloadIcon::IsReady(const std::string& key) {
    // Uses find rather than operator[], so asking about an unknown key adds no entry.
    auto it = s_keyReady.find(key);
    return it != s_keyReady.end() && it->second;
}

std::string DownloadIcon::DeviceClass(int width, int height) {
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    // The float is widened before comparing, so exactly 16:9 is "phone": 1920 / 1080 rounds to
    // about 1.77777779, just above the double 16.0 / 9.0. 2048x1536 gives 1.33 and "pad".
    return static_cast<double>(ratio) > 16.0 / 9.0 ? "phone" : "pad";
}

std::string DownloadIcon::ContentKey() const {
    const std::string& label = gameObject().name;
    if (label.find("video_") == std::string::npos) return label;
    const std::string code =
        Util::OzLanguageManager::GetLanguageCode(Util::OzLanguageManager::ContentsLanguage());
    return label + "_" + DeviceClass(engine::Screen::width, engine::Screen::height) + "_" + code;
}

float DownloadIcon::Progress() const { return m_downloadBar ? m_downloadBar->value() : 0.f; }

void DownloadIcon::Start() {
    if (engine::Transform* bar = transform().Find("downloadbar")) m_downloadBar = bar->gameObject().GetComponent<engine::Slider>();
    if (m_downloadBar) {
        m_downloadBar->SetValueWithoutNotify(0);
        m_downloadBar->gameObject().SetActive(false);
    }
    // Taken once and captured below, so the result is stored under the requested key even if the
    // language changes meanwhile.
    const std::string key = ContentKey();
    if (IsReady(key)) return;

    if (m_downloadBar) m_downloadBar->gameObject().SetActive(true);
    // Set before the request, so a callback that ran at once would not have its false overwritten.
    m_downloading = true;
    engine::Ref<DownloadIcon> self = this;
    Addressable::AddressableManager::Instance()->SetTask(
        key,
        [self, key](bool) {
            engine::Debug::Log("[Download] bundle download");
            // The shared state is written before the check of self: the download counts even when
            // the icon is gone.
            s_keyReady[key] = true;
            m_isVaildBundle = true;
            if (!self) return;
            self->m_downloading = false;
            if (self->m_downloadBar) self->m_downloadBar->gameObject().SetActive(false);
        },
        [self, key](std::string, int32_t) {
            engine::Debug::Log("[Download] bundle download fail");
            s_keyReady[key] = false;
            m_isVaildBundle = false;
            if (self) self->m_downloading = false;
        },
        [self](float progress) {
            if (self && self->m_downloadBar) self->m_downloadBar->SetValueWithoutNotify(progress);
        });
}

}  // namespace Tamsel::Dev
