#pragma once
// Events that UI widgets raise (a click, a value change) and that templates can
// wire to methods. A template wires an event as a list of calls:
//   "onClick": [ { "target": "Menu:MainScene", "method": "OnClickIcon" },
//                { "target": "Stage:MakeoverFramework", "method": "OnPageButton", "argument": 1 },
//                { "target": "Stage/fx", "method": "SetActive", "argument": true } ]
// "target" is an object path inside the template ("" the root); with ":Type"
// it names that component of the object, without it the object itself.
// "method" names a method registered with EventMethods for the target's type
// or a base of it. A call with "argument" passes that fixed value; one without
// passes the event's own values when the method takes them, or nothing. A call
// whose target is gone is skipped.
//
// An event may carry a reference to something that cannot be copied (the other
// collider of a contact). Registered methods take their parameters by value, so
// such an event passes nothing to a wired method: the method is called without
// it, or with its fixed "argument".
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/Component.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/LoadContext.h"
#include "platform/Object.h"

namespace engine {

/// Methods that template wiring may call, by name.
class EventMethods {
public:
    struct Entry {
        /// Whether the target is of the registered type.
        std::function<bool(Object&)> accepts;
        /// typeid of std::tuple<parameters...>.
        std::type_index params = std::type_index(typeid(void));
        /// std::function<void(Object&, parameters...)>.
        std::any call;
        /// For one plain parameter: binds a fixed JSON value (empty when it does not convert).
        std::function<std::function<void(Object&)>(const Json&)> bindValue;
    };

    /// Makes `method` callable on objects of type T (and types derived from it).
    template <class T, class... A>
    static void Register(const std::string& method, void (T::*fn)(A...)) {
        Entry e;
        e.accepts = [](Object& o) { return dynamic_cast<T*>(&o) != nullptr; };
        e.params = std::type_index(typeid(std::tuple<std::decay_t<A>...>));
        e.call = std::function<void(Object&, std::decay_t<A>...)>(
            [fn](Object& o, std::decay_t<A>... args) { (dynamic_cast<T&>(o).*fn)(args...); });
        if constexpr (sizeof...(A) == 1) {
            using V = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            if constexpr (std::is_same_v<V, bool> || std::is_arithmetic_v<V> || std::is_same_v<V, std::string>) {
                e.bindValue = [fn](const Json& j) -> std::function<void(Object&)> {
                    if constexpr (std::is_same_v<V, bool>) {
                        if (!j.is_boolean()) return {};
                    } else if constexpr (std::is_arithmetic_v<V>) {
                        if (!j.is_number()) return {};
                    } else {
                        if (!j.is_string()) return {};
                    }
                    V value = j.get<V>();
                    return [fn, value](Object& o) { (dynamic_cast<T&>(o).*fn)(value); };
                };
            }
        }
        Table()[method].push_back(std::move(e));
    }

    /// The registered forms of `method`; null when unknown.
    static const std::vector<Entry>* Find(const std::string& method) {
        auto it = Table().find(method);
        return it == Table().end() ? nullptr : &it->second;
    }

    /// Registers `method` as above and also under the component type's
    /// registered name, for callers that look methods up per component
    /// (animation events call every component of an object that has one).
    template <class T, class... A>
    static void Register(const std::string& typeName, const std::string& method, void (T::*fn)(A...)) {
        Register<T>(method, fn);
        std::function<void(Component&, std::decay_t<A>...)> call = [fn](Component& c, std::decay_t<A>... args) {
            if (auto* t = dynamic_cast<T*>(&c)) (t->*fn)(args...);
        };
        ByType()[typeName + "." + method].push_back(std::any(std::move(call)));
    }
    /// The forms of `typeName.method` registered with the type name, each a
    /// std::function<void(Component&, parameters...)>; null when unknown.
    static const std::vector<std::any>* Find(const std::string& typeName, const std::string& method) {
        auto it = ByType().find(typeName + "." + method);
        return it == ByType().end() ? nullptr : &it->second;
    }

    /// Registers the engine's own wireable methods (GameObject.SetActive, ...).
    static void RegisterEngineMethods();

private:
    static std::map<std::string, std::vector<Entry>>& Table();
    static std::map<std::string, std::vector<std::any>>& ByType();
};

/// Identifies a run-time listener so that it can be removed again.
using ListenerId = uint64_t;

namespace detail {
ListenerId NextListenerId();
}

/// A multicast event with run-time listeners and template-wired calls. The
/// wired calls run first, in template order, then the run-time listeners in
/// the order they were added. A listener that adds or removes listeners or
/// destroys objects while the event runs is safe: the lists are copied first.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener fn) {
        ListenerId id = detail::NextListenerId();
        m_listeners.push_back({id, std::move(fn)});
        return id;
    }
    /// False when no such run-time listener is there.
    bool RemoveListener(ListenerId id) {
        return std::erase_if(m_listeners, [id](const Entry& e) { return e.id == id; }) > 0;
    }
    /// Removes the run-time listeners; template-wired calls stay.
    void RemoveAllListeners() { m_listeners.clear(); }
    int GetListenerCount() const { return static_cast<int>(m_listeners.size()); }
    int GetPersistentEventCount() const { return static_cast<int>(m_wired.size()); }

    void Invoke(Args... args) const {
        if (!m_wired.empty()) {
            std::vector<std::shared_ptr<Wired>> calls = m_wired;
            for (auto& w : calls) w->Call(args...);
        }
        if (m_listeners.empty()) return;
        std::vector<Entry> listeners = m_listeners;
        for (auto& e : listeners) e.fn(args...);
    }

    /// Reads the wiring under `key` of a component's data, if there is any,
    /// with error lines naming that key.
    void LoadField(const Json& data, const char* key, LoadContext& ctx) {
        auto it = data.find(key);
        if (it == data.end()) return;
        std::string saved = ctx.path();
        ctx.SetPath(saved + "/" + key);
        Load(*it, ctx);
        ctx.SetPath(saved);
    }

    /// Reads template wiring (see the top of this file).
    void Load(const Json& j, LoadContext& ctx) {
        if (j.is_null()) return;
        if (!j.is_array()) {
            ctx.Error("an event must be an array of calls");
            return;
        }
        for (const Json& c : j) {
            if (!c.is_object() || !c.contains("target") || !c.contains("method") || !c["target"].is_string() ||
                !c["method"].is_string()) {
                ctx.Error("an event call needs \"target\" and \"method\" texts");
                continue;
            }
            auto w = std::make_shared<Wired>();
            w->method = c["method"].get<std::string>();
            w->hasValue = c.contains("argument");
            if (w->hasValue) w->value = c["argument"];
            if (!Fits(w->method, w->hasValue)) {
                ctx.Error("no method '" + w->method + "' can be wired to this event");
                continue;
            }
            std::string target = c["target"].get<std::string>();
            if (target.find(':') != std::string::npos)
                ctx.Reference(c["target"], w->component);
            else
                ctx.Reference(c["target"], w->object);
            m_wired.push_back(std::move(w));
        }
    }

private:
    using Params = std::tuple<std::decay_t<Args>...>;
    /// Whether the event's values can be handed to a registered method.
    static constexpr bool kPassesArguments = (std::is_copy_constructible_v<std::decay_t<Args>> && ...);
    /// typeid of Params, taken only where Params can exist (an abstract value cannot).
    static std::type_index ParamsType() {
        if constexpr (kPassesArguments)
            return std::type_index(typeid(Params));
        else
            return std::type_index(typeid(void));
    }

    struct Entry {
        ListenerId id;
        Listener fn;
    };

    static bool FitsEntry(const EventMethods::Entry& e, bool withValue) {
        if (withValue) return static_cast<bool>(e.bindValue);
        if (e.params == std::type_index(typeid(std::tuple<>))) return true;
        return kPassesArguments && e.params == ParamsType();
    }
    static bool Fits(const std::string& method, bool withValue) {
        if (const auto* forms = EventMethods::Find(method))
            for (const auto& e : *forms)
                if (FitsEntry(e, withValue)) return true;
        return false;
    }

    struct Wired {
        Ref<GameObject> object;
        Ref<Component> component;
        std::string method;
        bool hasValue = false;
        Json value;
        bool reported = false;

        void Call(Args... args) {
            Object* target = component ? static_cast<Object*>(component.get()) : static_cast<Object*>(object.get());
            if (!target) return;
            if (const auto* forms = EventMethods::Find(method)) {
                for (const auto& e : *forms) {
                    if (!FitsEntry(e, hasValue) || !e.accepts(*target)) continue;
                    if (hasValue) {
                        if (auto bound = e.bindValue(value)) {
                            bound(*target);
                            return;
                        }
                        continue;
                    }
                    if constexpr (kPassesArguments) {
                        if (e.params == ParamsType()) {
                            std::any_cast<const std::function<void(Object&, std::decay_t<Args>...)>&>(e.call)(
                                *target, args...);
                            return;
                        }
                    }
                    std::any_cast<const std::function<void(Object&)>&>(e.call)(*target);
                    return;
                }
            }
            if (!reported)
                Debug::LogError("[Exception] the wired method '" + method + "' does not fit its target '" +
                                target->name + "'");
            reported = true;
        }
    };

    std::vector<std::shared_ptr<Wired>> m_wired;
    std::vector<Entry> m_listeners;
};

}  // namespace engine
