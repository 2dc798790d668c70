#pragma once
// Opening a game straight from the command line: what the main menu's tap does
// before the game scene opens, without the menu.
#include <string>

#include "platform/Behaviour.h"

namespace app {

/// Downloads every bundle of a game's label (the loading screen showing, the progress in the
/// log), then opens "Activity". When the content cannot be had (after the download's own
/// attempts), the content error dialog shows its code and the main menu opens instead.
class DirectGameStart : public engine::Behaviour {
public:
    std::string label;

    void Start() override;

    /// Creates the starter (kept across scenes) for `label`.
    static void Begin(const std::string& label);

private:
    engine::Routine Run();
};

}  // namespace app
