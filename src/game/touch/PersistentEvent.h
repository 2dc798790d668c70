#pragma once
// A multicast event: calls wired in a template and listeners added at run
// time. The wiring form and the method registry are the engine's (see
// platform/ui/Event.h): [{"target": "path[:Type]", "method": "Name",
// "argument": value?}], methods registered with engine::EventMethods. This
// event also takes reference arguments (the other collider of a contact);
// a wired method is then called without it, or with the fixed "argument".
// Invoke calls the wired ones in template order, then the run-time ones in
// the order they were added; the lists are taken when Invoke starts, so a
// listener that adds or removes listeners changes only later invocations.
// RemoveAllListeners drops the run-time listeners only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/ui/Event.h"

namespace Tamsel::Dev {

template <class Arg>
class PersistentEvent {
public:
    using Listener = std::function<void(Arg)>;
    using ListenerId = uint64_t;

    /// Adds a run-time listener; the id removes it again.
    ListenerId AddListener(Listener listener) {
        ListenerId id = m_nextId++;
        m_listeners.emplace_back(id, std::move(listener));
        return id;
    }
    /// False when no such run-time listener is there.
    bool RemoveListener(ListenerId id) {
        return std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; }) > 0;
    }
    /// Removes every run-time listener; the template's wired calls stay.
    void RemoveAllListeners() { m_listeners.clear(); }

    void Invoke(Arg arg) {
        for (Wired& w : m_wired) {
            if (w.method.empty()) continue;  // rejected when read
            engine::Object* target = w.component ? static_cast<engine::Object*>(w.component.get())
                                                 : static_cast<engine::Object*>(w.object.get());
            if (!target) continue;
            if (!Call(w, *target, arg) && !w.reported) {
                w.reported = true;
                engine::Debug::LogError("[Exception] the wired method '" + w.method + "' does not fit its target '" +
                                        target->name + "'");
            }
        }
        if (m_listeners.empty()) return;
        auto snapshot = m_listeners;
        for (auto& l : snapshot) l.second(arg);
    }

    int GetPersistentEventCount() const {
        return static_cast<int>(std::count_if(m_wired.begin(), m_wired.end(), [](const Wired& w) { return !w.method.empty(); }));
    }
    int runtimeListenerCount() const { return static_cast<int>(m_listeners.size()); }

    /// Reads the wired calls of a template.
    void Load(const engine::Json& data, engine::LoadContext& ctx) {
        if (data.is_null()) return;
        if (!data.is_array()) {
            ctx.Error("an event must be an array of calls");
            return;
        }
        if (!m_wired.empty()) {
            ctx.Error("an event's calls are read once");
            return;
        }
        // Sized once: the references below are filled in place after the tree is built.
        m_wired.resize(data.size());
        for (size_t i = 0; i < data.size(); ++i) {
            const engine::Json& c = data[i];
            Wired& w = m_wired[i];
            if (!c.is_object() || !c.contains("target") || !c["target"].is_string() || !c.contains("method") ||
                !c["method"].is_string()) {
                ctx.Error("an event call needs \"target\" and \"method\" texts");
                continue;
            }
            std::string method = c["method"].get<std::string>();
            w.hasValue = c.contains("argument");
            if (w.hasValue) w.value = c["argument"];
            if (!Fits(method, w.hasValue)) {
                ctx.Error("no method '" + method + "' can be wired to this event");
                continue;
            }
            w.method = std::move(method);
            if (c["target"].get<std::string>().find(':') != std::string::npos)
                ctx.Reference(c["target"], w.component);
            else
                ctx.Reference(c["target"], w.object);
        }
    }

private:
    using Decayed = std::remove_cvref_t<Arg>;
    // Only a copyable argument can be handed to a registered method (which takes it by value).
    static constexpr bool kPassesArgument = std::is_copy_constructible_v<Decayed>;

    struct Wired {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Component> component;
        std::string method;
        engine::Json value;
        bool hasValue = false;
        bool reported = false;
    };

    static bool FitsEntry(const engine::EventMethods::Entry& e, bool withValue) {
        if (withValue) return static_cast<bool>(e.bindValue);
        if (e.params == std::type_index(typeid(std::tuple<>))) return true;
        if constexpr (kPassesArgument) return e.params == std::type_index(typeid(std::tuple<Decayed>));
        return false;
    }
    static bool Fits(const std::string& method, bool withValue) {
        if (const auto* forms = engine::EventMethods::Find(method))
            for (const auto& e : *forms)
                if (FitsEntry(e, withValue)) return true;
        return false;
    }
    static bool Call(const Wired& w, engine::Object& target, Arg& arg) {
        const auto* forms = engine::EventMethods::Find(w.method);
        if (!forms) return false;
        for (const auto& e : *forms) {
            if (!FitsEntry(e, w.hasValue) || !e.accepts(target)) continue;
            if (w.hasValue) {
                auto bound = e.bindValue(w.value);
                if (!bound) continue;
                bound(target);
                return true;
            }
            if constexpr (kPassesArgument) {
                if (e.params == std::type_index(typeid(std::tuple<Decayed>))) {
                    std::any_cast<const std::function<void(engine::Object&, Decayed)>&>(e.call)(target, arg);
                    return true;
                }
            }
            std::any_cast<const std::function<void(engine::Object&)>&>(e.call)(target);
            return true;
        }
        return false;
    }

    std::vector<Wired> m_wired;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextId = 1;
};

}  // namespace Tamsel::Dev
