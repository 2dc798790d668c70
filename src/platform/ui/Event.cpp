/*
 * Holds the method tables and the listener counter as function-local statics, so code registering
 * methods during static initialisation of another source file still finds them constructed.
 */
#include "platform/ui/Event.h"

namespace engine {

std::map<std::string, std::vector<EventMethods::Entry>>& EventMethods::Table() {
    static std::map<std::string, std::vector<Entry>> table;
    return table;
}

std::map<std::string, std::vector<std::any>>& EventMethods::ByType() {
    static std::map<std::string, std::vector<std::any>> table;
    return table;
}

void EventMethods::RegisterEngineMethods() {
    // Register appends, so a second run would duplicate the entry.
    static bool done = false;
    if (done) return;
    done = true;
    Register<GameObject>("SetActive", &GameObject::SetActive);
}

namespace detail {
ListenerId NextListenerId() {
    static ListenerId next = 1;
    return next++;
}
}  // namespace detail

}  // namespace engine
