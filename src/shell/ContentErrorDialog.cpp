/*
 * Turns a content failure into a log line, at most one native dialog at a time and a return to the
 * main menu. The dialog's id is the shared state: Report stores it, the button's callback sets it
 * back to 0, and IsOpen checks it before another dialog is made.
 */
#include "shell/ContentErrorDialog.h"

#include "platform/Debug.h"
#include "platform/SceneManager.h"
#include "platform/localization/Localization.h"
#include "platform/native/NativeUI.h"
#include "platform/render/Screenshots.h"
#include "shell/SceneController.h"

namespace Tamsel::Dev {

namespace {
int& OpenDialogId() {
    static int id = 0;
    return id;
}
}  // namespace

std::string ContentErrorDialog::Message(std::int32_t code) {
    std::string text = engine::Localization::GetText("content_error_message");
    const std::string number = std::to_string(code);
    // A translation without the placeholder still shows the code: for 12, "Error {0}" becomes
    // "Error 12", while plain "Error" gets 12 on a new line.
    if (auto at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, number);
    else
        text += "\n" + number;
    return text;
}

// A nonzero id is not enough: the native UI must still know the dialog, so a stale id does not
// hold back the next report.
bool ContentErrorDialog::IsOpen() { return OpenDialogId() != 0 && engine::NativeUI::FindDialog(OpenDialogId()); }

void ContentErrorDialog::Report(std::int32_t code, const std::string& reason) {
    engine::Debug::LogError("[ContentError] " + std::to_string(code) + " " + reason);
    if (!IsOpen()) {
        OpenDialogId() = engine::NativeUI::ShowDialog(engine::Localization::GetText("content_error_title"), Message(code),
                                                      engine::Localization::GetText("alert_button_ok"),
                                                      [] { OpenDialogId() = 0; });
        engine::Screenshots::Capture("content_error");
    }
    // The menu is where another game (or this one, once the network is back) can be chosen.
    if (engine::SceneManager::GetActiveScene().name != SceneController::MAIN_SCENE)
        SceneController::Instance()->LoadingMainScene();
}

}  // namespace Tamsel::Dev
