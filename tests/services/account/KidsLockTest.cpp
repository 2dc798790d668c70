// The grown-ups' gate: its questions in the three contents languages and its screen.
#include <gtest/gtest.h>

#include <random>

#include "AccountFixture.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"
#include "services/account/KidsLock.h"
#include "services/account/TIDScreens.h"
#include "services/device/OzLanguageManager.h"

namespace account_test {

using Kestrano::Tid::KidsLockChallenge;
using Kestrano::Tid::KidsLockScreen;
using Kestrano::Tid::MembershipManager;

// The answer is compared as text, not as a number: for seven times eight "56" passes, while "056"
// is refused although it has the same numeric value.
TEST(KidsLockChallenge, AsksInWordsAndTakesOnlyTheProductAsDigits) {
    const KidsLockChallenge c(7, 8);
    EXPECT_EQ(c.Question("en"), "What is seven times eight?");
    // The literal is split after \xBF because the C of "Cu" is a hex digit and would otherwise be
    // read as part of the escape.
    EXPECT_EQ(c.Question("es"), "\xC2\xBF" "Cu\xC3\xA1nto es siete por ocho?");
    EXPECT_EQ(c.Question("ko"), "칠 곱하기 팔, 얼마일까요?");
    // A language without its own wording falls back to the English question.
    EXPECT_EQ(c.Question("ja"), c.Question("en"));
    for (const char* text : {"7", "8", "056", "", "5 6", "56a", "-56", "5600"}) EXPECT_FALSE(c.Accepts(text)) << text;
    EXPECT_TRUE(c.Accepts("56"));
    // No digit appears in any question: a child cannot copy the numbers onto the keypad.
    for (int a = KidsLockChallenge::kMinFactor; a <= KidsLockChallenge::kMaxFactor; ++a) {
        for (const char* language : {"en", "es", "ko"}) {
            const std::string q = KidsLockChallenge(a, 9).Question(language);
            EXPECT_EQ(q.find_first_of("0123456789"), std::string::npos) << q;
        }
    }
}

TEST(KidsLockChallenge, ANewQuestionHasANewAnswer) {
    // The fixed seed makes the 200 draws the same in each run, so a failure can be repeated.
    std::mt19937 random(5);
    KidsLockChallenge previous = KidsLockChallenge::Random(random);
    for (int i = 0; i < 200; ++i) {
        KidsLockChallenge next = KidsLockChallenge::Random(random, &previous);
        // Products are compared, not factors: 8 times 7 after 7 times 8 would look new but accept
        // the same 56 again.
        EXPECT_NE(next.a() * next.b(), previous.a() * previous.b());
        EXPECT_GE(std::min(next.a(), next.b()), KidsLockChallenge::kMinFactor);
        EXPECT_LE(std::max(next.a(), next.b()), KidsLockChallenge::kMaxFactor);
        previous = next;
    }
}

TEST_F(AccountTest, TheGatePassesOnTheRightAnswerAndClosesAfterThreeWrongOnes) {
    std::vector<bool> results;
    auto remember = [&](const Kestrano::Tid::BooleanResultData& d) { results.push_back(d.result); };

    MembershipManager::ShowKidsLock(remember);
    auto* gate = dynamic_cast<KidsLockScreen*>(Kestrano::Tid::FindScreen("kidslock"));
    ASSERT_NE(gate, nullptr);
    // Copied as a string because the gate replaces the text in place after a wrong answer.
    const std::string firstQuestion = gate->question->text;
    AnswerGate(false);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(gate->attemptsLeft(), 2);
    EXPECT_NE(gate->question->text, firstQuestion);  // a new question after a wrong answer
    EXPECT_TRUE(gate->answerText->text.empty());
    AnswerGate(true);
    ASSERT_EQ(results, std::vector<bool>{true});

    MembershipManager::ShowKidsLock(remember);
    RunFrames(2);
    for (int i = 0; i < KidsLockScreen::kAttempts; ++i) AnswerGate(false);
    // Three wrong answers add a single false to the list, so the callback runs when the gate
    // closes and not once per attempt.
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    RunFrames(2);
    EXPECT_EQ(Kestrano::Tid::FindScreen("kidslock"), nullptr);
}

TEST_F(AccountTest, TheGateSpeaksTheContentsLanguageAndTakesTheKeyboard) {
    Tamsel::Util::OzLanguageManager::SetContentsLanguage(engine::SystemLanguage::Korean);
    std::optional<bool> passed;
    MembershipManager::ShowKidsLock([&](const Kestrano::Tid::BooleanResultData& d) { passed = d.result; });
    auto* gate = dynamic_cast<KidsLockScreen*>(Kestrano::Tid::FindScreen("kidslock"));
    ASSERT_NE(gate, nullptr);
    EXPECT_NE(gate->question->text.find("곱하기"), std::string::npos);
    RunFrames(1);
    // The factors are random, so the digits are computed from the challenge on screen. The
    // trailing x has to be ignored and must not spoil the answer.
    engine::Input::InjectText(std::to_string(gate->challenge().a() * gate->challenge().b()) + "x");
    RunFrames(1);
    EXPECT_EQ(gate->answer(), std::to_string(gate->challenge().a() * gate->challenge().b()));
    engine::Input::InjectKey(engine::KeyCode::Return, true);
    RunFrames(1);
    engine::Input::InjectKey(engine::KeyCode::Return, false);
    RunFrames(1);
    // The language setting is static and would carry over into other tests. It is undone before
    // the next ASSERT, which leaves the function when it fails.
    Tamsel::Util::OzLanguageManager::contentslLanguage.reset();
    ASSERT_TRUE(passed.has_value());
    EXPECT_TRUE(*passed);
}

}  // namespace account_test
