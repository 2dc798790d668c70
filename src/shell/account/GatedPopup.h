#pragma once
// What the account popup and the parents' settings share: both open from a
// button through the grown-ups' gate, at most one of each is open, each is
// built whole from its template or not shown at all, and each turns the arrow
// of its contents-language list.
//
// A popup derives as `class P : public GatedPopup<P>` and gives
//   static constexpr const char* TEMPLATE;  its template under "UI/Popup/"
//   static constexpr const char* SCREEN;    its name in the error lines
//   static constexpr const char* ARROW;     the path of its language list's arrow
// and its SetUp(), which throws std::runtime_error when the template lacks a part.
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Transform.h"
#include "services/account/OzTIDWrapper.h"
#include "services/device/DropdownContentsLanguage.h"
#include "shell/BasePopup.h"
#include "shell/PopupManager.h"

namespace Tamsel::Dev {

namespace gated_popup {
/// Runs `setUp`; when it throws, logs the reason and hides and destroys the popup's object (a
/// popup missing some of its parts would offer controls that do nothing). True when it built.
bool BuildWhole(BasePopup& popup, const std::function<void()>& setUp);
/// Takes the popup off the popup manager's list.
void Forget(const BasePopup& popup);
/// Turns the arrow at `path` below `root` up while the list is open, down when it is closed.
void TurnArrow(engine::Transform& root, const char* path, bool open);
/// The button at `path` below `parent` does `action`, and only that: its earlier listeners go
/// first, so a second set-up never doubles an action.
void Bind(engine::Transform& parent, const std::string& path, const std::string& screen, std::function<void()> action);
}  // namespace gated_popup

template <class Derived>
class GatedPopup : public BasePopup, public Util::IDropdownArrowHolder {
public:
    /// The open popup, or null.
    static Derived* Current() { return CurrentRef().get(); }
    /// Instantiates the popup (or returns the one that is open); null, with an error line, when
    /// it cannot be built whole.
    static Derived* Open() {
        if (Derived* open = Current(); open && open->gameObject().activeInHierarchy()) return open;
        return PopupManager::InstantiatePopup<Derived>(Derived::TEMPLATE);
    }
    /// What the popup's button does: the gate first, then the popup.
    static void OpenBehindGate() {
        Tid::OzTIDWrapper::BehindGate([] { Open(); });
    }

    /// False when the set-up failed (the popup then takes itself away).
    bool built() const { return m_built; }

    void Awake() override {
        if (!gated_popup::BuildWhole(*this, [this] { SetUp(); })) return;
        m_built = true;
        CurrentRef() = engine::Ref<Derived>(static_cast<Derived*>(this));
        OnBuilt();
    }
    void OnDestroy() override {
        if (CurrentRef().get() != this) return;
        CurrentRef() = engine::Ref<Derived>{};
        OnNoLongerCurrent();
    }
    void ClosePopup() override {
        gated_popup::Forget(*this);
        BasePopup::ClosePopup();
    }
    void ChangeDropdownArrowStatus(bool state) override { gated_popup::TurnArrow(transform(), Derived::ARROW, state); }

protected:
    /// Finds and binds every part of the template; throws when one is missing.
    virtual void SetUp() = 0;
    /// After a whole set-up, once the popup is the current one.
    virtual void OnBuilt() {}
    /// When the current popup is destroyed.
    virtual void OnNoLongerCurrent() {}

    static engine::Transform& Need(engine::Transform& parent, const std::string& path) {
        return PopupManager::NeedChild(parent, path, Derived::SCREEN);
    }
    template <class T>
    static T& NeedComponent(engine::Transform& parent, const std::string& path) {
        auto* c = Need(parent, path).gameObject().template GetComponent<T>();
        if (!c) throw std::runtime_error("\"" + path + "\" of the " + Derived::SCREEN + " lacks a part it needs");
        return *c;
    }
    static void Bind(engine::Transform& parent, const std::string& path, std::function<void()> action) {
        gated_popup::Bind(parent, path, Derived::SCREEN, std::move(action));
    }

private:
    static engine::Ref<Derived>& CurrentRef() {
        static engine::Ref<Derived> current;
        return current;
    }
    bool m_built = false;
};

}  // namespace Tamsel::Dev
