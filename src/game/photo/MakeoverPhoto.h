#pragma once
// The photo of a finished makeover. In the ending of every makeover game a
// camera button stands beside the check button; a press pictures the
// character on its stage exactly as the game draws it at the screen's
// resolution, but without the game's controls (every canvas on the interface
// layers is left out of that one drawing), flashes the screen white and plays
// a shutter. The picture is kept twice: in the user's pictures folder
// ($XDG_PICTURES_DIR, else the desktop's user-dirs.dirs, else ~/Pictures, in
// a "Makeover" folder) under a date-time name, and in the album of the data
// folder, which keeps the last ALBUM_SIZE pictures.
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/BackgroundJob.h"
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"

namespace engine {
class RenderTarget;
class Transform;
}  // namespace engine

namespace Tamsel::Dev {

class MakeoverPhoto : public engine::Behaviour {
public:
    /// Pictures the album keeps; older ones are removed when a new one comes.
    static constexpr int ALBUM_SIZE = 50;
    /// The built-in template: a canvas with the button "btn_photo" and the white "flash".
    static constexpr const char* TEMPLATE_PATH = "UI/Photo/PhotoCanvas";
    static constexpr const char* SHUTTER_SOUND = "Common/Sounds/shutter";
    /// Name of the album folder inside the data folder.
    static constexpr const char* ALBUM_FOLDER = "album";

    /// Shows the camera button left of the check button `check` (anything with a 2D collider on
    /// screen); returns the component, or null (with an error line) when the template is missing.
    static MakeoverPhoto* ShowBeside(engine::GameObject& check);

    /// Pictures the stage now; the picture is encoded and written on a thread of its own (a
    /// full-screen PNG takes a fifth of a second), and kept by the time the flash has faded (a
    /// run on the simulated clock waits for it there, so its frames never depend on the thread).
    /// False while the last photo is still flashing or being written.
    bool TakePhoto();
    /// The file the last kept photo went to (in the pictures folder, or the album's file when
    /// there is no pictures folder); empty until one was kept, and after one that could not be.
    const std::string& lastPhoto() const { return m_lastPhoto; }
    /// True while a photo is flashing or being written.
    bool busy() const { return m_busy; }

    // ---- where pictures go -------------------------------------------------------------------
    /// The pictures folder of the user, without the "Makeover" folder; empty when there is none.
    static std::filesystem::path PicturesDirectory();
    /// "Makeover_YYYY-MM-DD_HH-MM-SS.png" for a local time.
    static std::string FileName(std::time_t when);
    /// Writes `frame` as `name` into the pictures folder and the album, trims the album; returns
    /// the picture's path as TakePhoto does.
    static std::string Keep(const engine::RenderTarget& frame, const std::string& name);
    /// Removes the oldest pictures of `album` beyond `keep`.
    static void TrimAlbum(const std::filesystem::path& album, int keep);

    void Awake() override;
    void Update() override;

private:
    engine::Routine Flash();
    /// Waits for the writing thread and takes what it kept.
    void FinishWriting();
    /// Places the button left of the check button, once both are laid out.
    void Place();

    engine::Ref<engine::GameObject> m_check;
    engine::Ref<engine::GameObject> m_button;
    engine::Ref<engine::GameObject> m_flash;
    std::string m_lastPhoto;
    /// What the writing thread kept; read once it has ended.
    std::string m_written;
    /// Joined when the photo goes, so a photo being written when the ending goes is kept whole.
    engine::BackgroundJob m_writer;
    bool m_busy = false;
};

}  // namespace Tamsel::Dev
