// Dialog transactions: open remembers the members, OK keeps the changes, Cancel restores them;
// the passcode checks of the secure and saved-job dialogs, and the colour options summary.
#include <algorithm>
#include <string>
#include <vector>

#include "host/api/features.h"
#include "host/i18n/translator.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using ticket_testing::Edit;
using ticket_testing::LoadEditedDescription;
using ticket_testing::SetInt;
using ticket_testing::SetText;

// One row per dialog holds the names of its exported invoke, OK and Cancel callbacks, its dialog
// feature, and the members it remembers at opening. hidesOptionZero says whether option 0 of the
// first member is hidden while the dialog is open. Two separator rows share the SeparatorsDialog
// feature.
struct DialogRow {
  const char* invoke;
  const char* ok;
  const char* cancel;
  const char* dialog;
  std::vector<const char*> members;
  bool hidesOptionZero;
};

// clang-format off
const DialogRow kDialogRows[] = {
    {"InvokeSecureDialog", "SecureDialogOK", "SecureDialogCancel", "SecureDialog",
     {"PassCode", "ConfirmPass"}, false},
    {"InvokeDelayDialog", "DelayDialogOK", "DelayDialogCancel", "Delay Dialog",
     {"DelayHr", "DelayMin", "PrintAmpm"}, false},
    {"InvokeSavedJobDialog", "SavedJobDialogOK", "SavedJobDialogCancel", "SavedJobType Dialog",
     {"STMMailbox", "SavedFilename", "SaveSecureJob", "SecureSavedPassCode", "SecureSavedConfirmPass"},
     false},
    {"InvokeSeparatorDialog", "SeparatorDialogOK", "SeparatorDialogCancel", "SeparatorsDialog",
     {"SeparatorOptions", "SeparatorTray"}, false},
    {"InvokeSeparatorsDialog", "SeparatorDialogOk", "SeparatorsDialogCancel", "SeparatorsDialog",
     {"SeparatorOptions", "SeparatorTray"}, false},
    {"InvokeTransSeparatorDialog", "TransSeparatorDialogOK", "TransSeparatorDialogCancel",
     "TransSeparatorsDialog", {"TransSeparatorType", "TransSeparatorTray"}, false},
    {"InvokeSingleStapleDialog", "SingleStapleDialogOK", "SingleStapleDialogCancel",
     "SingleStapleDialog", {"SingleStaple"}, true},
    {"InvokeDualStapleDialog", "DualStapleDialogOK", "DualStapleDialogCancel", "DualStapleDialog",
     {"DualStaple"}, true},
    {"InvokeFourStapleDialog", "FourStapleDialogOK", "FourStapleDialogCancel", "FourStapleDialog",
     {"FourStaple"}, true},
    {"InvokeTwoHolePunchDialog", "TwoHolePunchDialogOK", "TwoHolePunchDialogCancel",
     "TwoHolePunchDialog", {"TwoHolePunch"}, true},
    {"InvokeThreeHolePunchDialog", "ThreeHolePunchDialogOK", "ThreeHolePunchDialogCancel",
     "ThreeHolePunchDialog", {"ThreeHolePunch"}, true},
    {"InvokeFourHolePunchDialog", "FourHolePunchDialogOK", "FourHolePunchDialogCancel",
     "FourHolePunchDialog", {"FourHolePunch"}, true},
    {"InvokeCoilPunchDialog", "CoilPunchDialogOK", "CoilPunchDialogCancel", "CoilPunchDialog",
     {"CoilPunch"}, true},
    {"InvokeFoldingDialog", "FoldingDialogOK", "FoldingDialogCancel", "FoldingDialog", {"Folding"},
     true},
    {"InvokeBookletOptionsDialog", "BookletOptionsDialogOK", "BookletOptionsDialogCancel",
     "BookletOptionsDialog",
     {"BookletFinishing", "PageLayout", "NUpOutlines", "EdgeToEdgePrinting", "FitNewPaperSize",
      "GutterValue", "CreepValue"},
     false},
    {"InvokeOffsetSubsetDialog", "OffsetSubsetDialogOK", "OffsetSubsetDialogCancel",
     "OffsetSubsetDialog", {"JobOffset", "Subset", "SubsetValue"}, false},
    {"InvokeColorOptionsDialog", "ColorOptionsDialogOK", "ColorOptionsDialogCancel",
     "ColorOptionsDialog", {"ColorMode", "ColorAdjustment", "CMYKSourceColor", "LightenDarken"},
     false},
    {"InvokeTextOptionsDialog", "TextOptionsDialogOK", "TextOptionsDialogCancel", "TextOptionsDialog",
     {"FontName", "Orientation", "MarginUnits", "TopMarginInches", "BottomMarginInches",
      "LeftMarginInches", "RightMarginInches", "FontSize", "TopMarginCM", "BottomMarginCM",
      "LeftMarginCM", "RightMarginCM"},
     false},
};
// clang-format on

class DialogTransactionsTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // Popups() empties the popup record, so leftovers from an earlier test in this process are
    // cleared before the checks.
    Popups();  // none left over from an earlier test in this process
  }

  // Runs an exported callback found by name, as the host does.
  static void Call(const std::string& name) {
    // The callback is looked up by name and called with no arguments, the same way the host calls
    // an exported callback.
    auto callback = reinterpret_cast<void (*)()>(host::ResolvePluginSymbol(name));
    ASSERT_NE(nullptr, callback) << name << " is not exported";
    callback();
  }

  static Feature* Find(const std::string& name) {
    Feature* feature = GetMasterFeatureList()->FindFeature(name);
    EXPECT_NE(nullptr, feature) << name;
    return feature;
  }

  // Option lists, integers and any other type are read through CurrentIntValue.
  static const char* ValueProperty(Feature& feature) {
    switch (feature.Type()) {
      case kFeatureText: return "CurrentTextValue";
      case kFeatureFloat: return "CurrentFloatValue";
      default: return "CurrentIntValue";
    }
  }

  // The current value of a member, as text.
  static std::string Value(const std::string& name) {
    // An unknown member fails in Find and yields "".
    Feature* feature = Find(name);
    std::string value;
    if (feature) {
      EXPECT_TRUE(host::ReadProperty(name, ValueProperty(*feature), value)) << name;
    }
    return value;
  }

  // Changes a member to another valid value, as the user would.
  static void Change(const std::string& name) {
    Feature* feature = Find(name);
    if (!feature) return;
    int number = 0;
    switch (feature->Type()) {
      case kFeatureOptionList: {
        // Option lists step to the next option and wrap around, so with 3 options the value 2
        // becomes 0. The count is found by probing OptionAt until it returns null, and the modulo
        // needs at least one option.
        int options = 0;
        while (feature->OptionAt(options)) ++options;
        ASSERT_TRUE(feature->GetIntProperty("CurrentIntValue", number));
        ASSERT_TRUE(feature->SetIntProperty("CurrentIntValue", (number + 1) % options)) << name;
        break;
      }
      case kFeatureInteger:
        ASSERT_TRUE(feature->GetIntProperty("CurrentIntValue", number));
        // Integers go up by one, text gets "7" appended and floats go up by 1.5, so the new value
        // always differs from the old one.
        ASSERT_TRUE(feature->SetIntProperty("CurrentIntValue", number + 1)) << name;
        break;
      case kFeatureText: {
        std::string text;
        ASSERT_TRUE(feature->GetTextProperty("CurrentTextValue", text));
        ASSERT_TRUE(feature->SetTextProperty("CurrentTextValue", text + "7")) << name;
        break;
      }
      case kFeatureFloat: {
        float real = 0;
        ASSERT_TRUE(GetFeatureFloatValue(name, "CurrentFloatValue", real));
        ASSERT_TRUE(feature->SetFloatProperty("CurrentFloatValue", real + 1.5f)) << name;
        break;
      }
      // FAIL only returns from Change; the row's remaining members are still changed.
      default: FAIL() << name << " holds no value";
    }
  }

  static std::vector<std::string> Values(const DialogRow& row) {
    std::vector<std::string> values;
    for (const char* member : row.members) values.push_back(Value(member));
    return values;
  }

  // Returns the members' values after the change, which callers compare against the values after
  // OK or Cancel.
  static std::vector<std::string> ChangeAll(const DialogRow& row) {
    for (const char* member : row.members) Change(member);
    // The text margins agree in both units, as the unit switch keeps them; the text dialog's
    // Cancel runs that switch after restoring, which would otherwise rewrite one unit.
    if (std::find(row.members.begin(), row.members.end(), std::string("MarginUnits")) !=
        row.members.end()) {
      for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
        float inches = 0.0f;
        EXPECT_TRUE(
            GetFeatureFloatValue(std::string(side) + "MarginInches", "CurrentFloatValue", inches));
        // The centimetre margin follows the inch margin, for example 1.5 inches becomes 3.81 cm.
        EXPECT_TRUE(SetFeatureFloatValue(std::string(side) + "MarginCM", "CurrentFloatValue",
                                         inches * 2.54f));
      }
    }
    return Values(row);
  }

  static std::string OptionZeroVisible(const char* feature) {
    std::string name, visible;
    Feature* f = Find(feature);
    if (f && f->OptionAt(0)) f->OptionAt(0)->GetTextProperty("Name", name);
    // The property text is "1" or "0". If the feature or its option 0 is missing, the name stays
    // "" and the read fails.
    EXPECT_TRUE(host::ReadOptionProperty(feature, name, "Visibility", visible)) << feature;
    return visible;
  }

  // The level-2 lines logged since the last call.
  std::vector<std::string> Failures() {
    // Only lines with the "2|" prefix count, so lines at other levels in the log do not fail the
    // checks.
    std::vector<std::string> failures;
    for (const std::string& line : Log())
      if (line.starts_with("2|")) failures.push_back(line);
    return failures;
  }

  // Binds the plug-in with the German catalog, so that untranslated texts show.
  void BindInGerman() {
    std::string error;
    // The German catalog is loaded before Initialize, so the bound plug-in translates through it.
    ASSERT_TRUE(host::LoadTranslations(testing_support::DataPath("locale"), "de", error)) << error;
    Arguments()["DriverMode"] = "GenerateSettings";
    ASSERT_EQ(1, Initialize(1));
    // Log() discards the lines written during binding, so later checks see only the lines the test
    // itself causes.
    Log();
  }

  static std::string German(const std::string& text) {
    std::string translated = FetchTranslator()->Translate(text).str();
    // The check that the text really changes keeps an untranslated text from meeting the
    // expectation by accident.
    EXPECT_NE(text, translated) << "the German catalog does not translate " << text;
    return translated;
  }
};

// For each row: change to non-default values, open, change again, cancel and expect the values
// from opening; then open, change, press OK and expect the changed values. No level-2 log lines
// and no popups are allowed.
TEST_F(DialogTransactionsTest, OkKeepsAndCancelRestoresEveryMember) {
  for (const DialogRow& row : kDialogRows) {
    SCOPED_TRACE(row.invoke);
    // Values that differ from the defaults, so that a restore to defaults shows.
    const std::vector<std::string> before = ChangeAll(row);

    Call(row.invoke);
    EXPECT_TRUE(BoolValue(row.dialog, "Visibility"));
    ChangeAll(row);
    Call(row.cancel);
    EXPECT_FALSE(BoolValue(row.dialog, "Visibility"));
    // before is taken before opening, so this shows that Cancel restores what the dialog
    // remembered and not the defaults.
    EXPECT_EQ(before, Values(row));

    Call(row.invoke);
    EXPECT_TRUE(BoolValue(row.dialog, "Visibility"));
    const std::vector<std::string> changed = ChangeAll(row);
    Call(row.ok);
    EXPECT_FALSE(BoolValue(row.dialog, "Visibility"));
    EXPECT_EQ(changed, Values(row));

    EXPECT_TRUE(Failures().empty());
    EXPECT_TRUE(Popups().empty());
  }
}

TEST_F(DialogTransactionsTest, FinishingDialogsHideTheNonePosition) {
  for (const DialogRow& row : kDialogRows) {
    Feature* first = Find(row.members[0]);
    // Rows whose first member is not an option list are skipped, since only options carry a
    // Visibility property.
    if (!first || first->Type() != kFeatureOptionList) continue;
    // Option 0 is made visible first, so only the opening callback can be the reason it reads "0"
    // afterwards.
    ASSERT_TRUE(first->OptionAt(0)->SetBoolProperty("Visibility", true));
    Call(row.invoke);
    EXPECT_EQ(row.hidesOptionZero ? "0" : "1", OptionZeroVisible(row.members[0])) << row.invoke;
    // Only option 0 is hidden.
    std::string name, visible;
    ASSERT_TRUE(first->OptionAt(1)->GetTextProperty("Name", name));
    ASSERT_TRUE(host::ReadOptionProperty(row.members[0], name, "Visibility", visible));
    EXPECT_EQ("1", visible) << row.invoke;
    // Cancel closes the dialog and restores its members before the next row opens.
    Call(row.cancel);
  }
}

TEST_F(DialogTransactionsTest, ColorOptionsSwitchToCustomWhileOpen) {
  SetInt("ColorMode", 1);
  // Opening switches ColorMode from 1 to 2; Cancel puts back the 1 and OK keeps the 2.
  Call("InvokeColorOptionsDialog");
  EXPECT_EQ(2, IntValue("ColorMode"));
  Call("ColorOptionsDialogCancel");
  EXPECT_EQ(1, IntValue("ColorMode"));

  Call("InvokeColorOptionsDialog");
  Call("ColorOptionsDialogOK");
  EXPECT_EQ(2, IntValue("ColorMode"));
}

TEST_F(DialogTransactionsTest, SecureOkAcceptsOnlyEqualPasscodes) {
  BindInGerman();
  const std::string blank = "For Secure Prints, a 1-12 digit password is required.";
  const std::string mismatch =
      "You must enter a 1-12 digit Passcode and re-enter it for confirmation in order to use the "
      "Secure Print feature.";
  struct Case {
    const char* passcode;
    const char* confirmation;
    const char* failure;  // null: accepted
  };
  // Equal, non-blank passcodes of any length here are accepted. A blank passcode is reported as
  // blank even when the confirmation differs, so that check comes first. A trailing space counts
  // as a mismatch.
  const Case cases[] = {
      {"1234", "1234", nullptr},
      {"1", "1", nullptr},
      {"1234", "1235", "Passcodes do not match"},
      {"1234", "", "Passcodes do not match"},
      {"1234", "1234 ", "Passcodes do not match"},
      {"", "", "Blank Passcodes"},
      {"", "1234", "Blank Passcodes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.passcode) + " / " + c.confirmation);
    Call("InvokeSecureDialog");
    SetText("PassCode", c.passcode);
    SetText("ConfirmPass", c.confirmation);
    // PromptForPassCode starts at the opposite of the expected result, so the OK's write is seen:
    // 0 after acceptance, 1 after refusal.
    SetInt("PromptForPassCode", c.failure ? 0 : 1);
    Call("SecureDialogOK");

    // A refused OK leaves the dialog open; an accepted one closes it.
    EXPECT_EQ(c.failure != nullptr, BoolValue("SecureDialog", "Visibility"));
    EXPECT_EQ(c.failure ? 1 : 0, IntValue("PromptForPassCode"));
    const std::vector<host::PopupRecord> popups = Popups();
    const std::vector<std::string> log = Log();
    if (!c.failure) {
      EXPECT_TRUE(popups.empty());
      EXPECT_TRUE(log.empty());
      continue;
    }
    const bool isBlank = std::string(c.failure) == "Blank Passcodes";
    ASSERT_EQ(1u, popups.size());
    EXPECT_EQ("Warning", popups[0].kind);
    // Both caption and message are shown translated through the German catalog.
    EXPECT_EQ(German(isBlank ? "Error" : "Invalid Passcode"), popups[0].caption);
    EXPECT_EQ(German(isBlank ? blank : mismatch), popups[0].message);
    EXPECT_EQ(std::vector<std::string>{LogEntry(
                  2, "ProductPlugin", std::string("ValidateSecurePrintPasscode() - ") + c.failure)},
              log);
    // Cancel closes the refused dialog, so the next case opens it afresh.
    Call("SecureDialogCancel");
  }
}

// After a refused OK the dialog is still open and Cancel still puts back what it had at opening.
TEST_F(DialogTransactionsTest, CancelAfterARefusedOkRestoresThePasscodes) {
  SetText("PassCode", "11");
  SetText("ConfirmPass", "11");
  Call("InvokeSecureDialog");
  SetText("PassCode", "12");
  SetText("ConfirmPass", "13");
  // The passcodes differ, so OK is refused and the dialog stays open with one warning.
  Call("SecureDialogOK");
  ASSERT_TRUE(BoolValue("SecureDialog", "Visibility"));
  EXPECT_EQ(1u, Popups().size());
  Call("SecureDialogCancel");
  EXPECT_FALSE(BoolValue("SecureDialog", "Visibility"));
  EXPECT_EQ("11", TextValue("PassCode"));
  EXPECT_EQ("11", TextValue("ConfirmPass"));
}

TEST_F(DialogTransactionsTest, SavedJobOkChecksPasscodesOnlyForAProtectedJob) {
  BindInGerman();
  struct Case {
    int protect;
    const char* passcode;
    const char* confirmation;
    bool staysOpen;
    int prompt;  // PromptForSavedPassCode afterwards; 5 = left alone
    const char* failure;
  };
  // Only SaveSecureJob 1 checks the passcodes. With 0 or 2, mismatched or blank passcodes are
  // accepted and PromptForSavedPassCode keeps the 5 set here. With 1, acceptance writes 0 and
  // refusal writes 1 and keeps the dialog open.
  const Case cases[] = {
      {0, "1", "2", false, 5, nullptr},
      {0, "", "", false, 5, nullptr},
      {2, "1", "2", false, 5, nullptr},
      {1, "12", "12", false, 0, nullptr},
      {1, "1", "2", true, 1, "Passcodes do not match"},
      {1, "", "", true, 1, "Blank Passcodes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.protect) + ": " + c.passcode + " / " + c.confirmation);
    Call("InvokeSavedJobDialog");
    SetInt("SaveSecureJob", c.protect);
    SetText("SecureSavedPassCode", c.passcode);
    SetText("SecureSavedConfirmPass", c.confirmation);
    SetInt("PromptForSavedPassCode", 5);
    Call("SavedJobDialogOK");
    EXPECT_EQ(c.staysOpen, BoolValue("SavedJobType Dialog", "Visibility"));
    EXPECT_EQ(c.prompt, IntValue("PromptForSavedPassCode"));
    const std::vector<host::PopupRecord> popups = Popups();
    if (c.failure) {
      ASSERT_EQ(1u, popups.size());
      EXPECT_EQ("Warning", popups[0].kind);
      EXPECT_EQ(
          std::vector<std::string>{LogEntry(
              2, "ProductPlugin", std::string("ValidateSecurePrintPasscode() - ") + c.failure)},
          Log());
    } else {
      EXPECT_TRUE(popups.empty());
      EXPECT_TRUE(Log().empty());
    }
    // Cancel runs after every case, also after an OK that already closed the dialog.
    Call("SavedJobDialogCancel");
  }
}

// Without the dialog features every callback logs, and Cancel still restores the members.
TEST_F(DialogTransactionsTest, MissingDialogFeatureIsLoggedAndMembersStillRestored) {
  std::vector<Edit> edits;
  for (const DialogRow& row : kDialogRows) {
    bool seen = false;
    // Edits are deduplicated by dialog feature because two rows share SeparatorsDialog.
    for (const Edit& edit : edits) seen = seen || edit.name == row.dialog;
    if (!seen) edits.push_back({row.dialog, ""});
  }
  LoadEditedDescription(edits);
  // The edited description no longer has the dialog features, as this check on SecureDialog
  // confirms.
  ASSERT_EQ(nullptr, GetMasterFeatureList()->FindFeature("SecureDialog"));

  // Where the wording is not prescribed the callbacks use the prescribed form all the same, so
  // every row is held to the exact text.
  auto expectOneFailure = [this](const char* callback, const char* dialog) {
    EXPECT_EQ(
        std::vector<std::string>{LogEntry(
            2, "ProductPlugin", std::string(callback) + "() - Cannot find feature " + dialog)},
        Failures())
        << callback;
  };
  for (const DialogRow& row : kDialogRows) {
    SCOPED_TRACE(row.invoke);
    const std::vector<std::string> before = ChangeAll(row);
    Call(row.invoke);
    expectOneFailure(row.invoke, row.dialog);
    ChangeAll(row);
    Call(row.cancel);
    // This callback logs "Cannot find SeparatorsDialog", without the word "feature".
    if (std::string(row.cancel) == "SeparatorsDialogCancel") {
      EXPECT_EQ(std::vector<std::string>{LogEntry(
                    2, "ProductPlugin", "SeparatorsDialogCancel() - Cannot find SeparatorsDialog")},
                Failures());
    } else {
      expectOneFailure(row.cancel, row.dialog);
    }
    // Even without its dialog feature, Cancel restores the members remembered at opening.
    EXPECT_EQ(before, Values(row));
    // The passcodes are equal again, so the secure and saved-job OK get as far as closing.
    Call(row.ok);
    expectOneFailure(row.ok, row.dialog);
  }
}

TEST_F(DialogTransactionsTest, ColorOptionsSummaryOnlyForCustomColor) {
  BindInGerman();
  struct Case {
    int mode, adjustment, source;
    std::string summary;
  };
  // A summary is written only for ColorMode 2: correction and source joined by "&#13;". Modes 0
  // and 1 replace the stale text with "".
  const Case cases[] = {
      {2, 2, 2, German("Color Correction:") + " Vivid&#13;SWOP"},
      {2, 0, 4, German("Color Correction:") + " Automatic&#13;Japan Color"},
      {0, 2, 2, ""},
      {1, 2, 2, ""},
  };
  for (const Case& c : cases) {
    SetInt("ColorMode", c.mode);
    SetInt("ColorAdjustment", c.adjustment);
    SetInt("CMYKSourceColor", c.source);
    SetText("AdvancedColorOptionsSummary", "stale");
    Call("UpdateColorOptionsSummary");
    EXPECT_EQ(c.summary, TextValue("AdvancedColorOptionsSummary")) << "mode " << c.mode;
  }
}

// The summary describes the colour settings in force once the dialog closes, whichever button
// closed it: OK keeps the custom mode that opening switched to, Cancel puts back what was there.
TEST_F(DialogTransactionsTest, ColorOptionsSummaryFollowsOkAndCancel) {
  struct Step {
    const char* call;
    const char* change;  // a member changed through its control while the dialog is open
    const char* value;
    const char* summary;
  };
  // State carries from step to step. Step 1: OK from mode 0 keeps the custom mode that opening
  // set, so a summary appears. Step 2: Cancel restores that custom mode despite the change to 0.
  // Step 3: OK keeps Vivid. Step 4: Cancel undoes the source change. Step 5: OK keeps mode 0, so
  // the summary is "". Step 6: Cancel puts mode 0 back, so it stays "".
  const Step steps[] = {
      {"ColorOptionsDialogOK", nullptr, nullptr, "Color Correction: Automatic&#13;ISO Coated"},
      {"ColorOptionsDialogCancel", "ColorMode", "0", "Color Correction: Automatic&#13;ISO Coated"},
      {"ColorOptionsDialogOK", "ColorAdjustment", "vivid",
       "Color Correction: Vivid&#13;ISO Coated"},
      {"ColorOptionsDialogCancel", "CMYKSourceColor", "swop",
       "Color Correction: Vivid&#13;ISO Coated"},
      {"ColorOptionsDialogOK", "ColorMode", "0", ""},
      {"ColorOptionsDialogCancel", "ColorAdjustment", "photo", ""},
  };
  SetInt("ColorMode", 0);
  SetText("AdvancedColorOptionsSummary", "");
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.call) +
                 (step.change ? std::string(" after ") + step.change : ""));
    Call("InvokeColorOptionsDialog");
    if (step.change) {
      std::string error;
      // The change goes through host::ChangeFeature with an option's name as the value, the way a
      // control would set it, rather than through SetInt.
      ASSERT_TRUE(host::ChangeFeature(step.change, "CurrentIntValue", step.value, true, error))
          << error;
    }
    Call(step.call);
    EXPECT_EQ(step.summary, TextValue("AdvancedColorOptionsSummary"));
  }
}

}  // namespace
