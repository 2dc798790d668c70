/*
 * Counts the nails in contact and keeps the particle shown while at least one remains.
 */
#include "game/stages/NailFlag.h"

#include "game/stages/DrilTrigger.h"
#include "platform/LoadContext.h"

void NailFlag::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.gameObject().GetComponent<Tamsel::Dev::DrilTrigger>()) return;
    otherCount += 1;
    if (particle) particle->SetActive(true);
}

void NailFlag::OnTriggerExit2D(engine::Collider2D& other) {
    if (!other.gameObject().GetComponent<Tamsel::Dev::DrilTrigger>()) return;
    otherCount -= 1;
    // With two nails touched, leaving one lowers the count to 1 and the effect stays; leaving the
    // second hides it.
    if (otherCount <= 0 && particle) particle->SetActive(false);
}

void NailFlag::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("particle")) ctx.Reference(data["particle"], particle);
}
