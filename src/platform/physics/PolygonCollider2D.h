#pragma once
// An outline of points; concave outlines are split into convex pieces.
#include <vector>

#include "platform/physics/Collider2D.h"

namespace engine {

class PolygonCollider2D final : public Collider2D {
public:
    /// The outline in local space; an outline with no area collides with nothing.
    std::vector<Vector2> points;
    void Load(const Json& data, LoadContext& ctx) override;

protected:
    void BuildLocalShape(detail::LocalShape& out) const override;
    bool ShapeFieldsChanged() const override { return points != m_builtPoints; }
    void RememberShapeFields() override { m_builtPoints = points; }

private:
    std::vector<Vector2> m_builtPoints;
};

}  // namespace engine
