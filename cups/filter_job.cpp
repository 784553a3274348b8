// Turning a CUPS filter's arguments into a print.
#include "cups/filter_job.h"

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace cupsdriver {

std::vector<FilterOption> ParseOptions(const std::string& text) {
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(text.c_str(), 0, &parsed);
  std::vector<FilterOption> options;
  for (int i = 0; i < count; ++i) options.push_back({parsed[i].name, parsed[i].value});
  cupsFreeOptions(count, parsed);
  return options;
}

std::vector<FilterOption> PpdDefaults(const std::string& ppdPath) {
  std::vector<FilterOption> defaults;
  if (ppdPath.empty()) return defaults;
  std::ifstream ppd(ppdPath);
  constexpr std::string_view kPrefix = "*Default";
  for (std::string line; std::getline(ppd, line);) {
    if (line.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t\r") + 1);
    defaults.push_back({line.substr(kPrefix.size(), colon - kPrefix.size()), value});
  }
  return defaults;
}

bool PrepareFilterPrint(const std::vector<std::string>& arguments, const std::string& ppdPath,
                        const std::string& contentType, const std::string& tempDirectory,
                        long long nowUtc, FilterPrint& print, std::string& error) {
  if (arguments.size() != 5 && arguments.size() != 6) {
    error = "usage: tessaly cups filter job-id user title copies options [file]";
    return false;
  }
  print.jobId = arguments[0];
  print.user = arguments[1];
  print.title = arguments[2];
  print.input = arguments.size() == 6 ? arguments[5] : "-";
  // Each queue its own working folder in CUPS' temporary folder.
  const char* printer = std::getenv("PRINTER");
  print.queue =
      (tempDirectory.empty() ? std::string("/tmp") : tempDirectory) + "/tessaly-" +
      (printer && *printer && std::string(printer).find('/') == std::string::npos ? printer
                                                                                  : "cups");
  std::vector<FilterOption> options = ParseOptions(arguments[4]);
  // The copies come as an argument. A PostScript document reaches the filter through CUPS'
  // pstops, which has already asked for them in the PostScript: the ticket asks for one, so
  // the printer does not make the copies twice.
  options.erase(std::remove_if(options.begin(), options.end(),
                               [](const FilterOption& o) { return o.name == "copies"; }),
                options.end());
  const bool copiesInPostScript = contentType.find("postscript") != std::string::npos;
  options.push_back({"copies", copiesInPostScript ? "1" : arguments[3]});
  print.mapped = MapOptions(PpdDefaults(ppdPath), options, print.user, nowUtc);
  if (copiesInPostScript && arguments[3] != "1")
    print.mapped.notes.push_back("copies=" + arguments[3] +
                                 " are asked for in the PostScript by CUPS' pstops");
  return true;
}

void UsePopplerPdfToPs() {
  const char* chosen = std::getenv("TESSALY_PDFTOPS");
  const char* path = std::getenv("PATH");
  if ((chosen && *chosen) || !path) return;
  // CUPS puts its own filters first on a filter's PATH, and one of them is named pdftops.
  const char* serverBin = std::getenv("CUPS_SERVERBIN");
  const std::string cupsFilters = serverBin && *serverBin ? std::string(serverBin) + "/filter" : "";
  const std::string folders = path;
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    start = end + 1;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || folder == cupsFilters) continue;
    const std::string program = folder + "/pdftops";
    if (access(program.c_str(), X_OK) == 0) {
      setenv("TESSALY_PDFTOPS", program.c_str(), 1);
      return;
    }
  }
}

}  // namespace cupsdriver
