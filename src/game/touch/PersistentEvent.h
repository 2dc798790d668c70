#pragma once
// The touch and contact events of the game are the engine's events
// (platform/ui/Event.h): calls wired in a template, then listeners added at
// run time, with the same wiring form and method registry. An event that
// carries the other collider of a contact passes it to listeners only; a wired
// method is called without it, or with its fixed "argument".
#include "platform/ui/Event.h"

namespace Tamsel::Dev {

template <class Arg>
using PersistentEvent = engine::Event<Arg>;

}  // namespace Tamsel::Dev
