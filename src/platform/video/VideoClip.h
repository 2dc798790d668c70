#pragma once
// A video asset: the bytes of an Ogg file with a Theora picture track and a
// Vorbis sound track. Loading only keeps the bytes; a VideoPlayer reads them
// when it prepares the clip, and reports a damaged file there.
#include <memory>
#include <string>

namespace engine {

class VideoClip {
    struct Private {};

public:
    VideoClip(Private, std::string name, std::string originalPath, std::string bytes);

    /// A clip from a file's bytes; `name` is the asset name, `originalPath` names it in log lines.
    static std::shared_ptr<const VideoClip> FromBytes(std::string name, std::string originalPath, std::string bytes);
    /// Reads a file; null after one error line naming it.
    static std::shared_ptr<const VideoClip> Load(const std::string& path);

    const std::string& name() const { return m_name; }
    /// Where the clip came from (a file or a bundle entry).
    const std::string& originalPath() const { return m_originalPath; }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_name;
    std::string m_originalPath;
    std::string m_bytes;
};

/// Registers the video player component and the clip loaders of the resources and the bundles (".ogv").
void RegisterVideoComponents();

}  // namespace engine
