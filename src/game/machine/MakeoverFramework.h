#pragma once
// The generic makeover game: walks a character through Intro, the four play
// stages and the Ending. Every stage change loads the stage object (and the
// character when there is none) by addressable key, instantiates it under the
// framework's object, wires the stage's touchable objects to the handlers and
// pre-loads the next stage; the check ("next") button ends a stage and the
// character game picks the one that follows.
//
// Sections: fields (in the record's order), properties, lifecycle, stage
// machine, next button, voice and loop sounds, stage hooks.
//
// Template fields ("MakeoverFramework" or a derived type): "m_activityRoot",
// "m_wub", "m_TTouch", "m_bg" (references); "m_makeoverCharacterType" (a name
// such as "Miro" or its number); "m_react", "m_idle", "m_curious",
// "m_step02Induce", "colorhex", "m_washValue", "delay"; the sprite lists
// "m_bgSprites", "Sprite_Set_1" ... "Sprite_Set_6", "m_pageSprite" (resource paths).
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/core/BaseGameFramework.h"
#include "game/core/MakeoverStage.h"
#include "game/touch/TouchInfo.h"
#include "game/touch/TouchReciever.h"
#include "media/LocSoundData.h"
#include "media/OzSoundManager.h"
#include "media/SoundData.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/Routine.h"
#include "platform/Task.h"
#include "platform/Template.h"
#include "platform/addressables/AsyncOperation.h"
#include "platform/animation/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace engine {
class Button;
}

namespace Tamsel::Dev {

class TutorialTouch;
class WashTrigger;
class ButtonInfo;

/// Sprites a template names, each loaded when it is first asked for and then held only by what
/// shows it. The backgrounds are full-screen pictures, one per stage, and only one is ever shown:
/// held together for the whole game they would keep every stage's picture in memory at once.
class SpritesOnDemand {
public:
    std::size_t size() const { return m_refs.size(); }
    bool empty() const { return m_refs.empty(); }
    /// The sprite at `i`: the one still shown, else loaded now (the placeholder, with an error
    /// line, for a name that names nothing); null past the end or for an empty name.
    std::shared_ptr<const engine::Sprite> operator[](std::size_t i) const;
    /// Takes the template's list (`field` names it in error lines).
    void Assign(std::string field, std::vector<engine::Json> refs);
    /// The name the template gives the sprite at `i`; empty past the end or for no name.
    std::string NameAt(std::size_t i) const;

private:
    std::string m_field;
    std::vector<engine::Json> m_refs;
    mutable std::vector<std::weak_ptr<const engine::Sprite>> m_shown;
};

class MakeoverFramework : public BaseGameFramework {
public:
    using SourceRef = Util::OzSoundManager::SourceRef;
    using SpriteList = std::vector<std::shared_ptr<const engine::Sprite>>;

    // ---- fields, in the record's order ----------------------------------------
    engine::Ref<engine::Transform> m_activityRoot;
    MakeoverStage m_currentMakeoverStage = MakeoverStage::None;
    MakeoverCharacterType m_makeoverCharacterType = MakeoverCharacterType::Empty;
    /// The guide shown during the intro, destroyed after it.
    engine::Ref<engine::GameObject> m_wub;
    engine::Ref<TutorialTouch> m_TTouch;
    std::shared_ptr<const Util::SoundData> m_soundData;
    std::shared_ptr<const Util::LocSoundData> m_speechData;
    /// The effect looping now, or last started by a tutorial.
    SourceRef m_nowSound;
    /// The speech clip playing now.
    SourceRef m_nowSpeech;
    engine::Ref<engine::GameObject> m_mainCharater;
    std::shared_ptr<const engine::Template> m_preLoadNextCharater;
    engine::Ref<engine::GameObject> m_currentStage;
    /// The template the next stage change instantiates.
    std::shared_ptr<const engine::Template> m_preLoadNextStage;
    engine::Ref<engine::GameObject> m_itemPanel;
    engine::Ref<engine::GameObject> m_clothesPanel;
    engine::Ref<engine::GameObject> m_acsrBntParents;
    engine::Ref<engine::GameObject> m_clothesBntParents;
    std::vector<engine::Ref<engine::GameObject>> m_lines;
    engine::Ref<engine::GameObject> m_objectPrt;
    std::vector<std::string> colorhex;
    /// Last colour chosen per paint location; empty when none.
    std::vector<std::string> m_colorFirebase = std::vector<std::string>(6);
    /// Last item chosen per stage-4 list; empty when none.
    std::vector<std::string> m_itemFirebase = std::vector<std::string>(2);
    std::string m_baseAddresskey;
    std::string m_characterAddresskey;
    std::string m_react;
    std::string m_idle;
    std::string m_curious;
    std::string m_step02Induce;
    std::string listName_01;
    std::string listName_02;
    float m_washValue = 55;
    float speechLength = 0;
    float delay = 0;
    float fastShare = 0;
    /// The check button "btn_check".
    engine::Ref<TouchReciever> NextButton;
    /// The stage's touchable objects by tool or paint-location index; unset between stages.
    std::optional<std::vector<engine::Ref<TouchReciever>>> m_touchRecievers;
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::Slider> m_bar;
    std::vector<engine::Ref<WashTrigger>> m_bubbleGroup;
    engine::Ref<engine::Animator> m_anim_1;
    bool m_nowWash = false;
    bool m_nowMotion = false;
    bool m_lineState = false;
    bool InduceMotion = false;
    bool m_step = false;
    bool itemPageDis = false;
    std::vector<bool> m_isChanged;
    bool isGameStart = false;
    /// The current stage object exists and the next one is pre-loaded.
    bool m_stageSpawned = false;
    bool EnoughBubble = false;
    bool NowFast = false;
    engine::Ref<engine::Image> m_pageOneButtonImage;
    engine::Ref<engine::Image> m_pageTwoButtonImage;
    engine::Ref<engine::Image> m_bg;
    std::vector<engine::Ref<engine::SpriteRenderer>> m_sprites;
    /// Backgrounds: [0] stage 1, [1] stage 3, [2] stage 4, [3] ending.
    SpritesOnDemand m_bgSprites;
    SpriteList Sprite_Set_1;
    SpriteList Sprite_Set_2;
    SpriteList Sprite_Set_3;
    SpriteList Sprite_Set_4;
    SpriteList Sprite_Set_5;
    SpriteList Sprite_Set_6;
    SpriteList m_pageSprite;
    engine::RoutineHandle m_dryCoroutine;
    engine::RoutineHandle m_tutorialCor;
    engine::RoutineHandle m_tutorialCor_2;
    engine::RoutineHandle m_speechCor;
    engine::RoutineHandle m_soundCoroutine;

    // ---- properties -------------------------------------------------------------
    MakeoverStage CurrentMakeoverStage() const { return m_currentMakeoverStage; }
    /// Changes the stage, even to the one it already is: logs it, records it in RunGameDis and
    /// starts OnChangeMode without waiting for it.
    void SetCurrentMakeoverStage(MakeoverStage stage);
    std::shared_ptr<const Util::SoundData> soundData() const { return m_soundData; }
    /// The table is loaded by key; writing it is ignored.
    void SetSoundData(std::shared_ptr<const Util::SoundData>) {}
    /// The template fields whose sprites are loaded only when a stage shows them.
    static constexpr std::array<std::string_view, 1> kOnDemandSpriteFields{"m_bgSprites"};
    /// The address keys of a character's stages and characters ("miro_stage_", "miro_character_").
    static std::pair<std::string, std::string> AddressKeysOf(MakeoverCharacterType character);
    /// Which of m_bgSprites `stage` shows when it starts; -1 when it keeps the one shown.
    static int BackgroundOf(MakeoverStage stage);
    /// What the opening of the game that RunGameDis::GameLabel names builds ahead: every entry that
    /// is no picture and no template, the pictures its template names (its on-demand lists left
    /// out), and the first stage's and its character's templates and pictures. Every later stage's
    /// are built by the game itself while the stage before it plays (see BuildArtAhead).
    static std::function<bool(std::string_view path)> OpeningPrewarmPolicy();

    // ---- lifecycle (BaseGameFramework) ----------------------------------------------
    void InitGame() override;
    engine::Routine OnGameIntro() override;
    /// Runs the stage's per-frame logic until the stage leaves the play stages.
    engine::Routine OnGameLoop() override;
    engine::Routine OnGameOutro() override;
    engine::Routine OnGameEnding() override;

    // ---- stage hooks (virtual, in slot order) ------------------------------------------
    virtual void AwakeStage01();
    virtual engine::Routine StartMotion(engine::Vector3 pos);
    virtual void AwakeStage02();
    virtual void AwakeStage03();
    virtual void AwakeStage04();
    /// Builds the ending while the stage is still Stage04: music, speech, background, button.
    virtual void Ending();
    virtual void UpdateStage01();
    virtual void UpdateStage02();
    virtual void Update02Exception();
    virtual void UpdateStage03();
    virtual void UpdateStage04();
    /// Replaces the stage object; asynchronous, the stage setter does not wait for it.
    virtual engine::Task<> OnChangeMode(MakeoverStage state);
    virtual void CharacterSpwanEvent();
    /// The final choices of stages 3 and 4 go to the event log; stages 2 and 4 hide their object.
    virtual void NextMotion();
    /// Ends the stage's touch wiring and (after stage 1) its sequences; the games choose the next stage.
    virtual void NextProcess();
    virtual void Wash();
    virtual void WashStep01Exception();
    virtual void WashStep02Exception();
    virtual void Dry(const std::string& name);
    virtual void DryAnimationStart();
    virtual void DryAnimationEnd();
    virtual engine::Routine BehaviorInduce();
    virtual void OnColorButton(ButtonInfo& btn);
    virtual void ColorPolish(ButtonInfo& btn);
    virtual void OnItemBtn(ButtonInfo& btn);
    virtual void ItemBtnAction(ButtonInfo& btn);

    // ---- stage machine and next button ---------------------------------------------------
    /// Shows the check button (with its sound, except in stage 4) and lets it be pressed.
    void StageClear();
    /// Drops every listener of the stage's touchable objects and forgets them.
    void TouchReset();
    /// Runs Ending() first when asked, then moves to the next stage.
    void AdvanceStage(bool runEnding);

    // ---- tool and paint-location handlers (wired per stage) ------------------------------
    void OnBeginDrag(TouchInfo touchInfo, int index, int toolLevel);
    void OnDrag(TouchInfo touchInfo, int index);
    void OnEndDrag(TouchInfo touchInfo, int index);
    void ChoicePaintLocation(int num);
    /// Starts the washing voice when a held tool touches a spot during the foam half.
    void WashMotionStart();
    /// Hides the bar's half-way mark again.
    void Stage01_Check();
    /// The washing voice while the foam half is washed.
    engine::Routine NowWash();
    /// Ends the washing voice after a second without progress in the foam half.
    engine::Routine IdleCatch();
    /// Pulses the outline mark and the object of a paint location.
    engine::Routine ChoiceEffect(int num);
    void OnPageButton(int page);
    /// Shows the item page or the clothes page, as itemPageDis says.
    void UpdatePage();

    // ---- inducements and tutorials -------------------------------------------------------
    engine::Routine DryInduce();
    engine::Routine BlinkMotion();
    engine::Routine Step03Tutorial(int btnCount, int blinkCount);
    engine::Routine BlinkTutorial(int btnCount, int blinkCount);
    engine::Routine Stage04Tutorial();

    // ---- voice and loop sounds -----------------------------------------------------------
    /// Plays speech clip + order; its length, or 0 (with a log line) when there is no such clip.
    float PlaySpeechOrder(const std::string& clip, int order, float vol);
    /// Plays a random existing clip clip + 1..Range; 2 without playing when clip + "1" is missing.
    float PlaySpeechRamdon(const std::string& clip, int Range);
    /// Whether the speech table has a clip of this name in the contents language (no log line).
    bool HasSpeech(const std::string& name) const;
    /// Plays clip + order, clip + (order + 1), ... back to back until a number is missing.
    engine::Routine SpeechOrderCor(std::string clip, int order);
    /// Starts looping the effect unless a loop already runs.
    void LoopSoundDetect(const std::string& ClipName, float loopDelay);
    engine::Routine PlaySoundloop(Util::AudioClipRef clip, float loopDelay);
    void StopLoopSound();
    /// Ends the running tutorials (and, in the intro, the speech).
    void TutorialSkip();

    void Awake() override;
    void OnDestroy() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

protected:
    /// Wires the new stage object: touchable objects, stage set-up, skip button in the intro.
    void StepSpwanEvent();
    /// True while the stage is a play stage (after running its per-frame logic).
    bool UpdateGameLogic();
    /// Stops the speech series and the speech clip playing now.
    void StopCurrentSpeech();
    /// Names the current screen for the analytics.
    void ReportScreen();
    SourceRef PlayEffect(const std::string& name, float volume);
    void PlayMusic(const std::string& name, float volume);
    /// The character's animator and the guide's, when they are there.
    void PlayCharacter(const std::string& state);
    void PlayGuide(const std::string& state);
    /// Gives the root canvases of a new stage object the scene's camera.
    void ShowOnTheSceneCamera(engine::GameObject& stage);
    /// The in-game interface's skip button, or null.
    engine::Button* SkipButton() const;


private:
    engine::Routine Intro();
    engine::Routine CorNextButton();
    /// Shows the background that `stage` starts with.
    void ShowBackgroundOf(MakeoverStage stage);
    /// Starts building, off the main thread, the art `stage` shows when it starts: what its templates
    /// name and its background. What it built is held until the stage takes it.
    /// With `sameStage`, it adds to what was built for `stage` already (its templates).
    void BuildArtAhead(MakeoverStage stage, std::initializer_list<const engine::Template*> templates,
                       bool sameStage = false);
    /// Starts the prewarm of `addresses` for `stage`, paced frame by frame on the simulated clock.
    void StartAhead(MakeoverStage stage, const std::vector<std::string>& addresses, bool sameStage);
    /// Takes what BuildArtAhead built: at once on the simulated clock, else when the threads are done.
    engine::Task<> ArtAheadReady();
    engine::Routine CorPaceArtAhead(engine::AsyncOperationHandle<void> ahead);
    /// A picture of the new stage for --screenshot, once it has settled.
    void CaptureStage();
    engine::Routine CorCaptureStage(std::string reason);
    /// Loads the effect and music table, then the speech table, once per game; nobody awaits it.
    engine::Task<> SoundDataLoad();

    /// Completed when the change that started last has finished; the next change waits for it.
    std::shared_ptr<engine::AsyncCompletion> m_changeDone;
    /// Completed when the sound tables' load has ended (loaded or not).
    std::shared_ptr<engine::AsyncCompletion> m_soundsLoaded;
    /// The art of the stage that comes next, built ahead, and that stage.
    engine::AsyncOperationHandle<void> m_artAhead;
    MakeoverStage m_artAheadFor = MakeoverStage::None;
    /// A routine paces it frame by frame (on the simulated clock).
    bool m_artPaced = false;
    /// The character template the content has for the next stage, held until that stage starts.
    std::shared_ptr<const engine::Template> m_nextCharacterAhead;
};

/// True when a sequence handle has been kept and not cleared (it may have finished since).
inline bool IsSet(const engine::RoutineHandle& h) { return !(h == engine::RoutineHandle{}); }

}  // namespace Tamsel::Dev
