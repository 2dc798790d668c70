/*
 * Makes sprites in two stages: worker threads load the files, then the calling thread puts the
 * results into the resource cache. Start builds a Run that the threads share and work through by
 * an atomic counter. Finish joins them before it reads their results, so the made list needs no
 * lock. It can be called repeatedly with a time budget, because m_adopted remembers how far it
 * got.
 */
#include "platform/SpritePreload.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <typeindex>

#include "platform/Resources.h"
#include "platform/render/SpriteAssets.h"

namespace engine {

namespace detail {
// Resources' own cache, asked without loading (defined beside it).
bool ResourcesHasCached(std::type_index type, const std::string& path);
}  // namespace detail

void SpritePreload::CollectSpriteNames(const Json& j, std::vector<std::string>& names) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if ((it.key() == "sprite" || it.key() == "icons") && (it->is_string() || it->is_array())) {
                if (it->is_string()) names.push_back(it->get<std::string>());
                else
                    for (const auto& s : *it)
                        if (s.is_string()) names.push_back(s.get<std::string>());
            } else {
                CollectSpriteNames(*it, names);
            }
        }
    } else if (j.is_array()) {
        for (const auto& e : j) CollectSpriteNames(e, names);
    }
}

void SpritePreload::Make(const std::shared_ptr<Run>& run) {
    for (;;) {
        // Each index goes to exactly one thread, so no two write the same slot. Cancel is checked
        // only between pictures, so a stop still waits for those in hand.
        const std::size_t i = run->next.fetch_add(1);
        if (i >= run->items.size() || run->cancel.load()) return;
        run->made[i] = LoadSpriteFileOffMainThread(run->items[i].second);
        run->finished.fetch_add(1);
    }
}

void SpritePreload::Start(const std::vector<std::string>& names) {
    Stop();
    auto run = std::make_shared<Run>();
    std::set<std::string> seen;
    const std::type_index sprite(typeid(Sprite));
    for (const std::string& name : names) {
        if (!seen.insert(name).second || detail::ResourcesHasCached(sprite, name)) continue;
        std::string found = Resources::FileFor<Sprite>(name);
        if (!found.empty()) run->items.emplace_back(name, std::move(found));
    }
    run->made.resize(run->items.size());
    m_run = run;
    m_adopted = 0;
    // hardware_concurrency may return 0; the floor of 2 keeps at least one thread whenever there
    // are items, without which ThreadsDone would stay false. With 8 cores and 2 items, min(2,
    // min(3, 7)) starts 2 threads.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>(run->items.size(), std::min(kMaxThreads, cores - 1));
    for (std::size_t i = 0; i < threads; ++i) m_threads.emplace_back([run] { Make(run); });
}

bool SpritePreload::ThreadsDone() const { return !m_run || m_run->finished.load() == m_run->items.size(); }

void SpritePreload::Join() {
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
}

bool SpritePreload::Finish(double seconds) {
    if (!m_run) return true;
    Join();
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> started;
    Run& run = *m_run;
    for (; m_adopted < run.items.size(); ++m_adopted) {
        const std::size_t i = m_adopted;
        // The clock starts at the first picture left to this thread, so every call makes at least
        // one before it can give up. Returning here leaves m_adopted on the unmade item, where the
        // next call resumes.
        if (!run.made[i] && seconds > 0) {
            const auto now = Clock::now();
            if (!started) started = now;
            else if (std::chrono::duration<double>(now - *started).count() >= seconds) return false;
        }
        const std::string& name = run.items[i].first;
        // One that did not load has said why already.
        SpritePtr sprite = !run.made[i] ? Resources::Load<Sprite>(name)
                           : *run.made[i] ? Resources::Adopt<Sprite>(name, *run.made[i])
                                          : nullptr;
        if (sprite) m_kept.push_back(std::move(sprite));
    }
    m_run.reset();
    return true;
}

// Cancel must be set before joining, or the join would wait for the whole list. Sprites already in
// m_kept stay until taken.
void SpritePreload::Stop() {
    if (m_run) m_run->cancel.store(true);
    Join();
    m_run.reset();
    m_adopted = 0;
}

}  // namespace engine
