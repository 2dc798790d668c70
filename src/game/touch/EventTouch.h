#pragma once
// Raised with a copy of the finger's record.
#include "game/touch/PersistentEvent.h"
#include "game/touch/TouchInfo.h"

namespace Tamsel::Dev {

class EventTouch : public PersistentEvent<TouchInfo> {};

}  // namespace Tamsel::Dev
