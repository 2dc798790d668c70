/*
 * Runs a makeover from its intro through four stages to the ending. SetCurrentMakeoverStage is the
 * one way to change stage: it records the stage and starts OnChangeMode, which removes the old
 * stage object, spawns the new one, has StepSpwanEvent wire its touches and then loads the next
 * stage ahead. OnGameLoop updates the stage each frame, while the check button leads through
 * CorNextButton to NextProcess. InitGame must come first, as it sets the button and address keys
 * the rest uses. Routine handles double as flags: a cleared handle means that the work is over.
 */
#include "game/machine/MakeoverFramework.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "content/MakeoverGameLoader.h"
#include "game/core/GamePlayer.h"
#include "game/core/RunGameDis.h"
#include "game/machine/ToolObject.h"
#include "game/machine/TutorialTouch.h"
#include "game/photo/MakeoverPhoto.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Math.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/addressables/AddressableLoaders.h"
#include "platform/addressables/Addressables.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Screenshots.h"
#include "platform/render/SpriteAssets.h"
#include "platform/ui/Button.h"
#include "services/device/ErrorCode.h"
#include "services/device/OzLanguageManager.h"
#include "services/logging/MakeOverLogSender.h"
#include "services/logging/OzFirebaseManager.h"
#include "shell/ContentErrorDialog.h"
#include "shell/CoreUI.h"
#include "shell/SceneController.h"

namespace Tamsel::Dev {

using engine::Debug;
using Util::OzSoundManager;

namespace {

/// Completes its signal however the coroutine that holds it ends.
struct CompleteOnExit {
    std::shared_ptr<engine::AsyncCompletion> signal;
    ~CompleteOnExit() {
        if (signal) signal->Complete();
    }
};

/// Waits from a task until another piece of work has signalled its end.
engine::CompletionAwaiter<engine::AsyncCompletion> WaitFor(engine::AsyncCompletion& signal) { return {signal}; }

// A game whose content cannot be had cannot go on: the grown-up is told why and the child is taken
// back to the menu, instead of waiting in front of an intro that never starts.
[[noreturn]] void ContentMissing(const std::string& message) {
    ContentErrorDialog::Report(Constant::ErrorCode::GAME_FRAMEWORK_RESOURCE_NOT_FOUND, message);
    throw std::runtime_error(message);
}

// The result is never null: a missing template goes to ContentMissing, which throws, so callers
// use it unchecked.
engine::Task<std::shared_ptr<const engine::Template>> LoadTemplate(std::string key) {
    auto asset = co_await Addressable::MakeoverGameLoader::LoadAsset<engine::Template>(key);
    if (!asset) ContentMissing("[Exception] no object template under the key '" + key + "'");
    co_return asset;
}

MakeoverCharacterType ReadCharacterType(const engine::Json& value, engine::LoadContext& ctx,
                                        MakeoverCharacterType fallback) {
    // Takes a number from 0 to 3 or an exact name such as "Zebb", case included. Anything else,
    // such as 4 or "zebb", falls through to the error and keeps the fallback.
    if (value.is_number_integer()) {
        int v = value.get<int>();
        if (v >= 0 && v <= 3) return static_cast<MakeoverCharacterType>(v);
    } else if (value.is_string()) {
        for (auto t : {MakeoverCharacterType::Empty, MakeoverCharacterType::Miro, MakeoverCharacterType::Zebb,
                       MakeoverCharacterType::Tuvi})
            if (ToString(t) == value.get<std::string>()) return t;
    }
    ctx.Error("m_makeoverCharacterType must be Empty, Miro, Zebb, Tuvi or 0 to 3");
    return fallback;
}

// The character of the game a label names: "lb_miro" is Miro's (as its template is ActivityMiro).
std::optional<MakeoverCharacterType> CharacterOfLabel(const std::string& label) {
    // Empty is left out, so a label that names no character gives nullopt.
    for (auto t : {MakeoverCharacterType::Miro, MakeoverCharacterType::Zebb, MakeoverCharacterType::Tuvi}) {
        std::string name = ToString(t);
        // The parameter is unsigned char because std::tolower is undefined for negative char
        // values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (label == "lb_" + name) return t;
    }
    return std::nullopt;
}

void ReadSprites(const engine::Json& data, const char* key, engine::LoadContext& ctx,
                 MakeoverFramework::SpriteList& out) {
    // An absent key leaves the list as it was, while a present one replaces it whole.
    auto it = data.find(key);
    if (it == data.end()) return;
    if (!it->is_array()) {
        ctx.Error(std::string(key) + " must be a list of sprite paths");
        return;
    }
    out.clear();
    for (const auto& v : *it) out.push_back(engine::LoadSpriteReference(v, ctx));
}

void ReadSprites(const engine::Json& data, const char* key, engine::LoadContext& ctx, SpritesOnDemand& out) {
    auto it = data.find(key);
    if (it == data.end()) return;
    if (!it->is_array()) {
        ctx.Error(std::string(key) + " must be a list of sprite paths");
        return;
    }
    std::vector<engine::Json> refs;
    for (const auto& v : *it) {
        if (!v.is_null() && !v.is_string()) {
            ctx.Error(std::string(key) + ": a sprite is named by its resource path");
            // A bad entry stays in the list as null, so that the entries after it keep their
            // index; callers address sprites by position.
            refs.push_back(nullptr);
        } else {
            refs.push_back(v);
        }
    }
    out.Assign(key, std::move(refs));
}

// The addresses of content assets among the names a template gives: a sprite is named with or
// without ".sprite" (as LoadSpriteAsset finds it). Names under the framework's on-demand sprite
// fields are left out with `skipOnDemand`.
void NamedAssets(const engine::Json& j, bool skipOnDemand, std::set<std::string>& seen, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const auto& fields = MakeoverFramework::kOnDemandSpriteFields;
            // Skipping a field skips everything below it, so the sprites it names are not
            // collected.
            if (skipOnDemand && std::find(fields.begin(), fields.end(), it.key()) != fields.end()) continue;
            NamedAssets(*it, skipOnDemand, seen, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) NamedAssets(v, skipOnDemand, seen, out);
    } else if (j.is_string()) {
        const auto& name = j.get_ref<const std::string&>();
        // A content address is "<key>/<entry>"; the other strings (object paths, clip names) are not.
        if (name.find('/') == std::string::npos || !seen.insert(name).second) return;
        // The name as written is tried first, then with the suffix: "a/b" before "a/b.sprite". The
        // first address that exists wins, and a name that fits neither is dropped.
        for (const std::string& address : {name, name + ".sprite"})
            if (engine::Addressables::Locate(address)) {
                out.push_back(address);
                return;
            }
    }
}

}  // namespace

std::string SpritesOnDemand::NameAt(std::size_t i) const {
    // An index out of range and a null entry both give an empty name, which NamedAssets passes
    // over because it has no slash.
    if (i >= m_refs.size() || !m_refs[i].is_string()) return {};
    return m_refs[i].get<std::string>();
}

std::shared_ptr<const engine::Sprite> SpritesOnDemand::operator[](std::size_t i) const {
    if (i >= m_refs.size()) return nullptr;
    // The cache holds weak references: while something still uses the sprite it is shared, and
    // once nothing does, the next access resolves it again.
    if (auto shown = m_shown[i].lock()) return shown;
    auto sprite = engine::ResolveSpriteReference(m_refs[i], [this, i](const std::string& message) {
        Debug::LogError("[Makeover] " + m_field + "[" + std::to_string(i) + "]: " + message);
    });
    m_shown[i] = sprite;
    return sprite;
}

void SpritesOnDemand::Assign(std::string field, std::vector<engine::Json> refs) {
    m_field = std::move(field);
    m_refs = std::move(refs);
    // Kept exactly as long as m_refs, because operator[] checks its index against m_refs alone.
    // Assigning also forgets the sprites of the former list.
    m_shown.assign(m_refs.size(), {});
}

// ---- art built ahead -------------------------------------------------------------------

std::pair<std::string, std::string> MakeoverFramework::AddressKeysOf(MakeoverCharacterType character) {
    // The stage number is appended to these prefixes, so the second play stage of Zebb loads
    // "zebb_stage_2", and "zebb_character_2" where a character is needed.
    switch (character) {
        case MakeoverCharacterType::Miro: return {"miro_stage_", "miro_character_"};
        case MakeoverCharacterType::Zebb: return {"zebb_stage_", "zebb_character_"};
        case MakeoverCharacterType::Tuvi: return {"tuvi_stage_", "tuvi_character_"};
        default: return {"empty_stage_", "empty_character_"};
    }
}

int MakeoverFramework::BackgroundOf(MakeoverStage stage) {
    // The result is an index into m_bgSprites. Intro and Stage02 have no entry and give -1, for
    // which ShowBackgroundOf leaves the current picture in place.
    switch (stage) {
        case MakeoverStage::Stage01: return 0;
        case MakeoverStage::Stage03: return 1;
        case MakeoverStage::Stage04: return 2;
        case MakeoverStage::Ending: return 3;
        default: return -1;
    }
}

void MakeoverFramework::ShowBackgroundOf(MakeoverStage stage) {
    const int i = BackgroundOf(stage);
    // This access is what resolves the sprite, so it is quick only if the art was built ahead.
    if (m_bg && i >= 0 && static_cast<std::size_t>(i) < m_bgSprites.size())
        m_bg->sprite = m_bgSprites[static_cast<std::size_t>(i)];
}

std::function<bool(std::string_view path)> MakeoverFramework::OpeningPrewarmPolicy() {
    // Without a template for the label the returned function is empty, so the caller has to test
    // it before calling.
    const std::string file = GamePlayer::TemplateFor(RunGameDis::GameLabel);
    const auto game = file.empty() ? nullptr : engine::Resources::Load<engine::Template>(file);
    if (!game) return {};
    std::set<std::string> seen;
    std::vector<std::string> addresses;
    // Passing true leaves out the on-demand sprites, which BuildArtAhead fetches stage by stage.
    NamedAssets(game->root(), true, seen, addresses);
    // The first stage and its character (intro's), their templates parsed here too.
    if (auto character = CharacterOfLabel(RunGameDis::GameLabel)) {
        const auto [stageKey, characterKey] = AddressKeysOf(*character);
        for (const std::string& key : {stageKey + "0", characterKey + "0"}) {
            if (!engine::Addressables::Locate(key)) continue;
            addresses.push_back(key);
            if (auto first = engine::Addressables::LoadCached<engine::Template>(key))
                NamedAssets(first->root(), false, seen, addresses);
        }
    }
    auto art = std::make_shared<std::set<std::string, std::less<>>>();
    // The policy is asked about entry paths, so the addresses are translated to those first.
    for (const std::string& address : addresses)
        if (auto where = engine::Addressables::Locate(address)) art->insert(where->entry);
    engine::RegisterSpriteLoaders();
    // Templates are left to the stages too: each parses the next one's ahead.
    return [art](std::string_view path) {
        const auto type = engine::AddressableLoaders::TypeFor(path);
        // Only sprites and templates are filtered. A sprite that just a later stage names is
        // refused, while a path of another type passes even though it is not in the set.
        return art->count(path) || !(type == std::type_index(typeid(engine::Sprite)) ||
                                     type == std::type_index(typeid(engine::Template)));
    };
}

void MakeoverFramework::BuildArtAhead(MakeoverStage stage, std::initializer_list<const engine::Template*> templates,
                                      bool sameStage) {
    std::set<std::string> seen;
    std::vector<std::string> addresses;
    // Null templates are allowed, as a stage that keeps its character has no character template to
    // offer.
    for (const engine::Template* t : templates)
        if (t) NamedAssets(t->root(), false, seen, addresses);
    if (const int bg = BackgroundOf(stage); bg >= 0) {
        // NamedAssets walks JSON values, so the background's name is wrapped in one to go through
        // the same lookup.
        engine::Json name = m_bgSprites.NameAt(static_cast<std::size_t>(bg));
        NamedAssets(name, false, seen, addresses);
    }
    StartAhead(stage, addresses, sameStage);
}

void MakeoverFramework::StartAhead(MakeoverStage stage, const std::vector<std::string>& addresses, bool sameStage) {
    m_artAhead = engine::Addressables::PrewarmAheadAsync(addresses, sameStage);
    // Remembering the stage lets OnChangeMode see that its art is already under way and not start
    // it again.
    m_artAheadFor = stage;
    m_artPaced = false;
    // On the simulated clock the frames it takes depend on its assets only (see PacePrewarm).
    if (engine::Application::isHeadless && !m_artAhead.IsDone()) {
        engine::Addressables::PacePrewarm();
        // If no pacing routine runs, this stays false and ArtAheadReady finishes the work itself
        // instead of waiting for steps that nobody takes.
        m_artPaced = IsSet(StartRoutine(CorPaceArtAhead(m_artAhead)));
    }
}

// The handle is a copy, so this routine keeps following its own batch when StartAhead puts a newer
// one into m_artAhead.
engine::Routine MakeoverFramework::CorPaceArtAhead(engine::AsyncOperationHandle<void> ahead) {
    for (;;) {
        // StartAhead has already paced once in this frame, so the loop begins with the next one.
        co_await engine::NextFrame{};
        if (ahead.IsDone()) co_return;
        engine::Addressables::PacePrewarm();
    }
}

engine::Task<> MakeoverFramework::ArtAheadReady() {
    if (engine::Application::isHeadless && !m_artPaced) engine::Addressables::FinishPrewarm();
    // Waits on a copy, because m_artAhead may be replaced while this task is suspended.
    auto art = m_artAhead;
    co_await art;
}

// ---- properties -------------------------------------------------------------------

void MakeoverFramework::SetCurrentMakeoverStage(MakeoverStage stage) {
    // The stage is recorded here and in RunGameDis before OnChangeMode starts: the spawn code
    // branches on this member, and the reports read the other.
    m_currentMakeoverStage = stage;
    Debug::Log("[Makeover]change stage : " + ToString(stage));
    RunGameDis::Stage = stage;
    // Play stages are photographed once their object is in place; the ending has none to wait for.
    if (stage == MakeoverStage::Ending) CaptureStage();
    OnChangeMode(stage);
}

// ---- creation and destruction ----------------------------------------------------------

void MakeoverFramework::Awake() { SceneController::Instance()->ShowLoading(true, 0, true); }

void MakeoverFramework::OnDestroy() {
    if (auto* sound = OzSoundManager::InstanceIfExists()) sound->StopAllSound();
}

// ---- lifecycle ---------------------------------------------------------------------------

void MakeoverFramework::InitGame() {
    // Clearing m_stageSpawned makes OnGameIntro wait for the stage of this run rather than go by
    // an earlier one.
    fastShare = 0;
    isGameStart = false;
    m_stageSpawned = false;

    engine::GameObject* check = engine::GameObject::Find("btn_check");
    NextButton = check ? check->GetComponent<TouchReciever>() : nullptr;
    // The callback holds a checked reference instead of a bare this, since a tap can arrive after
    // the framework has been destroyed.
    engine::Ref<MakeoverFramework> self(this);
    NextButton->SetOnTouchBegin([self](TouchInfo) {
        if (self) self->StartRoutine(self->CorNextButton());
    });
    NextButton->gameObject().SetActive(false);

    cam = engine::Camera::main();

    // Must precede the next two calls, as both build their content keys from these prefixes.
    std::tie(m_baseAddresskey, m_characterAddresskey) = AddressKeysOf(m_makeoverCharacterType);

    // Started without waiting, and ahead of the stage change, so that m_soundsLoaded exists when
    // OnChangeMode looks for it.
    SoundDataLoad();
    SetCurrentMakeoverStage(MakeoverStage::Intro);
    ReportScreen();
}

engine::Task<> MakeoverFramework::SoundDataLoad() {
    if (m_speechData || m_soundData) co_return;
    auto loaded = std::make_shared<engine::AsyncCompletion>();
    m_soundsLoaded = loaded;
    // The signal completes even when a load below throws, so a stage change that waits for the
    // tables is not left hanging.
    CompleteOnExit signal{loaded};

    Util::RegisterSoundDataLoaders();
    const std::string soundKey = m_baseAddresskey + "sound";
    const std::string speechKey = m_baseAddresskey + "speech";
    auto sound = co_await Addressable::MakeoverGameLoader::LoadAsset<Util::SoundData>(soundKey);
    if (!sound) ContentMissing("[Exception] no sound data under the key '" + soundKey + "'");
    m_soundData = sound;
    auto speech = co_await Addressable::MakeoverGameLoader::LoadAsset<Util::LocSoundData>(speechKey);
    if (!speech) ContentMissing("[Exception] no speech data under the key '" + speechKey + "'");
    m_speechData = speech;
}

engine::Routine MakeoverFramework::OnGameIntro() {
    Debug::Log("[EmptyScene] intro");
    // The character is loaded by OnChangeMode, so its animator is looked for again each frame
    // until it turns up.
    while (!m_anim_1) {
        co_await engine::NextFrame{};
        if (m_mainCharater) m_anim_1 = m_mainCharater->GetComponentInChildren<engine::Animator>(true);
    }
    // The flag is set only after the templates of the following stage have loaded, so Stage01 is
    // at hand when the intro ends.
    if (!m_stageSpawned) co_await engine::Until{[this] { return m_stageSpawned; }};

    m_tutorialCor = StartRoutine(Intro());
    // Watches the handle instead of awaiting the routine: Intro clears it on its last line and
    // TutorialSkip clears it after stopping the routine, so both ways lead on from here.
    co_await engine::Until{[this] { return !IsSet(m_tutorialCor); }};

    if (engine::Button* skip = SkipButton()) skip->gameObject().SetActive(false);
    if (m_nowSpeech) OzSoundManager::Instance()->Stop(m_nowSpeech);
    m_nowSpeech = nullptr;
    if (m_wub) engine::Destroy(m_wub.get());
    PlayCharacter(m_idle);
    SetCurrentMakeoverStage(MakeoverStage::Stage01);
}

engine::Routine MakeoverFramework::Intro() {
    PlayCharacter("hi");
    if (m_wub) m_wub->SetActive(true);
    // Waits for the length of the line just started; a missing clip has length 0 and the intro
    // goes straight on.
    co_await engine::Seconds{PlaySpeechOrder("Intro0", 1, 1.f)};

    PlayCharacter(m_idle);
    PlayGuide("wub_hi");
    m_tutorialCor_2 = StartRoutine(SpeechOrderCor("Intro0", 2));
    engine::RoutineHandle series = m_tutorialCor_2;
    co_await series;

    PlayGuide("wub_talk");
    // Pass i shows icon i and speaks line i + 1: icon 0 goes with "IntroTutorial01", icon 3 with
    // "IntroTutorial04". A missing icon is only logged, and its line is still spoken.
    for (int i = 0; i < 4; ++i) {
        m_nowSound = PlayEffect("TutorialIcon", 0.5f);
        engine::Transform* stage = m_currentStage ? &m_currentStage->transform() : nullptr;
        engine::Transform* preview = stage && stage->childCount() > 0 ? stage->GetChild(0) : nullptr;
        if (preview && i < preview->childCount())
            preview->GetChild(i)->gameObject().SetActive(true);
        else
            Debug::LogError("[Exception] the intro stage has no preview icon " + std::to_string(i));
        co_await engine::Seconds{PlaySpeechOrder("IntroTutorial0", i + 1, 1.f) + 0.2f};
    }

    PlayCharacter("hi");
    PlayGuide("wub_idle");
    PlayGuide("wub_out");
    PlaySpeechOrder("IntroTutorial0", 5, 1.f);
    co_await engine::Seconds{1.5f};
    m_tutorialCor = {};
}

engine::Routine MakeoverFramework::OnGameLoop() {
    while (UpdateGameLogic()) co_await engine::NextFrame{};
}

bool MakeoverFramework::UpdateGameLogic() {
    // False ends OnGameLoop and sends the player on to the outro. Intro gives false as well, so
    // OnGameIntro has to set Stage01 before it returns.
    switch (m_currentMakeoverStage) {
        case MakeoverStage::Stage01: UpdateStage01(); return true;
        case MakeoverStage::Stage02: UpdateStage02(); return true;
        case MakeoverStage::Stage03: UpdateStage03(); return true;
        case MakeoverStage::Stage04: UpdateStage04(); return true;
        default: return false;
    }
}

engine::Routine MakeoverFramework::OnGameOutro() { co_return; }

engine::Routine MakeoverFramework::OnGameEnding() { co_return; }

// ---- stage machine -------------------------------------------------------------------------

engine::Task<> MakeoverFramework::OnChangeMode(MakeoverStage state) {
    auto dropStage = [this] {
        m_stageSpawned = false;
        if (m_currentStage) engine::Destroy(m_currentStage.get());
        m_currentStage = nullptr;
    };
    // Done before any wait, so the old stage is gone at once even if the new one takes long to
    // load.
    dropStage();

    // Changes run one after another: a change that arrives while the previous one still loads
    // waits for it and then clears what it spawned, so that exactly one stage object exists and
    // the previous change's pre-load is there for this one.
    auto previous = m_changeDone;
    auto mine = std::make_shared<engine::AsyncCompletion>();
    m_changeDone = mine;
    CompleteOnExit finished{mine};
    // A later change puts its own signal into m_changeDone, so a difference means this run is out
    // of date. It is asked again after waits, during which the stage may have moved on.
    auto superseded = [this, mine] { return m_changeDone != mine; };
    if (previous && !previous->IsDone()) {
        co_await WaitFor(*previous);
        dropStage();
    }

    const int n = static_cast<int>(state);
    // The ending has no stage object: clearing the old one was all there was to do. The signal
    // still completes on this way out.
    if (state == MakeoverStage::Ending || n < 0 || n > 4) co_return;
    Debug::Log("[Debug] on change mode");

    // Usually filled by the change before; the first stage of a game finds it empty and loads
    // here.
    if (!m_preLoadNextStage) {
        auto stage = co_await LoadTemplate(m_baseAddresskey + std::to_string(n));
            m_preLoadNextStage = stage;
    }
    std::shared_ptr<const engine::Template> character;
    // The character outlives its stage, so a template is loaded only when there is none on stage.
    if (!m_mainCharater) {
        character = co_await LoadTemplate(m_characterAddresskey + std::to_string(n));
            m_preLoadNextCharater = character;
    }
    // The stage's art was built while the stage before it played (the first stage's is built now,
    // under the loading screen), so that neither its objects nor its background are made here.
    if (m_artAheadFor != state) BuildArtAhead(state, {m_preLoadNextStage.get(), character.get()});
    co_await ArtAheadReady();
    // Tested a second time because a character may have been put on stage during the waits above.
    if (character && !m_mainCharater) m_mainCharater = character->Instantiate(&transform());
    m_nextCharacterAhead = nullptr;
    // The intro plays music and speech from the tables as soon as its stage exists.
    if (auto sounds = m_soundsLoaded; sounds && !sounds->IsDone()) co_await WaitFor(*sounds);
    // Last check before spawning: an outdated run must leave the stage object to the change that
    // replaced it.
    if (superseded()) co_return;

    m_currentStage = m_preLoadNextStage->Instantiate(&transform());
    ShowOnTheSceneCamera(*m_currentStage);
    // Needs the new stage in place, because it collects the touch receivers from the scene and the
    // stage hooks work on m_currentStage.
    StepSpwanEvent();

    if (n < static_cast<int>(MakeoverStage::Stage04)) {
        // The next stage's templates are parsed on the prewarm threads, then the art they name is
        // built there too. The games bring a new character at some stages: the content's for the next.
        const std::string stageKey = m_baseAddresskey + std::to_string(n + 1);
        const std::string characterKey = m_characterAddresskey + std::to_string(n + 1);
        // Not every stage has a character of its own, so the key is looked up first; LoadTemplate
        // would treat its absence as missing content.
        const bool newCharacter = engine::Addressables::Locate(characterKey).has_value();
        const auto next = static_cast<MakeoverStage>(n + 1);
        StartAhead(next, newCharacter ? std::vector<std::string>{stageKey, characterKey} : std::vector<std::string>{stageKey},
                   false);
        co_await ArtAheadReady();
        auto nextStage = co_await LoadTemplate(stageKey);
            // Stored even when this run is out of date, because the change waiting for it takes
            // the template from here.
            m_preLoadNextStage = nextStage;
        m_nextCharacterAhead = nullptr;
        if (newCharacter) m_nextCharacterAhead = co_await LoadTemplate(characterKey);
        // An outdated run must not raise the flag, as its stage object is about to be removed.
        if (!superseded()) {
            m_stageSpawned = true;
            BuildArtAhead(next, {nextStage.get(), m_nextCharacterAhead.get()}, true);
        }
    } else if (!superseded()) {
        // Nothing follows Stage04 but the ending, which has no templates, so only its background
        // is built ahead.
        BuildArtAhead(MakeoverStage::Ending, {});
    }
}

void MakeoverFramework::StepSpwanEvent() {
    // Comes before the search below, so that touch receivers on a character the game brings in
    // here are found as well.
    CharacterSpwanEvent();

    std::vector<engine::Ref<TouchReciever>> found;
    for (TouchReciever* r : engine::FindObjectsOfType<TouchReciever>()) found.emplace_back(r);
    m_touchRecievers = std::move(found);
    const auto& receivers = *m_touchRecievers;
    engine::Ref<MakeoverFramework> self(this);

    switch (m_currentMakeoverStage) {
        case MakeoverStage::Intro: {
            engine::Button* skip = SkipButton();
            if (skip) skip->gameObject().SetActive(true);
            // Takes away the loading screen that Awake put up, now that the intro stage is
            // visible.
            SceneController::Instance()->ShowLoading(false, 0, true);
            PlayMusic("BaseBGM", 0.2f);
            if (skip) {
                skip->onClick.AddListener([self] {
                    if (self) self->TutorialSkip();
                });
                skip->onClick.AddListener([self] {
                    if (self) self->PlayEffect("CheckButtonClick", 1.f);
                });
            }
            break;
        }
        case MakeoverStage::Stage01:
        case MakeoverStage::Stage02: {
            const bool levels = m_currentMakeoverStage == MakeoverStage::Stage02;
            for (int i = 0; i < static_cast<int>(receivers.size()); ++i) {
                // The position i in the list is the number the drag methods receive, so the
                // handlers depend on the order in which the receivers were found.
                engine::Ref<TouchReciever> r = receivers[i];
                r->SetOnTouchBegin([self, r, i, levels](TouchInfo t) {
                    if (!self) return;
                    // The tool level is read at the moment of the touch and only in Stage02; a
                    // receiver without a ToolObject counts as level 0.
                    int level = 0;
                    if (levels && r)
                        if (auto* tool = r->GetComponent<ToolObject>()) level = tool->toolLevel;
                    self->OnBeginDrag(t, i, level);
                });
                r->SetOnTouchDrag([self, i](TouchInfo t) {
                    if (self) self->OnDrag(t, i);
                });
                r->SetOnTouchEnd([self, i](TouchInfo t) {
                    if (self) self->OnEndDrag(t, i);
                });
            }
            if (levels)
                AwakeStage02();
            else
                AwakeStage01();
            break;
        }
        case MakeoverStage::Stage03:
            // The game's own setup runs first, then each receiver gets its touch handler with its
            // list position as the paint location.
            AwakeStage03();
            for (int i = 0; i < static_cast<int>(receivers.size()); ++i)
                receivers[i]->SetOnTouchBegin([self, i](TouchInfo) {
                    if (self) self->ChoicePaintLocation(i);
                });
            break;
        case MakeoverStage::Stage04:
            AwakeStage04();
            // Shows the check button from the start, so the child can leave this stage without
            // having chosen anything.
            StageClear();
            if (auto* anim = NextButton->GetComponent<engine::Animator>()) anim->Play("btn_check", 0, 1.0f);
            break;
        default:
            break;
    }

    NextButton->transform().SetAsLastSibling();
    CaptureStage();
}

void MakeoverFramework::CaptureStage() {
    if (engine::Screenshots::Enabled()) StartRoutine(CorCaptureStage("stage_" + ToString(m_currentMakeoverStage)));
}

// The name arrives by value, fixed at the call, so the picture keeps its stage name even if the
// stage changes during the wait.
engine::Routine MakeoverFramework::CorCaptureStage(std::string reason) {
    // Late enough for the stage's objects to have popped in.
    co_await engine::Seconds{0.5f};
    engine::Screenshots::Capture(reason);
}

void MakeoverFramework::AdvanceStage(bool runEnding) {
    // Runs while the old stage is still current. Coming from Stage04, StageClear therefore leaves
    // out its sound; then 4 + 1 makes the stage Ending.
    if (runEnding) Ending();
    SetCurrentMakeoverStage(static_cast<MakeoverStage>(static_cast<int>(m_currentMakeoverStage) + 1));
}

void MakeoverFramework::Ending() {
    PlayMusic("EndingBGM", 0.2f);
    // Keeps the length of the spoken line, or 2 when there is none, for timing what follows it.
    speechLength = PlaySpeechRamdon("Ending0", 3);
    ShowBackgroundOf(MakeoverStage::Ending);
    engine::Transform& button = NextButton->transform();
    engine::Vector3 p = button.localPosition();
    // The shift is relative, from x = 100 to x = 700 for example, so a second call would move the
    // button another 600.
    button.SetLocalPosition({p.x + 600.f, p.y, p.z});
    StageClear();
    // Every makeover ends with the camera beside the check button: a photo of the result.
    MakeoverPhoto::ShowBeside(NextButton->gameObject());
    ReportScreen();
}

// ---- next button -------------------------------------------------------------------------

engine::Routine MakeoverFramework::CorNextButton() {
    // Runs first, while the stage and its choices are still there to be reported.
    NextMotion();
    TutorialSkip();
    StopCurrentSpeech();
    PlayEffect("CheckButtonClick", 1.f);
    // Switched off before the wait, so that a second tap within that second cannot start this
    // routine again. StageClear switches it back on.
    if (auto* collider = NextButton->GetComponent<engine::Collider2D>()) collider->SetEnabled(false);
    if (auto* anim = NextButton->GetComponent<engine::Animator>())
        anim->Play(m_currentMakeoverStage == MakeoverStage::Stage03 ? "btn_check_tap2" : "btn_check_tap");
    co_await engine::Seconds{1.f};
    NextButton->gameObject().SetActive(false);
    // Repeated because another line may have started during the wait.
    StopCurrentSpeech();
    MakeOverLogSender::SendOnBtn(false, false, RunGameDis::GameLabel, static_cast<int32_t>(RunGameDis::Stage));
    // Stays last: for stages other than Stage01 it stops all routines, and this is one of them.
    NextProcess();
}

void MakeoverFramework::NextMotion() {
    switch (m_currentMakeoverStage) {
        case MakeoverStage::Stage03:
            // Empty entries are passed over; the others are reported with a suffix, "red" as
            // "red_final".
            for (const std::string& entry : m_colorFirebase)
                if (!entry.empty()) MakeOverLogSender::SendOnItemBtn(listName_01, entry + "_final");
            break;
        case MakeoverStage::Stage04:
            MakeOverLogSender::SendOnItemBtn(listName_01, m_itemFirebase[0] + "_final");
            MakeOverLogSender::SendOnItemBtn(listName_02, m_itemFirebase[1] + "_final");
            // The stage object is destroyed only by the next stage change, about a second later,
            // so it is hidden now.
            if (m_currentStage) m_currentStage->SetActive(false);
            break;
        case MakeoverStage::Stage02:
            if (m_currentStage) m_currentStage->SetActive(false);
            break;
        default:
            break;
    }
}

void MakeoverFramework::NextProcess() {
    // Touches are cut off before the routines stop, so no drag can start new work in between.
    TouchReset();
    if (m_currentMakeoverStage != MakeoverStage::Stage01) StopAllRoutines();
}

void MakeoverFramework::StageClear() {
    NextButton->gameObject().SetActive(true);
    // Silent in Stage04, where the button is there from the beginning and again when the ending is
    // built.
    if (m_currentMakeoverStage != MakeoverStage::Stage04) PlayEffect("CheckButtonOn", 0.5f);
    if (auto* collider = NextButton->GetComponent<engine::Collider2D>()) collider->SetEnabled(true);
}

void MakeoverFramework::TouchReset() {
    if (!m_touchRecievers) return;
    // Receivers may have been destroyed along with their stage, hence the test. The list is then
    // dropped, and StepSpwanEvent makes a new one.
    for (auto& r : *m_touchRecievers)
        if (r) r->ClearAllEvents();
    m_touchRecievers.reset();
}

// ---- voice and loop sounds ---------------------------------------------------------------

float MakeoverFramework::PlaySpeechOrder(const std::string& clip, int order, float vol) {
    // The number is simply appended: "Intro0" with 2 becomes "Intro02". The result is the clip's
    // length in seconds, or 0 when it is missing, in which case m_nowSpeech keeps its former
    // value.
    const std::string name = clip + std::to_string(order);
    Util::AudioClipRef found = m_speechData ? m_speechData->GetLocAudioClip(name) : nullptr;
    if (!found) {
        Debug::Log("[System] : " + name + "는 없는 클립입니다.");
        return 0;
    }
    m_nowSpeech = OzSoundManager::Instance()->PlayVoice(found, vol);
    return found->length();
}

bool MakeoverFramework::HasSpeech(const std::string& name) const {
    if (!m_speechData) return false;
    // Only the current content language is searched, and the name must match exactly.
    for (const auto& c : m_speechData->GetList(Util::OzLanguageManager::ContentsLanguage()))
        if (c && c->name() == name) return true;
    return false;
}

// Returns the length of the line, or 2 when the first one does not exist, so callers that time
// themselves by it still pause.
float MakeoverFramework::PlaySpeechRamdon(const std::string& clip, int Range) {
    // Looked up quietly: the draw below may ask for numbers that do not exist.
    if (!HasSpeech(clip + "1")) return 2;
    std::string name;
    do {
        name = clip + std::to_string(engine::Random::Range(1, std::max(Range, 1) + 1));
    } while (!HasSpeech(name));
    Util::AudioClipRef found = m_speechData->GetLocAudioClip(name);
    m_nowSpeech = OzSoundManager::Instance()->PlayVoice(found, 1.f);
    return found->length();
}

engine::Routine MakeoverFramework::SpeechOrderCor(std::string clip, int order) {
    for (int i = order;; ++i) {
        if (i > 98) break;
        // The number after the last line ends the series: it is looked for quietly, as it is
        // missing by design. A series whose first line is missing says so.
        if (i > order && !HasSpeech(clip + std::to_string(i))) break;
        const float length = PlaySpeechOrder(clip, i, 1.f);
        // Each line is waited out before the next starts. A length of 0 means that the clip was
        // missing, and the series ends below.
        co_await engine::Seconds{length};
        if (length == 0) break;
    }
    m_speechCor = {};
}

void MakeoverFramework::StopCurrentSpeech() {
    if (!m_nowSpeech) return;
    // The series has to stop along with the voice, or it would go on to its next line.
    if (IsSet(m_speechCor)) StopRoutine(m_speechCor);
    m_speechCor = {};
    OzSoundManager::Instance()->Stop(m_nowSpeech);
    m_nowSpeech = nullptr;
}

void MakeoverFramework::LoopSoundDetect(const std::string& ClipName, float loopDelay) {
    // Only one loop runs at a time, so this can be called over and over during a drag; another
    // clip name is ignored until StopLoopSound.
    if (IsSet(m_soundCoroutine)) return;
    m_soundCoroutine = StartRoutine(PlaySoundloop(m_soundData ? m_soundData->GetSFXClip(ClipName) : nullptr, loopDelay));
}

engine::Routine MakeoverFramework::PlaySoundloop(Util::AudioClipRef clip, float loopDelay) {
    while (true) {
        m_nowSound = OzSoundManager::Instance()->PlaySound(clip, 1.f);
        // Counts from the start of the clip, so a 2 second clip with a delay of 0.5 repeats every
        // 2.5 seconds. A null clip leaves only the delay.
        co_await engine::Seconds{(clip ? clip->length() : 0.f) + loopDelay};
    }
}

void MakeoverFramework::StopLoopSound() {
    if (!IsSet(m_soundCoroutine)) return;
    StopRoutine(m_soundCoroutine);
    m_soundCoroutine = {};
    // Stopping the routine only prevents the next pass; the sound already playing is stopped here.
    OzSoundManager::Instance()->Stop(m_nowSound);
}

void MakeoverFramework::TutorialSkip() {
    if (IsSet(m_tutorialCor)) {
        StopRoutine(m_tutorialCor);
        // Clearing the handle is what releases OnGameIntro, which waits for it when the intro is
        // skipped.
        m_tutorialCor = {};
        if (m_TTouch) m_TTouch->TutorialStop();
        if (m_currentMakeoverStage == MakeoverStage::Intro) StopCurrentSpeech();
    }
    // The second routine was started on its own, so it needs its own stop. This block also applies
    // when the first handle is already clear.
    if (IsSet(m_tutorialCor_2)) {
        StopRoutine(m_tutorialCor_2);
        m_tutorialCor_2 = {};
    }
    if (m_TTouch) m_TTouch->TutorialStop();
}

// ---- empty hooks for the games (the stage contents live in MakeoverFrameworkWash/Choice/Voice.cpp)

void MakeoverFramework::Update02Exception() {}
void MakeoverFramework::CharacterSpwanEvent() {}
void MakeoverFramework::WashStep01Exception() {}
void MakeoverFramework::WashStep02Exception() {}
void MakeoverFramework::Dry(const std::string&) {}
void MakeoverFramework::DryAnimationStart() {}
void MakeoverFramework::DryAnimationEnd() {}
void MakeoverFramework::ColorPolish(ButtonInfo&) {}
void MakeoverFramework::ItemBtnAction(ButtonInfo&) {}

// ---- helpers -------------------------------------------------------------------------------

void MakeoverFramework::ShowOnTheSceneCamera(engine::GameObject& stage) {
    // A camera canvas without its camera is drawn as an overlay, above the game's own interface
    // and the tutorial hand; the game scene gave its canvases the camera when it opened, and a
    // stage made later gets the same one, so that the sorting layers decide what is in front.
    engine::Camera* camera = cam ? cam.get() : engine::Camera::main();
    if (!camera) return;
    // Inactive children are included, so canvases shown later are covered. Nested canvases and
    // those with a camera of their own are left alone.
    for (engine::Canvas* canvas : stage.GetComponentsInChildren<engine::Canvas>(true))
        if (canvas->isRootCanvas() && !canvas->worldCamera) canvas->worldCamera = camera;
}

void MakeoverFramework::ReportScreen() {
    // Reads RunGameDis::Stage, so a call made before a stage change still reports the old stage,
    // as the one in Ending does when it comes from Stage04.
    Util::OzFirebaseManager::SetScreenView(
        ToString(MakeOverLogSender::GetCombineScreen(RunGameDis::GameLabel, static_cast<int32_t>(RunGameDis::Stage))));
}

MakeoverFramework::SourceRef MakeoverFramework::PlayEffect(const std::string& name, float volume) {
    // Until the sound table has loaded, the clip handed over is null.
    return OzSoundManager::Instance()->PlaySound(m_soundData ? m_soundData->GetSFXClip(name) : nullptr, volume);
}

void MakeoverFramework::PlayMusic(const std::string& name, float volume) {
    OzSoundManager::Instance()->PlayBGM(m_soundData ? m_soundData->GetBGMClip(name) : nullptr, volume);
}

void MakeoverFramework::PlayCharacter(const std::string& state) {
    if (m_anim_1) m_anim_1->Play(state);
}

void MakeoverFramework::PlayGuide(const std::string& state) {
    if (!m_wub) return;
    if (auto* anim = m_wub->GetComponentInChildren<engine::Animator>(true)) anim->Play(state);
}

engine::Button* MakeoverFramework::SkipButton() const {
    // The first CoreUI that has a skip button wins; with none the result is null, which callers
    // check.
    for (CoreUI* ui : engine::FindObjectsOfType<CoreUI>())
        if (ui->skipBtn) return ui->skipBtn.get();
    return nullptr;
}

// ---- template fields -----------------------------------------------------------------------

void MakeoverFramework::Load(const engine::Json& data, engine::LoadContext& ctx) {
    BaseGameFramework::Load(data, ctx);
    if (data.contains("m_activityRoot")) ctx.Reference(data["m_activityRoot"], m_activityRoot);
    if (data.contains("m_wub")) ctx.Reference(data["m_wub"], m_wub);
    if (data.contains("m_TTouch")) ctx.Reference(data["m_TTouch"], m_TTouch);
    if (data.contains("m_bg")) ctx.Reference(data["m_bg"], m_bg);
    if (data.contains("m_makeoverCharacterType"))
        m_makeoverCharacterType = ReadCharacterType(data["m_makeoverCharacterType"], ctx, m_makeoverCharacterType);
    // The current value serves as the default, so a field absent from the template keeps what the
    // class or an earlier load set.
    m_react = ctx.Get<std::string>(data, "m_react", m_react);
    m_idle = ctx.Get<std::string>(data, "m_idle", m_idle);
    m_curious = ctx.Get<std::string>(data, "m_curious", m_curious);
    m_step02Induce = ctx.Get<std::string>(data, "m_step02Induce", m_step02Induce);
    colorhex = ctx.Get<std::vector<std::string>>(data, "colorhex", colorhex);
    m_washValue = ctx.Get<float>(data, "m_washValue", m_washValue);
    delay = ctx.Get<float>(data, "delay", delay);
    // The key comes from the list that NamedAssets skips, which keeps the backgrounds out of the
    // opening's art. A new on-demand field has to be added to that list as well.
    ReadSprites(data, kOnDemandSpriteFields[0].data(), ctx, m_bgSprites);
    ReadSprites(data, "Sprite_Set_1", ctx, Sprite_Set_1);
    ReadSprites(data, "Sprite_Set_2", ctx, Sprite_Set_2);
    ReadSprites(data, "Sprite_Set_3", ctx, Sprite_Set_3);
    ReadSprites(data, "Sprite_Set_4", ctx, Sprite_Set_4);
    ReadSprites(data, "Sprite_Set_5", ctx, Sprite_Set_5);
    ReadSprites(data, "Sprite_Set_6", ctx, Sprite_Set_6);
    ReadSprites(data, "m_pageSprite", ctx, m_pageSprite);
}

}  // namespace Tamsel::Dev
