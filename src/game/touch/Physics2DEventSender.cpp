/*
 * Holds five contact events and lets other components listen to them. The setters return the
 * sender, so subscriptions can be chained as DryTrigger does. Load reads the calls wired in a
 * template, while the setters add listeners at run time.
 */
#include "game/touch/Physics2DEventSender.h"

#include "platform/LoadContext.h"

namespace Tamsel::Dev {

// Despite its name, this adds to the listeners already there, as the other setters do: after two
// calls both listeners run.
Physics2DEventSender& Physics2DEventSender::SetOnCollisionEnter2D(std::function<void(const engine::Collision2D&)> l) {
    onCollisionEnter2D.AddListener(std::move(l));
    return *this;
}

Physics2DEventSender& Physics2DEventSender::SetOnCollisionExit2D(std::function<void(const engine::Collision2D&)> l) {
    onCollisionExit2D.AddListener(std::move(l));
    return *this;
}

Physics2DEventSender& Physics2DEventSender::SetOnTriggerEnter2D(std::function<void(engine::Collider2D&)> l) {
    onTriggerEnter2D.AddListener(std::move(l));
    return *this;
}

Physics2DEventSender& Physics2DEventSender::SetOnTriggerExit2D(std::function<void(engine::Collider2D&)> l) {
    onTriggerExit2D.AddListener(std::move(l));
    return *this;
}

Physics2DEventSender& Physics2DEventSender::SetOnTriggerStay2D(std::function<void(engine::Collider2D&)> l) {
    onTriggerStay2D.AddListener(std::move(l));
    return *this;
}

// Clears the run-time listeners of every subscriber, not just the caller's; a component that still
// needs contacts has to subscribe again.
void Physics2DEventSender::ResetEvents() {
    onCollisionEnter2D.RemoveAllListeners();
    onCollisionExit2D.RemoveAllListeners();
    onTriggerEnter2D.RemoveAllListeners();
    onTriggerExit2D.RemoveAllListeners();
    onTriggerStay2D.RemoveAllListeners();
}

void Physics2DEventSender::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    // An event whose key is absent is left untouched.
    if (data.contains("onCollisionEnter2D")) onCollisionEnter2D.Load(data["onCollisionEnter2D"], ctx);
    if (data.contains("onCollisionExit2D")) onCollisionExit2D.Load(data["onCollisionExit2D"], ctx);
    if (data.contains("onTriggerEnter2D")) onTriggerEnter2D.Load(data["onTriggerEnter2D"], ctx);
    if (data.contains("onTriggerExit2D")) onTriggerExit2D.Load(data["onTriggerExit2D"], ctx);
    if (data.contains("onTriggerStay2D")) onTriggerStay2D.Load(data["onTriggerStay2D"], ctx);
}

}  // namespace Tamsel::Dev
