#pragma once
// Making the pictures a screen is about to show on threads of their own, so that the frame that
// shows the screen does not rasterize them. The threads make what they can; a shape with
// lettering needs the shared text engine, which belongs to the main thread, and is made there
// when the preload is finished. Finishing puts every picture into the resource cache as a plain
// load would, so the screen's own loads find them there.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Json.h"
#include "platform/render/Sprite.h"

namespace engine {

class SpritePreload {
public:
    /// At most this many threads make pictures (and always fewer than the cores), so that the
    /// frames keep moving meanwhile.
    static constexpr unsigned kMaxThreads = 3;

    /// The sprite names a JSON tree uses: its "sprite" texts and "icons" lists.
    static void CollectSpriteNames(const Json& j, std::vector<std::string>& names);

    SpritePreload() = default;
    ~SpritePreload() { Stop(); }
    SpritePreload(const SpritePreload&) = delete;
    SpritePreload& operator=(const SpritePreload&) = delete;

    /// Starts making the named sprites (once each; ones already in the resource cache or with no
    /// file are left out). One still running is dropped first.
    void Start(const std::vector<std::string>& names);
    /// True while a started preload has not been finished.
    bool active() const { return static_cast<bool>(m_run); }
    /// True when the threads made all they can (or nothing was asked for).
    bool ThreadsDone() const;
    /// Waits for the threads, then puts the pictures into the resource cache, making the ones only
    /// the main thread can make, until `seconds` have passed after the first of those (all of them
    /// with `seconds` <= 0). True once every picture is in; kept() holds them until taken.
    bool Finish(double seconds = 0);
    /// The pictures finished so far; the caller holds them for as long as the screen needs them.
    std::vector<SpritePtr> TakeKept() { return std::move(m_kept); }
    /// Drops what is still being made and everything not yet finished.
    void Stop();

private:
    struct Run {
        std::vector<std::pair<std::string, std::string>> items;  // resource path, its file
        // made[i] is written once, by one thread; empty: only the main thread can make it.
        std::vector<std::optional<SpritePtr>> made;
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> finished{0};
        std::atomic<bool> cancel{false};
    };
    static void Make(const std::shared_ptr<Run>& run);
    void Join();

    std::shared_ptr<Run> m_run;
    std::vector<std::thread> m_threads;
    std::size_t m_adopted = 0;
    std::vector<SpritePtr> m_kept;
};

}  // namespace engine
