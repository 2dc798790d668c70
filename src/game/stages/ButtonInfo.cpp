/*
 * Holds one choice button's place in its list and its log name, which Awake copies from the object
 * so that LogChoice and Stage04Firebase can use it later.
 */
#include "game/stages/ButtonInfo.h"

#include "game/machine/MakeoverFramework.h"
#include "platform/LoadContext.h"
#include "platform/Transform.h"
#include "services/logging/MakeOverLogSender.h"

namespace Tamsel::Dev {

void ButtonInfo::Awake() {
    m_name = gameObject().name;
    if (ItemImage) ItemImage->transform().SetLocalPosition({0, 0, 0});
}

bool ButtonInfo::LogChoice(int32_t nowItem) {
    // With index 2, a nowItem of 1 sends the event, while a nowItem of 2 is a repeated press and
    // sends nothing.
    if (nowItem != index) MakeOverLogSender::SendOnItemBtn(listName, m_name + "_total");
    return true;
}

std::string ButtonInfo::Stage04Firebase(int32_t nowItem, const std::string& nowItemName) const {
    // Equality means the press changed nothing, so the caller's name is handed back.
    return nowItem == index ? nowItemName : m_name;
}

void ButtonInfo::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("m_gameManager")) ctx.Reference(data["m_gameManager"], m_gameManager);
    if (data.contains("m_partner")) ctx.Reference(data["m_partner"], m_partner);
    if (data.contains("ItemImage")) ctx.Reference(data["ItemImage"], ItemImage);
    index = ctx.Get<int32_t>(data, "index", index);
    page = ctx.Get<int32_t>(data, "page", page);
    listName = ctx.Get<std::string>(data, "listName", listName);
}

}  // namespace Tamsel::Dev
