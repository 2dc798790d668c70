/*
 * Turns animation events into effects, sounds and hidden objects. Load fills three lists from the
 * component's data, and the event methods then pick entries from them by position or by clip name.
 * Positions carry meaning, so a resource that fails to load keeps its slot as null. Each effect
 * runs as its own routine with its own copy of the template, so several can be alive at once.
 */
#include "game/characters/ActionInAnimation.h"


#include "content/OzResourceLoader.h"
#include "game/characters/ActionInAnimationPool.h"
#include "media/OzSoundManager.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/particles/ParticleSystem.h"

// Effects already running are not disturbed by a new list, because each routine holds its own
// shared reference to its template.
void ActionInAnimation::SetFXList(std::vector<TemplateRef> lstFX) { m_lstFX = std::move(lstFX); }
void ActionInAnimation::SetSoundList(std::vector<ClipRef> lstAudioClip) { m_lstAudioClip = std::move(lstAudioClip); }
void ActionInAnimation::SetLocSoundList(std::vector<ClipRef> lstAudioClip) {
    m_lstLocAudioClip = std::move(lstAudioClip);
}

void ActionInAnimation::Awake() {
    const auto pools = engine::FindObjectsOfType<ActionInAnimationPool>();
    // Only the first pool found receives this component. Without a pool the events still work, as
    // no other method here uses it.
    if (!pools.empty()) pools.front()->AddItem(this);
}

void ActionInAnimation::ActiveFX(int index) {
    // An empty list returns without a log line; a bad index is logged only when the list has
    // entries.
    if (m_lstFX.empty()) return;
    if (index < 0 || index >= static_cast<int>(m_lstFX.size())) {
        engine::Debug::Log("[Talking] fx list out of range");
        return;
    }
    engine::Debug::Log("[Debug] call active fx");
    engine::Vector3 position{};
    // The anchor is looked up on each call, so index 2 reads the position of "fxObj_2" at that
    // moment. The effect does not follow the anchor afterwards.
    if (engine::GameObject* anchor = engine::GameObject::Find("fxObj_" + std::to_string(index)))
        position = anchor->transform().position();
    StartRoutine(CorActiveFX(m_lstFX[index], position));
}

// Both parameters are taken by value so that they live in the routine's frame while it is
// suspended, after the caller has returned.
engine::Routine ActionInAnimation::CorActiveFX(TemplateRef fxObj, engine::Vector3 pos) {
    // A template that did not load was reported when the list was read.
    if (!fxObj) co_return;
    engine::Ref<engine::GameObject> copy = fxObj->Instantiate(pos, engine::Vector3{});
    if (!copy) co_return;
    engine::Ref<engine::ParticleSystem> particle;
    engine::Ref<engine::Animator> animator;
    // Only the first child is examined. If it has neither component, or there is no child, nothing
    // is waited for and the copy is switched off in the same step that switched it on.
    if (copy->transform().childCount() > 0) {
        engine::GameObject& first = copy->transform().GetChild(0)->gameObject();
        particle = first.GetComponent<engine::ParticleSystem>();
        animator = first.GetComponent<engine::Animator>();
    }
    copy->SetActive(true);
    // A particle system takes precedence over an animator. The reference is tested again after
    // each frame because the copy can be destroyed during the wait.
    if (particle) {
        while (particle && particle->isPlaying()) co_await engine::NextFrame{};
    } else if (animator) {
        while (animator && animator->GetCurrentAnimatorStateInfo(0).normalizedTime <= 0.95f)
            co_await engine::NextFrame{};
    }
    if (!copy) co_return;
    copy->SetActive(false);
    engine::Destroy(copy.get(), 0.5f);
}

void ActionInAnimation::PlayAudioClip(int index) {
    if (m_lstAudioClip.empty()) return;
    if (index < 0 || index >= static_cast<int>(m_lstAudioClip.size())) {
        engine::Debug::Log("[Talking] ani audio list out of range");
        return;
    }
    Tamsel::Util::OzSoundManager::Instance()->PlaySound(m_lstAudioClip[index], 1);
}

void ActionInAnimation::PlayAudioClipName(std::string clipName) {
    // An unknown name reaches PlaySound as a null clip.
    Tamsel::Util::OzSoundManager::Instance()->PlaySound(FindClipInList(clipName, m_lstAudioClip), 1);
}

void ActionInAnimation::PlayLocAudioClipName(std::string clipName) {
    Tamsel::Util::OzSoundManager::Instance()->PlayVoice(FindClipInList(clipName, m_lstLocAudioClip), 1);
}

void ActionInAnimation::DisableObj() { gameObject().SetActive(false); }

void ActionInAnimation::DisableOtherObj(std::string objName) {
    if (engine::GameObject* other = engine::GameObject::Find(objName)) other->SetActive(false);
}

ActionInAnimation::ClipRef ActionInAnimation::FindClipInList(const std::string& clipName,
                                                             const std::vector<ClipRef>& lstClip) {
    // Null slots are skipped, and with duplicate names the earliest entry wins.
    for (const ClipRef& clip : lstClip)
        if (clip && clip->name() == clipName) return clip;
    return nullptr;
}

namespace {

// Reads one list of resource paths with the loader given. A missing or null key yields an empty
// list without an error, while a value that is not an array is reported and also yields an empty
// list.
template <class T, class LoadFn>
std::vector<std::shared_ptr<const T>> ReadList(const engine::Json& data, const char* key, engine::LoadContext& ctx,
                                               const char* what, LoadFn load) {
    std::vector<std::shared_ptr<const T>> out;
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return out;
    if (!it->is_array()) {
        ctx.Error(std::string("'") + key + "' is a list of resource paths");
        return out;
    }
    for (const engine::Json& entry : *it) {
        // Stays null unless the load succeeds, and is added either way. A list of "a", null, "b"
        // therefore gives three entries, and index 2 still means "b".
        std::shared_ptr<const T> asset;
        if (entry.is_string()) {
            asset = load(entry.get<std::string>());
            if (!asset) ctx.Error(std::string("no ") + what + " at '" + entry.get<std::string>() + "'");
        } else if (!entry.is_null()) {
            ctx.Error(std::string("'") + key + "' is a list of resource paths");
        }
        out.push_back(std::move(asset));
    }
    return out;
}

}  // namespace

// Each list is replaced as a whole, so a key absent from the data leaves that list empty.
void ActionInAnimation::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    m_lstFX = ReadList<engine::Template>(data, "m_lstFX", ctx, "effect template", [](const std::string& p) {
        return engine::Resources::Load<engine::Template>(p);
    });
    m_lstAudioClip = ReadList<engine::AudioClip>(data, "m_lstAudioClip", ctx, "audio clip",
                                                 [](const std::string& p) { return engine::LoadAudioClipAsset(p); });
    m_lstLocAudioClip = ReadList<engine::AudioClip>(data, "m_lstLocAudioClip", ctx, "voice clip",
                                                    [](const std::string& p) {
                                                        return Tamsel::Util::OzResourceLoader::Load<engine::AudioClip>(p);
                                                    });
}
