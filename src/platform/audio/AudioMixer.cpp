/*
 * Turns a list of volume groups, given in code or as JSON, into a tree whose linear gains are
 * worked out before anyone reads them. JSON passes through Parse, which checks shapes and types,
 * and then Build, which checks names and links and does the work for both Create and Load. Later
 * changes to an exposed parameter rewrite one group's decibels and recompute the gains of the
 * whole tree. Groups belong to their mixer and point back at it with raw pointers, so the handles
 * given out share ownership of the mixer.
 */
#include "platform/audio/AudioMixer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/Debug.h"

namespace engine {
namespace {

// Carries a description error out of Parse or Load to the catch blocks that log it; Build reports
// through its error string instead.
struct MixerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Parsed {
    std::vector<AudioMixer::GroupDesc> groups;
    std::map<std::string, std::string> exposed;
};

// Checks the JSON's shape and types only. Duplicate names, unknown parents and volume limits are
// left to Build, so they are treated alike for groups that come from code.
Parsed Parse(const nlohmann::json& d) {
    if (!d.is_object()) throw MixerError("a mixer description must be a JSON object");
    // The contains() test has to come first: operator[] on a const json object must not be given a
    // missing key.
    if (!d.contains("groups") || !d["groups"].is_array() || d["groups"].empty())
        throw MixerError("'groups' must be a non-empty array");
    Parsed out;
    for (const auto& g : d["groups"]) {
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string())
            throw MixerError("every group needs a 'name'");
        AudioMixer::GroupDesc desc;
        desc.name = g["name"].get<std::string>();
        if (g.contains("parent")) {
            if (!g["parent"].is_string()) throw MixerError(fmt::format("group {}: 'parent' must be a name", desc.name));
            desc.parent = g["parent"].get<std::string>();
        }
        if (g.contains("volume")) {
            if (!g["volume"].is_number()) throw MixerError(fmt::format("group {}: 'volume' must be a number", desc.name));
            desc.volume = g["volume"].get<float>();
        }
        out.groups.push_back(std::move(desc));
    }
    if (d.contains("exposed")) {
        if (!d["exposed"].is_object()) throw MixerError("'exposed' must map parameter names to group names");
        for (const auto& [param, group] : d["exposed"].items()) {
            if (!group.is_string()) throw MixerError(fmt::format("parameter {} must name a group", param));
            out.exposed[param] = group.get<std::string>();
        }
    }
    return out;
}

// NaN goes to the silent end, because std::clamp cannot order it and would pass it through into
// the gains.
float ClampDb(float db) {
    if (std::isnan(db)) return kMixerMinVolumeDb;
    return std::clamp(db, kMixerMinVolumeDb, kMixerMaxVolumeDb);
}

}  // namespace

float DecibelsToGain(float db) {
    // Written as a negated comparison so that NaN also gives 0. Above the limit, 20 dB is a factor
    // of ten: -20 dB gives 0.1, 0 dB gives 1 and 20 dB gives 10.
    if (!(db > kMixerMinVolumeDb)) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

AudioMixer::AudioMixer(Private, std::string name) : m_name(std::move(name)) {}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name, const std::vector<GroupDesc>& groups,
                                               const std::map<std::string, std::string>& exposed) {
    std::string error;
    // The name is copied into Build, not moved, because the error line below still needs it.
    auto mixer = Build(name, groups, exposed, error);
    if (!mixer) Debug::LogError(fmt::format("[Audio] Cannot create mixer {}: {}", name, error));
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::Build(std::string name, const std::vector<GroupDesc>& groups,
                                              const std::map<std::string, std::string>& exposed,
                                              std::string& error) {
    error.clear();
    // The mixer has to be owned by a shared_ptr, since groups() and FindGroup() call
    // shared_from_this().
    auto mixer = std::make_shared<AudioMixer>(Private{}, std::move(name));
    auto find = [&](std::string_view n) -> AudioMixerGroup* {
        for (auto& g : mixer->m_groups)
            if (g->m_name == n) return g.get();
        return nullptr;
    };
    for (const GroupDesc& desc : groups) {
        // A slash is refused because paths join names with it, and FindMatchingGroups relies on it
        // as the separator.
        if (desc.name.empty() || desc.name.find('/') != std::string::npos) {
            error = fmt::format("bad group name '{}'", desc.name);
            break;
        }
        if (find(desc.name)) {
            error = fmt::format("group {} is listed twice", desc.name);
            break;
        }
        auto group = std::make_unique<AudioMixerGroup>();
        group->m_name = desc.name;
        group->m_mixer = mixer.get();
        // The clamped start value is kept twice: m_volume is what SetFloat changes, m_assetVolume
        // is what ClearFloat goes back to.
        group->m_assetVolume = group->m_volume = ClampDb(desc.volume);
        if (!desc.parent.empty()) {
            // Looks only among groups already added, and this one is not added yet. A group
            // therefore cannot be its own ancestor, and the vector keeps parents before children
            // as UpdateGains needs.
            group->m_parent = find(desc.parent);
            if (!group->m_parent) {
                error = fmt::format("group {} names parent {}, which is not listed before it", desc.name, desc.parent);
                break;
            }
        }
        group->m_path = group->m_parent ? group->m_parent->m_path + "/" + desc.name : desc.name;
        mixer->m_groups.push_back(std::move(group));
    }
    if (error.empty() && mixer->m_groups.empty()) error = "a mixer needs at least one group";
    if (error.empty()) {
        for (const auto& [param, groupName] : exposed) {
            AudioMixerGroup* g = find(groupName);
            if (!g) {
                error = fmt::format("parameter {} names unknown group {}", param, groupName);
                break;
            }
            // Two parameters may name the same group; a value set through one is then read back
            // through the other.
            mixer->m_exposed.emplace(param, g);
        }
    }
    if (!error.empty()) return nullptr;
    mixer->UpdateGains();
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const nlohmann::json& description, std::string name) {
    try {
        // Parse runs before the name is moved away, so a description it rejects can still be
        // logged under that name.
        Parsed p = Parse(description);
        return Create(std::move(name), p.groups, p.exposed);
    } catch (const MixerError& e) {
        Debug::LogError(fmt::format("[Audio] Cannot create mixer {}: {}", name, e.what()));
    } catch (const nlohmann::json::exception& e) {
        Debug::LogError(fmt::format("[Audio] Cannot create mixer {}: {}", name, e.what()));
    }
    return nullptr;
}

std::shared_ptr<AudioMixer> AudioMixer::Load(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Drops the last extension: "audio/SoundMixer.json" becomes "SoundMixer". A name whose only
    // dot comes first, like ".json", stays whole.
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    std::string reason;
    try {
        std::ifstream in(path);
        if (!in) throw MixerError("cannot open file");
        const Parsed p = Parse(nlohmann::json::parse(in));
        // Calls Build and not Create, so a bad file gives a single error line, which names the
        // path.
        if (auto mixer = Build(name, p.groups, p.exposed, reason)) return mixer;
    } catch (const MixerError& e) {
        reason = e.what();
    } catch (const nlohmann::json::exception& e) {
        reason = e.what();
    }
    Debug::LogError(fmt::format("[Audio] Cannot load mixer {}: {}", path, reason));
    return nullptr;
}

std::shared_ptr<AudioMixer> AudioMixer::CreateDefault() {
    return Create("SoundMixer", {{"Master", "", 0.0f}, {"BGM", "Master", 0.0f}, {"SFX", "Master", 0.0f}},
                  {{"MasterVolume", "Master"}, {"BGMVolume", "BGM"}, {"SFXVolume", "SFX"}});
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::groups() {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    auto self = shared_from_this();
    // Aliasing shared_ptr: it points at the group but counts as an owner of the mixer, so the
    // group stays valid while the handle lives.
    for (auto& g : m_groups) out.emplace_back(self, g.get());
    return out;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) {
    for (auto& g : m_groups)
        if (g->m_name == name) return {shared_from_this(), g.get()};
    return nullptr;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    auto self = shared_from_this();
    for (auto& g : m_groups) {
        const std::string_view path = g->m_path;
        // The character after the prefix must be a slash, so "Master" matches "Master/BGM" but not
        // "MasterFX". An empty subPath matches nothing, as no path starts with a slash.
        const bool below = path.size() > subPath.size() && path.substr(0, subPath.size()) == subPath &&
                           path[subPath.size()] == '/';
        if (path == subPath || below) out.emplace_back(self, g.get());
    }
    return out;
}

AudioMixerGroup* AudioMixer::GroupForParameter(std::string_view parameter) const {
    const auto it = m_exposed.find(parameter);
    return it == m_exposed.end() ? nullptr : it->second;
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    AudioMixerGroup* g = GroupForParameter(parameter);
    if (!g) return false;
    // Stores the clamped value, so after setting 30 GetFloat returns 20.
    g->m_volume = ClampDb(value);
    UpdateGains();
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    const AudioMixerGroup* g = GroupForParameter(parameter);
    if (!g) return false;
    value = g->m_volume;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    AudioMixerGroup* g = GroupForParameter(parameter);
    if (!g) return false;
    g->m_volume = g->m_assetVolume;
    UpdateGains();
    return true;
}

std::vector<std::string> AudioMixer::exposedParameters() const {
    std::vector<std::string> out;
    for (const auto& [name, group] : m_exposed) out.push_back(name);
    return out;
}

void AudioMixer::UpdateGains() {
    // Parents come first, so each parent's gain is final when its children read it.
    for (auto& g : m_groups) {
        // With Master and BGM both at -20 dB, Master's gain is 0.1 and BGM's is 0.1 * 0.1 = 0.01.
        // A root multiplies by 1.
        const float own = DecibelsToGain(g->m_volume);
        const float parent = g->m_parent ? g->m_parent->m_gain.load(std::memory_order_relaxed) : 1.0f;
        g->m_gain.store(own * parent, std::memory_order_relaxed);
    }
}

}  // namespace engine
