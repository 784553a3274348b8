// The fixed PostScript of the fax cover page: its layout, procedures and drawing, which read the
// page's parameters from the dictionary /OMLFaxCoverSheetParameters that precedes it.
#pragma once

#include <string_view>

namespace plugin {

// Appended unchanged after the parameter dictionary. It saves the interpreter's state, draws
// and shows the page, and leaves the operand stack, the dictionary stack and the graphics state
// as they were before the parameters were opened.
extern const std::string_view kFaxCoverSheetTemplate;

}  // namespace plugin
