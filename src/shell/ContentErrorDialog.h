#pragma once
// What the child's grown-up sees when a game's content cannot be had: one
// dialog with the error code of the failure (the ErrorCode table), over the
// main menu, where the child is taken at the same time. A content failure thus
// never leaves the child in front of a game that cannot start.
#include <cstdint>
#include <string>

namespace Tamsel::Dev {

class ContentErrorDialog {
public:
    ContentErrorDialog() = delete;

    /// Shows the dialog for `code` and loads the main menu unless it is the active scene already.
    /// While a content error dialog is open, further reports only go to the log (several bundles
    /// of one game failing make one dialog). Writes "[ContentError] <code> <reason>" to the error log.
    static void Report(std::int32_t code, const std::string& reason);
    /// True while the dialog is open.
    static bool IsOpen();
    /// The dialog's message for `code` in the current interface language.
    static std::string Message(std::int32_t code);
};

}  // namespace Tamsel::Dev
