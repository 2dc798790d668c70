/*
 * Keeps the on/off state of toggles and, through their group, turns the others off when one turns
 * on. A change goes through Toggle::Set, which stores the state, lets an active group react, fades
 * the check mark and then raises the event. The group answers by calling Set on its other members,
 * so the two classes call into each other. A toggle is registered with its group while enabled and
 * leaves the list on disable, but remembers the group for the next enable.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/LoadContext.h"

namespace engine {

// ---- toggle ------------------------------------------------------------------

void Toggle::SetGroup(ToggleGroup* g) {
    SetToggleGroup(g, true);
    PlayEffect(true);
}

void Toggle::SetToggleGroup(ToggleGroup* g, bool setMemberValue) {
    // Removed even when inactive: a toggle left in a group by mistake would
    // keep turning its neighbours off.
    if (m_group) m_group->UnregisterToggle(*this);
    // OnEnable passes false with the group already stored, which just registers the toggle again.
    if (setMemberValue) m_group = g;
    // An inactive toggle only remembers the group; OnEnable does the joining later.
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(*this);
        if (m_isOn) g->NotifyToggleOn(*this);
    }
}

void Toggle::Set(bool value, bool sendCallback) {
    if (m_isOn == value) return;
    bool before = m_isOn;
    // Stored before the group is asked, so that AnyTogglesOn sees the new state. When B turns on,
    // its notification calls Set(false) on A; B already counts as on, so A may stay off.
    m_isOn = value;
    if (m_group && m_group->isActiveAndEnabled() && isActiveAndEnabled()) {
        // Turning off the only toggle that is on, without allowSwitchOff, lands here: the state
        // goes back to true, equals the earlier one, and no event is raised.
        if (m_isOn || (!m_group->AnyTogglesOn() && !m_group->allowSwitchOff)) {
            m_isOn = true;
            m_group->NotifyToggleOn(*this, sendCallback);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    // A group that forbids switching off keeps this toggle on: nothing changed to report.
    if (sendCallback && m_isOn != before) onValueChanged.Invoke(m_isOn);
}

void Toggle::PlayEffect(bool instant) {
    if (!graphic) return;
    graphic->CrossFadeAlpha(m_isOn ? 1.f : 0.f, instant ? 0.f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!m_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    SetToggleGroup(m_group.get(), false);
    PlayEffect(true);
}

void Toggle::OnDisable() {
    if (m_group) m_group->UnregisterToggle(*this);
    Selectable::OnDisable();
}

void Toggle::Load(const Json& data, LoadContext& ctx) {
    Selectable::Load(data, ctx);
    // Written directly, so loading raises no event and tells no group; OnEnable registers the
    // toggle and shows its state.
    m_isOn = ctx.Get<bool>(data, "isOn", m_isOn);
    std::string t = ctx.Get<std::string>(data, "toggleTransition", "");
    if (t == "None") toggleTransition = ToggleTransition::None;
    else if (t == "Fade") toggleTransition = ToggleTransition::Fade;
    if (data.contains("graphic")) ctx.Reference(data["graphic"], graphic);
    if (data.contains("group")) ctx.Reference(data["group"], m_group);
    onValueChanged.LoadField(data, "onValueChanged", ctx);
}

// ---- group -------------------------------------------------------------------

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(m_toggles.begin(), m_toggles.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& t : m_toggles)
        if (t && t->isOn()) out.push_back(t.get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = allowSwitchOff;
    // Without this the last toggle to go off would switch itself back on in Toggle::Set.
    allowSwitchOff = true;
    for (auto& t : std::vector<Ref<Toggle>>(m_toggles))
        if (t) t->Set(false, sendCallback);
    allowSwitchOff = old;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    RegisterToggle(toggle);
    // Loops over a copy, since a callback raised by Set may register or unregister toggles and
    // change the list.
    for (auto& t : std::vector<Ref<Toggle>>(m_toggles))
        if (t && t.get() != &toggle) t->Set(false, sendCallback);
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    Ref<Toggle> ref(toggle);
    if (std::find(m_toggles.begin(), m_toggles.end(), ref) == m_toggles.end()) m_toggles.push_back(ref);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // References to destroyed toggles are dropped along the way.
    std::erase_if(m_toggles, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

void ToggleGroup::EnsureValidState() {
    std::erase_if(m_toggles, [](const Ref<Toggle>& t) { return !t; });
    if (!allowSwitchOff && !AnyTogglesOn() && !m_toggles.empty()) {
        m_toggles.front()->SetIsOn(true);
        NotifyToggleOn(*m_toggles.front());
    }
    // Kept in registration order: with A off and B and C on, B stays on and C is turned off.
    auto on = ActiveToggles();
    if (on.size() > 1)
        for (size_t i = 1; i < on.size(); ++i) on[i]->SetIsOn(false);
}

void ToggleGroup::Start() { EnsureValidState(); }

void ToggleGroup::OnEnable() { EnsureValidState(); }

void ToggleGroup::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    allowSwitchOff = ctx.Get<bool>(data, "allowSwitchOff", allowSwitchOff);
}

}  // namespace engine
