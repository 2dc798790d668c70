#pragma once
// A multicast event: listeners wired in a template (see EventMethods.h) and
// listeners added at run time. Invoke calls the wired ones in template order,
// then the run-time ones in the order they were added; the list is taken when
// Invoke starts, so a listener that adds or removes listeners changes only
// later invocations. RemoveAllListeners drops the run-time listeners only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/touch/EventMethods.h"
#include "platform/Debug.h"
#include "platform/LoadContext.h"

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
    /// Removes every run-time listener; the template's wired listeners stay.
    void RemoveAllListeners() { m_listeners.clear(); }

    void Invoke(Arg arg) {
        for (size_t i = 0; i < m_wired.size(); ++i) {
            const Wired& w = m_wired[i];
            if (w.method.empty()) continue;  // rejected when read
            engine::Object* target = w.component ? static_cast<engine::Object*>(w.component.get())
                                                 : static_cast<engine::Object*>(w.object.get());
            if (!target) continue;
            if (!EventMethods::Call<Decayed>(w.method, *target, w.hasValue ? &w.value : nullptr, arg))
                engine::Debug::LogError("[Exception] the wired operation '" + w.method + "' does not fit its target");
        }
        if (m_listeners.empty()) return;
        auto snapshot = m_listeners;
        for (auto& l : snapshot) l.second(arg);
    }

    int GetPersistentEventCount() const {
        return static_cast<int>(std::count_if(m_wired.begin(), m_wired.end(), [](const Wired& w) { return !w.method.empty(); }));
    }
    int runtimeListenerCount() const { return static_cast<int>(m_listeners.size()); }

    /// Reads the wired listeners: [{"target": "path[:Type]", "method": "Name", "argument": value?}, ...].
    void Load(const engine::Json& data, engine::LoadContext& ctx) {
        if (data.is_null()) return;
        if (!data.is_array()) {
            ctx.Error("an event's listeners must be an array");
            return;
        }
        if (!m_wired.empty()) {
            ctx.Error("an event's listeners are read once");
            return;
        }
        // Sized once: the references below are filled in place after the tree is built.
        m_wired.resize(data.size());
        for (size_t i = 0; i < data.size(); ++i) {
            const engine::Json& l = data[i];
            Wired& w = m_wired[i];
            if (!l.is_object() || !l.contains("target") || !l["target"].is_string() || !l.contains("method") ||
                !l["method"].is_string()) {
                ctx.Error("a wired listener needs a \"target\" path and a \"method\" name");
                continue;
            }
            w.method = l["method"].get<std::string>();
            w.hasValue = l.contains("argument");
            if (w.hasValue) w.value = l["argument"];
            if (!EventMethods::Has<Decayed>(w.method, w.hasValue)) {
                ctx.Error("no operation '" + w.method + "' can be wired here");
                w.method.clear();
                continue;
            }
            const std::string target = l["target"].get<std::string>();
            if (target.find(':') != std::string::npos)
                ctx.Reference(l["target"], w.component);
            else
                ctx.Reference(l["target"], w.object);
        }
    }

private:
    using Decayed = std::remove_cvref_t<Arg>;
    struct Wired {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Component> component;
        std::string method;
        engine::Json value;
        bool hasValue = false;
    };
    std::vector<Wired> m_wired;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextId = 1;
};

}  // namespace Tamsel::Dev
