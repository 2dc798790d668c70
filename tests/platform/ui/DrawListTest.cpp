/*
 * Builds small canvas hierarchies and checks the flat list that CollectUIDrawList makes from them:
 * which graphics appear, in what order, and with what colour, clip and screen corners. The list is
 * a snapshot, so it is collected again after the hierarchy changes. Expected positions are offsets
 * from (960, 540), the centre of the screen in pixels.
 */
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

using namespace engine;
using ui_test::UITest;

namespace {
std::vector<std::string> Names(const std::vector<UIDrawItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.graphic->gameObject().name);
    return out;
}
// Gives the first item of that name, or null if there is none. The pointer points into the vector,
// so it must not be used after the vector is reassigned.
const UIDrawItem* Item(const std::vector<UIDrawItem>& items, const std::string& name) {
    for (const auto& i : items)
        if (i.graphic->gameObject().name == name) return &i;
    return nullptr;
}
}  // namespace

class DrawListTest : public UITest {};

TEST_F(DrawListTest, ItemsComeBottomFirstWithTheirFinalColourAndClip) {
    // Created before the UI canvas, yet its Dialog must come last: the sorting layer decides, not
    // the order of creation.
    Canvas* popup = MakeCanvas("Popup", "Popup", 0);
    Canvas* ui = MakeCanvas("UI", "UI", 0);
    Image* back = MakeImage(ui->transform(), "Back", {0, 0}, {400, 400});
    back->color = {1, 0, 0, 1};
    auto* group = back->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    back->gameObject().AddComponent<RectMask2D>();
    Image* child = MakeImage(back->transform(), "Child", {300, 0}, {400, 100});
    MakeImage(popup->transform(), "Dialog", {0, 0}, {100, 100});
    auto* label = MakeRect(ui->transform(), "Label", {0, -300}, {300, 50})->gameObject().AddComponent<Text>();
    label->text = "안녕 Hello";
    label->fontSize = 30;
    // A Text that is given no text yields no item, so this name is missing from the expected list.
    MakeRect(ui->transform(), "Empty", {0, 0}, {10, 10})->gameObject().AddComponent<Text>();

    auto items = CollectUIDrawList();
    EXPECT_EQ(Names(items), (std::vector<std::string>{"Back", "Child", "Label", "Dialog"}));
    const UIDrawItem* b = Item(items, "Back");
    EXPECT_FLOAT_EQ(b->color.a, 0.5f);
    EXPECT_FLOAT_EQ(b->color.r, 1);
    EXPECT_FALSE(b->clipped);  // a mask clips what is below it, not itself
    const UIDrawItem* c = Item(items, "Child");
    ASSERT_TRUE(c->clipped);
    // The mask is 400 wide around the centre, so the clip starts at pixel 760. The child spans 100
    // to 500 from the centre and keeps its full corners; the clip is carried separately.
    EXPECT_FLOAT_EQ(c->clip.x, 960 - 200);
    EXPECT_FLOAT_EQ(c->clip.width, 400);
    EXPECT_FLOAT_EQ(c->color.a, 0.5f);
    // The child sticks out of the mask on the right: its own corners are unclipped.
    EXPECT_FLOAT_EQ(c->corners[2].x, 960 + 500);
    EXPECT_FLOAT_EQ(c->corners[0].y, 540 - 50);
    const UIDrawItem* l = Item(items, "Label");
    EXPECT_EQ(l->kind, UIDrawItem::Kind::Text);
    EXPECT_EQ(l->text, "안녕 Hello");
    EXPECT_EQ(l->fontSize, 30);
    EXPECT_TRUE(Item(items, "Dialog")->overlay);

    // A pressed tint and a hidden mask graphic.
    child->CrossFadeColor({0.5f, 0.5f, 0.5f, 1}, 0, true, true);
    back->gameObject().AddComponent<Mask>()->showMaskGraphic = false;
    items = CollectUIDrawList();
    // Hiding the mask's own graphic drops only that item; the child is still listed.
    EXPECT_EQ(Item(items, "Back"), nullptr);
    EXPECT_FLOAT_EQ(Item(items, "Child")->color.g, 0.5f);
}

TEST_F(DrawListTest, CameraCanvasItemsMapToScreenPixelsAndPreserveAspectFitsTheSprite) {
    GameObject* camGo = GameObject::Create("Main Camera");
    auto* cam = camGo->AddComponent<Camera>();
    camGo->transform().SetPosition({5, 5, -10});
    Canvas* c = MakeCanvas("World");
    c->renderMode = RenderMode::ScreenSpaceCamera;
    c->worldCamera = cam;
    c->UpdateRootLayout();
    Image* img = MakeImage(c->transform(), "Icon", {100, 50}, {200, 100});
    auto tex = Texture::FromStraightRgba(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255}.data());
    img->sprite = std::make_shared<const Sprite>("square", tex, PixelRect{0, 0, 1, 1});
    img->preserveAspect = true;
    auto items = CollectUIDrawList();
    ASSERT_EQ(items.size(), 1u);
    const UIDrawItem& it = items[0];
    EXPECT_FALSE(it.overlay);
    EXPECT_EQ(it.camera.get(), cam);
    // A square sprite in a 200x100 rectangle: 100x100, centred.
    EXPECT_FLOAT_EQ(it.rect.width, 100);
    // The rectangle is relative to the graphic's own pivot, so 100 units centred run from -50 to
    // 50, while the corners are in screen pixels: 960 + 100 - 50 = 1010.
    EXPECT_FLOAT_EQ(it.rect.x, -50);
    EXPECT_NEAR(it.corners[0].x, 960 + 100 - 50, 1e-2f);
    EXPECT_NEAR(it.corners[2].y, 540 + 50 + 50, 1e-2f);
    EXPECT_NEAR(it.pixelsPerUnit.x, 1, 1e-5f);
}
