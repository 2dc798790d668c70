#pragma once
// Plays a makeover game by itself (--autoplay), the way a child at the screen
// would: it puts one finger down, moves it and lifts it at screen points it
// works out from what the scene shows, through the same input queue as the
// device. On a device without touch support the mouse stands in for the
// finger, as it does for a person. It never calls into the game and never
// changes game state; it only reads the scene to decide where to touch.
//
// Every step reads the scene again, so objects that appear late, move, flip
// or get replaced are picked up; nothing is given up on (a tool that did not
// take the finger is tried again, a stalled dryer is lifted and put back).
// Each action writes one "[Autoplay] ..." line to the debug log, so that a run
// can be followed.
//
// By stage: the intro is watched; washing rubs the active tool over the foam
// spots until the tool goes away; drying holds the basic dryer on the
// character for a while, then the fast one until the bar is full; colouring
// taps each strand and then a colour; dressing picks two clothes looks and an
// accessory; the ending taps the character a few times. The face game's stage 3
// has no paint locations: two bath-bomb colours are picked; its ending pops the
// five bubbles once they have floated up, then watches them come back. Whenever the check
// button is up (and, in the choice stages and the ending, once the choices are
// made) it looks for a moment and presses it. Once the game has gone back to
// the main menu the player rests.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/core/MakeoverStage.h"
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/audio/AudioSource.h"
#include "shell/account/AccountAutoPlay.h"

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

namespace Tamsel::Dev {

class MakeoverFramework;
class TouchReciever;

class AutoPlayer : public engine::Behaviour {
public:
    /// The finger it plays with; the touch system and the UI both see it as pointer 0.
    static constexpr int kFinger = 0;

    /// Makes a player on an object of its own that survives scene changes.
    static AutoPlayer* Spawn();

    /// True once a game has been played to its end and the main menu is back (on a menu tour:
    /// once the tour is over).
    bool finished() const { return m_finished; }

    /// On: from the start of the product, through the permission notice, the player waits in the
    /// menu for the downloads, then opens each game whose content arrived, plays it and comes
    /// back; then the guide's narration, the toys and one video. A headless tour ends the run.
    void SetMenuTour(bool on) { m_menuTour = on; }
    /// On: the menu tour first opens the info popup and signs up, out and in again.
    void SetAccountTour(bool on) { m_accountTour = on; }

    void Start() override;
    /// Notes every speech line the game starts, "[Autoplay] hear 'NAME' at T s" (game time), and
    /// every one it stops before its end, "[Autoplay] cut 'NAME' after P s".
    void Update() override;
    /// Lifts a finger that is still down, so that nothing stays pressed.
    void OnDisable() override;

private:
    using FrameworkRef = engine::Ref<MakeoverFramework>;

    engine::Routine Play();
    /// Lends the finger to the account and agreement steps.
    AccountAutoPlay::Finger AccountFinger();
    engine::Routine PlayIntro(FrameworkRef fw);
    engine::Routine PlayWash(FrameworkRef fw);
    engine::Routine PlayDry(FrameworkRef fw);
    /// The nail game's stage 2: both drills, nail after nail, until every layer is off.
    engine::Routine PlayDrill(FrameworkRef fw);
    engine::Routine PlayColour(FrameworkRef fw);
    engine::Routine PlayDress(FrameworkRef fw);
    engine::Routine PlayEnding(FrameworkRef fw);
    // ---- the face game ------------------------------------------------------------------
    /// Picks two bath-bomb colours, one after the other, then presses the check button.
    engine::Routine PlayBathBomb(FrameworkRef fw);
    /// Pops the ending's bubbles until all five have popped (the bubble scene then replays).
    engine::Routine PopBubbles(FrameworkRef fw);

    // ---- the menu tour -----------------------------------------------------------------------
    /// One step outside a game: confirms the permission notice, or picks and taps the next icon.
    engine::Routine TourStep();
    /// In the video scene: watches a while, pauses and plays through the panel, goes home.
    engine::Routine WatchVideo();
    /// Waits while any icon's download runs, writing its progress now and then.
    engine::Routine WaitForDownloads();
    /// Drags the icon strip until `icon` is well inside the screen, then taps it; false when it
    /// could not be reached.
    engine::Routine TapIcon(engine::GameObject* icon, bool* tapped);

    /// Puts the finger on tool `index`; `held` says whether the tool took it (else the finger is
    /// lifted again and a moment passes before the caller tries again).
    engine::Routine PickUp(FrameworkRef fw, int index, engine::Ref<TouchReciever>* tool, std::string* name, bool* held);
    /// Picks tool `index` up and rubs it over the foam spots until it goes away or the stage ends.
    engine::Routine RubTool(FrameworkRef fw, MakeoverStage stage, int index);
    /// Holds tool `index` on the character's contact area, wiggling, for `seconds` (negative:
    /// until the tool goes away); lets go early when the bar stops moving.
    engine::Routine HoldTool(FrameworkRef fw, MakeoverStage stage, int index, float seconds);
    /// Picks drill `index` up and holds it on one open nail after another until `nails` have
    /// broken (or the drill goes away); a nail that does not give is left for the next try.
    engine::Routine DrillNails(FrameworkRef fw, int index, int nails, int* broken);
    /// Watches the stage's tutorial hand until it shows at `target` (a point of the hand's own
    /// parent, as the tutorial names it) or `seconds` pass, and pictures it there.
    engine::Routine WatchTutorial(FrameworkRef fw, engine::Vector3 target, float seconds, std::string picture);
    /// Taps the ending's camera button once it shows.
    engine::Routine TakePhoto(FrameworkRef fw);
    /// Waits a moment as a child looks at the result, then taps the check button.
    engine::Routine PressCheck(FrameworkRef fw);
    /// Taps a button of a UI list, one not in `used` where it can (scrolling the list when none
    /// is in view); sets `tapped` and adds the button's name to `used` when it tapped one.
    engine::Routine TapListButton(engine::GameObject* parent, int preferred, std::string what,
                                  std::set<std::string>* used, bool* tapped);

    // ---- the finger ------------------------------------------------------------------------
    void FingerDown(engine::Vector2 at);
    void FingerMove(engine::Vector2 at);
    void FingerUp();
    /// Down, a few frames, up, at one point.
    engine::Routine Tap(engine::Vector2 at);
    /// Moves the finger in a straight line to `to`, one step per frame.
    engine::Routine Glide(engine::Vector2 to, int frames);

    bool m_down = false;
    /// The speech line heard last, where it plays and how far it had played.
    engine::Ref<engine::AudioSource> m_heardSource;
    const void* m_heardClip = nullptr;
    std::string m_heardName;
    float m_heardLength = 0;
    float m_heardAt = 0;
    /// Whether the finger that is down is a touch (else the mouse's left button).
    bool m_downIsTouch = true;
    engine::Vector2 m_at{};
    bool m_finished = false;
    bool m_menuTour = false;
    bool m_accountTour = false;
    /// Labels of the icons the tour has opened or tapped.
    std::set<std::string> m_toured;
    /// Scrolls of a list in a row that brought no new button into view.
    int m_fruitlessScrolls = 0;
};

}  // namespace Tamsel::Dev
