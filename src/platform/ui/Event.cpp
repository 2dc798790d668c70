#include "platform/ui/Event.h"

namespace engine {

std::map<std::string, std::vector<std::any>>& EventMethods::Table() {
    static std::map<std::string, std::vector<std::any>> table;
    return table;
}

bool EventMethods::AnyHas(const std::string& method) {
    const std::string suffix = "." + method;
    for (const auto& [key, forms] : Table())
        if (key.size() > suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    return false;
}

namespace detail {
ListenerId NextListenerId() {
    static ListenerId next = 1;
    return next++;
}
}  // namespace detail

}  // namespace engine
