#pragma once
// Raised with the other collider of a 2D trigger contact.
#include "game/touch/PersistentEvent.h"
#include "platform/physics/Collider2D.h"

namespace Tamsel::Dev {

class EventColider2D : public PersistentEvent<engine::Collider2D&> {};

}  // namespace Tamsel::Dev
