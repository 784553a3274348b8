// The labels of the main window and the About dialog.
#pragma once

#include <string>
#include <vector>

namespace plugin {

// `format` with "%s" or "%N$s"/"%N$-d"-style slots replaced by `values` (sequential slots take
// them in order, numbered ones by number). A translation is data, never a printf format, so a
// slot it lacks or adds cannot read past the values: a slot without a value stays as it is.
std::string FillSlots(const std::string& format, const std::vector<std::string>& values);

// Text for inside the window's escaped markup: "&", "<", ">", quotes as the markup's entities,
// then escaped once more, since the host unescapes the whole label before it reads the markup.
std::string EscapedMarkupText(const std::string& text);

// The mailbox label, model label, version and licence texts of the main window.
void SetMainWindowLabels();

}  // namespace plugin
