#pragma once
// The terms-and-policy agreement of a first start: three check boxes, a "read more" link for each
// (behind the grown-ups' gate) and a confirm button that works only while all three are ticked. The
// agreement is stored the moment it is confirmed, so the screen comes only until it has been given.
#include <functional>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"

namespace engine {
class Button;
class GameObject;
class Toggle;
}  // namespace engine

class PolicyPopup : public engine::Behaviour {
public:
    static constexpr int nMaxCheckCount = 3;
    static constexpr const char* TEMPLATE_PATH = "PolicyScene/Prefabs/PolicyCanvas";
    static constexpr const char* AGREE_KEY = "policy_agree";

    /// The open agreement screen.
    static inline engine::Ref<PolicyPopup> Instacne;
    std::function<void(bool)> result;
    engine::Ref<engine::GameObject> rootPopup;
    int nCheckCount = 0;
    engine::Ref<engine::Button> confirmButton;
    std::string language;

    /// Shows the screen; `callback` runs once it is confirmed. A second Open while it is up waits for
    /// the same confirmation. Without its template the callback gets false at once, so that a start
    /// never hangs on a screen that cannot be shown.
    static void Open(std::function<void(bool)> callback);

    void SetPopup();
    void SetChild();
    void SetCheckList();
    void BindBtnCallback(engine::GameObject& btn, std::function<void()> btnCallback);
    void OnClickCheck(bool isCheck);
    void OnClickConfirm();

    /// The check boxes in row order.
    const std::vector<engine::Ref<engine::Toggle>>& toggles() const { return m_toggles; }

private:
    std::vector<engine::Ref<engine::Toggle>> m_toggles;
    std::vector<std::function<void(bool)>> m_waiting;
    bool m_confirmed = false;
};
