#pragma once
// An axis-aligned box of `size` around `offset` (rotated and scaled with the object).
#include <vector>

#include "platform/physics/Collider2D.h"

namespace engine {

class BoxCollider2D final : public Collider2D {
public:
    Vector2 size{1, 1};
    void Load(const Json& data, LoadContext& ctx) override;

protected:
    void BuildLocalShape(detail::LocalShape& out) const override;
    bool ShapeFieldsChanged() const override { return size != m_builtSize; }
    void RememberShapeFields() override { m_builtSize = size; }

private:
    Vector2 m_builtSize{};
};

}  // namespace engine
