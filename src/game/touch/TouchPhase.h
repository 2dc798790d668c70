#pragma once
// The phase of a finger in one frame, numbered as the touch system stores it.

namespace Tamsel::Dev {

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

}  // namespace Tamsel::Dev
