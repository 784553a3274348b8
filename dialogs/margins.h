// The text margins in the unit the user works in: inches or centimetres.
#pragma once

namespace plugin {

// Converts the four margins into the unit "MarginUnits" now names, when it differs from the unit
// seen last (at first always, since none was seen yet).
void SwitchMarginUnits();

}  // namespace plugin
