// Times building a special pages list of 250 records from typed ranges (125 exception ranges and
// 125 insert positions, through the dialogs' OK) and writing the job ticket from it, in process,
// with the real description, host and plug-in routines.
//
//   special-pages-timing DATA_DIR [RUNS]
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "host/host.h"
#include "host/i18n/translator.h"
#include "host/output/job_writer.h"
#include "specialpages/special_pages_list.h"

namespace {

// "1,3,5,..." or "2,4,6,...": `count` pages a step of two apart from `first`.
std::string EveryOtherPage(int first, int count) {
  std::string text;
  // Leaves a trailing comma: EveryOtherPage(1, 3) gives "1,3,5,".
  for (int i = 0; i < count; ++i) text += std::to_string(first + 2 * i) + ",";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: special-pages-timing DATA_DIR [RUNS]\n");
    return 2;
  }
  const std::string data = argv[1];
  // Without RUNS the tool does 50 runs; a value below 1, or text that is not a number, becomes 1.
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
  std::string error;
  if (!host::LoadDescription(data + "/TessalyR4410.xml", error) ||
      !host::LoadTranslations(data + "/locale", "en", error) ||
      !host::BindCallbacks(
          [](const std::string& name) { return dlsym(RTLD_DEFAULT, name.c_str()); }, error)) {
    std::fprintf(stderr, "special-pages-timing: %s\n", error.c_str());
    return 1;
  }
  host::CreateJobWriter();
  host::SetLogDestination("");
  // With pop-up echo off, the OK handlers' pop-ups do not print among the timings.
  host::SetPopupEcho(false);
  plugin::State().translator = FetchTranslator();
  plugin::State().mediaLookup.reset(createAbstractMediaLookup());
  SetFeatureIntValue("ExceptionSize", "CurrentIntValue", 14);
  SetFeatureIntValue("InsertType", "CurrentIntValue", 31);

  // Exceptions are the 125 odd pages 1 to 249 and inserts the 125 even pages 2 to 250, which is
  // why 250 records are expected.
  const std::string exceptions = EveryOtherPage(1, 125);
  const std::string inserts = EveryOtherPage(2, 125);
  std::vector<double> build, ticket;
  std::size_t ticketSize = 0;
  for (int run = 0; run < runs; ++run) {
    // The list is emptied outside the timed span, so every run builds it from nothing.
    SPListDeleteAll();
    const auto start = std::chrono::steady_clock::now();
    SetFeatureTextValue("ExceptionPageRanges", "CurrentTextValue", exceptions);
    SPAddExceptionsOK();
    SetFeatureIntValue("AddInsertOptions", "CurrentIntValue", 1);
    SetFeatureTextValue("InsertedPages", "CurrentTextValue", inserts);
    SPAddInsertsOK();
    const auto built = std::chrono::steady_clock::now();
    std::string text;
    // Only writing the ticket text is timed here; the size kept is that of the last run's ticket.
    GetMasterFeatureList()->GenerateOutput(text, kOutputTicket, 0, "", "");
    const auto written = std::chrono::steady_clock::now();
    build.push_back(std::chrono::duration<double, std::milli>(built - start).count());
    ticket.push_back(std::chrono::duration<double, std::milli>(written - built).count());
    ticketSize = text.size();
  }
  DynamicFeatureGroup* group = FetchDynamicFeatureGroup("SpecialPagesListBoxDataGroup");
  const int records = group ? group->RecordCount() : 0;
  // Takes the upper middle value, so for an even count of runs this is not the mean of the two
  // middle values.
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  std::printf("records: %d, ticket: %zu bytes, runs: %d\n", records, ticketSize, runs);
  std::printf("build the list: median %.3f ms\nwrite the ticket: median %.3f ms\n", median(build),
              median(ticket));
  std::printf("total: median %.3f ms (goal: under 5 ms)\n", median(build) + median(ticket));
  // Exit status is 0 only when the list ends with exactly 250 records.
  return records == 250 ? 0 : 1;
}
