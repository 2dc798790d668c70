#pragma once
// The title: the cover in the contents language, the title music and the
// guide's greeting, while the content services come up (the catalogue update
// started and not waited for, the patcher run to its end). The title stays at
// least 3 s and then hands over to the permission notice or the main menu.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Routine.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace Tamsel::Dev {

class TitleScene : public engine::Behaviour {
public:
    /// Shortest time the title shows once the services are up.
    static constexpr float MIN_TITLE_SECONDS = 3.0f;

    /// The cover; inactive until the boot starts. Child 0 default art, 1 Spanish, 2 Korean.
    engine::Ref<engine::SpriteRenderer> m_titleCover;

    /// The account session: asks for fresh tokens and writes the status. The account SDK sets
    /// them; until then each writes that there is no session.
    static inline std::function<void()> s_refreshToken;
    static inline std::function<void()> s_writeStatus;

    /// The pictures of the menu and of the loading screen, made on threads of their own while
    /// the title holds, so that neither the hand-over nor the menu's first frame makes them; the
    /// menu lets them go once it is up.
    static inline std::vector<std::shared_ptr<const engine::Sprite>> s_preloaded;
    /// Starts making the pictures these resource files name (their "sprite" values and sprite
    /// lists) off the main thread; one still being made for an earlier call is dropped.
    static void StartPreloadingArt(const std::vector<std::string>& files);
    /// True when every picture of the last StartPreloadingArt is made (or none was asked for).
    static bool IsArtPreloaded();
    /// Waits for the pictures, then keeps them with the resources (s_preloaded holds them); the
    /// ones that only the main thread can make (lettering) are made here, until `seconds` have
    /// gone (all of them with `seconds` <= 0). True once all are kept.
    static bool FinishPreloadingArt(double seconds = 0);
    /// How long a frame of the title may spend making lettering.
    static constexpr double kLetteringSliceSeconds = 0.004;

    /// Game time of the boot's moments in this run (the benchmark reads them): the start, the
    /// end of the patcher, the hand-over.
    static inline double s_startTime = -1;
    static inline double s_patchedTime = -1;
    static inline double s_handOverTime = -1;

    void Awake() override;
    void Start() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

private:
    static engine::Routine CorInitProject(engine::Ref<TitleScene> title);
    static void RefreshAccount();
};

}  // namespace Tamsel::Dev
