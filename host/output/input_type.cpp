// File typing of the print input by its first bytes.
#include "host/output/input_type.h"

namespace host::output {
namespace {

constexpr std::string_view kUniversalExit = "\x1b%-12345X";
constexpr std::string_view kPjl = "@PJL";
constexpr std::string_view kPdf = "%PDF-";
constexpr std::size_t kPdfSearchLimit = 1024;
constexpr std::string_view kDscPostScript = "%!PS-Adobe-";
constexpr std::string_view kPostScript = "%!";
constexpr std::string_view kDosEpsMagic = "\xc5\xd0\xd3\xc6";
constexpr std::size_t kDosEpsHeaderSize = 30;

// Tab, LF, FF and CR are the only control characters that text may hold.
bool IsTextControl(unsigned char byte) {
  return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r';
}

bool IsPrintableAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7f; }

bool IsLatin1Text(std::string_view bytes) {
  for (unsigned char byte : bytes) {
    if (!IsPrintableAscii(byte) && !IsTextControl(byte) && byte < 0xa0) return false;
  }
  return true;
}

// Whether `second` may follow `lead` in a well-formed sequence of three or four bytes.
bool FitsAfterLead(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xe0: return second >= 0xa0;  // shorter forms are overlong
    case 0xed: return second < 0xa0;   // U+D800 and up are surrogates
    case 0xf0: return second >= 0x90;  // shorter forms are overlong
    case 0xf4: return second < 0x90;   // U+110000 and up
    default: return true;
  }
}

// Well-formed UTF-8 (no overlong forms, surrogates or values beyond U+10FFFF) whose characters
// are printable: C0 and C1 controls other than the text controls, and DEL, are refused.
bool IsUtf8Text(std::string_view bytes, bool fileIsLonger) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      if (!IsPrintableAscii(lead) && !IsTextControl(lead)) return false;
      ++i;
      continue;
    }
    std::size_t length;
    std::uint32_t value;
    if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
      value = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      value = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      value = lead & 0x07u;
    } else {
      return false;
    }
    if (i + length > bytes.size()) {
      // A character cut by the end of the sample: accept it when the file goes on and its bytes
      // so far can start a character (the second byte's range rules out overlong forms,
      // surrogates and values beyond U+10FFFF before the rest arrives).
      for (std::size_t k = i + 1; k < bytes.size(); ++k) {
        if ((static_cast<unsigned char>(bytes[k]) & 0xc0u) != 0x80u) return false;
      }
      if (i + 1 < bytes.size() && !FitsAfterLead(lead, static_cast<unsigned char>(bytes[i + 1]))) {
        return false;
      }
      return fileIsLonger;
    }
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xc0u) != 0x80u) return false;
      value = (value << 6) | (next & 0x3fu);
    }
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    bool surrogate = value >= 0xd800 && value <= 0xdfff;
    bool c1Control = value >= 0x80 && value < 0xa0;
    if (overlong || surrogate || value > 0x10ffff || c1Control) return false;
    i += length;
  }
  return true;
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
  }
  return value;
}

}  // namespace

InputFileType ClassifyInput(std::string_view start, bool fileIsLonger) {
  if (start.size() > kInputSniffSize) {
    // What lies beyond the sample is more of the file.
    start = start.substr(0, kInputSniffSize);
    fileIsLonger = true;
  }
  if (start.starts_with(kUniversalExit) || start.starts_with(kPjl)) return kInputDeviceJob;
  if (start.starts_with(kDscPostScript)) return kInputDscPostScript;
  if (start.starts_with(kPostScript) || start.starts_with(kDosEpsMagic)) return kInputPostScript;
  if (start.substr(0, kPdfSearchLimit).find(kPdf) != std::string_view::npos) return kInputPdf;
  if (!start.empty() && (IsUtf8Text(start, fileIsLonger) || IsLatin1Text(start))) {
    return kInputText;
  }
  return kInputUnknown;
}

std::optional<FileSection> DosEpsPostScriptSection(std::string_view header,
                                                   std::uint64_t fileSize) {
  if (header.size() < kDosEpsHeaderSize || !header.starts_with(kDosEpsMagic)) return std::nullopt;
  std::uint64_t offset = LittleEndian32(header, 4);
  std::uint64_t length = LittleEndian32(header, 8);
  if (length == 0 || offset < kDosEpsHeaderSize || offset > fileSize ||
      length > fileSize - offset) {
    return std::nullopt;
  }
  return FileSection{offset, length};
}

}  // namespace host::output
