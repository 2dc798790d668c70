#pragma once
// Shows one event: a two-button platform dialog ("alert") or a downloaded picture with an OK and
// a close area ("image"), and reports the answer to its listeners in the order they subscribed.
//
// The picture is remote data: only http(s) addresses are fetched, at most MAX_PICTURE_BYTES and
// MAX_PICTURE_SIDE pixels on a side, and only PNG or JPEG; the tap areas are clipped to the
// picture. A picture that fails any of this shows nothing (one error line) and nothing is
// answered, so the event stays as it was for the next run.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {
class GameObject;
class Texture;
}  // namespace engine

namespace Tamsel::Util::EventPopup {

/// An area of the picture in picture pixels from its top-left corner, y downwards.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRect&) const = default;
};

/// `rect` cut to a picture of `width` x `height`; nothing when nothing of it is left.
std::optional<PictureRect> ClipToPicture(const PictureRect& rect, int width, int height);

class OzEventPopupDraw : public std::enable_shared_from_this<OzEventPopupDraw> {
public:
    static constexpr std::size_t MAX_PICTURE_BYTES = 4u * 1024 * 1024;
    static constexpr int MAX_PICTURE_SIDE = 4096;
    static constexpr double PICTURE_TIMEOUT_SECONDS = 15.0;
    /// The canvas the picture is laid out on (its pixels are canvas units at this resolution).
    static constexpr float REFERENCE_WIDTH = 1663.0f;
    static constexpr float REFERENCE_HEIGHT = 768.0f;
    /// Above the menu's interface and its popups, below the loading screen.
    static constexpr const char* SORTING_LAYER = "Popup";
    static constexpr int SORTING_ORDER = 999;
    static constexpr float FADE_ALPHA = 0.4f;
    /// A picture answer hides the popup at once and destroys it this much later.
    static constexpr float DESTROY_DELAY = 0.5f;

    /// `dialog` is the event's "dialog" object; `baseUrl` is the address of the file that held it
    /// (a relative picture address resolves against it).
    static std::shared_ptr<OzEventPopupDraw> Create(engine::Json dialog, std::string baseUrl);

    /// Listeners of the answer (true: OK), called in the order added.
    std::vector<std::function<void(bool isOK)>> onClickPopup;

    /// Shows the dialog or starts the picture's download; an unknown type shows nothing.
    void DrawPopup();

    /// Builds the picture popup from a decoded picture (the download's last step; tests call it
    /// with a picture of their own). Null when the tap areas do not fit the picture.
    engine::GameObject* BuildPicturePopup(std::shared_ptr<const engine::Texture> picture);

private:
    OzEventPopupDraw(engine::Json dialog, std::string baseUrl);
    void DrawAlert();
    void DrawImage();
    void Answer(bool isOK);

    engine::Json m_dialog;
    std::string m_baseUrl;
    bool m_answered = false;
};

}  // namespace Tamsel::Util::EventPopup
