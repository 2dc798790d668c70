#pragma once
// A toggle (check box or radio button) and the group that keeps at most one
// of its toggles on.
#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    enum class ToggleTransition { None, Fade };

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    /// The check mark, shown while on.
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return m_isOn; }
    /// Changes the state and raises onValueChanged when it changed.
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    ToggleGroup* group() const { return m_group.get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& e) override;

    void OnEnable() override;
    void OnDisable() override;
    void Load(const Json& data, LoadContext& ctx) override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    void PlayEffect(bool instant);
    void SetToggleGroup(ToggleGroup* g, bool setMemberValue);

    bool m_isOn = true;
    Ref<ToggleGroup> m_group;
};

class ToggleGroup : public Behaviour {
public:
    /// With false, one toggle of the group is always on.
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    /// Called by a toggle that turned on: the others turn off.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    /// Without switch-off, turns the first toggle on when none is; keeps only the first of several on.
    void EnsureValidState();

    void Start() override;
    void OnEnable() override;
    void Load(const Json& data, LoadContext& ctx) override;

private:
    std::vector<Ref<Toggle>> m_toggles;
};

}  // namespace engine
