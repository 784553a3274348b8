// Start-up: binding the host objects, the driver mode, the print input, the main window's
// buttons, and bringing every derived feature up to date.
#include "core/initialize.h"

#include <string_view>

#include "accounting/accounting.h"
#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/main_print.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "device/about.h"
#include "device/device_refresh.h"
#include "device/model_oid.h"
#include "dialogs/dialog_transactions.h"
#include "dialogs/paper_size.h"
#include "fax/phonebooks.h"
#include "specialpages/special_pages_list.h"
#include "ticket/finishing_overlays.h"

namespace plugin {
namespace {

constexpr const char* kRoutine = "InitializeProductPlugin";
constexpr const char* kDriverFeatureCategory = "ProductPluginDriverFeature";

// The driver modes, in the order of the host's mode table: the value is the index that
// ParseAttributeList_LowLevel gives for the name.
#define DRIVER_MODES(MODE)                    \
  MODE(kDumpUsage, "DumpUsage")               \
  MODE(kGuiPrint, "GUIPrint")                 \
  MODE(kGenerateSettings, "GenerateSettings") \
  MODE(kModifySettings, "ModifySettings")     \
  MODE(kNoUiPrint, "NoUIPrint")

#define MODE_VALUE(value, name) value,
#define MODE_NAME(value, name) name,
enum DriverMode { DRIVER_MODES(MODE_VALUE) kDriverModeCount };
constexpr const char* kDriverModeTable[] = {DRIVER_MODES(MODE_NAME)};
#undef MODE_VALUE
#undef MODE_NAME
#undef DRIVER_MODES
constexpr int kDriverModeLastIndex = kDriverModeCount - 1;

// Characters a saved-job file name cannot hold; each becomes "_".
constexpr std::string_view kUnsafeFileNameCharacters = "\\/:*?\"<>|;";

// The driver mode the host asks for: the index of its name in the mode table, or a value outside
// it for a name the table lacks. False, logged, when the host names no mode.
bool ReadDriverMode(int& mode) {
  std::string name;
  ReadArgument("DriverMode", name);
  if (name.empty()) {
    LogLine(2, kDriverFeatureCategory,
            "InitializeProductPlugin() - Couldn't determine driver mode");
    return false;
  }
  mode = ParseAttributeList_LowLevel(kDriverModeTable, kDriverModeLastIndex, name);
  return true;
}

void ApplyUiSwitch() {
  std::string enabled;
  ReadArgument("UIEnabled", enabled);
  const bool disabled = enabled == "False" || enabled == "false";
  SetFeatureIntValue("DisableUI", "CurrentIntValue", disabled ? 1 : 0);
  LogLine(4, kPluginCategory, disabled ? "UI Printing is disabled." : "UI Printing is enabled.");
}

// Opens the print input and handles the input types that need no further work. Returns false
// when initialisation must stop.
bool PreparePrintInput() {
  PluginState& state = State();
  std::string inputName;
  std::string savedName;
  if (ReadArgument("JobTitle", inputName)) {
    savedName = inputName;
  } else if (ReadArgument("TargetPrintFile", inputName)) {
    std::size_t slash = inputName.rfind('/');
    savedName = slash == std::string::npos ? inputName : inputName.substr(slash + 1);
  } else {
    inputName = savedName = "hosts";
  }
  SetFeatureTextValue("SavedFilename", "CurrentTextValue", SanitizeSavedFileName(savedName));

  if (!state.writer->OpenPrintInput(inputName)) {
    LogFailure(kRoutine, "Cannot open print file: " + inputName, 1);
    return false;
  }

  const int type = state.writer->InputFileType();
  if (type == kInputDeviceJob) {
    // A ready device job goes out exactly as it came in.
    state.writer->PassInputThrough(0);
    EndProcess(SendJobToTransmitQueue() ? 0 : 1);
  }
  if (type >= kInputDscPostScript && type <= kInputPdf) {
    std::string printFile;
    ReadArgument("TargetPrintFile", printFile);
    if (printFile.empty()) {
      LogFailure(kRoutine,
                 "Couldn't determine Print File to fetch Orientation from "
                 "Application",
                 1);
    } else if (!state.writer->TakeApplicationOrientation(printFile, 0)) {
      LogFailure(kRoutine,
                 "Unable to determine Application Orientation from print "
                 "file: " +
                     printFile,
                 2);
    }
    return true;
  }
  LogFailure(kRoutine, "Cannot process this type of file", 1);
  EndProcess(1);
}

bool BindingStage(AttributeMap* arguments) {
  PluginState& state = State();
  state.arguments = arguments;
  ApplyUiSwitch();
  LogLine(1, kPluginCategory, "InitializeProductPlugin() - Driver Version:  5.20.661.4639");

  state.writer = FetchPDLOutputInstance();
  if (!state.writer) {
    LogFailure(kRoutine, "Cannot bind to PDLWriter", 1);
    return false;
  }
  state.features = GetMasterFeatureList();
  if (!state.features) {
    LogFailure(kRoutine, "Cannot get master feature list pointer", 1);
    return false;
  }
  LogLine(2, kDriverFeatureCategory, "InitializeProductPlugin() - Initialized");
  state.translator = FetchTranslator();
  if (!state.translator) {
    LogFailure(kRoutine, "Cannot get translation pointer", 1);
    return false;
  }

  int mode;
  if (!ReadDriverMode(mode)) return false;
  if ((mode == kGuiPrint || mode == kNoUiPrint) && !PreparePrintInput()) return false;

  fax::InitializeFaxComponent();
  if (!state.mediaLookup) state.mediaLookup.reset(createAbstractMediaLookup());
  return true;
}

// Shows `show` and hides `hide`, in the order given, each only after the one before succeeded.
struct VisibilityStep {
  const char* feature;
  bool visible;
};

template <std::size_t N>
bool ApplyVisibility(const VisibilityStep (&steps)[N]) {
  for (const VisibilityStep& step : steps) {
    if (!SetFeatureBoolValue(step.feature, "Visibility", step.visible)) return false;
  }
  return true;
}

constexpr VisibilityStep kSettingsWindow[] = {{"Save Queue Settings PushButton", true},
                                              {"Print PushButton", false}};
constexpr VisibilityStep kPrintWindow[] = {{"Configuration Tab", false},
                                           {"Save Queue Settings PushButton", false},
                                           {"Print PushButton", true}};

// `printFailed` is set when the mode printed at once and the print failed.
bool DriverModeStage(bool& printFailed) {
  int mode;
  if (!ReadDriverMode(mode)) return false;
  switch (mode) {
    case kNoUiPrint:
      // No window can ask for accounting: the stored identifiers go with the job.
      PrepareUnattendedAccounting();
      printFailed = !RunMainPrint();
      return true;
    case kGenerateSettings:
    case kModifySettings: {
      if (!ApplyVisibility(kSettingsWindow)) return false;
      UnicodeString modelOid;
      if (State().arguments) State().arguments->loadMapVariable("ModelOID", modelOid, nullptr);
      CheckModelOID(modelOid);
      return true;
    }
    case kGuiPrint: return ApplyVisibility(kPrintWindow);
    default: return true;  // "DumpUsage" and names not in the table
  }
}

void DerivedFeaturesStage() {
  SetMainWindowLabels();
  if (CurrentInt("BiDiActivation", 0) == 1) {
    RefreshDeviceData();
  } else {
    DisableBiDi();
  }
  UpdateMediaSummary();
  DeriveFinishingOverlays();
  UpdateFinishingSummary();
  UpdateImageShiftSummary();
  UpdateColorOptionsSummary();
  special::AddCovers();
  special::RefreshRecords();
}

}  // namespace

std::string SanitizeSavedFileName(std::string name) {
  for (char& c : name) {
    if (kUnsafeFileNameCharacters.find(c) != std::string_view::npos) c = '_';
  }
  return name;
}

bool RunMainPrint() { return MainPrint(); }

int InitializeStages(AttributeMap* arguments, int stage) {
  if (stage == 0 || stage == 1) {
    if (!BindingStage(arguments)) return 0;
  }
  // A print that failed lets initialisation go on, but the host learns of it from the result.
  bool printFailed = false;
  if (stage == 0 || stage == 2) {
    if (!DriverModeStage(printFailed)) return 0;
  }
  if (stage == 0 || stage == 3) DerivedFeaturesStage();
  if (stage == 4) printFailed = !RunMainPrint();
  return printFailed ? 0 : 1;
}

}  // namespace plugin

PLUGIN_EXPORT int InitializeProductPlugin(AttributeMap* arguments, int stage) {
  return plugin::Guarded(__func__, 0, [&] { return plugin::InitializeStages(arguments, stage); });
}
