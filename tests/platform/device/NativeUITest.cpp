// Native dialogs and toasts: headless answers by policy and hook, taps and the back key on the
// overlay layout, toast timing, and the desktop link opener.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "TestWorld.h"
#include "platform/Application.h"
#include "platform/input/Input.h"
#include "platform/native/DesktopOpener.h"
#include "platform/native/NativeOverlay.h"
#include "platform/native/NativeUI.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/RenderTarget.h"

namespace {

using engine::DialogAnswer;
using engine::DialogPolicy;
using engine::NativeUI;

// The policy, the answer hook and the headless flag are static, so they outlive any one test's
// world. SetUp and TearDown both put them back, or a choice made in one test would answer the
// dialogs of the next.
class NativeUITest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        NativeUI::SetPolicy(DialogPolicy::Ok);
        NativeUI::SetAnswerHook(nullptr);
    }
    void TearDown() override {
        NativeUI::SetPolicy(DialogPolicy::Ok);
        NativeUI::SetAnswerHook(nullptr);
        // The windowed test switches this off and has no cleanup of its own, so it is restored
        // here even when an assertion ends that test early.
        engine::Application::isHeadless = true;
        TestWorld::TearDown();
    }
    // Shows a two-button (or one-button) dialog whose callbacks append to `calls`.
    int Show(const std::string& title, bool twoButtons) {
        // The callbacks run after this call has returned, so they capture the title by value. A
        // captured reference could point at a string that is already gone.
        if (twoButtons)
            return NativeUI::ShowDialog(title, "message", "OK", "Cancel", [this, title] { calls += title + ":ok;"; },
                                        [this, title] { calls += title + ":cancel;"; });
        return NativeUI::ShowDialog(title, "message", "OK", [this, title] { calls += title + ":ok;"; });
    }
    // Callbacks append here in the order they run, so one string comparison checks who was
    // answered, with which button, in what order and how often.
    std::string calls;
};

TEST_F(NativeUITest, PolicyAnswersInTheNextFrame) {
    struct Case {
        DialogPolicy policy;
        bool twoButtons;
        const char* expected;
        // Tells an unanswered dialog from one that closed without a callback; `calls` is empty in
        // both cases.
        bool staysOpen;
    };
    const Case cases[] = {
        {DialogPolicy::Ok, true, "d:ok;", false},
        {DialogPolicy::Ok, false, "d:ok;", false},
        {DialogPolicy::Cancel, true, "d:cancel;", false},
        {DialogPolicy::Cancel, false, "", false},  // the only button's cancel: closed, no callback
        {DialogPolicy::None, true, "", true},
    };
    for (const Case& c : cases) {
        // The last digit of the trace is 1 for two buttons and 0 for one; the digits before it are
        // the policy's enumerator value.
        SCOPED_TRACE(static_cast<int>(c.policy) * 10 + c.twoButtons);
        // Each case must start with no dialog open, because a leftover one would be answered under
        // the new policy and write into `calls`.
        NativeUI::Clear();
        calls.clear();
        NativeUI::SetPolicy(c.policy);
        const int id = Show("d", c.twoButtons);
        EXPECT_EQ(calls, "");  // never answered inside the call that shows it
        // One frame is enough for the answer. The other two would show a second answer as
        // "d:ok;d:ok;", or a None dialog that closes late.
        RunFrames(3);
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(NativeUI::FindDialog(id) != nullptr, c.staysOpen);
    }
}

TEST_F(NativeUITest, ShowAndAnswerAreLoggedOnOneLine) {
    // Both callbacks are null, yet the dialogs are still answered and logged below, so a button
    // needs no callback to be pressed.
    NativeUI::ShowDialog("Update", "first\nsecond", "OK", "Later", nullptr, nullptr);
    NativeUI::ShowDialog("Offline", "no network", "OK", nullptr);
    // The doubled backslash in the literal expects a backslash and an "n" in the log. The
    // message's real line break is written that way, which keeps one dialog on one log line.
    EXPECT_TRUE(HasLine("[NativePopup] show: Update / first\\nsecond [OK|Later]")) << LogText();
    EXPECT_TRUE(HasLine("[NativePopup] show: Offline / no network [OK]")) << LogText();
    RunFrames(1);
    EXPECT_TRUE(HasLine("[NativePopup] answer: Update -> ok")) << LogText();
    EXPECT_TRUE(HasLine("[NativePopup] answer: Offline -> ok")) << LogText();
}

TEST_F(NativeUITest, HookAnswersEachDialogAndChainsWaitAFrame) {
    // The fixture's policy is Ok, yet "first" is answered Negative below, so a hook that is set
    // decides instead of the policy.
    NativeUI::SetAnswerHook([](const engine::NativeDialog& d) {
        if (d.title == "first") return DialogAnswer::Negative;
        if (d.title == "keep") return DialogAnswer::LeaveOpen;
        return DialogAnswer::Positive;
    });
    NativeUI::ShowDialog("first", "", "OK", "No", [this] { calls += "first:ok;"; }, [this] {
        calls += "first:cancel;";
        Show("second", false);  // shown from an answer: answered one frame later
    });
    const int keep = Show("keep", true);
    // The hook sees both open dialogs in this frame. "first" is closed by its cancel answer,
    // "keep" stays, and "second" is only shown from the callback, so it has no entry yet.
    RunFrames(1);
    EXPECT_EQ(calls, "first:cancel;");
    RunFrames(1);
    EXPECT_EQ(calls, "first:cancel;second:ok;");
    RunFrames(5);
    ASSERT_NE(NativeUI::FindDialog(keep), nullptr);
    // Answer runs the callback before it returns, with no frame in between. Its result says
    // whether an open dialog took the answer, so the repeat below gives false.
    EXPECT_TRUE(NativeUI::Answer(keep, DialogAnswer::Positive));
    EXPECT_EQ(calls, "first:cancel;second:ok;keep:ok;");
    EXPECT_FALSE(NativeUI::Answer(keep, DialogAnswer::Positive));  // already closed
}

TEST_F(NativeUITest, ButtonsWithoutTextAreNotPressable) {
    NativeUI::SetPolicy(DialogPolicy::None);
    const int id = NativeUI::ShowDialog("t", "m", "", [this] { calls += "ok;"; });
    EXPECT_FALSE(NativeUI::Answer(id, DialogAnswer::Positive));
    EXPECT_FALSE(NativeUI::Answer(id, DialogAnswer::Negative));
    // The dialog was shown under None and is closed by the frame that follows this change, so the
    // policy counts at the time of answering and not at the time of showing.
    NativeUI::SetPolicy(DialogPolicy::Ok);
    RunFrames(1);
    EXPECT_EQ(calls, "");
    EXPECT_EQ(NativeUI::TopDialog(), nullptr);  // closed as the back key would
}

TEST_F(NativeUITest, WindowedRunsWaitForTheChild) {
    // With the headless flag off, the Ok policy from SetUp no longer answers. The dialog has to
    // survive the five frames and wait for a tap or the back key.
    engine::Application::isHeadless = false;
    const int id = Show("w", true);
    RunFrames(5);
    // This must be an ASSERT, since the pointer is dereferenced for the layout just below.
    ASSERT_NE(NativeUI::FindDialog(id), nullptr);

    // Layout works out the rectangles for a given screen size. HandleTap gets the same 1920x1080
    // below, so the points taken from these rectangles hit what they are meant to hit.
    const auto layout = NativeUI::Layout(*NativeUI::FindDialog(id), 1920, 1080);
    // The minimum of 120 pixels keeps the buttons large enough for a finger, and Cancel must lie
    // to the left of OK.
    EXPECT_GE(layout.positive.height, 120);
    EXPECT_GE(layout.negative.width, 120);
    EXPECT_LT(layout.negative.x, layout.positive.x);
    // A tap on the panel outside the buttons is taken but answers nothing.
    EXPECT_TRUE(NativeUI::HandleTap(layout.panel.x + 5, layout.panel.y + 5, 1920, 1080));
    EXPECT_EQ(calls, "");
    const auto c = layout.negative.center();
    EXPECT_TRUE(NativeUI::HandleTap(c.x, c.y, 1920, 1080));
    EXPECT_EQ(calls, "w:cancel;");
    EXPECT_FALSE(NativeUI::HandleTap(c.x, c.y, 1920, 1080));  // nothing open: the tap goes through

    Show("b", true);
    // Back closes the dialog and reports the press as taken, but runs no callback: `calls` gains
    // no "b:cancel;". The second call finds nothing open and returns false, which leaves the key
    // to others.
    EXPECT_TRUE(NativeUI::HandleBack());
    EXPECT_EQ(calls, "w:cancel;");
    EXPECT_FALSE(NativeUI::HandleBack());
}

TEST_F(NativeUITest, ToastsShowOneAfterAnother) {
    NativeUI::ShowToast("short one", false);
    NativeUI::ShowToast("long one", true);
    EXPECT_TRUE(HasLine("[NativePopup] toast: short one"));
    ASSERT_TRUE(NativeUI::CurrentToast());
    EXPECT_EQ(NativeUI::CurrentToast()->text, "short one");
    // Only waiting toasts are counted. Two were shown, one is on screen, so one is queued.
    EXPECT_EQ(NativeUI::QueuedToasts(), 1u);
    // Checks just before and just after each change. At short - 0.1 s the first toast is still up;
    // 0.2 s later the second has been up for about 0.1 s. It is then checked at about long - 0.1 s
    // and again at about long + 0.2 s, when it must be gone.
    RunFor(NativeUI::kShortToastSeconds - 0.1);
    EXPECT_EQ(NativeUI::CurrentToast()->text, "short one");
    RunFor(0.2);
    ASSERT_TRUE(NativeUI::CurrentToast());
    EXPECT_EQ(NativeUI::CurrentToast()->text, "long one");
    EXPECT_TRUE(NativeUI::CurrentToast()->isLong);
    RunFor(NativeUI::kLongToastSeconds - 0.2);
    EXPECT_TRUE(NativeUI::CurrentToast());
    RunFor(0.3);
    EXPECT_FALSE(NativeUI::CurrentToast());
}

TEST_F(NativeUITest, NewWorldDropsOldDialogs) {
    Show("old", true);
    // Under None no answer can close the dialog, so an empty list at the end must come from
    // replacing the world.
    NativeUI::SetPolicy(DialogPolicy::None);
    // The options are copied out first, because the engine that holds them is destroyed on the
    // next line.
    const engine::EngineOptions options = engine().options();
    // The old engine has to go before the new one is built. Assigning make_unique directly would
    // construct the second while the first still lives.
    m_engine.reset();
    m_engine = std::make_unique<engine::Engine>(options);
    EXPECT_EQ(NativeUI::TopDialog(), nullptr);
}

TEST_F(NativeUITest, OverlayDrawsDialogAndToastOverTheFrame) {
    const engine::Rgba background{40, 160, 80, 255};
    engine::RenderTarget frame(1920, 1080);
    engine::Canvas2D canvas(frame);
    canvas.Clear(background);
    engine::DrawNativeOverlay(canvas);
    EXPECT_EQ(frame.ReadPixel(960, 540), background);  // nothing open, nothing drawn

    NativeUI::SetPolicy(DialogPolicy::None);
    const int id = Show("Title", true);
    engine::DrawNativeOverlay(canvas);
    const auto l = NativeUI::Layout(*NativeUI::FindDialog(id), 1920, 1080);
    // A corner pixel far from the panel shows the dimming: darker than the background's green of
    // 160, but not black, so the frame stays visible behind the dialog.
    const engine::Rgba dimmed = frame.ReadPixel(5, 5);
    EXPECT_LT(dimmed.g, background.g);
    EXPECT_GT(dimmed.g, 0);
    const engine::Rgba panel = frame.ReadPixel(static_cast<int>(l.panel.x) + 12, static_cast<int>(l.panel.center().y));
    EXPECT_GE(panel.r, 250);
    EXPECT_GE(panel.g, 250);
    // The OK label is drawn in its accent colour somewhere inside its button.
    bool accent = false;
    for (int y = static_cast<int>(l.positive.y); y < static_cast<int>(l.positive.yMax()) && !accent; ++y)
        for (int x = static_cast<int>(l.positive.x); x < static_cast<int>(l.positive.xMax()) && !accent; ++x) {
            // White and grey pixels have equal blue and red and fail this test, so only clearly
            // blue ones count. The loops stop at the first hit, since a single accent pixel is
            // proof enough.
            const engine::Rgba p = frame.ReadPixel(x, y);
            accent = p.b > p.r + 80;
        }
    EXPECT_TRUE(accent);

    // The dimming was painted into the frame itself, so closing the dialog is not enough. The
    // canvas must be cleared as well, or the corner pixel would still be dark at the end.
    NativeUI::Clear();
    canvas.Clear(background);
    NativeUI::ShowToast("Saved", false);
    engine::DrawNativeOverlay(canvas);
    const auto box = NativeUI::ToastRect(*NativeUI::CurrentToast(), 1920, 1080);
    const engine::Rgba toast = frame.ReadPixel(static_cast<int>(box.x) + 20, static_cast<int>(box.center().y));
    EXPECT_LT(toast.g, 90);
    // Unlike a dialog, a toast leaves the rest of the frame undimmed.
    EXPECT_EQ(frame.ReadPixel(5, 5), background);
}

TEST_F(NativeUITest, AToastOfSeveralKoreanLinesKeepsItsTextInsideItsBox) {
    const engine::Rgba background{40, 120, 200, 255};
    engine::RenderTarget frame(1920, 1080);
    engine::Canvas2D canvas(frame);
    canvas.Clear(background);
    // The literals join into one text with two line breaks, so the box has to hold at least three
    // lines.
    NativeUI::ShowToast("2026.12.25 메이크오버 프렌즈\n의 광고성 정보 알림 수신을 거부하셨습니다.\n"
                        "(알림 수신은 설정 > 알림에서 변경 가능합니다.)",
                        true);
    engine::DrawNativeOverlay(canvas);
    const auto box = NativeUI::ToastRect(*NativeUI::CurrentToast(), 1920, 1080);
    // The box must grow with its text. A box of fixed height would pass for one line and let the
    // others spill out.
    EXPECT_GT(box.height, 1.5f * NativeUI::ToastRect({"one line", false, 0}, 1920, 1080).height);
    // White text pixels inside the box, none of them outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const engine::Rgba p = frame.ReadPixel(x, y);
            // The background's red is 40, so it never passes this filter; only near-white text
            // pixels are counted.
            if (p.r < 200 || p.g < 200 || p.b < 200) continue;
            (box.Contains({static_cast<float>(x), static_cast<float>(y)}) ? inside : outside)++;
        }
    // Without this lower bound the test would also pass when no text is drawn at all, because
    // `outside` would then be 0 too.
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
}

TEST_F(NativeUITest, PolicyNames) {
    EXPECT_EQ(NativeUI::ParsePolicy("ok"), DialogPolicy::Ok);
    EXPECT_EQ(NativeUI::ParsePolicy("cancel"), DialogPolicy::Cancel);
    EXPECT_EQ(NativeUI::ParsePolicy("none"), DialogPolicy::None);
    // Names are matched with their case, so "OK" is no policy and gives an empty optional instead
    // of a default.
    EXPECT_EQ(NativeUI::ParsePolicy("OK"), std::nullopt);
}

TEST_F(NativeUITest, DesktopOpenerPassesTheLinkAsOneArgument) {
    const auto script = dataDir() / "opener.sh";
    const auto out = dataDir() / "args.txt";
    // The script records its argument count and its first argument. It writes to a ".tmp" file and
    // then renames it, so the wait loop below can't see the output file half written.
    testing_support::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + out.string() + ".tmp'\nmv '" +
                                           out.string() + ".tmp' '" + out.string() + "'\n");
    ::chmod(script.c_str(), 0755);
    engine::SetDesktopOpenerProgram(script.string());

    // The space, semicolon, ampersand, quotes and $( ) would be split or run by a shell. A count
    // of 1 with the text unchanged shows that none of them was interpreted.
    const std::string url = "https://example.com/a b;c$(touch x)&d='e'";
    EXPECT_TRUE(engine::OpenUrlOnDesktop(url));
    // The opener runs as a separate process and may finish after the call returns. The loop waits
    // up to 500 times 10 ms, about five seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(testing_support::ReadFile(out), "1\n" + url + "\n");

    std::filesystem::remove(out);
    EXPECT_FALSE(engine::OpenUrlOnDesktop("file:///etc/passwd"));
    // A text that starts with a dash could be read by the program as an option, so it is refused
    // like any other text that is not a web link.
    EXPECT_FALSE(engine::OpenUrlOnDesktop("-h"));
    EXPECT_TRUE(HasLineContaining("not a web link: file:///etc/passwd"));
    // The program name is not part of the fixture's state, so it is put back here for later tests.
    engine::SetDesktopOpenerProgram("xdg-open");
}

}  // namespace

TEST_F(NativeUITest, BackKeyClosesTheTopDialogAndNothingBehindItSeesThePress) {
    NativeUI::SetPolicy(DialogPolicy::None);
    const int id = Show("asked", true);
    RunFrames(1);
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    // Press and release go through separate frames. The dialog takes the press, and the release
    // one frame later must be hidden too, or code that reacts to GetKeyUp would act on the same
    // key stroke.
    RunFrames(1);
    engine::Input::InjectKey(engine::KeyCode::Escape, false);
    bool sawRelease = false;
    RunFrames(1);
    sawRelease = engine::Input::GetKeyUp(engine::KeyCode::Escape);
    EXPECT_EQ(NativeUI::FindDialog(id), nullptr);
    EXPECT_FALSE(sawRelease);
    // With no dialog open the release reaches the game.
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    RunFrames(1);
    engine::Input::InjectKey(engine::KeyCode::Escape, false);
    RunFrames(1);
    EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::Escape));
    NativeUI::SetPolicy(DialogPolicy::Ok);
}
