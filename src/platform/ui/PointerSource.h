#pragma once
// Where the UI's input module reads pointers from: this frame's touches and
// the mouse's left button. The input layer provides the real one; tests may
// install their own.
#include <optional>
#include <vector>

#include "platform/Math.h"

namespace engine {

/// One pointer in one frame.
struct PointerSample {
    /// The finger id of a touch; -1 for the mouse's left button.
    int pointerId = -1;
    /// Screen pixels, origin bottom-left.
    Vector2 position;
    /// Went down in this frame.
    bool pressed = false;
    /// Went up (or was cancelled) in this frame.
    bool released = false;
};

class PointerSource {
public:
    virtual ~PointerSource() = default;
    /// The touches of this frame: every finger that is down, went down or went up.
    virtual std::vector<PointerSample> Touches() = 0;
    /// The mouse and its left button, or nothing when there is no mouse.
    virtual std::optional<PointerSample> Mouse() = 0;

    /// The source the UI reads; null means no pointers at all.
    static PointerSource* Current() { return s_current; }
    /// Installs a source (not owned); null removes it. Returns the one before.
    static PointerSource* SetCurrent(PointerSource* source) {
        PointerSource* before = s_current;
        s_current = source;
        return before;
    }

private:
    static inline PointerSource* s_current = nullptr;
};

}  // namespace engine
