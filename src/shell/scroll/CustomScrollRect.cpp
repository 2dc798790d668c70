/*
 * Keeps the strip's place in a static that outlives the view: each value change copies the
 * content's x, y and local z into it, and Awake writes them back into the new content. A drag
 * reads its start and end x from that same static, so the sound's direction follows the saved
 * positions and not the pointer.
 */
#include "shell/scroll/CustomScrollRect.h"

#include "content/OzResourceLoader.h"
#include "media/OzSoundManager.h"
#include "platform/Screen.h"
#include "platform/ui/RectTransform.h"

namespace Tamsel::Dev {

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr const char* kSoundFolder = "Common/Sounds/";
}

void CustomScrollRect::Awake() {
    for (const char* name : {"scroll_u", "scroll_d"})
        m_lstScrollSound.push_back(Tamsel::Util::OzResourceLoader::Load<engine::AudioClip>(std::string(kSoundFolder) + name));
    engine::RectTransform* c = content.get();
    if (!c) return;
    c->SetAnchoredPosition({s_scrollPos.x, s_scrollPos.y});
    Vector3 lp = c->localPosition();
    c->SetLocalPosition({lp.x, lp.y, s_scrollPos.z});
    // A wide phone shows more of the strip at once, so it needs less of it.
    float aspect = static_cast<float>(engine::Screen::width) / static_cast<float>(engine::Screen::height);
    // A 4:3 screen has a ratio of about 1.33 and gets a 3260 wide strip; a 2:1 screen gets 3000.
    bool narrow = static_cast<double>(aspect) <= 16.0 / 9.0;
    c->SetSizeDelta({narrow ? 3260.f : 3000.f, 300.f});
}

void CustomScrollRect::OnChangeScrollValue(Vector2) {
    engine::RectTransform* c = content.get();
    if (!c) return;
    Vector2 p = c->anchoredPosition();
    s_scrollPos = {p.x, p.y, c->localPosition().z};
}

void CustomScrollRect::OnBeginDrag(engine::PointerEventData& e) {
    ScrollRect::OnBeginDrag(e);
    m_prevTouchPos = s_scrollPos.x;
}

void CustomScrollRect::OnEndDrag(engine::PointerEventData& e) {
    ScrollRect::OnEndDrag(e);
    m_corScrollSound = StartRoutine(CorScrollSound());
}

// A drag from x = -100 to x = -400 gives 300, which picks index 1. Both clips must be in the list,
// since at() throws on a missing index.
engine::Routine CustomScrollRect::CorScrollSound() {
    // Index 1 is "scroll_d": the strip moved left or stayed.
    auto clip = m_prevTouchPos - s_scrollPos.x >= 0 ? m_lstScrollSound.at(1) : m_lstScrollSound.at(0);
    co_await Tamsel::Util::OzSoundManager::Instance()->PlaySoundAsync(clip, 1.0f);
    co_await engine::Seconds{2.0f};
    m_corScrollSound = {};
}

}  // namespace Tamsel::Dev
