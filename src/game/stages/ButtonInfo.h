#pragma once
// A colour or item button's record: its list, its place in the list and its
// name for the event log. Template fields: "m_gameManager", "m_partner"
// (references for the games), "index", "page", "listName", "ItemImage".
#include <cstdint>
#include <string>

#include "platform/Behaviour.h"
#include "platform/ui/Image.h"

namespace Tamsel::Dev {

class MakeoverFramework;

class ButtonInfo : public engine::Behaviour {
public:
    /// The hair game's framework, for its own use.
    engine::Ref<MakeoverFramework> m_gameManager;
    engine::Ref<ButtonInfo> m_partner;
    /// Position in its list.
    int32_t index = 0;
    /// The list (entry of the choice record) it writes to.
    int32_t page = 0;
    /// The object's name, taken at creation.
    std::string m_name;
    /// Event-log name of its list.
    std::string listName;
    engine::Ref<engine::Image> ItemImage;

    /// Logs name + "_total" when this button is not the list's current choice nowItem; always true.
    bool LogChoice(int32_t nowItem);
    /// The log name of the list's item after this press: the previous name when this button was
    /// already chosen, else this button's name.
    std::string Stage04Firebase(int32_t nowItem, const std::string& nowItemName) const;

    void Awake() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::Dev
