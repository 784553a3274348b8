// The print pipeline: imaging plug-ins, the PJL-wrapped ticket, the page-device sections, the
// page-size respool, the PJL trailer and the hand-over to the queue.
#include "core/main_print.h"

#include <cstdio>
#include <string_view>

#include "core/feature_values.h"
#include "core/paper.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "fax/cover_sheet.h"
#include "ticket/job_type_ticket.h"

namespace plugin {
namespace {

// The same escape sequence opens the envelope before "@PJL JOB" and closes it around "@PJL EOJ" in
// MainPrint.
constexpr const char* kUel = "\x1b%-12345X";
constexpr const char* kTicketPrefix = "@PJL PTKT ";

constexpr const char* kTextPlugin = "v5lib/libASCII2PSPlugin.so";
constexpr const char* kPdfPlugin = "v5lib/libPDF2PSPlugin.so";
constexpr const char* kBookletPlugin = "v5lib/libBookletPlugin.so";
constexpr const char* kNUpPlugin = "v5lib/libNUpPlugin.so";

// "%5.2f" keeps two decimals and pads to width five, so 8.5 becomes " 8.50" with its leading space
// and 11 becomes "11.00"; the buffer easily holds any float in this format.
std::string FormatFloat(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%5.2f", static_cast<double>(value));
  return text;
}

// Map entries from features of the same names, each only when its read succeeds.
void PutFloats(AttributeMap& map, std::initializer_list<const char*> features) {
  // A feature that cannot be read is left out of the map rather than written as 0.
  for (const char* name : features) {
    if (const std::optional<float> value = CurrentFloat(name)) map[name] = FormatFloat(*value);
  }
}

void PutInts(AttributeMap& map, std::initializer_list<const char*> features) {
  for (const char* name : features) {
    if (const std::optional<int> value = CurrentInt(name)) map[name] = itoa(*value);
  }
}

// An integer entry only when its read succeeds and the value differs from the default one.
void PutIntUnlessDefault(AttributeMap& map, const char* name, int defaultValue) {
  // In booklet layout a DestXMargPoints of 12 is left out, while 18 is written as "18"; an
  // unreadable feature is also left out.
  const std::optional<int> value = CurrentInt(name);
  if (value && *value != defaultValue) map[name] = itoa(*value);
}

// Text input first adds paper, margin, font and orientation entries. Layout 0 with an n-up
// setting, or layout 1, then adds its own entries; repeated names such as PaperWidthInches are
// simply written again with the same value.
void FillLayoutMaps(int inputType, int pageLayout, int nUp, AttributeMap& layout,
                    AttributeMap& placement) {
  if (inputType == kInputText) {
    PutFloats(layout, {"PaperWidthInches", "PaperHeightInches", "TopMarginInches",
                       "BottomMarginInches", "LeftMarginInches", "RightMarginInches", "FontSize"});
    PutInts(layout, {"Orientation"});
    MasterFeatureList* features = State().features;
    // The font entry comes from the current option's "Name" property, not from the feature's text
    // value.
    Feature* font = features ? features->FindFeature("FontName") : nullptr;
    std::string fontName;
    if (FeatureOption* option = font ? font->CurrentOption() : nullptr;
        option && option->GetTextProperty("Name", fontName))
      layout["FontName"] = fontName;
  }
  if (pageLayout == 0 && nUp >= 1) {
    PutFloats(layout, {"PaperWidthInches", "PaperHeightInches"});
    PutInts(layout, {"Orientation", "PageLayout", "NUpSetting", "NUpOutlines"});
    PutInts(placement, {"DestXMargPoints", "DestYMargPoints"});
  } else if (pageLayout == 1) {
    PutInts(layout, {"PageLayout", "Orientation", "NUpOutlines", "GutterValue"});
    PutFloats(layout, {"CreepValue"});
    PutIntUnlessDefault(placement, "DestXMargPoints", 12);
    PutIntUnlessDefault(placement, "DestYMargPoints", 12);
    PutIntUnlessDefault(placement, "FitToNewPaperSizeX", 0);
    PutIntUnlessDefault(placement, "FitToNewPaperSizeY", 0);
    PutIntUnlessDefault(placement, "EdgeToEdgePrinting", 1);
    PutIntUnlessDefault(placement, "BookletPageOrder", 1);
  }
}

// Fits the application's page size onto the driver's paper when the host named it.
void RespoolPageSize(PDLWriter& writer) {
  std::string pageSize;
  ReadArgument("PageSize", pageSize);
  // Without a PageSize argument there is nothing to fit, and the job keeps its page size.
  if (pageSize.empty()) return;
  LogLine(4, "AppPageDim", "The Application PageSize is :" + pageSize);
  int appWidth = 0, appHeight = 0;
  const AbstractMediaLookup* lookup = State().mediaLookup.get();
  if (!lookup || !lookup->PointsForPageName(pageSize, appWidth, appHeight)) {
    LogLine(2, "AppPageDim", "Unable to Get Application Page Size PS Points");
    return;
  }
  LogLine(4, "AppPageDim",
          "The Application PageSize Dimension is :" + itoa(appWidth) + "x" + itoa(appHeight));

  // x and y stay 0 when a dimension feature is missing, so the driver size logged and passed on is
  // then 0.
  int x = 0, y = 0;
  MasterFeatureList* features = State().features;
  if (Feature* f = features ? features->FindFeature("MediaSizeXDim") : nullptr)
    f->GetIntProperty("CurrentIntValue", x);
  if (Feature* f = features ? features->FindFeature("MediaSizeYDim") : nullptr)
    f->GetIntProperty("CurrentIntValue", y);
  // The media dimensions are in hundredths of a millimetre: 21000 gives 21000 × 72 / 2540 =
  // 595.27, truncated to 595 points.
  const int driverWidth = PointsFromHundredths(x);
  const int driverHeight = PointsFromHundredths(y);
  LogLine(4, "DriverPageDim",
          "The Driver PageSize Dimension is :" + itoa(driverWidth) + "x" + itoa(driverHeight));

  // Only orientation 2 asks for a rotated respool; any other value, or an unreadable one (fallback
  // 0), asks for none.
  const int rotate = CurrentInt("Orientation", 0) == 2 ? 1 : 0;
  if (!writer.RespoolToPageSize(appWidth, appHeight, driverWidth, driverHeight, rotate))
    LogLine(2, "AppPageDim", "ReSpooling Application to Driver Page Size Fails:");
}

}  // namespace

// For example, PDF input with layout 0 and n-up 2 gives the PDF converter and then the n-up
// plug-in. Any non-zero layout takes the booklet plug-in in place of n-up, and plain PostScript
// with no layout gives an empty list.
ImagingPluginList ChooseImagingPlugins(int inputType, int pageLayout, int nUp) {
  ImagingPluginList plugins;
  if (inputType == kInputText) plugins.emplace_back(kTextPlugin, true);
  if (inputType == kInputPdf) plugins.emplace_back(kPdfPlugin, true);
  if (pageLayout != 0) {
    plugins.emplace_back(kBookletPlugin, false);
  } else if (nUp > 0) {
    plugins.emplace_back(kNUpPlugin, false);
  }
  return plugins;
}

// For the ticket "<a><b>\nc" this writes "@PJL PTKT <a>", "@PJL PTKT <b>" and "@PJL PTKT c", each
// on its own line. An empty ticket gives only the job line and the language switch. A trailing
// newline ends the loop without adding an empty prefixed line.
std::string WrapTicketInPjl(const std::string& ticket) {
  std::string out = std::string(kUel) + "@PJL JOB\n";
  // Reserves room for the ticket plus a prefix per line. This is only a size hint; the string
  // still grows if the ticket has more lines.
  out.reserve(out.size() + ticket.size() + ticket.size() / 4 + 64);
  const std::string_view text = ticket;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // When no newline follows, substr with npos takes the rest of the ticket as the last line.
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    // Two elements joined on one line become two lines, each with its own prefix. Only the line
    // itself is searched, so the whole ticket is read once.
    for (std::size_t joined; (joined = line.find("><")) != std::string_view::npos;) {
      out += kTicketPrefix;
      out.append(line.substr(0, joined + 1));
      out += '\n';
      // The '>' stays with the written piece, so the remaining line starts at '<'.
      line.remove_prefix(joined + 1);
    }
    out += kTicketPrefix;
    out.append(line);
    out += '\n';
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  out += "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
  return out;
}

// It fixes the order of the job: input pass-through, imaging plug-ins, a flush, then ticket,
// PostScript sections and PJL trailer. After that come the page-size respool, a second flush, the
// optional fax cover sheet, the post-ticketing plug-ins and the queue.
bool MainPrint() {
  PluginState& state = State();
  PDLWriter* writer = state.writer;
  MasterFeatureList* features = state.features;
  if (!writer || !features) {
    LogFailure("MainPrint", "The plug-in is not bound to the host");
    return false;
  }

  const int inputType = writer->InputFileType();
  const int pageLayout = CurrentInt("PageLayout", 0);
  const int nUp = CurrentInt("NUpSetting", 0);
  const ImagingPluginList plugins = ChooseImagingPlugins(inputType, pageLayout, nUp);
  writer->PassInputThrough(0);

  // With no plug-ins chosen, the loading, parameter and pre-ticketing steps are skipped entirely.
  if (!plugins.empty()) {
    if (!writer->LoadImagingPlugins(plugins)) {
      LogFailure("MainPrint", "Cannot load required imaging plugins");
      return false;
    }
    AttributeMap layout, placement;
    // The writer is handed the maps' addresses before they are filled, so it sees the entries that
    // FillLayoutMaps adds.
    writer->SetPluginParameterMaps(&layout, &placement);
    FillLayoutMaps(inputType, pageLayout, nUp, layout, placement);
    if (!writer->PreparePlugins(layout, placement)) {
      LogFailure("MainPrint", "Cannot prepare required imaging plugins");
      return false;
    }
    if (!writer->RunPreTicketingPlugins()) {
      LogFailure("MainPrint", "Cannot execute required pre-ticketing plugins");
      return false;
    }
  }
  writer->FlushPendingOutput(0);

  std::string ticket, header, setup;
  features->GenerateOutput(ticket, kOutputTicket, 0, kTicketVersion, kTicketDocumentType);
  features->GenerateOutput(header, kOutputPostScriptHeader, 0, "", "");
  features->GenerateOutput(setup, kOutputPostScriptSetup, 0, "", "");
  writer->WriteText(WrapTicketInPjl(ticket), kJobStart);
  if (!header.empty()) writer->InsertPostScriptSection(header, "%!PS-Adobe-3.0");
  // The setup section goes before "%%EndSetup" and falls back to "%%EndProlog" only when the first
  // insertion fails.
  if (!setup.empty() && !writer->InsertPostScriptSection(setup, "%%EndSetup"))
    writer->InsertPostScriptSection(setup, "%%EndProlog");
  writer->WriteText(std::string(kUel) + "@PJL EOJ\n" + kUel + "\n", kJobEnd);

  RespoolPageSize(*writer);
  writer->FlushPendingOutput(0);

  // A missing job type or cover-sheet setting is logged, but printing goes on without a cover
  // sheet.
  const std::optional<int> jobType = CurrentInt("JobType");
  if (!jobType) {
    LogFailure("MainPrint", "Cannot get job type setting");
  } else if (*jobType == kLanFaxJob) {
    const std::optional<int> coverSheet = CurrentInt("LanFax Cover Sheet Option");
    if (!coverSheet)
      LogFailure("MainPrint", "Cannot get cover page setting");
    else if (*coverSheet == 1)
      GenerateFaxCoverSheet();
  }

  // A post-ticketing failure returns false before the job reaches the queue.
  if (!plugins.empty() && !writer->RunPostTicketingPlugins()) {
    LogFailure("MainPrint", "Cannot execute required post-ticketing plugins");
    return false;
  }
  // A job the queue could not take is a failed print, whatever the caller expects.
  EndProcess(SendJobToTransmitQueue() ? 0 : 1);
}

}  // namespace plugin
