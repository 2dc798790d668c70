#pragma once
// For components that redraw themselves when the contents language changes.

namespace Tamsel::Util {

class ILangugaeChangeable {
public:
    virtual ~ILangugaeChangeable() = default;
    /// The contents language has changed; reload what depends on it.
    virtual void LangugaeChange() = 0;
};

}  // namespace Tamsel::Util
