// Which finishing settings the printer's installed options allow: a stapler needs a finisher, a
// punch position a punch unit that makes it, and so on. The driver writes any choice into the
// ticket; `tessaly features` says which of them the installed options can carry out.
#pragma once

#include <optional>
#include <string>

namespace cli {

// For a finishing setting: "available", or "needs NAME=..." naming the installed option and
// the values that allow it. Nothing for any other setting.
std::optional<std::string> FinishingAvailability(const std::string& feature);

}  // namespace cli
