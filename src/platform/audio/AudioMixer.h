#pragma once
// The mixer asset: a tree of volume groups and the parameters exposed to
// code by name. Group volumes are decibels; the mixing thread reads each
// group's resulting linear gain (its own and all its parents') lock-free.
#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Lowest group volume; at or below it a group is silent.
inline constexpr float kMixerMinVolumeDb = -80.0f;
/// Highest group volume.
inline constexpr float kMixerMaxVolumeDb = 20.0f;

/// Decibels to a linear gain; kMixerMinVolumeDb and below give 0.
float DecibelsToGain(float db);

class AudioMixer;

class AudioMixerGroup {
public:
    /// Group name ("Master", "BGM", ...).
    const std::string& name() const { return m_name; }
    /// Names from the root down, joined by '/' ("Master/BGM").
    const std::string& path() const { return m_path; }
    /// Parent group, or null for a root.
    const AudioMixerGroup* parent() const { return m_parent; }
    /// The mixer this group belongs to.
    const AudioMixer& audioMixer() const { return *m_mixer; }
    /// This group's own volume in dB (after any exposed-parameter change).
    float volume() const { return m_volume; }
    /// Linear gain of this group times that of every parent; safe to read from the mixing thread.
    float gain() const { return m_gain.load(std::memory_order_relaxed); }

private:
    friend class AudioMixer;
    std::string m_name;
    std::string m_path;
    AudioMixerGroup* m_parent = nullptr;
    AudioMixer* m_mixer = nullptr;
    float m_assetVolume = 0.0f;
    float m_volume = 0.0f;
    std::atomic<float> m_gain{1.0f};
};

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
    struct Private {};

public:
    struct GroupDesc {
        std::string name;
        std::string parent;  ///< empty for a root; must be listed before its children
        float volume = 0.0f;  ///< dB
    };

    /// Builds a mixer; null and one error line naming `name` when groups repeat, a parent is unknown or
    /// listed after its child, or a parameter names an unknown group.
    static std::shared_ptr<AudioMixer> Create(std::string name, const std::vector<GroupDesc>& groups,
                                              const std::map<std::string, std::string>& exposed);
    /// Reads a mixer description ({"groups": [...], "exposed": {...}}, see README.md); null and one error line.
    static std::shared_ptr<AudioMixer> FromJson(const nlohmann::json& description, std::string name);
    /// Reads a mixer description file; the mixer is named after the file. Null and one error line naming it.
    static std::shared_ptr<AudioMixer> Load(const std::string& path);
    /// "Master" with children "BGM" and "SFX" at 0 dB, exposed as "MasterVolume", "BGMVolume", "SFXVolume".
    static std::shared_ptr<AudioMixer> CreateDefault();

    AudioMixer(Private, std::string name);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// Asset name.
    const std::string& name() const { return m_name; }
    /// Every group, parents before children, in description order.
    std::vector<std::shared_ptr<AudioMixerGroup>> groups();
    /// The group with this name; null when there is none. The handle keeps the mixer alive.
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name);
    /// Groups whose path is `subPath` or lies below it ("Master" gives Master, Master/BGM, Master/SFX).
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath);

    /// Sets an exposed parameter (a group volume in dB, clamped to [-80, 20]); false for an unknown name.
    bool SetFloat(std::string_view parameter, float value);
    /// Reads an exposed parameter's current value; false (and `value` untouched) for an unknown name.
    bool GetFloat(std::string_view parameter, float& value) const;
    /// Returns an exposed parameter to the asset's value; false for an unknown name.
    bool ClearFloat(std::string_view parameter);
    /// Names of the exposed parameters, sorted.
    std::vector<std::string> exposedParameters() const;

private:
    static std::shared_ptr<AudioMixer> Build(std::string name, const std::vector<GroupDesc>& groups,
                                             const std::map<std::string, std::string>& exposed, std::string& error);
    void UpdateGains();
    AudioMixerGroup* GroupForParameter(std::string_view parameter) const;

    std::string m_name;
    std::vector<std::unique_ptr<AudioMixerGroup>> m_groups;
    std::map<std::string, AudioMixerGroup*, std::less<>> m_exposed;
};

}  // namespace engine
