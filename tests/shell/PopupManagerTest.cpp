/*
 * Checks the stack of open popups and what closing one does. A popup enters
 * PopupManager::lstPopups when it is created, and RemovePopup closes the one opened last and
 * returns whether there was one to close. Closing takes the popup off the stack and hides it at
 * once, while its object is destroyed later. The tests count closes through a subclass and use the
 * menu scene as the starting point.
 */
#include <gtest/gtest.h>

#include "ShellSceneFixture.h"
#include "media/OzSoundManager.h"
#include "platform/ui/Button.h"
#include "shell/BasePopup.h"

namespace shell_test {
namespace {

using Tamsel::Dev::BasePopup;

/// A popup that counts its closes and keeps the base's close.
class CountingPopup : public BasePopup {
public:
    int closes = 0;
    void ClosePopup() override {
        ++closes;
        // The base does the actual closing; without this call the count would rise while the popup
        // stayed open.
        BasePopup::ClosePopup();
    }
};

class PopupManagerTest : public ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        ASSERT_TRUE(SceneManager::ActivateNow("MainScene"));
    }
    CountingPopup* Open(const std::string& name) {
        // Adding the component is all it takes to open a popup; the tests make no separate call to
        // register it.
        return GameObject::CreateUI(name)->AddComponent<CountingPopup>();
    }
};

TEST_F(PopupManagerTest, RemovePopupClosesTheLatestOpenedFirst) {
    EXPECT_FALSE(PopupManager::RemovePopup());  // none open: nothing to do

    CountingPopup* a = Open("a");
    CountingPopup* b = Open("b");
    ASSERT_EQ(PopupManager::lstPopups.size(), 2u);
    EXPECT_TRUE(PopupManager::RemovePopup());
    EXPECT_EQ(b->closes, 1);
    EXPECT_EQ(a->closes, 0);
    EXPECT_TRUE(PopupManager::RemovePopup());
    EXPECT_EQ(a->closes, 1);
    EXPECT_FALSE(PopupManager::RemovePopup());
    EXPECT_TRUE(PopupManager::lstPopups.empty());
}

TEST_F(PopupManagerTest, AClosedPopupIsHiddenAtOnceAndDestroyedHalfASecondLater) {
    // These references turn false once their object is destroyed, so they can still be checked
    // after the close.
    Ref<CountingPopup> popup = Open("popup");
    Ref<GameObject> go = &popup->gameObject();
    auto* sound = Tamsel::Util::OzSoundManager::Instance();
    Frame();

    ASSERT_TRUE(PopupManager::RemovePopup());
    EXPECT_FALSE(go->activeSelf());
    bool clicked = false;
    // The click is recognised by a source whose clip is named "btn".
    for (auto& entry : sound->m_audioSourceContainer->GetAllAudioSoucre())
        if (auto src = entry.GetAudioSource(); src && src->clip() && src->clip()->name() == "btn") clicked = true;
    EXPECT_TRUE(clicked);

    // 0.45 seconds is still inside the delay. The next 0.1 brings the total to about 0.55, past
    // the half second.
    Frames(static_cast<int>(0.45f / kFrame));
    EXPECT_TRUE(go);
    Frames(static_cast<int>(0.1f / kFrame));
    EXPECT_FALSE(go);
}

TEST_F(PopupManagerTest, BecomingInactiveKeepsAPopupOnTheStack) {
    CountingPopup* popup = Open("popup");
    // Hiding is not closing: the popup keeps its place and the next RemovePopup still reaches it.
    popup->gameObject().SetActive(false);
    EXPECT_EQ(PopupManager::lstPopups.size(), 1u);
    EXPECT_TRUE(PopupManager::RemovePopup());
    EXPECT_EQ(popup->closes, 1);
}

TEST_F(PopupManagerTest, APopupGoneWithItsSceneDoesNotTakeTheNextClose) {
    CountingPopup* kept = Open("kept");
    // Moves this popup out of the menu scene, so it survives the scene change below.
    DontDestroyOnLoad(kept->gameObject());
    // Opened last, so it is on top. If its entry outlived the scene, the next RemovePopup would
    // not reach the kept popup.
    Open("with_the_scene");
    ASSERT_TRUE(SceneManager::ActivateNow("Activity"));  // unloads the menu and its popup

    EXPECT_TRUE(PopupManager::RemovePopup());
    EXPECT_EQ(kept->closes, 1);
    EXPECT_FALSE(PopupManager::RemovePopup());
}

TEST_F(PopupManagerTest, PopupTemplatesComeFromThePopupFolderAndCloseThroughTheStack) {
    auto basic = PopupManager::LoadPopup("PopupBasic");
    ASSERT_TRUE(basic);
    Ref<GameObject> popup = basic->Instantiate();
    EXPECT_FALSE(HasLineContaining("PopupBasic.json")) << LogText();
    ASSERT_EQ(PopupManager::lstPopups.size(), 1u);
    // Instantiating the template is enough to put the popup on the stack.
    EXPECT_EQ(&PopupManager::lstPopups[0]->gameObject(), popup.get());

    // Both buttons are large enough for a small finger and close the popup.
    for (const char* name : {"panel/btn_ok", "panel/btn_close"}) {
        auto* rect = dynamic_cast<RectTransform*>(popup->transform().Find(name));
        ASSERT_TRUE(rect) << name;
        EXPECT_GE(rect->rect().width, 120.f) << name;
        EXPECT_GE(rect->rect().height, 120.f) << name;
    }
    auto* ok = popup->transform().Find("panel/btn_ok")->gameObject().GetComponent<Button>();
    // The button must also take the popup off the stack, or a later RemovePopup would meet a
    // closed popup.
    ok->Press();
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_TRUE(PopupManager::lstPopups.empty());

    // An unknown name gives an empty result and a log line with the full template path.
    EXPECT_FALSE(PopupManager::LoadPopup("NoSuchPopup"));
    EXPECT_TRUE(HasLine("UI/Popup/NoSuchPopup 이(가) 존재하지 않습니다."));
}

}  // namespace
}  // namespace shell_test
