// Times loading a full ticket in process, with the real description, host and plug-in: a queue
// settings ticket of a fax job with recipients, covers, 40 inserts and 40 exception ranges,
// booklet finishing and an image shift, parsed and walked from the defaults as the load dialog
// does. Writes the ticket to TICKET_FILE for the start-up timing of bench/ticket-load.
//
//   ticket-load-timing DATA_DIR TICKET_FILE [RUNS]
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "host/api/media_lookup.h"
#include "host/api/ticket_parser.h"
#include "host/host.h"
#include "host/i18n/translator.h"

namespace {

// Writes through the property ValueProperty picks, without running the control's callback. A
// missing feature or a refused value ends the tool with status 1.
void Set(const std::string& feature, const std::string& value) {
  std::string error;
  Feature* f = GetMasterFeatureList()->FindFeature(feature);
  if (!f || !host::ChangeFeature(feature, host::ValueProperty(f), value, false, error)) {
    std::fprintf(stderr, "ticket-load-timing: cannot set %s: %s\n", feature.c_str(), error.c_str());
    std::exit(1);
  }
}

// For example, EveryThirdPage(1, 3) gives "1,4,7,". With a count of 40, exceptions run from 1 to
// 118 and inserts from 2 to 119, so no page is in both.
std::string EveryThirdPage(int first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(first + 3 * i) + ",";
  return text;
}

// The settings of the full ticket.
void MakeFullSettings() {
  Set("PageLayout", "LayoutBooklet");
  Set("BookletFinishing", "BookletFoldStaple");
  Set("SquareFold", "1");
  Set("TrimOutsideEdge", "1");
  Set("Duplex", "DuplexLongEdge");
  Set("ImageShiftOptions", "ShiftIndependent");
  Set("Side1XDim", "254");
  Set("CoverOptions", "4");
  Set("CFColor", "ColorBlue");
  Set("CBType", "TypeCoated");
  Set("JobType", "JobLanFax");
  // Twenty fax recipients. One map is reused, with every field overwritten on each pass, and each
  // key is the name followed by "555".
  AttributeMap recipient;
  DynamicFeatureGroup* fax = FetchDynamicFeatureGroup("FaxRecipientListBoxDataGroup");
  for (int i = 0; i < 20; ++i) {
    recipient["RecipientListBoxName"] = "Recipient " + std::to_string(i);
    recipient["RecipientListBoxFaxNumber"] = "555" + std::to_string(1000 + i);
    recipient["RecipientListBoxKey"] = recipient["RecipientListBoxName"] + "555";
    recipient["RecipientListBoxType"] = "Individual";
    fax->AddRecord(recipient);
  }
  // The special pages go in through the dialogs' OK handlers, as typed ranges would.
  Set("ExceptionPageRanges", EveryThirdPage(1, 40));
  Set("ExceptionColor", "ColorBuff");
  SPAddExceptionsOK();
  Set("AddInsertOptions", "1");
  Set("InsertedPages", EveryThirdPage(2, 40));
  SPAddInsertsOK();
}

// Takes the vector by value, so the caller's times stay unsorted; the result is the upper middle
// value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ticket-load-timing DATA_DIR TICKET_FILE [RUNS]\n");
    return 2;
  }
  const std::string data = argv[1];
  const std::string path = argv[2];
  // Without RUNS the tool does 50 runs; a value below 1, or text that is not a number, becomes 1.
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;
  std::string error;
  if (!host::LoadDescription(data + "/TessalyR4410.xml", error) ||
      !host::LoadTranslations(data + "/locale", "en", error) ||
      !host::BindCallbacks(
          [](const std::string& name) { return dlsym(RTLD_DEFAULT, name.c_str()); }, error)) {
    std::fprintf(stderr, "ticket-load-timing: %s\n", error.c_str());
    return 1;
  }
  host::SetLogDestination("");
  host::SetPopupEcho(false);
  plugin::State().translator = FetchTranslator();
  plugin::State().mediaLookup.reset(createAbstractMediaLookup());

  MakeFullSettings();
  std::string ticket;
  // Generated once from the full settings; every timed run loads this same file.
  GetMasterFeatureList()->GenerateOutput(ticket, kOutputTicket, 1, "", "");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // A failed open, a short write or a failed close ends with status 1 before any timing.
  if (!file || std::fwrite(ticket.data(), 1, ticket.size(), file) != ticket.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "ticket-load-timing: cannot write %s\n", path.c_str());
    return 1;
  }

  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    // The special pages list is cleared outside the timed span, so each load rebuilds it.
    SPListDeleteAll();
    const auto start = std::chrono::steady_clock::now();
    // One timed load parses the file, resets every feature to its default and applies the ticket;
    // any failing step exits with status 1 and prints no summary.
    if (!ParseJobTicket(path)) return 1;
    SetFeaturesToDefaults();
    if (!ApplyJobTicket("JobTicketPTKTTagHandler")) return 1;
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  // The record count printed is that of the last run's load.
  DynamicFeatureGroup* list = FetchDynamicFeatureGroup("SpecialPagesListBoxDataGroup");
  std::printf(
      "ticket of %zu bytes, %d special pages records: load median %.3f ms, fastest %.3f ms "
      "(%d runs; goal under 5 ms)\n",
      ticket.size(), list ? list->RecordCount() : 0, Median(times),
      *std::min_element(times.begin(), times.end()), runs);
  return 0;
}
