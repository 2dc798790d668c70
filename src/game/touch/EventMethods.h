#pragma once
// Named operations of component types that a template can wire to an event.
// A template lists an event's wired listeners as
//   "onTouchBegin": [ { "target": "Stage/btn_check:MakeoverFramework", "method": "StageClear" },
//                     { "target": "Stage/fx", "method": "SetActive", "argument": true } ]
// "target" is an object path inside the template ("" the root); with ":Type" it
// names that component of the object, without it the object itself. "method"
// names an operation registered here for the target's type (or a base of it);
// it takes no argument, the event's argument, or the fixed "argument" value
// when the listener gives one. A wired listener whose target is gone is skipped.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Json.h"

namespace Tamsel::Dev {

class EventMethods {
public:
    /// An operation without argument.
    template <class T>
    static void Register(const std::string& method, std::function<void(T&)> fn) {
        Entry e = Make<T>();
        e.plain = [fn](engine::Object& o) { fn(static_cast<T&>(o)); };
        Table()[method].push_back(std::move(e));
    }
    /// An operation taking the event's argument.
    template <class T, class Arg>
    static void RegisterWithArgument(const std::string& method, std::function<void(T&, const Arg&)> fn) {
        Entry e = Make<T>();
        e.argType = std::type_index(typeid(Arg));
        e.withArgument = std::function<void(engine::Object&, const Arg&)>(
            [fn](engine::Object& o, const Arg& a) { fn(static_cast<T&>(o), a); });
        Table()[method].push_back(std::move(e));
    }
    /// An operation taking the listener's fixed "argument" value.
    template <class T>
    static void RegisterWithValue(const std::string& method, std::function<void(T&, const engine::Json&)> fn) {
        Entry e = Make<T>();
        e.withValue = [fn](engine::Object& o, const engine::Json& v) { fn(static_cast<T&>(o), v); };
        Table()[method].push_back(std::move(e));
    }

    /// Whether some type has `method` in the form a listener of an event with
    /// argument type Arg would call (with a fixed value, or else with the event's
    /// argument or none).
    template <class Arg>
    static bool Has(const std::string& method, bool withValue) {
        auto it = Table().find(method);
        if (it == Table().end()) return false;
        for (const Entry& e : it->second)
            if (Fits<Arg>(e, withValue)) return true;
        return false;
    }

    /// Calls `method` on `target`; false when no registered form fits its type.
    template <class Arg>
    static bool Call(const std::string& method, engine::Object& target, const engine::Json* value, const Arg& arg) {
        auto it = Table().find(method);
        if (it == Table().end()) return false;
        for (const Entry& e : it->second) {
            if (!Fits<Arg>(e, value != nullptr) || !e.accepts(target)) continue;
            if (value) {
                e.withValue(target, *value);
            } else if (e.argType == std::type_index(typeid(Arg))) {
                std::any_cast<const std::function<void(engine::Object&, const Arg&)>&>(e.withArgument)(target, arg);
            } else {
                e.plain(target);
            }
            return true;
        }
        return false;
    }

    /// Registers the operations of the engine's own types (GameObject.SetActive).
    static void RegisterEngineMethods();

private:
    struct Entry {
        std::function<bool(engine::Object&)> accepts;
        std::function<void(engine::Object&)> plain;
        std::function<void(engine::Object&, const engine::Json&)> withValue;
        std::type_index argType = std::type_index(typeid(void));
        std::any withArgument;
    };

    template <class T>
    static Entry Make() {
        Entry e;
        e.accepts = [](engine::Object& o) { return dynamic_cast<T*>(&o) != nullptr; };
        return e;
    }
    template <class Arg>
    static bool Fits(const Entry& e, bool withValue) {
        if (withValue) return static_cast<bool>(e.withValue);
        return static_cast<bool>(e.plain) || e.argType == std::type_index(typeid(Arg));
    }
    static std::map<std::string, std::vector<Entry>>& Table();
};

}  // namespace Tamsel::Dev
