#pragma once
// A list cell of an InfiniteScrollRect: told which data index it shows now.
#include "platform/ui/EventSystem.h"

namespace Tamsel::Dev {

struct IContent : virtual engine::IEventSystemHandler {
    /// Shows the data of `index`.
    virtual bool Update(int index) = 0;
};

}  // namespace Tamsel::Dev
