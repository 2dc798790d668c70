#pragma once
// Events that UI widgets raise (a click, a value change) and that templates can
// wire to component methods. A template wires an event as a list of calls:
//   "onClick": [ { "target": "Menu:MainScene", "method": "OnClickIcon" },
//                { "target": "Stage:MakeoverFramework", "method": "OnPageButton", "argument": 1 } ]
// "target" is a path inside the template ("" the root) with an optional ":Type";
// the method must be registered with EventMethods under that component type's
// registered name. A call without "argument" receives the event's own values
// when the method takes them, or nothing when it takes none.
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

/// Component methods that template wiring may call, by registered type name.
class EventMethods {
public:
    /// Makes `Type.method` callable from template wiring. The method's
    /// parameters decide which events and static arguments fit it.
    template <class T, class... A>
    static void Register(const std::string& typeName, const std::string& method, void (T::*fn)(A...)) {
        std::function<void(Component&, std::decay_t<A>...)> call = [fn](Component& c, std::decay_t<A>... args) {
            auto* t = dynamic_cast<T*>(&c);
            if (t) (t->*fn)(args...);
        };
        Table()[Key(typeName, method)].push_back(std::any(std::move(call)));
    }

    /// The registered forms of `Type.method`; empty when unknown.
    static const std::vector<std::any>* Find(const std::string& typeName, const std::string& method) {
        auto it = Table().find(Key(typeName, method));
        return it == Table().end() ? nullptr : &it->second;
    }
    /// True when some component type registered a method of this name.
    static bool AnyHas(const std::string& method);

private:
    static std::string Key(const std::string& t, const std::string& m) { return t + "." + m; }
    static std::map<std::string, std::vector<std::any>>& Table();
};

/// Identifies a run-time listener so that it can be removed again.
using ListenerId = uint64_t;

namespace detail {
ListenerId NextListenerId();
}

/// A multicast event with run-time listeners and template-wired calls. Run-time
/// listeners run first, then the wired ones, each in the order added. A
/// listener that removes listeners or destroys objects while the event runs is
/// safe: the list is copied before the first call.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener fn) {
        ListenerId id = detail::NextListenerId();
        m_listeners.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(m_listeners, [id](const Entry& e) { return e.id == id; });
    }
    /// Removes the run-time listeners; template-wired calls stay.
    void RemoveAllListeners() { m_listeners.clear(); }
    int GetListenerCount() const { return static_cast<int>(m_listeners.size()); }
    int GetPersistentEventCount() const { return static_cast<int>(m_persistent.size()); }

    void Invoke(Args... args) const {
        std::vector<Entry> listeners = m_listeners;
        for (auto& e : listeners) e.fn(args...);
        if (m_persistent.empty()) return;
        std::vector<std::shared_ptr<Persistent>> calls = m_persistent;
        for (auto& p : calls) p->Call(args...);
    }

    /// Reads template wiring (an array of calls, see the top of this file).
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
            auto p = std::make_shared<Persistent>();
            std::string target = c["target"].get<std::string>();
            p->method = c["method"].get<std::string>();
            if (auto colon = target.rfind(':'); colon != std::string::npos) p->typeName = target.substr(colon + 1);
            if (c.contains("argument")) {
                p->hasArgument = true;
                p->argument = c["argument"];
            }
            if (!p->typeName.empty() && !p->Bind(p->typeName)) {
                ctx.Error("no method '" + p->method + "' on '" + p->typeName + "' fits this event");
                continue;
            }
            if (p->typeName.empty() && !EventMethods::AnyHas(p->method)) {
                ctx.Error("no component type has a method '" + p->method + "'");
                continue;
            }
            ctx.Reference(Json(target), p->target);
            m_persistent.push_back(std::move(p));
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
    };

    struct Persistent {
        Ref<Component> target;
        std::string typeName;
        std::string method;
        bool hasArgument = false;
        Json argument;
        std::function<void(Component&, Args...)> call;
        bool reported = false;

        template <class V>
        bool BindStatic(const std::vector<std::any>& forms) {
            for (const std::any& f : forms)
                if (auto* fn = std::any_cast<std::function<void(Component&, V)>>(&f)) {
                    V value;
                    try {
                        value = argument.get<V>();
                    } catch (const std::exception&) {
                        return false;
                    }
                    call = [fn = *fn, value](Component& c, Args...) { fn(c, value); };
                    return true;
                }
            return false;
        }

        bool Bind(const std::string& type) {
            const std::vector<std::any>* forms = EventMethods::Find(type, method);
            if (!forms) return false;
            if (hasArgument) {
                if (argument.is_boolean()) return BindStatic<bool>(*forms);
                if (argument.is_number_integer())
                    return BindStatic<int>(*forms) || BindStatic<float>(*forms);
                if (argument.is_number()) return BindStatic<float>(*forms);
                if (argument.is_string()) return BindStatic<std::string>(*forms);
                return false;
            }
            for (const std::any& f : *forms)
                if (auto* fn = std::any_cast<std::function<void(Component&, std::decay_t<Args>...)>>(&f)) {
                    call = [fn = *fn](Component& c, Args... a) { fn(c, a...); };
                    return true;
                }
            for (const std::any& f : *forms)
                if (auto* fn = std::any_cast<std::function<void(Component&)>>(&f)) {
                    call = [fn = *fn](Component& c, Args...) { fn(c); };
                    return true;
                }
            return false;
        }

        void Call(Args... args) {
            Component* c = target.get();
            if (!c) return;
            if (!call) {
                // A target named without its type: the first of its object's
                // components that has the method.
                for (Component* other : c->gameObject().components())
                    if (Bind(other->TypeName())) {
                        target = other;
                        c = other;
                        break;
                    }
                if (!call) {
                    if (!reported) Debug::LogError("[Exception] no component of '" + c->gameObject().name +
                                                   "' has a method '" + method + "' for this event");
                    reported = true;
                    return;
                }
            }
            call(*c, args...);
        }
    };

    std::vector<Entry> m_listeners;
    std::vector<std::shared_ptr<Persistent>> m_persistent;
};

}  // namespace engine
