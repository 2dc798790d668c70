/*
 * Wears a nail down while a drill touches it, then releases its animated pieces in two stages.
 * Awake puts the pieces into playback and sets dura to 100; OnTriggerStay2D lowers dura by the
 * tool's name and starts NailBrake first for the outer list, then for the inner one. NailBrake
 * releases the pieces one after another and then passes the tool name to the game, if the
 * framework found is a DrilGame.
 */
#include "game/stages/DrilTrigger.h"

#include "game/machine/MakeoverFramework.h"
#include "media/OzSoundManager.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Math.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/physics/BoxCollider2D.h"

namespace Tamsel::Dev {

void DrilTrigger::Awake() {
    // The nail game opens the nails to the drills when their stage starts.
    if (auto* box = GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
    step = {false, false};
    for (auto& a : inner)
        if (a) a->StartPlayback();
    for (auto& a : outer)
        if (a) a->StartPlayback();
    auto frameworks = engine::FindObjectsOfType<MakeoverFramework>();
    m_main = frameworks.empty() ? nullptr : frameworks.front();
    dura = 100;
}

void DrilTrigger::OnTriggerStay2D(engine::Collider2D& other) {
    const std::string toolName = other.gameObject().name;
    if (dura > 0) {
        if (toolName == "Free") {
            dura -= 0.7f;
            if (m_main) m_main->LoopSoundDetect("FreeTool", 0);
        } else if (toolName == "Fast") {
            dura -= 1.0f;
        }
        // The drill tip shakes.
        if (engine::Transform* parent = other.transform().parent(); parent && parent->childCount() > 0)
            parent->GetChild(0)->SetLocalPosition(
                {engine::Random::Range(-1.1f, 1.1f) - 1.6f, engine::Random::Range(-1.1f, 1.1f) - 1.9f, 0});
    }
    // dura stays below 50 from here on, so without the step flag every further contact would start
    // the routine again. With "Fast", which takes 1 per contact, the outer pieces go at the 51st
    // contact and the inner ones at the 100th.
    if (dura < 50 && !step[0]) {
        step[0] = true;
        StartRoutine(NailBrake(outer, toolName));
    }
    if (dura <= 0 && !step[1]) {
        step[1] = true;
        StartRoutine(NailBrake(inner, toolName));
        if (auto* box = GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
    }
}

void DrilTrigger::OnTriggerExit2D(engine::Collider2D& other) {
    if (other.gameObject().name == "Free" && m_main) m_main->StopLoopSound();
}

// Both arguments are taken by value because the routine goes on after its caller has returned,
// when the caller's toolName no longer exists.
engine::Routine DrilTrigger::NailBrake(std::vector<engine::Ref<engine::Animator>> nail, std::string toolName) {
    const bool isInner = nail == inner;
    for (auto& piece : nail) {
        if (piece) piece->StopPlayback();
        co_await engine::Seconds{0.07f};
    }
    if (isInner) {
        if (transform().childCount() > 2) transform().GetChild(2)->gameObject().SetActive(true);
        if (m_main) {
            auto sounds = m_main->soundData();
            Util::OzSoundManager::Instance()->PlaySound(sounds ? sounds->GetSFXClip("BreakNail") : nullptr, 1.f);
        }
    }
    if (auto* game = dynamic_cast<DrilGame*>(m_main.get())) game->Dril(toolName);
}

void DrilTrigger::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("inner")) ctx.ReferenceList(data["inner"], inner);
    if (data.contains("outer")) ctx.ReferenceList(data["outer"], outer);
}

}  // namespace Tamsel::Dev
