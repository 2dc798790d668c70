/*
 * Holds the table of wireable methods and adds the engine's SetActive to it.
 */
#include "game/touch/EventMethods.h"

namespace Tamsel::Dev {

std::map<std::string, std::vector<EventMethods::Entry>>& EventMethods::Table() {
    static std::map<std::string, std::vector<Entry>> table;
    return table;
}

void EventMethods::RegisterEngineMethods() {
    RegisterWithValue<engine::GameObject>("SetActive", [](engine::GameObject& go, const engine::Json& v) {
        // A value that isn't a boolean counts as true.
        go.SetActive(v.is_boolean() ? v.get<bool>() : true);
    });
}

}  // namespace Tamsel::Dev
