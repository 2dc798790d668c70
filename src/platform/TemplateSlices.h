#pragma once
// Instantiating a large template a slice at a time, so that building it never holds one frame
// for long. The tree is built under its parent with its root inactive (nothing in it runs, draws
// or is found meanwhile), its references are resolved once it is complete, and then its hooks
// run as Template::Instantiate runs them, in the same order.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Template.h"

namespace engine {

class SlicedInstantiation {
public:
    /// Objects a slice builds when slices are counted rather than timed.
    static constexpr int kObjectsPerCountedSlice = 48;
    /// Building time a timed slice may take (the tree's hooks come on top, in its last slice).
    static constexpr double kSliceSeconds = 0.004;

    /// `place` (optional) positions the root before its hooks run, as Instantiate(position,
    /// euler, parent) does.
    SlicedInstantiation(std::shared_ptr<const Template> tmpl, Transform* parent,
                        std::function<void(GameObject&)> place = nullptr);
    ~SlicedInstantiation();
    SlicedInstantiation(const SlicedInstantiation&) = delete;
    SlicedInstantiation& operator=(const SlicedInstantiation&) = delete;

    /// Builds objects until `seconds` have passed (at least one object); with `seconds` <= 0
    /// builds `objects` objects instead, so a run on the simulated clock takes the same frames
    /// however fast the machine is. Returns true once the tree is complete and its hooks ran
    /// (or the build ended because its root or parent was destroyed meanwhile: result() null).
    bool Step(double seconds, int objects = kObjectsPerCountedSlice);
    bool done() const { return m_done; }
    /// The root, named "<template>(Clone)"; null until done, or when the build was cut short.
    GameObject* result() const { return m_done ? m_root.get() : nullptr; }

private:
    struct Pending {
        const Json* node;
        std::string pointer;
        Ref<Transform> parent;
    };
    void Finish();

    std::shared_ptr<const Template> m_template;
    Ref<Transform> m_parent;
    bool m_hadParent = false;
    std::function<void(GameObject&)> m_place;
    LoadContext m_ctx;
    std::vector<Pending> m_stack;
    Ref<GameObject> m_root;
    bool m_started = false;
    bool m_rootActive = true;
    bool m_done = false;
};

/// Instantiates `tmpl` under `parent` over as many frames as its building takes, a timed slice a
/// frame in a window and a counted one headless; `out` holds the root once it is done (null if
/// the template is null or its parent went away meanwhile).
Routine InstantiateOverFrames(std::shared_ptr<const Template> tmpl, Transform* parent, Ref<GameObject>& out,
                              std::function<void(GameObject&)> place = nullptr);

}  // namespace engine
