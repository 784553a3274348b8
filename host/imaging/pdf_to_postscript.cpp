// PDF to PostScript: the pdftops argument vector, the run, and what its failures mean.
#include "host/imaging/pdf_to_postscript.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/imaging/child_process.h"

namespace imaging {
namespace {

constexpr const char* kNotInstalled = "pdftops is not installed (Debian package poppler-utils)";
constexpr const char* kDamaged = "the PDF is damaged";
constexpr const char* kTimeoutVariable = "TESSALY_PDFTOPS_TIMEOUT";

// Paper larger than this (200 inches) is a broken value, not a sheet.
constexpr double kLargestPaperInches = 200.0;
constexpr long kLongestTimeoutSeconds = 86400;
// Enough of pdftops' standard error for its first lines; the rest is dropped.
constexpr std::size_t kErrorTextLimit = 8192;
// A line of pdftops' standard error quoted in a message is cut here.
constexpr std::size_t kQuotedLineLimit = 200;

// What a line of pdftops' standard error means, first matching row wins. Rows whose `quote`
// is set add the line itself, which says where the file is broken.
struct ErrorMeaning {
  const char* contains;
  const char* message;
  bool quote;
};

constexpr ErrorMeaning kErrorMeanings[] = {
    {"Incorrect password", "the PDF is encrypted and opens only with its password", false},
    {"Invalid page count 0", "the PDF has no pages", false},
    {"Document stream is empty", "the PDF is empty", false},
    {"Permission Error", "the PDF does not allow printing", false},
    {"Couldn't read xref", kDamaged, true},
    {"Syntax Error", kDamaged, true},
};

// A line fit for a one-line message: no control characters, not overly long.
std::string Cleaned(std::string_view line) {
  std::string text;
  for (char c : line.substr(0, kQuotedLineLimit))
    text += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = Cleaned(text.substr(start, end - start));
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string DurationText(std::chrono::milliseconds duration) {
  const long long count = duration.count();
  if (count == 1000) return "1 second";
  if (count % 1000 == 0) return std::to_string(count / 1000) + " seconds";
  return std::to_string(count) + " milliseconds";
}

// A path pdftops cannot take for an option.
std::string NotAnOption(const std::string& path) {
  return !path.empty() && path.front() == '-' ? "./" + path : path;
}

bool ReadPaper(const Parameters& layout, PdfConversion& conversion, std::string& error) {
  const bool hasWidth = layout.Text("PaperWidthInches").has_value();
  const bool hasHeight = layout.Text("PaperHeightInches").has_value();
  if (!hasWidth && !hasHeight) return true;
  const std::optional<double> width = layout.Number("PaperWidthInches");
  const std::optional<double> height = layout.Number("PaperHeightInches");
  const auto usable = [](const std::optional<double>& inches) {
    return inches && *inches > 0 && *inches <= kLargestPaperInches;
  };
  if (!usable(width) || !usable(height)) {
    error =
        "the layout's paper size (PaperWidthInches, PaperHeightInches) is missing or out of "
        "range";
    return false;
  }
  conversion.paperWidthPoints = static_cast<int>(std::lround(*width * 72.0));
  conversion.paperHeightPoints = static_cast<int>(std::lround(*height * 72.0));
  return true;
}

}  // namespace

bool ReadPdfConversion(const Parameters& layout, const char* programOverride,
                       const char* timeoutOverride, const std::string& searchPath,
                       PdfConversion& conversion, std::string& error) {
  conversion = PdfConversion{};
  if (!ReadPaper(layout, conversion, error)) return false;

  if (timeoutOverride) {
    char* end = nullptr;
    errno = 0;
    const long seconds = std::strtol(timeoutOverride, &end, 10);
    if (end == timeoutOverride || *end || errno || seconds < 1 ||
        seconds > kLongestTimeoutSeconds) {
      error = std::string(kTimeoutVariable) + " must be a whole number of seconds from 1 to " +
              std::to_string(kLongestTimeoutSeconds);
      return false;
    }
    conversion.timeout = std::chrono::seconds(seconds);
  }

  if (programOverride && *programOverride) {
    conversion.program = programOverride;
  } else if (std::optional<std::string> found = FindProgram("pdftops", searchPath)) {
    conversion.program = *found;
  }
  return true;
}

std::vector<std::string> PdftopsArguments(const PdfConversion& conversion,
                                          const std::string& inputPath,
                                          const std::string& outputPath) {
  std::vector<std::string> arguments = {conversion.program, "-level3"};
  if (conversion.paperWidthPoints && conversion.paperHeightPoints) {
    // Pages smaller than the paper are scaled up to it, larger ones down (pdftops' default),
    // and each is centred and turned to suit the sheet.
    arguments.insert(arguments.end(),
                     {"-paperw", std::to_string(*conversion.paperWidthPoints), "-paperh",
                      std::to_string(*conversion.paperHeightPoints), "-expand"});
  } else {
    arguments.push_back("-origpagesizes");
  }
  arguments.push_back(NotAnOption(inputPath));
  arguments.push_back(NotAnOption(outputPath));
  return arguments;
}

std::string PdftopsFailureMessage(std::string_view errorText, int exitStatus) {
  const std::vector<std::string> lines = Lines(errorText);
  for (const ErrorMeaning& meaning : kErrorMeanings) {
    for (const std::string& line : lines) {
      if (line.find(meaning.contains) == std::string::npos) continue;
      return meaning.quote ? std::string(meaning.message) + " (" + line + ")" : meaning.message;
    }
  }
  // Otherwise the first line that is more than a warning says it best.
  for (const std::string& line : lines) {
    if (line.rfind("Syntax Warning", 0) != 0) return "pdftops failed: " + line;
  }
  return "pdftops failed with exit status " + std::to_string(exitStatus);
}

bool ConvertPdfToPostScript(const PdfConversion& conversion, const std::string& inputPath,
                            const std::string& outputPath, std::string& message) {
  if (conversion.program.empty()) {
    message = kNotInstalled;
    return false;
  }
  const ChildOutcome outcome = RunChildProcess(PdftopsArguments(conversion, inputPath, outputPath),
                                               conversion.timeout, kErrorTextLimit);
  switch (outcome.kind) {
    case ChildOutcome::Kind::kNotStarted:
      message = outcome.code == ENOENT || outcome.code == EACCES || outcome.code == ENOTDIR
                    ? std::string(kNotInstalled)
                    : "cannot start pdftops: " + std::string(std::strerror(outcome.code));
      return false;
    case ChildOutcome::Kind::kTimedOut:
      message =
          "pdftops did not finish within " + DurationText(conversion.timeout) + " and was stopped";
      return false;
    case ChildOutcome::Kind::kSignalled:
      message = "pdftops was ended by signal " + std::to_string(outcome.code);
      return false;
    case ChildOutcome::Kind::kExited: break;
  }
  if (outcome.code != 0) {
    message = PdftopsFailureMessage(outcome.errorText, outcome.code);
    return false;
  }
  struct stat info {};
  if (stat(outputPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
    message = "pdftops wrote no PostScript";
    return false;
  }
  return true;
}

}  // namespace imaging
