#pragma once
// Platform dialogs and toasts. They are drawn as overlays above the scene
// (the renderer reads the open dialogs, their layout and the current toast)
// and take taps before anything below them. A headless run answers each
// dialog in the frame after it appeared, by the policy of --dialogs or by a
// test's answer hook.
//
// Debug log lines: "[NativePopup] show: <title> / <message> [<ok>|<cancel>]"
// (one-button dialogs list one text), "[NativePopup] answer: <title> -> ok|cancel|dismiss",
// "[NativePopup] toast: <text>". Line breaks in texts are written as "\n".
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/World.h"

namespace engine {

/// How a headless run answers dialogs.
enum class DialogPolicy {
    Ok,      ///< press the positive button
    Cancel,  ///< press the negative button; a one-button dialog is dismissed
    None,    ///< leave every dialog open
};

enum class DialogAnswer {
    Positive,   ///< the positive (OK) button
    Negative,   ///< the negative (cancel) button of a two-button dialog
    Dismiss,    ///< closed without a button (back key); runs no callback
    LeaveOpen,  ///< not answered
};

struct NativeDialog {
    int id = 0;
    std::string title;
    std::string message;
    std::string positiveText;
    std::string negativeText;
    bool twoButtons = false;
    std::function<void()> onPositive;
    std::function<void()> onNegative;
    /// The frame it was shown in (Time::frameCount).
    int shownFrame = 0;

    /// A button whose text is empty is not shown, as on the platform.
    bool HasPositive() const { return !positiveText.empty(); }
    bool HasNegative() const { return twoButtons && !negativeText.empty(); }
};

struct NativeToast {
    std::string text;
    bool isLong = false;
    /// Seconds (unscaled) it stays once it is showing.
    double remaining = 0;
};

/// Where a dialog's parts sit on the screen, in pixels from the top-left corner.
struct DialogLayout {
    Rect panel;
    Rect title;
    Rect message;
    Rect positive;
    Rect negative;
    float cornerRadius = 0;
    float titleFontSize = 0;
    float messageFontSize = 0;
    float buttonFontSize = 0;
    bool hasPositive = false;
    bool hasNegative = false;
};

class NativeUI {
public:
    static constexpr double kShortToastSeconds = 2.0;
    static constexpr double kLongToastSeconds = 3.5;

    /// A one-button dialog; returns its id.
    static int ShowDialog(std::string title, std::string message, std::string positiveText,
                          std::function<void()> onPositive);
    /// A two-button dialog; returns its id.
    static int ShowDialog(std::string title, std::string message, std::string positiveText, std::string negativeText,
                          std::function<void()> onPositive, std::function<void()> onNegative);
    /// Queues a toast; toasts show one after another.
    static void ShowToast(std::string text, bool isLong);

    /// The dialog on top, or null.
    static const NativeDialog* TopDialog();
    /// Open dialogs, the oldest first (drawn in this order).
    static std::vector<const NativeDialog*> OpenDialogs();
    static const NativeDialog* FindDialog(int id);
    /// The toast showing now, if any.
    static std::optional<NativeToast> CurrentToast();
    /// Toasts still waiting behind the current one.
    static size_t QueuedToasts();

    /// Answers an open dialog now (runs its callback); false when it is not open or has no such button.
    static bool Answer(int id, DialogAnswer answer);

    static void SetPolicy(DialogPolicy policy);
    static DialogPolicy Policy();
    /// "ok", "cancel" or "none".
    static std::optional<DialogPolicy> ParsePolicy(std::string_view text);

    /// Decides each dialog in place of the policy (tests); LeaveOpen keeps it open. Empty clears.
    using AnswerHook = std::function<DialogAnswer(const NativeDialog&)>;
    static void SetAnswerHook(AnswerHook hook);

    /// Where the dialog's panel, texts and buttons go on a screen of this size.
    static DialogLayout Layout(const NativeDialog& dialog, int screenWidth, int screenHeight);
    /// The toast's box near the bottom of the screen.
    static Rect ToastRect(const NativeToast& toast, int screenWidth, int screenHeight);
    /// A tap in pixels from the top-left corner: presses the top dialog's button under it. True
    /// while a dialog is open, because the dialog takes every tap.
    static bool HandleTap(float x, float y, int screenWidth, int screenHeight);
    /// The back key: dismisses the top dialog; true when there was one.
    static bool HandleBack();

    /// One frame: headless answers, then toast time.
    static void Update(float unscaledDeltaTime);
    /// Drops every dialog and toast without running callbacks (a new world).
    static void Clear();
};

/// Joins the frame: answers dialogs in the input phase and counts down toasts.
class NativeUISystem : public WorldSystem {
public:
    NativeUISystem();
    void OnInput() override;
};

}  // namespace engine
