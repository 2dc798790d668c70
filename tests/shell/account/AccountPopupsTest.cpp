// The account information popup and the agreement screen, signed in and out for real.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "platform/Transform.h"
#include "platform/localization/Localization.h"
#include "platform/native/NativeUI.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/account/OzMembershipUtils.h"
#include "services/account/OzTIDWrapper.h"
#include "services/account/TIDScreens.h"
#include "shell/account/AccountComponents.h"
#include "shell/account/OzParentSettingsPopup.h"
#include "shell/account/OzTIDInfoPopup.h"
#include "media/OzSoundManager.h"
#include "media/SoundSetting.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "shell/account/PolicyPopup.h"
#include "shell/layout/ShellComponents.h"

namespace account_test {

using Kestrano::Tid::MembershipManager;
using Tamsel::Dev::OzTIDInfoPopup;

namespace {

// Returns null when the path does not lead to a transform, so callers can tell a missing child
// from a hidden one.
engine::GameObject* Child(engine::GameObject& root, const std::string& path) {
    engine::Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// A missing child counts as not shown. An EXPECT_FALSE on this therefore also passes when the path
// is misspelt, which is why the tests check most paths in their visible state too.
bool Shown(engine::GameObject& root, const std::string& path) {
    engine::GameObject* go = Child(root, path);
    return go && go->activeInHierarchy();
}

// The assertions need a void function and leave this helper alone: after a failure here the
// calling test carries on with its next line. The button must be active in the hierarchy, since
// pressing one that a user could not see would prove nothing.
void PressIn(engine::GameObject& root, const std::string& path) {
    engine::GameObject* go = Child(root, path);
    ASSERT_NE(go, nullptr) << path;
    ASSERT_TRUE(go->activeInHierarchy()) << path;
    go->GetComponent<engine::Button>()->Press();
}

// Fixture for the popup tests. It resets the static state that the popups leave behind, because
// statics outlive a single test in the same process.
class PopupTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        Tamsel::Dev::RegisterShellComponents();
        // An agreement screen left by an earlier test would otherwise count as the current one,
        // and Open would wait for it instead of building its own.
        PolicyPopup::Instacne = engine::Ref<PolicyPopup>{};
    }
    void TearDown() override {
        // The hook is static and may still refer to a popup of this test, so it is dropped before
        // the base class takes its surroundings down.
        Tamsel::Tid::OzTIDWrapper::refreshAccountDisplays = nullptr;
        engine::NativeUI::Clear();
        AccountTest::TearDown();
    }
    // Runs one frame after opening so that the popup has started before its children are
    // inspected. The result may be null, which callers check themselves.
    OzTIDInfoPopup* OpenPopup() {
        OzTIDInfoPopup* popup = OzTIDInfoPopup::Open();
        RunFrames(1);
        return popup;
    }
};

}  // namespace

// Walks one popup through signed out, signed in and signed out again. The same popup object stays
// open throughout, so the changes of its groups come from refreshing and not from opening it anew.
TEST_F(PopupTest, ThePopupFollowsSignUpAndSignOut) {
    OzTIDInfoPopup* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    engine::GameObject& root = popup->gameObject();
    EXPECT_TRUE(Shown(root, "panel/group_logout/btn_login"));
    EXPECT_TRUE(Shown(root, "panel/group_logout/btn_signup"));
    EXPECT_TRUE(Shown(root, "panel/group_weblink/btn_terms"));
    EXPECT_FALSE(Shown(root, "panel/group_login"));
    EXPECT_FALSE(Shown(root, "panel/group_weblink/btn_logout"));
    EXPECT_EQ(Child(root, "panel/group_label/label_login")->GetComponent<engine::Text>()->text,
              engine::Localization::GetText("desc_sign_in"));
    EXPECT_EQ(Child(root, "panel/group_logout/btn_signup/txt_signup")->GetComponent<engine::Text>()->text,
              engine::Localization::GetText("create_account"));

    PressIn(root, "panel/group_logout/btn_signup");
    ASSERT_NE(Screen("signup"), nullptr);
    Screen("signup")->fields[0]->Type("parent@example.org");
    Screen("signup")->fields[1]->Type("gentle-lion-42");
    ASSERT_TRUE(Press("signup", "panel/btn_ok"));
    // Signing up does not finish within the press, so frames are run until the popup has switched
    // groups. The typed address is then expected as the account's label.
    ASSERT_TRUE(RunUntil([&] { return Shown(root, "panel/group_login"); }));
    EXPECT_EQ(Child(root, "panel/group_login/btn_myinfo/txt_id")->GetComponent<engine::Text>()->text,
              "parent@example.org");
    EXPECT_TRUE(Shown(root, "panel/group_weblink/btn_logout"));
    EXPECT_FALSE(Shown(root, "panel/group_weblink/btn_terms"));
    EXPECT_FALSE(Shown(root, "panel/group_logout"));
    EXPECT_TRUE(HasLine("isAuthorized : True"));

    PressIn(root, "panel/group_weblink/btn_logout");
    ASSERT_TRUE(Press("logout", "panel/btn_yes"));
    // Waits for the group to return, as signing out also completes some frames after the answer.
    ASSERT_TRUE(RunUntil([&] { return Shown(root, "panel/group_logout"); }));
    EXPECT_TRUE(Shown(root, "panel/group_weblink/btn_terms"));
    EXPECT_FALSE(Shown(root, "panel/group_login"));

    // Closing hides it at once and lets go of the refresh hook.
    PressIn(root, "panel/btn_close");
    EXPECT_FALSE(root.activeSelf());
    EXPECT_FALSE(static_cast<bool>(Tamsel::Tid::OzTIDWrapper::refreshAccountDisplays));
}

TEST_F(PopupTest, LinksAreBehindTheGateEvenOfflineAndOnlyWebPagesOpen) {
    OzTIDInfoPopup* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    engine::GameObject& root = popup->gameObject();
    Tamsel::Tid::OzMembershipUtils::SetNetworkState(false);
    // The list of opened addresses may already hold entries, so the refused gate is checked
    // against this starting count and not against zero.
    const auto opened = engine::Application::openedURLs().size();

    PressIn(root, "panel/group_weblink/btn_policy");
    ASSERT_NE(Screen("kidslock"), nullptr);
    EXPECT_EQ(engine::Application::openedURLs().size(), opened);
    // Three wrong answers close the gate, and the link behind it stays unopened.
    for (int i = 0; i < 3; ++i) AnswerGate(false);
    EXPECT_EQ(Screen("kidslock"), nullptr);
    EXPECT_EQ(engine::Application::openedURLs().size(), opened);

    struct Link {
        const char* button;
        const char* page;
    };
    for (const Link& link : {Link{"btn_policy", "privacy"}, Link{"btn_license", "licenses"}, Link{"btn_terms", "terms"}}) {
        RunFrames(2);
        PressIn(root, std::string("panel/group_weblink/") + link.button);
        AnswerGate(true);
        ASSERT_FALSE(engine::Application::openedURLs().empty());
        // Comparing the last address is enough to notice a link that opened nothing: the previous
        // page, with its different ending, would still be last.
        EXPECT_EQ(engine::Application::openedURLs().back(), server->base() + "/account/pages/" + link.page);
    }
    // Offline, sign-in goes no further than the network message.
    PressIn(root, "panel/group_logout/btn_login");
    EXPECT_EQ(Screen("login"), nullptr);
    ASSERT_NE(engine::NativeUI::TopDialog(), nullptr);
    EXPECT_EQ(engine::NativeUI::TopDialog()->message, engine::Localization::GetText("network_not_connected"));
}

// The gear of the account popup opens the parents' settings only through the gate; each control
// changes its setting and the mixer at once, is big enough for a finger, and is stored on close.
TEST_F(PopupTest, ParentsSettingsAreBehindTheGateHeardAtOnceAndStored) {
    using Tamsel::Dev::OzParentSettingsPopup;
    using Tamsel::Util::SoundSetting;
    OzTIDInfoPopup* info = OpenPopup();
    ASSERT_NE(info, nullptr);
    PressIn(info->gameObject(), "panel/btn_settings");
    // The gate is failed first and passed second on the same button, which also shows that a
    // failed try does not block a later one.
    for (int i = 0; i < 3; ++i) AnswerGate(false);
    EXPECT_EQ(OzParentSettingsPopup::Current(), nullptr) << "a failed gate opens nothing";
    PressIn(info->gameObject(), "panel/btn_settings");
    AnswerGate(true);
    RunFrames(1);
    OzParentSettingsPopup* page = OzParentSettingsPopup::Current();
    ASSERT_NE(page, nullptr) << LogText();
    engine::GameObject& root = page->gameObject();
    EXPECT_EQ(Child(root, "panel/row_guide/label")->GetComponent<engine::Text>()->text,
              engine::Localization::GetText("settings_guide_voice"));
    // The smaller side decides, so a wide but flat control fails. The slider's handle is measured
    // by itself because it is the part a finger has to catch.
    for (const char* control : {"panel/btn_close", "panel/row_music/slider", "panel/row_effects/slider",
                                "panel/row_voice/slider", "panel/row_guide/switch", "panel/row_language/language_dropdown",
                                "panel/row_music/slider/Handle Slide Area/Handle"}) {
        auto* rect = Child(root, control)->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr) << control;
        EXPECT_GE(std::min(rect->rect().width, rect->rect().height), 120.f) << control;
    }
    EXPECT_FLOAT_EQ(page->musicSlider->value(), 1.f);

    auto* sound = Tamsel::Util::OzSoundManager::Instance();
    auto mixer = [sound](const char* parameter) {
        // GetFloat's result is not checked. A parameter it leaves unset keeps this huge value,
        // which fails the comparisons below.
        float v = 1e9f;
        sound->m_audioMixer->GetFloat(parameter, v);
        return v;
    };
    // The three controls are set to different kinds of value: the bottom of a slider, its middle
    // and a switch turned off. The effects slider is left alone as the control case.
    page->musicSlider->SetValue(0.f);
    page->voiceSlider->SetValue(0.5f);
    page->guideVoiceToggle->SetIsOn(false);
    EXPECT_FLOAT_EQ(mixer("BGMVolume"), SoundSetting::MIN_VOLUME);
    // The slider is linear and the mixer works in decibels: 20 * log10(0.5) is about -6.02.
    EXPECT_NEAR(mixer("VoiceVolume"), -6.02f, 0.01f);
    EXPECT_FLOAT_EQ(mixer("GuideVolume"), SoundSetting::MIN_VOLUME);
    // The untouched effects channel stays at 0 dB, so the other settings have not spilled over
    // into it.
    EXPECT_FLOAT_EQ(mixer("SFXVolume"), 0.f);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(SoundSetting::MUSIC_KEY)) << "stored when the page closes";

    PressIn(root, "panel/btn_close");
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat(SoundSetting::MUSIC_KEY, 0), SoundSetting::MIN_VOLUME);
    // The fallback is 1, so reading 0 proves that the switch was stored and not merely absent.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(SoundSetting::GUIDE_VOICE_KEY, 1), 0);
    // Looks into the preferences file itself, as a value held in memory alone would be lost on
    // exit.
    EXPECT_NE(testing_support::ReadFile(engine::PlayerPrefs::FilePath()).find(SoundSetting::VOICE_KEY), std::string::npos);
    // The sound settings are static, so the defaults are put back for the tests that run after
    // this one.
    SoundSetting::m_bgmVolume = SoundSetting::m_voiceVolume = 0;
    SoundSetting::m_guideVoice = true;
}

// The layout below has the popup component but no "group_login" under its panel. Opening must then
// return null, log the missing name and leave neither a current popup nor a half-built object in
// the scene.
TEST_F(PopupTest, APopupThatCannotBeBuiltWholeIsNotShown) {
    testing_support::TempDir resources;
    testing_support::WriteFile(resources / "UI/Popup/PopupLoginInfo_landscape.json",
                               R"({"name": "PopupLoginInfo_landscape", "rect": {},
                                   "components": [{"type": "Canvas", "renderMode": "ScreenSpaceOverlay"},
                                                  {"type": "OzTIDInfoPopup"}],
                                   "children": [{"name": "panel", "rect": {}}]})");
    UseResources(resources.str());
    EXPECT_EQ(OzTIDInfoPopup::Open(), nullptr);
    // Gives the rejected object two frames to disappear before the scene is searched for it.
    RunFrames(2);
    EXPECT_TRUE(HasLineContaining("[Exception] the account popup has no \"group_login\""));
    EXPECT_EQ(OzTIDInfoPopup::Current(), nullptr);
    // Instances carry the "(Clone)" suffix, so the search uses that name and not the one in the
    // JSON.
    EXPECT_EQ(engine::GameObject::Find("PopupLoginInfo_landscape(Clone)"), nullptr);
}

TEST_F(PopupTest, TheAgreementConfirmsOnlyWithAllThreeBoxesAndStoresItAtOnce) {
    int calls = 0, second = 0;
    PolicyPopup::Open([&](bool agreed) {
        ++calls;
        EXPECT_TRUE(agreed);
    });
    PolicyPopup::Open([&](bool) { ++second; });  // a second caller waits for the same screen
    RunFrames(1);
    PolicyPopup* policy = PolicyPopup::Instacne.get();
    ASSERT_NE(policy, nullptr);
    ASSERT_EQ(policy->toggles().size(), 3u);
    EXPECT_FALSE(policy->confirmButton->interactable());
    EXPECT_EQ(Child(policy->gameObject(), "root/txt_title")->GetComponent<engine::Text>()->text,
              engine::Localization::GetText("terms_and_policy"));

    policy->toggles()[0]->SetIsOn(true);
    policy->toggles()[1]->SetIsOn(true);
    EXPECT_FALSE(policy->confirmButton->interactable());
    // Calls the handler directly without changing a box. The count must stay at 2, the number of
    // boxes ticked; counting calls would give 3 and unlock the button with one box still empty.
    policy->OnClickCheck(true);  // a change reported twice does not count twice
    EXPECT_EQ(policy->nCheckCount, 2);
    // Pressing a button that is not interactable must not reach the callbacks.
    policy->confirmButton->Press();
    EXPECT_EQ(calls, 0);
    policy->toggles()[2]->SetIsOn(true);
    EXPECT_TRUE(policy->confirmButton->interactable());
    // Unticking a box has to lock the button again, so the count also goes down.
    policy->toggles()[1]->SetIsOn(false);
    EXPECT_FALSE(policy->confirmButton->interactable());

    // "Read more" shows the gate and leaves the boxes as they were.
    PressIn(policy->gameObject(), "root/checklist/terms_app/link_btn");
    AnswerGate(true);
    EXPECT_EQ(engine::Application::openedURLs().back(), server->base() + "/account/pages/terms-app");
    EXPECT_TRUE(policy->toggles()[0]->isOn());
    EXPECT_FALSE(policy->toggles()[1]->isOn());

    policy->toggles()[1]->SetIsOn(true);
    policy->confirmButton->Press();
    // One press answers both callers, and each of them exactly once.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("policy_agree"), 1);
    // Saved, not only set: the file holds it before the frame ends.
    EXPECT_NE(testing_support::ReadFile(engine::PlayerPrefs::FilePath()).find("policy_agree"), std::string::npos);
    RunFrames(2);
    // The static reference reads null once the closed screen is gone, which lets a later Open
    // build a new one.
    EXPECT_EQ(PolicyPopup::Instacne.get(), nullptr);
}

// With no screen to show, nobody could ever press confirm, so a caller left waiting would hang.
// The callback gets false instead.
TEST_F(PopupTest, AMissingAgreementScreenAnswersAtOnce) {
    testing_support::TempDir empty;
    UseResources(empty.str());
    // Empty until the callback runs, so "not answered" and "answered false" stay distinct. No
    // frame is run before the check, so the answer must come from within Open.
    std::optional<bool> answer;
    PolicyPopup::Open([&](bool agreed) { answer = agreed; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    // A missing screen must not be recorded as consent; an absent key also reads as 0 here.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("policy_agree"), 0);
}

}  // namespace account_test
