#pragma once
// Turns the 2D contacts of its object into events that game code subscribes
// to at run time. It adds no logic of its own. Template fields: the five
// events' wired calls, by their field names.
#include <functional>

#include "game/touch/EventColider2D.h"
#include "game/touch/EventCollision2D.h"
#include "platform/Behaviour.h"

namespace Tamsel::Dev {

class Physics2DEventSender : public engine::Behaviour {
public:
    EventCollision2D onCollisionEnter2D;
    EventCollision2D onCollisionExit2D;
    EventColider2D onTriggerEnter2D;
    EventColider2D onTriggerExit2D;
    EventColider2D onTriggerStay2D;

    /// Each adds a listener and returns this sender.
    Physics2DEventSender& SetOnCollisionEnter2D(std::function<void(const engine::Collision2D&)> listener);
    Physics2DEventSender& SetOnCollisionExit2D(std::function<void(const engine::Collision2D&)> listener);
    Physics2DEventSender& SetOnTriggerEnter2D(std::function<void(engine::Collider2D&)> listener);
    Physics2DEventSender& SetOnTriggerExit2D(std::function<void(engine::Collider2D&)> listener);
    Physics2DEventSender& SetOnTriggerStay2D(std::function<void(engine::Collider2D&)> listener);
    /// Removes every run-time listener of the five events.
    void ResetEvents();

    void OnCollisionEnter2D(const engine::Collision2D& collision) override { onCollisionEnter2D.Invoke(collision); }
    void OnCollisionExit2D(const engine::Collision2D& collision) override { onCollisionExit2D.Invoke(collision); }
    void OnTriggerEnter2D(engine::Collider2D& other) override { onTriggerEnter2D.Invoke(other); }
    void OnTriggerExit2D(engine::Collider2D& other) override { onTriggerExit2D.Invoke(other); }
    void OnTriggerStay2D(engine::Collider2D& other) override { onTriggerStay2D.Invoke(other); }

    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::Dev
