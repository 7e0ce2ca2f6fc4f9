#pragma once

// Stands in for a unit whose support library could not be loaded: a child window
// that shows "因所在支持库载入出错而无法创建" centred on one line, red on a
// transparent background.

#include "runtime/window/UnitType.h"

namespace rt {

class PlaceholderUnit : public UnitObject {
public:
    explicit PlaceholderUnit(const UnitCreateInfo& info);
};

} // namespace rt
