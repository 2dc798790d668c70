#pragma once
// The main menu's horizontal icon strip: its content is sized by the screen's
// shape, it reopens where the child left it (for the whole run), and a scroll
// sound plays after each drag.
#include <memory>
#include <vector>

#include "platform/Routine.h"
#include "platform/audio/AudioClip.h"
#include "platform/ui/ScrollRect.h"

namespace Tamsel::Dev {

class CustomScrollRect : public engine::ScrollRect {
public:
    /// "scroll_u" then "scroll_d", loaded at creation.
    std::vector<std::shared_ptr<const engine::AudioClip>> m_lstScrollSound;
    /// The content's horizontal position when the last drag began.
    float m_prevTouchPos = 0;
    /// The content's anchored position, shared by every strip for the whole run.
    static inline engine::Vector3 s_scrollPos{0, 0, 0};
    /// The last scroll-sound sequence started.
    engine::RoutineHandle m_corScrollSound;

    /// Bound in the scene to the view's value-changed event: remembers where the strip is.
    void OnChangeScrollValue(engine::Vector2 vec);

    void Awake() override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

private:
    engine::Routine CorScrollSound();
};

}  // namespace Tamsel::Dev
