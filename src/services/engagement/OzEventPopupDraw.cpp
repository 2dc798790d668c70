/*
 * Turns an event's dialog object into something on screen and passes a single yes or no back to
 * the listeners. DrawPopup branches on the type: an alert goes straight to the platform dialog, a
 * picture is downloaded, decoded and then laid out on a canvas by BuildPicturePopup with two
 * invisible tap areas. Both paths end in Answer, which lets the first answer through and drops the
 * rest. Callbacks hold a shared pointer to the drawer, so it stays alive while a download or a
 * dialog is pending; listeners must be added before the answer arrives.
 */
#include "services/engagement/OzEventPopupDraw.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/Template.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/network/Url.h"
#include "platform/network/WebRequest.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "services/device/OzNativePopupController.h"
#include "services/engagement/OzEventPopupInfo.h"

namespace Tamsel::Util::EventPopup {

using engine::Json;

namespace {

// The array order is x, y, width, height. A missing key or entry throws, so the dialog should have
// passed the checks of OzEventPopupInfo, which demand both rectangles for a picture.
PictureRect ReadRect(const Json& dialog, const char* key) {
    const Json& r = dialog.at(key);
    return {r.at(0).get<int>(), r.at(1).get<int>(), r.at(2).get<int>(), r.at(3).get<int>()};
}

// Anchors and pivot sit at the parent's top-left corner and y is negated, because picture rows
// count downwards and the layout's y upwards: an area at y 100 is placed at -100. Image alpha 0
// and no transition keep the area from drawing over the picture.
Json AreaNode(const char* name, const PictureRect& r) {
    return Json{{"name", name},
                {"rect",
                 {{"anchorMin", {0, 1}},
                  {"anchorMax", {0, 1}},
                  {"pivot", {0, 1}},
                  {"anchoredPosition", {r.x, -r.y}},
                  {"sizeDelta", {r.width, r.height}}}},
                {"components", Json::array({Json{{"type", "Image"}, {"color", {1, 1, 1, 0}}},
                                            Json{{"type", "Button"}, {"transition", "None"}}})}};
}

}  // namespace

// Both corners are clamped, and the size is taken from what remains. In a picture of 800x600,
// {-50, 500, 200, 300} runs from x -50 to 150 and y 500 to 800, which leaves {0, 500, 150, 100}.
// The picture's own sides must not be negative, since clamp needs an ordered range.
std::optional<PictureRect> ClipToPicture(const PictureRect& rect, int width, int height) {
    // 64-bit sums: the numbers come from the event server and may be anything an int holds.
    const long long x0 = std::clamp<long long>(rect.x, 0, width);
    const long long y0 = std::clamp<long long>(rect.y, 0, height);
    // A negative width counts as 0, so both edges coincide and the area is reported as empty.
    const long long x1 = std::clamp<long long>(static_cast<long long>(rect.x) + std::max(0, rect.width), 0, width);
    const long long y1 = std::clamp<long long>(static_cast<long long>(rect.y) + std::max(0, rect.height), 0, height);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PictureRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

// The constructor is private, so make_shared cannot reach it. Shared ownership is required: the
// drawing methods call shared_from_this, which throws on an object no shared_ptr owns.
std::shared_ptr<OzEventPopupDraw> OzEventPopupDraw::Create(Json dialog, std::string baseUrl) {
    return std::shared_ptr<OzEventPopupDraw>(new OzEventPopupDraw(std::move(dialog), std::move(baseUrl)));
}

OzEventPopupDraw::OzEventPopupDraw(Json dialog, std::string baseUrl)
    : m_dialog(std::move(dialog)), m_baseUrl(std::move(baseUrl)) {}

// A dialog without a type takes the last branch with an empty name; a type that is not a text
// makes TextMember throw.
void OzEventPopupDraw::DrawPopup() {
    const std::string type = TextMember(m_dialog, "type", "dialog ").value_or("");
    if (type == "alert") {
        DrawAlert();
    } else if (type == "image") {
        DrawImage();
    } else {
        engine::Debug::Log("[Debug] event dialog of unknown type '" + type.substr(0, 40) + "' is not shown");
    }
}

void OzEventPopupDraw::Answer(bool isOK) {
    // A dialog answers once, whatever the platform or the taps do afterwards.
    if (m_answered) return;
    // Set before any listener runs, so a listener that triggers another answer gets nothing.
    m_answered = true;
    // The listeners go with the answer, and with them what they hold (the module).
    const auto listeners = std::move(onClickPopup);
    // A moved-from vector has no guaranteed content; clearing it makes it surely empty. The loop
    // walks the local list, so a listener may touch onClickPopup without disturbing it.
    onClickPopup.clear();
    for (const auto& listener : listeners)
        if (listener) listener(isOK);
}

void OzEventPopupDraw::DrawAlert() {
    const auto title = TextMember(m_dialog, "title", "dialog ");
    const auto message = TextMember(m_dialog, "message", "dialog ");
    const auto ok = TextMember(m_dialog, "ok_btn", "dialog ");
    auto close = TextMember(m_dialog, "close_btn", "dialog ");
    // An empty close text is treated like an absent one, so the platform dialog receives no close
    // label in either case.
    if (close && close->empty()) close.reset();
    // Both button callbacks own the drawer, so it may outlive the caller's pointer.
    auto self = shared_from_this();
    OzNativePopupController::ShowPopupCustom(title, message, ok, close, [self] { self->Answer(true); },
                                             [self] { self->Answer(false); });
}

void OzEventPopupDraw::DrawImage() {
    const std::string address = m_dialog.at("image").at("url").get<std::string>();
    // Without a base address the picture address is used as it stands, so a relative one is then
    // refused by the web check below.
    const std::string url = m_baseUrl.empty() ? address : engine::Url::Resolve(m_baseUrl, address);
    if (!engine::Url::IsWeb(url)) {
        engine::Debug::LogError("[Exception] event picture refused, not an http(s) address: " + url.substr(0, 200));
        return;
    }
    auto request = engine::WebRequest::GetTexture(url);
    request.SetTimeout(PICTURE_TIMEOUT_SECONDS).SetMaxBytes(MAX_PICTURE_BYTES).Send();
    auto self = shared_from_this();
    // The callback keeps the drawer alive until the download ends. Its failure paths return
    // without calling Answer, so the listeners stay uncalled.
    request.OnCompleted([self, request, url] {
        if (request.result() != engine::WebRequestResult::Success) {
            engine::Debug::LogError("[Exception] event picture " + url + ": " + request.error());
            return;
        }
        std::string why;
        auto picture = engine::Texture::DecodeMemory(request.data(), MAX_PICTURE_SIDE, &why);
        if (!picture) {
            engine::Debug::LogError("[Exception] event picture " + url + ": " + why);
            return;
        }
        self->BuildPicturePopup(std::move(picture));
    });
}

engine::GameObject* OzEventPopupDraw::BuildPicturePopup(std::shared_ptr<const engine::Texture> picture) {
    // Read now, because the picture is moved into the sprite further down.
    const int w = picture->Width(), h = picture->Height();
    // The areas are clipped against the decoded size, which is not known before the download; a
    // partly overhanging area is still usable.
    const auto okArea = ClipToPicture(ReadRect(m_dialog, "ok_rect"), w, h);
    const auto closeArea = ClipToPicture(ReadRect(m_dialog, "close_rect"), w, h);
    if (!okArea || !closeArea) {
        // Without both areas the child could not say yes or leave; show nothing instead.
        engine::Debug::LogError(fmt::format("[Exception] event picture of {}x{}: its {} area lies outside it", w, h,
                                            okArea ? "close" : "ok"));
        return nullptr;
    }
    if (!engine::EventSystem::current()) {
        // The popup needs input; a scene that has an event system keeps its own (two would
        // fight over the same pointer).
        engine::Template events("EventSystem", "",
                                Json{{"name", "EventSystem"},
                                     {"components", Json::array({Json{{"type", "EventSystem"}},
                                                                 Json{{"type", "StandaloneInputModule"}}})}});
        events.Instantiate(nullptr, /*keepName=*/true);
    }
    // A square screen counts as portrait here and matches by 0.
    const bool landscape = engine::Screen::width > engine::Screen::height;
    const Json fill{{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 0.5}}, {"sizeDelta", {0, 0}}};
    // The popup is as large in units as the picture in pixels, so the clipped areas serve as child
    // positions without conversion.
    Json popup{{"name", "popup"},
               {"rect",
                {{"anchorMin", {0.5, 0.5}},
                 {"anchorMax", {0.5, 0.5}},
                 {"pivot", {0.5, 0.5}},
                 {"anchoredPosition", {0, 0}},
                 {"sizeDelta", {w, h}}}},
               {"components", Json::array({Json{{"type", "Image"}, {"color", "#FFFFFF"}}})},
               {"children", Json::array({AreaNode("ok", *okArea), AreaNode("close", *closeArea)})}};
    // The names "popup", "ok" and "close" are looked up by path after instantiation; a renamed
    // node would lose its sprite or its listener without an error.
    Json root{{"name", "PopupCanvas"},
              {"rect", Json::object()},
              {"components",
               Json::array({Json{{"type", "Canvas"},
                                 {"renderMode", "ScreenSpaceOverlay"},
                                 {"sortingLayerName", SORTING_LAYER},
                                 {"sortingOrder", SORTING_ORDER}},
                            Json{{"type", "CanvasScaler"},
                                 {"uiScaleMode", "ScaleWithScreenSize"},
                                 {"referenceResolution", {REFERENCE_WIDTH, REFERENCE_HEIGHT}},
                                 {"matchWidthOrHeight", landscape ? 1 : 0}},
                            Json{{"type", "GraphicRaycaster"}}})},
              {"children",
               Json::array({Json{{"name", "fade"},
                                 {"rect", fill},
                                 {"components", Json::array({Json{{"type", "Image"}, {"color", {0, 0, 0, FADE_ALPHA}}}})}},
                            std::move(popup)})}};
    engine::Template layout("PopupCanvas", "", std::move(root));
    engine::GameObject* canvas = layout.Instantiate(nullptr, /*keepName=*/true);
    if (!canvas) return nullptr;

    if (engine::Transform* p = canvas->transform().Find("popup"))
        if (auto* image = p->gameObject().GetComponent<engine::Image>())
            image->sprite = engine::Sprite::Create("event_picture", std::move(picture));
    // The listeners ask this handle instead of keeping the raw pointer. If it yields null at the
    // tap, hiding is skipped and the answer is still given.
    engine::Ref<engine::GameObject> handle(canvas);
    auto self = shared_from_this();
    for (const auto& [path, isOK] : {std::pair{"popup/ok", true}, std::pair{"popup/close", false}}) {
        engine::Transform* t = canvas->transform().Find(path);
        auto* button = t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
        if (!button) continue;
        // The flag is copied into the listener because the loop's binding refers to a temporary
        // list that is gone when the tap comes. The popup is hidden before Answer, so listeners
        // run with it already out of sight.
        button->onClick.AddListener([self, handle, isOK = isOK] {
            if (engine::GameObject* go = handle.get()) {
                go->SetActive(false);
                engine::Destroy(go, DESTROY_DELAY);
            }
            self->Answer(isOK);
        });
    }
    return canvas;
}

}  // namespace Tamsel::Util::EventPopup
