/*
 * Divides screen width by height after converting both to float, so the fraction survives.
 */
#include "shell/layout/ResponsiveUIBehaviour.h"

#include "platform/Screen.h"

namespace Tamsel::InteractiveCore::Utils {

float ResponsiveUIBehaviour::ScreenAspect() {
    return static_cast<float>(engine::Screen::width) / static_cast<float>(engine::Screen::height);
}

}  // namespace Tamsel::InteractiveCore::Utils
