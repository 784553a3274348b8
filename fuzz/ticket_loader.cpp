// Fuzzes the ticket parser and the plug-in's loader on the real description. Checked on every
// input: a refused ticket changes no setting and no list; a loaded one leaves every option list
// on one of its options; and once a loaded ticket has been saved, saving what that save loads
// back gives the same ticket again, so save and load agree on everything the loader restores.
//
// Input: the bytes of a ticket file.
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "host/api/media_lookup.h"
#include "host/api/ticket_parser.h"
#include "host/host.h"
#include "host/i18n/translator.h"

namespace {

std::string g_ticketPath;

void Check(bool condition, const char* what, const std::string& detail) {
  if (condition) return;
  std::fprintf(stderr, "ticket_loader: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// Every value and every list record, as one text.
std::string Dump() {
  std::string out;
  MasterFeatureList* features = GetMasterFeatureList();
  for (const std::string& name : host::FeatureNames()) {
    Feature* feature = features->FindFeature(name);
    host::GroupContents group;
    if (host::ReadGroup(name, group)) {
      for (const auto& record : group.records) {
        out += name + ":";
        for (const std::string& field : record) out += field + "\t";
        out += "\n";
      }
      continue;
    }
    std::string value;
    host::ReadProperty(name, host::ValueProperty(feature), value);
    out += name + "=" + value + "\n";
  }
  return out;
}

void CheckOptionLists() {
  MasterFeatureList* features = GetMasterFeatureList();
  for (int i = 0; i < features->FeatureCount(); ++i) {
    Feature* feature = features->FeatureAt(i);
    if (feature->Type() != kFeatureOptionList || feature->AsGroup()) continue;
    int index = -1;
    feature->GetIntProperty("CurrentIntValue", index);
    std::string name;
    feature->GetTextProperty("Name", name);
    Check(feature->OptionAt(index) != nullptr, "an option list holds no option", name);
  }
}

bool WriteTicket(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(g_ticketPath.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// The settings as the save dialog writes them.
std::string Saved() {
  std::string ticket;
  GetMasterFeatureList()->GenerateOutput(ticket, kOutputTicket, 1, "", "");
  return ticket;
}

// Loads `ticket` from the defaults, as the load dialog does, and saves again.
std::string LoadAndSave(const std::string& ticket) {
  WriteTicket(reinterpret_cast<const uint8_t*>(ticket.data()), ticket.size());
  Check(ParseJobTicket(g_ticketPath), "a saved ticket is refused", ticket);
  SPListDeleteAll();
  SetFeaturesToDefaults();
  Check(ApplyJobTicket("JobTicketPTKTTagHandler"), "a saved ticket does not load", ticket);
  return Saved();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  const std::string data = TESSALY_FUZZ_DATA_DIR;
  if (!host::LoadDescription(data + "/TessalyR4410.xml", error) ||
      !host::LoadTranslations(data + "/locale", "en", error) ||
      !host::BindCallbacks(
          [](const std::string& name) { return dlsym(RTLD_DEFAULT, name.c_str()); }, error)) {
    std::fprintf(stderr, "ticket_loader: %s\n", error.c_str());
    std::abort();
  }
  host::SetPopupEcho(false);
  host::SetLogDestination("");
  host::SetFixedTime(1765584000);
  plugin::State().mediaLookup.reset(createAbstractMediaLookup());
  char folder[] = "/tmp/tessaly-fuzz-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  g_ticketPath = std::string(folder) + "/ticket.xml";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SPListDeleteAll();
  SetFeaturesToDefaults();
  host::TakeLogLines();
  host::TakePopups();
  if (!WriteTicket(data, size)) return 0;
  const std::string before = Dump();
  if (!ParseJobTicket(g_ticketPath)) {
    Check(before == Dump(), "a refused ticket changed the settings", "");
    return 0;
  }
  ApplyJobTicket("JobTicketPTKTTagHandler");
  CheckOptionLists();
  const std::string once = LoadAndSave(Saved());
  const std::string twice = LoadAndSave(once);
  Check(once == twice, "saving a loaded ticket again gives another ticket",
        once + "\n---\n" + twice);
  return 0;
}
