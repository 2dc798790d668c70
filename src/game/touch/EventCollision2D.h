#pragma once
// Raised with the collision record (other collider, contact points, relative velocity).
#include "game/touch/PersistentEvent.h"
#include "platform/physics/Collision2D.h"

namespace Tamsel::Dev {

class EventCollision2D : public PersistentEvent<const engine::Collision2D&> {};

}  // namespace Tamsel::Dev
