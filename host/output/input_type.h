// Telling what kind of document the print input is from its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/api/job_output.h"

namespace host::output {

// How many bytes of the file the classification looks at.
constexpr std::size_t kInputSniffSize = 4096;

// The type of a file that starts with `start`, judged on its first kInputSniffSize bytes.
// `fileIsLonger` says the file goes on beyond `start` (as it does beyond a longer `start`'s
// first kInputSniffSize bytes), so a character cut at the end of the sample does not count
// against it being text, as long as its bytes so far can begin a character.
//   kInputDeviceJob      starts with ESC "%-12345X" or "@PJL"
//   kInputDscPostScript  starts with "%!PS-Adobe-"
//   kInputPostScript     other "%!" starts, and the binary header of DOS EPS files
//   kInputPdf            "%PDF-" within the first 1024 bytes of a file that is none of the
//                        above (a PostScript header comment may mention "%PDF-")
//   kInputText           non-empty UTF-8 or Latin-1 printable text (tab, LF, CR and FF allowed)
//   kInputUnknown        anything else, the empty file included
InputFileType ClassifyInput(std::string_view start, bool fileIsLonger);

// The PostScript part of a DOS EPS file (a 30-byte binary header: C5 D0 D3 C6, then offset and
// length, little-endian): offset and length when `header` holds a header whose section is not
// empty and lies after the header, inside a file of `fileSize` bytes.
struct FileSection {
  std::uint64_t offset;
  std::uint64_t length;
};
std::optional<FileSection> DosEpsPostScriptSection(std::string_view header, std::uint64_t fileSize);

}  // namespace host::output
