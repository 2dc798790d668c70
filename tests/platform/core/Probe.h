/*
 * Makes hook order visible to tests: the hook overrides append the label and hook name to one
 * journal, and some then call an optional callback, so whatever the callback causes is logged
 * after its own hook. Tests that load data naming Probe must call RegisterProbe first.
 */
#pragma once
// A behaviour that records its hooks into a shared journal.
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/ComponentRegistry.h"
#include "platform/LoadContext.h"

// A static local of an inline function is one object across all including files.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public engine::Behaviour {
public:
    std::string label = "probe";
    engine::Ref<engine::GameObject> target;
    std::function<void()> onUpdate;
    std::function<void()> onAwake;
    std::function<void()> onDestroy;

    void Awake() override {
        Journal().push_back(label + ".Awake");
        if (onAwake) onAwake();
    }
    void OnEnable() override { Journal().push_back(label + ".OnEnable"); }
    void Start() override { Journal().push_back(label + ".Start"); }
    void Update() override {
        Journal().push_back(label + ".Update");
        if (onUpdate) onUpdate();
    }
    void OnDisable() override { Journal().push_back(label + ".OnDisable"); }
    void OnDestroy() override {
        Journal().push_back(label + ".OnDestroy");
        if (onDestroy) onDestroy();
    }
    void Load(const engine::Json& data, engine::LoadContext& ctx) override {
        Behaviour::Load(data, ctx);
        // The current label serves as the default, so data without one keeps "probe".
        label = ctx.Get<std::string>(data, "label", label);
        if (data.contains("target")) ctx.Reference(data["target"], target);
    }
};

inline void RegisterProbe() { engine::ComponentRegistry::Instance().Register<Probe>("Probe"); }
