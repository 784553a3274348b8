// Confirming, without a window, the dialogs whose settings were given on the command line: the
// plug-in's own OK callbacks decide, so the command line refuses exactly what the window would.
#include "cli/dialog_checks.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>

#include "host/api/media_lookup.h"
#include "host/host.h"

namespace cli {
namespace {

constexpr int kCustomSize = 35;  // "AdvPaperSize" option of the custom size
constexpr int kJobTypeSecure = 1;
constexpr int kJobTypeSaved = 4;
constexpr int kDefaultAccountingMode = 1;  // "AcctPrompt": identifiers stored with the settings

bool Given(const std::vector<std::string>& given, const char* name) {
  return std::find(given.begin(), given.end(), name) != given.end();
}

int IntValue(const char* feature, int fallback = 0) {
  int value = fallback;
  GetFeatureIntValue(feature, "CurrentIntValue", value);
  return value;
}

std::string Property(const std::string& feature, const std::string& property) {
  std::string value;
  host::ReadProperty(feature, property, value);
  return value;
}

std::string OptionName(const char* feature, int index) {
  std::string name;
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* f = features ? features->FindFeature(feature) : nullptr;
  if (FeatureOption* option = f ? f->OptionAt(index) : nullptr)
    option->GetTextProperty("Name", name);
  return name.empty() ? std::to_string(index) : name;
}

// Stores a value as the plug-in would, without running the control's callback.
void Assign(const std::string& feature, const std::string& property, const std::string& value) {
  std::string ignored;
  host::ChangeFeature(feature, property, value, false, ignored);
}

// Presses a dialog button with the pop-ups kept off the terminal; returns what they said. A
// warning that is not a refusal (the switched custom size) is shown afterwards by the caller.
std::vector<host::PopupRecord> PressQuietly(const std::string& button) {
  host::TakePopups();
  host::SetPopupEcho(false);
  std::string ignored;
  host::PressButton(button, ignored);
  host::SetPopupEcho(true);
  return host::TakePopups();
}

std::string LastMessage(const std::vector<host::PopupRecord>& popups) {
  return popups.empty() ? std::string("refused by the dialog") : popups.back().message;
}

// ---- the custom paper size ----

struct SizeUnit {
  const char* width;
  const char* height;
  const char* rangeFeature;
  const char* word;
  float hundredthsPerUnit;
};

constexpr SizeUnit kInches = {"PaperWidthInches", "PaperHeightInches", "Custom Paper Inches Range",
                              "in", 2540.0f};
constexpr SizeUnit kMillimetres = {"PaperWidthMM", "PaperHeightMM", "Custom Paper MM Range", "mm",
                                   100.0f};
constexpr const char* kDimensions[] = {"MediaSizeXDim", "MediaSizeYDim"};

std::string OneLine(std::string text) {
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
    text.replace(at, 1, "; or ");
  return text;
}

// A custom size given as width and height (in the unit "PaperUnits" names) or in hundredths of a
// millimetre goes through the custom part's OK, which checks it against the device's limits and
// derives the other unit and the hundredths.
bool ConfirmCustomSize(const std::vector<std::string>& given, std::string& error) {
  const bool millimetres = IntValue("PaperUnits") != 0;
  const SizeUnit& unit = millimetres ? kMillimetres : kInches;
  const SizeUnit& other = millimetres ? kInches : kMillimetres;
  const bool sizeGiven = Given(given, unit.width) || Given(given, unit.height);
  const bool dimensionsGiven = Given(given, kDimensions[0]) || Given(given, kDimensions[1]);
  const char* otherGiven = Given(given, other.width)    ? other.width
                           : Given(given, other.height) ? other.height
                                                        : nullptr;
  if (!sizeGiven && !dimensionsGiven && !otherGiven) return true;

  if (otherGiven) {
    error = std::string(otherGiven) +
            " is read only with -s PaperUnits=" + OptionName("PaperUnits", millimetres ? 0 : 1) +
            "; the custom size is taken from " + unit.width + " and " + unit.height;
    return false;
  }
  const char* first = sizeGiven ? (Given(given, unit.width) ? unit.width : unit.height)
                                : (Given(given, kDimensions[0]) ? kDimensions[0] : kDimensions[1]);
  if (IntValue("AdvPaperSize", -1) != kCustomSize) {
    error = std::string(first) + " sets a custom paper size: give -s AdvPaperSize=" +
            OptionName("AdvPaperSize", kCustomSize) + " with it";
    return false;
  }
  if (sizeGiven && dimensionsGiven) {
    error = std::string("give the custom size either as ") + unit.width + " and " + unit.height +
            " or as MediaSizeXDim and MediaSizeYDim, not both";
    return false;
  }
  int x = IntValue(kDimensions[0]);
  int y = IntValue(kDimensions[1]);
  if (dimensionsGiven) {
    Assign(unit.width, "CurrentFloatValue",
           host::FloatText(static_cast<float>(x) / unit.hundredthsPerUnit));
    Assign(unit.height, "CurrentFloatValue",
           host::FloatText(static_cast<float>(y) / unit.hundredthsPerUnit));
  }
  const std::string size = Property(unit.width, "CurrentFloatValue") + " x " +
                           Property(unit.height, "CurrentFloatValue") + " " + unit.word;

  std::string ignored;
  host::PressButton("Custom Paper PushButton", ignored);
  std::vector<host::PopupRecord> popups = PressQuietly("Custom Paper OK PushButton");
  if (Property("Custom Paper Frame", "Visibility") == "1") {
    error = "custom paper size " + size + ": " + LastMessage(popups) +
            " It takes: " + OneLine(Property(unit.rangeFeature, "CurrentTextValue"));
    return false;
  }
  for (const host::PopupRecord& popup : popups) host::EchoPopup(popup);
  // Hundredths given as such stay exactly as given, in the order the dialog put the sides.
  if (dimensionsGiven) {
    Assign(kDimensions[0], "CurrentIntValue", std::to_string(std::min(x, y)));
    Assign(kDimensions[1], "CurrentIntValue", std::to_string(std::max(x, y)));
  }
  return true;
}

// ---- passcodes of the job types that hold a job ----

struct PasscodeDialog {
  int jobType;
  const char* protectedWhen;  // an int feature that must be 1, or nullptr
  const char* passcode;
  const char* confirmation;
  const char* okButton;
  const char* promptFlag;  // 1 after OK while the passcode is refused
};

constexpr PasscodeDialog kPasscodeDialogs[] = {
    {kJobTypeSecure, nullptr, "PassCode", "ConfirmPass", "SecureDialog OK PushButton",
     "PromptForPassCode"},
    {kJobTypeSaved, "SaveSecureJob", "SecureSavedPassCode", "SecureSavedConfirmPass",
     "SavedJobType Dialog OK PushButton", "PromptForSavedPassCode"},
};

// A print without a window cannot ask for the passcode, so the job type's dialog must accept it
// now. The command line has no confirmation field: an unset one repeats the passcode.
bool ConfirmPasscode(const std::vector<std::string>& given, std::string& error) {
  const int jobType = IntValue("JobType");
  for (const PasscodeDialog& dialog : kPasscodeDialogs) {
    if (dialog.jobType != jobType) continue;
    if (dialog.protectedWhen && IntValue(dialog.protectedWhen) != 1) continue;
    if (!Given(given, dialog.confirmation))
      Assign(dialog.confirmation, "CurrentTextValue",
             Property(dialog.passcode, "CurrentTextValue"));
    std::vector<host::PopupRecord> popups = PressQuietly(dialog.okButton);
    if (IntValue(dialog.promptFlag) == 1) {
      error = std::string(dialog.passcode) + ": " + LastMessage(popups);
      return false;
    }
  }
  return true;
}

// ---- accounting ----

// What each accounting system needs, for the message; the dialog decides. The optional fields
// may be empty but not made only of blanks.
struct RequiredIdentifiers {
  int system;
  const char* required;
  const char* optional;
};

constexpr RequiredIdentifiers kRequiredIdentifiers[] = {
    {1, "JBAUserID", "JBAUserPasscode, JBABillID and JBABillPasscode"},
    {2, "JBAUserID and JBAAccountID", "JBABillID and JBABillPasscode"},
    {3, "JBAUserID", "JBAUserPasscode, JBAAccountID, JBABillID and JBABillPasscode"},
    {4, "JBABillID", "JBABillPasscode"},
};

// The accounting set-up dialog's OK in the default mode: the identifiers the system needs must
// be there, and passcodes are 4 characters or more, or empty. A print in a prompt mode prints
// with the stored identifiers, so it is held to the same rules; saved settings in a prompt mode
// leave them to the prompt.
bool ConfirmAccounting(SettingsUse use, std::string& error) {
  const int system = IntValue("JBAEnabled");
  const int mode = IntValue("AcctPrompt", kDefaultAccountingMode);
  if (system == 0) return true;
  if (mode != kDefaultAccountingMode && use == SettingsUse::kSave) return true;

  const std::string savedMode = std::to_string(mode);
  Assign("AcctPrompt", "CurrentIntValue", std::to_string(kDefaultAccountingMode));
  bool accepted = true;
  if (auto check = reinterpret_cast<void (*)()>(host::ResolvePluginSymbol("EnableAcctSetupOK")))
    check();
  if (Property("Accounting OK PushButton", "Sensitivity") == "0") {
    std::string needed = "its identifiers";
    for (const RequiredIdentifiers& row : kRequiredIdentifiers)
      if (row.system == system)
        needed = std::string(row.required) + ", and " + row.optional + " empty or not only blanks";
    error = "JBAEnabled=" + OptionName("JBAEnabled", system) + " needs " + needed;
    accepted = false;
  } else if (std::vector<host::PopupRecord> popups = PressQuietly("Accounting OK PushButton");
             !popups.empty()) {
    error = "JBAUserPasscode, JBABillPasscode: " + LastMessage(popups);
    accepted = false;
  }
  Assign("AcctPrompt", "CurrentIntValue", savedMode);
  return accepted;
}

}  // namespace

bool ConfirmDialogs(const std::vector<std::string>& given, SettingsUse use, std::string& error) {
  if (!ConfirmCustomSize(given, error)) return false;
  if (use == SettingsUse::kPrint && !ConfirmPasscode(given, error)) return false;
  return ConfirmAccounting(use, error);
}

bool CheckPageSizeName(const std::string& name, std::string& error) {
  std::unique_ptr<AbstractMediaLookup> lookup(createAbstractMediaLookup());
  int width = 0, height = 0;
  if (lookup && lookup->PointsForPageName(name, width, height)) return true;
  error = "--page-size: no page size named \"" + name +
          "\" (for example Letter, Legal, Tabloid, A4, A3 or a size keyword such as na_letter)";
  return false;
}

}  // namespace cli
