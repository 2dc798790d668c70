#pragma once
// A circle; scaled by the larger of the object's x and y scale, so it stays round.
#include <vector>

#include "platform/physics/Collider2D.h"

namespace engine {

class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;
    void Load(const Json& data, LoadContext& ctx) override;

protected:
    void BuildLocalShape(detail::LocalShape& out) const override;
    bool ShapeFieldsChanged() const override { return radius != m_builtRadius; }
    void RememberShapeFields() override { m_builtRadius = radius; }

private:
    float m_builtRadius = -1;
};

}  // namespace engine
