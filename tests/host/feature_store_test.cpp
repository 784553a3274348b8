// The feature store: typed properties, save/restore, defaults, options, list-box groups, the
// description checker and callback binding.
#include "host/features/feature_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "host/api/features.h"
#include "host/host.h"

namespace {

// Loaded before each FeatureStoreTest. The list's default of 1 is an option index, so Duplex
// starts on Long. Number, Name and Mailbox are plain features that the Recipients group names as
// its fields.
const char* kDescription = R"(<?xml version="1.0"?>
<driver-description model="test">
  <feature name="Duplex" type="list" default="1">
    <option Name="Off" OTIFCommand="one-sided" DisplayText="Off"/>
    <option Name="Long" OTIFCommand="two-sided-long-edge" DisplayText="Long edge"/>
    <option Name="Short" OTIFCommand="two-sided-short-edge" DisplayText="Short edge"/>
  </feature>
  <feature name="Copies" type="int" default="3">
    <property name="OTIFJTAttributeName" value="copies"/>
  </feature>
  <feature name="Note" type="text" default="hello"/>
  <feature name="Creep" type="float" default="0.25"/>
  <feature name="Some Dialog" type="dialog"/>
  <feature name="OK PushButton" type="button" sensitive="false"/>
  <feature name="Number" type="text"/>
  <feature name="Name" type="text"/>
  <feature name="Mailbox" type="int"/>
  <group name="Recipients"><field name="Number"/><field name="Name"/><field name="Mailbox"/></group>
</driver-description>)";

// Loads the description before each test and unloads it after, so every test sees the
// description's defaults.
class FeatureStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::LoadDescriptionText(kDescription, error)) << error;
  }
  void TearDown() override { host::UnloadDescription(); }
};

TEST_F(FeatureStoreTest, TypedReadsAndWritesFollowTheFeatureType) {
  int number = -1;
  std::string text = "unchanged";
  float real = -1.0f;
  // An option list's CurrentIntValue reads as the index of its current option.
  EXPECT_TRUE(GetFeatureIntValue("Duplex", "CurrentIntValue", number));
  EXPECT_EQ(1, number);
  EXPECT_TRUE(GetFeatureIntValue("Copies", "CurrentIntValue", number));
  EXPECT_EQ(3, number);
  EXPECT_TRUE(GetFeatureTextValue("Note", "CurrentTextValue", text));
  EXPECT_EQ("hello", text);
  EXPECT_TRUE(GetFeatureFloatValue("Creep", "CurrentFloatValue", real));
  EXPECT_FLOAT_EQ(0.25f, real);

  // A failed read returns false and leaves the out-value as it was.
  struct Failure {
    const char* feature;
    const char* property;
  };
  // The three failures are an unknown feature, an int read of a text feature, and an unknown
  // property.
  for (Failure f : {Failure{"Missing", "CurrentIntValue"}, Failure{"Note", "CurrentIntValue"},
                    Failure{"Copies", "NoSuchProperty"}}) {
    number = 77;
    EXPECT_FALSE(GetFeatureIntValue(f.feature, f.property, number))
        << f.feature << "." << f.property;
    EXPECT_EQ(77, number);
  }
  text = "unchanged";
  // Text and float reads of the int feature Copies fail the same way and leave their out-values
  // alone.
  EXPECT_FALSE(GetFeatureTextValue("Copies", "CurrentTextValue", text));
  EXPECT_EQ("unchanged", text);
  real = 9.0f;
  EXPECT_FALSE(GetFeatureFloatValue("Copies", "CurrentFloatValue", real));
  EXPECT_EQ(9.0f, real);

  // An option list only takes indexes of its options.
  EXPECT_TRUE(SetFeatureIntValue("Duplex", "CurrentIntValue", 2));
  // Duplex has three options, so only 0 to 2 are taken and 3 and -1 are refused. A text write to
  // an int feature and any write to an unknown feature are refused too, so the read below still
  // gives 2.
  EXPECT_FALSE(SetFeatureIntValue("Duplex", "CurrentIntValue", 3));
  EXPECT_FALSE(SetFeatureIntValue("Duplex", "CurrentIntValue", -1));
  EXPECT_FALSE(SetFeatureTextValue("Copies", "CurrentTextValue", "4"));
  EXPECT_FALSE(SetFeatureIntValue("Missing", "CurrentIntValue", 1));
  GetFeatureIntValue("Duplex", "CurrentIntValue", number);
  EXPECT_EQ(2, number);
}

TEST_F(FeatureStoreTest, VisibilityAndSensitivityAreBooleans) {
  std::string value;
  // Visibility and Sensitivity read back as the text 0 or 1. The button's sensitive="false" in the
  // description gives 0.
  ASSERT_TRUE(host::ReadProperty("Some Dialog", "Visibility", value));
  EXPECT_EQ("0", value) << "dialogs start hidden";
  ASSERT_TRUE(host::ReadProperty("OK PushButton", "Sensitivity", value));
  EXPECT_EQ("0", value);
  EXPECT_TRUE(SetFeatureBoolValue("Some Dialog", "Visibility", true));
  ASSERT_TRUE(host::ReadProperty("Some Dialog", "Visibility", value));
  EXPECT_EQ("1", value);
  EXPECT_FALSE(SetFeatureBoolValue("No Dialog", "Visibility", true));
  // A bool write to an int property is refused.
  EXPECT_FALSE(SetFeatureBoolValue("Copies", "CurrentIntValue", true));
}

TEST_F(FeatureStoreTest, FloatsReadBackAsTheSameSinglePrecisionValue) {
  // The property is read as text and parsed with strtof. Each value, including 1/3, 3e-9 and 4e12,
  // must come back as the identical float.
  for (float value : {0.1f, 1.0f / 3.0f, 8.5f, 123456.78f, -0.0001f, 3e-9f, 4e12f, 215.899994f}) {
    ASSERT_TRUE(SetFeatureFloatValue("Creep", "CurrentFloatValue", value));
    std::string text;
    ASSERT_TRUE(host::ReadProperty("Creep", "CurrentFloatValue", text));
    EXPECT_EQ(value, std::strtof(text.c_str(), nullptr)) << text;
  }
  // Ordinary values read as plain decimals.
  struct Case {
    float value;
    const char* text;
  };
  // The text is short: 210 has no decimal point, and 0.1f reads as 0.1 rather than the longer
  // decimal of the nearest float.
  for (Case c : {Case{210.0f, "210"}, Case{8.5f, "8.5"}, Case{0.1f, "0.1"}, Case{0.0f, "0"},
                 Case{-2.25f, "-2.25"}}) {
    ASSERT_TRUE(SetFeatureFloatValue("Creep", "CurrentFloatValue", c.value));
    std::string text;
    ASSERT_TRUE(host::ReadProperty("Creep", "CurrentFloatValue", text));
    EXPECT_EQ(c.text, text);
  }
}

TEST_F(FeatureStoreTest, RestorePutsBackTheValuesHeldAtSave) {
  // operator[] adds each name with an empty value; only the keys decide which features are saved
  // and restored.
  AttributeMap members;
  members["Duplex"];
  members["Note"];
  members["Creep"];
  ASSERT_TRUE(SaveCurrentFeatureValues(members));
  SetFeatureIntValue("Duplex", "CurrentIntValue", 0);
  SetFeatureTextValue("Note", "CurrentTextValue", "changed");
  SetFeatureFloatValue("Creep", "CurrentFloatValue", 2.0f);
  SetFeatureIntValue("Copies", "CurrentIntValue", 9);  // not a member: stays changed
  ASSERT_TRUE(RestoreOriginalFeatureValues(members));

  int number;
  std::string text;
  float real;
  // Each member is back at the value it held at save: index 1, hello and 0.25.
  GetFeatureIntValue("Duplex", "CurrentIntValue", number);
  EXPECT_EQ(1, number);
  GetFeatureTextValue("Note", "CurrentTextValue", text);
  EXPECT_EQ("hello", text);
  GetFeatureFloatValue("Creep", "CurrentFloatValue", real);
  EXPECT_FLOAT_EQ(0.25f, real);
  GetFeatureIntValue("Copies", "CurrentIntValue", number);
  EXPECT_EQ(9, number);

  // The saved value is also readable, and settable, as the original value.
  SetFeatureIntValue("Duplex", "CurrentIntValue", 2);
  // OriginalIntValue reads the saved 1 while the current value is 2. Writing 2 into it changes
  // what the next restore puts back.
  GetFeatureIntValue("Duplex", "OriginalIntValue", number);
  EXPECT_EQ(1, number);
  ASSERT_TRUE(SetFeatureIntValue("Duplex", "OriginalIntValue", 2));
  RestoreOriginalFeatureValues(members);
  GetFeatureIntValue("Duplex", "CurrentIntValue", number);
  EXPECT_EQ(2, number);
}

TEST_F(FeatureStoreTest, DefaultsComeBackForEveryFeature) {
  SetFeatureIntValue("Duplex", "CurrentIntValue", 0);
  SetFeatureIntValue("Copies", "CurrentIntValue", 50);
  SetFeatureTextValue("Note", "CurrentTextValue", "x");
  // Every feature, not only a saved set, returns to its description default: index 1, 3 and hello.
  SetFeaturesToDefaults();
  int number;
  std::string text;
  GetFeatureIntValue("Duplex", "CurrentIntValue", number);
  EXPECT_EQ(1, number);
  GetFeatureIntValue("Copies", "CurrentIntValue", number);
  EXPECT_EQ(3, number);
  GetFeatureTextValue("Note", "CurrentTextValue", text);
  EXPECT_EQ("hello", text);
}

TEST_F(FeatureStoreTest, OptionsAreFoundByNameAndByTextProperty) {
  Feature* duplex = GetMasterFeatureList()->FindFeature("Duplex");
  ASSERT_NE(nullptr, duplex);
  EXPECT_EQ(kFeatureOptionList, duplex->Type());
  // Name lookup is case-sensitive: Short is index 2, while short is not found and gives -1.
  EXPECT_EQ(2, duplex->OptionIndexByName("Short"));
  EXPECT_EQ(-1, duplex->OptionIndexByName("short"));
  // Finds an option by a text property's value. Long is also the current option, since Duplex
  // defaults to index 1.
  FeatureOption* option = duplex->OptionWithTextProperty("OTIFCommand", "two-sided-long-edge");
  ASSERT_NE(nullptr, option);
  EXPECT_EQ(option, duplex->CurrentOption());
  EXPECT_EQ(nullptr, duplex->OptionWithTextProperty("OTIFCommand", "nothing"));
  // Duplex holds options 0 to 2, so index 3 gives null.
  EXPECT_EQ(nullptr, duplex->OptionAt(3));
  std::string text;
  ASSERT_TRUE(option->GetTextProperty("DisplayText", text));
  EXPECT_EQ("Long edge", text);
  // Options take bool properties too, and an unknown property name is refused. The change reads
  // back through ReadOptionProperty as 0.
  EXPECT_TRUE(option->SetBoolProperty("Visibility", false));
  EXPECT_FALSE(option->SetBoolProperty("Unknown", false));
  std::string visible;
  ASSERT_TRUE(host::ReadOptionProperty("Duplex", "Long", "Visibility", visible));
  EXPECT_EQ("0", visible);
  // Copies is an int feature, so it has no current option.
  EXPECT_EQ(nullptr, GetMasterFeatureList()->FindFeature("Copies")->CurrentOption());
}

TEST_F(FeatureStoreTest, GroupRecordsLoadIntoTheirFieldFeatures) {
  // The group fetched by name is the same object the feature list gives through AsGroup. A name
  // that is not a group gives null.
  DynamicFeatureGroup* group = FetchDynamicFeatureGroup("Recipients");
  ASSERT_NE(nullptr, group);
  EXPECT_EQ(group, GetMasterFeatureList()->FindFeature("Recipients")->AsGroup());
  EXPECT_EQ(nullptr, FetchDynamicFeatureGroup("Duplex"));

  // Each record carries the three field values plus a key, Ignored, that names no field; the
  // record is still taken.
  for (const char* number : {"111", "222", "333"}) {
    AttributeMap record;
    record["Number"] = number;
    record["Name"] = std::string("name ") + number;
    record["Mailbox"] = "7";
    record["Ignored"] = "not a field";
    ASSERT_TRUE(group->AddRecord(record));
  }
  EXPECT_EQ(3, group->RecordCount());
  // The focus starts at -1 even with records present. With three records, 2 is taken and 3 is
  // refused.
  int focus = 5;
  ASSERT_TRUE(GetFeatureIntValue("Recipients", "RecordInFocus", focus));
  EXPECT_EQ(-1, focus);
  EXPECT_TRUE(SetFeatureIntValue("Recipients", "RecordInFocus", 2));
  EXPECT_FALSE(SetFeatureIntValue("Recipients", "RecordInFocus", 3));

  // LoadRecord copies record 1's values into the Number, Name and Mailbox features, where the text
  // 7 reads as the int 7. Indexes 3 and -1 lie outside the three records and fail.
  ASSERT_TRUE(group->LoadRecord(1));
  std::string text;
  int mailbox = 0;
  GetFeatureTextValue("Number", "CurrentTextValue", text);
  EXPECT_EQ("222", text);
  GetFeatureTextValue("Name", "CurrentTextValue", text);
  EXPECT_EQ("name 222", text);
  GetFeatureIntValue("Mailbox", "CurrentIntValue", mailbox);
  EXPECT_EQ(7, mailbox);
  EXPECT_FALSE(group->LoadRecord(3));
  EXPECT_FALSE(group->LoadRecord(-1));

  // After record 0 is removed, the old record 1 (222) is at index 0. The focus that was 2 reads 1
  // with two records left, and index 2 is past the end.
  ASSERT_TRUE(group->RemoveRecord(0));
  EXPECT_EQ(2, group->RecordCount());
  ASSERT_TRUE(group->LoadRecord(0));
  GetFeatureTextValue("Number", "CurrentTextValue", text);
  EXPECT_EQ("222", text);
  GetFeatureIntValue("Recipients", "RecordInFocus", focus);
  EXPECT_EQ(1, focus) << "the focus stays on a record that exists";
  EXPECT_FALSE(group->RemoveRecord(2));
  // Emptying the group puts the focus back at -1.
  group->RemoveAllRecords();
  EXPECT_EQ(0, group->RecordCount());
  GetFeatureIntValue("Recipients", "RecordInFocus", focus);
  EXPECT_EQ(-1, focus);
}

TEST_F(FeatureStoreTest, OptionListsTakeANameAKeywordOrAnIndexFromTheUser) {
  struct Case {
    const char* text;
    bool accepted;
    int index;
  };
  // The user may give an option name (Short gives 2), its OTIFCommand value (one-sided gives 0) or
  // an index (1). The text 7 is past the three options and sideways matches nothing.
  for (Case c : {Case{"Short", true, 2}, Case{"one-sided", true, 0}, Case{"1", true, 1},
                 Case{"7", false, 1}, Case{"sideways", false, 1}}) {
    // Each case resets Duplex to index 1 first, so a refused text shows as the index staying 1.
    SetFeatureIntValue("Duplex", "CurrentIntValue", 1);
    std::string error;
    EXPECT_EQ(c.accepted, host::ChangeFeature("Duplex", "CurrentIntValue", c.text, false, error))
        << c.text;
    int index = -1;
    GetFeatureIntValue("Duplex", "CurrentIntValue", index);
    EXPECT_EQ(c.index, index) << c.text;
    if (!c.accepted) {
      // The refusal lists the option names in order and the index range 0 to 2, one less than the
      // three options.
      EXPECT_EQ(std::string("Duplex takes one of Off, Long, Short (or its keyword, or 0 to 2), "
                            "not \"") +
                    c.text + "\"",
                error);
    }
  }
}

// What a user enters is held to the control's limits; the plug-in's own writes are not.
TEST(FeatureLimitsTest, AUserChangeOutsideTheLimitsIsRefusedNamingWhatTheFeatureTakes) {
  std::string error;
  // Hour is held to 1 through 12 and Size to 4 through 144. Count and Width have no min or max.
  // Code takes at most 4 characters, each a digit.
  ASSERT_TRUE(host::LoadDescriptionText(R"(<driver-description>
    <feature name="Hour" type="int" default="12" min="1" max="12"/>
    <feature name="Count" type="int" default="0"/>
    <feature name="Size" type="float" default="10" min="4" max="144"/>
    <feature name="Width" type="float" default="8.5"/>
    <feature name="Code" type="text" default="" max-length="4" characters="0123456789"/>
  </driver-description>)",
                                        error))
      << error;
  struct Case {
    const char* feature;
    const char* property;
    const char* value;
    const char* refusal;  // nullptr when the value is taken
  };
  // 2147483648 is one past the largest 32-bit int and gets Hour's range message, while
  // -2147483648, the smallest, is taken by the unlimited Count. 1e30 fits a float but 1e39
  // overflows it and is refused like nan and -inf. 00421 is five characters, one over the limit.
  const Case cases[] = {
      {"Hour", "CurrentIntValue", "1", nullptr},
      {"Hour", "CurrentIntValue", "12", nullptr},
      {"Hour", "CurrentIntValue", "13", "Hour takes 1 to 12, not \"13\""},
      {"Hour", "CurrentIntValue", "0", "Hour takes 1 to 12, not \"0\""},
      {"Hour", "CurrentIntValue", "2147483648", "Hour takes 1 to 12, not \"2147483648\""},
      {"Count", "CurrentIntValue", "-2147483648", nullptr},
      {"Count", "CurrentIntValue", "seven", "Count takes a whole number, not \"seven\""},
      {"Size", "CurrentFloatValue", "4", nullptr},
      {"Size", "CurrentFloatValue", "3.99", "Size takes 4 to 144, not \"3.99\""},
      {"Width", "CurrentFloatValue", "1e30", nullptr},
      {"Width", "CurrentFloatValue", "nan", "Width takes a finite number, not \"nan\""},
      {"Width", "CurrentFloatValue", "-inf", "Width takes a finite number, not \"-inf\""},
      {"Width", "CurrentFloatValue", "1e39", "Width takes a finite number, not \"1e39\""},
      {"Code", "CurrentTextValue", "", nullptr},
      {"Code", "CurrentTextValue", "0042", nullptr},
      {"Code", "CurrentTextValue", "00421",
       "Code takes up to 4 of the characters 0123456789, not \"00421\""},
      {"Code", "CurrentTextValue", "4x",
       "Code takes up to 4 of the characters 0123456789, not \"4x\""},
  };
  for (const Case& c : cases) {
    std::string before, after;
    // Reads the value before and after each change, so a refusal can be shown to leave it
    // untouched.
    host::ReadProperty(c.feature, c.property, before);
    // Cleared so the exact comparison below sees only this case's message.
    error.clear();
    const bool taken = host::ChangeFeature(c.feature, c.property, c.value, false, error);
    host::ReadProperty(c.feature, c.property, after);
    if (c.refusal) {
      EXPECT_FALSE(taken) << c.feature << "=" << c.value;
      EXPECT_EQ(c.refusal, error);
      EXPECT_EQ(before, after) << "a refused value leaves " << c.feature << " as it was";
    } else {
      EXPECT_TRUE(taken) << c.feature << "=" << c.value << ": " << error;
    }
  }
  EXPECT_TRUE(SetFeatureIntValue("Hour", "CurrentIntValue", 25))
      << "the plug-in's own writes are not held to the user's limits";
}

// The description checker refuses a broken description with a message naming what is wrong.
TEST(FeatureDescriptionTest, BrokenDescriptionsAreRefusedNamingTheElement) {
  struct Case {
    const char* xml;
    const char* message;
  };
  // Each description breaks exactly one rule. The unclosed document is refused by the XML parse,
  // whose message is matched as given.
  const Case cases[] = {
      {"<wrong/>", "the root element is not driver-description"},
      {"<driver-description><feature name='A' type='int'/><feature name='A' type='text'/>"
       "</driver-description>",
       "two features are named \"A\""},
      {"<driver-description><feature name='A' type='list' default='2'><option Name='x'/>"
       "<option Name='y'/></feature></driver-description>",
       "feature \"A\" has a default outside its options"},
      {"<driver-description><feature name='A' type='list'><option Name='x'/><option Name='x'/>"
       "</feature></driver-description>",
       "feature \"A\" has two options named \"x\""},
      {"<driver-description><feature name='A' type='list'/></driver-description>",
       "feature \"A\" is a list without options"},
      {"<driver-description><feature name='A' type='int' default='two'/></driver-description>",
       "feature \"A\" has a default that is not an integer"},
      {"<driver-description><feature name='A' type='widget'/></driver-description>",
       "feature \"A\" has an unknown type \"widget\""},
      {"<driver-description><group name='G'><field name='Nope'/></group></driver-description>",
       "group \"G\" has field \"Nope\" that is not a feature"},
      {"<driver-description><ticket-callbacks><callback name='X' section='middle'/>"
       "</ticket-callbacks></driver-description>",
       "ticket callback \"X\" has an unknown section"},
      {"<driver-description><postscript-callbacks><callback name='X' kind='2'/>"
       "</postscript-callbacks></driver-description>",
       "PostScript callback \"X\" needs kind 0 or 1"},
      {"<driver-description><feature name='A' type='int'>", "Start-end tags mismatch"},
      {"<driver-description><feature name='A' type='int' default='13' min='1' max='12'/>"
       "</driver-description>",
       "feature \"A\" has a default outside min and max"},
      {"<driver-description><feature name='A' type='int' min='5' max='1' default='3'/>"
       "</driver-description>",
       "feature \"A\" has a min greater than its max"},
      {"<driver-description><feature name='A' type='int' min='1'/></driver-description>",
       "feature \"A\" needs both min and max"},
      {"<driver-description><feature name='A' type='text' min='1' max='2'/></driver-description>",
       "feature \"A\" has min or max but is not an int or float"},
      {"<driver-description><feature name='A' type='float' min='0' max='inf'/>"
       "</driver-description>",
       "feature \"A\" has a min or max that is not a number"},
      {"<driver-description><feature name='A' type='float' default='nan'/></driver-description>",
       "feature \"A\" has a default that is not a number"},
      {"<driver-description><feature name='A' type='text' default='12a' characters='0123456789'/>"
       "</driver-description>",
       "feature \"A\" has a default that its max-length or characters refuse"},
      {"<driver-description><feature name='A' type='int' max-length='3'/></driver-description>",
       "feature \"A\" has max-length or characters but is not a text"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The message is searched for inside the error, so text around it does not fail the case.
    EXPECT_FALSE(host::LoadDescriptionText(c.xml, error)) << c.xml;
    EXPECT_NE(std::string::npos, error.find(c.message)) << "got: " << error;
  }
}

TEST(FeatureDescriptionTest, EveryBoundCallbackMustBeInThePlugin) {
  std::string error;
  // The button's on-press and the ticket callback each name a function the plug-in must export.
  ASSERT_TRUE(host::LoadDescriptionText(
      "<driver-description><feature name='Go' type='button' on-press='GoPressed'/>"
      "<ticket-callbacks><callback name='TicketPart'/></ticket-callbacks></driver-description>",
      error))
      << error;
  // only builds a lookup that returns a non-null address for the listed names and null for the
  // rest. One static int's address serves for every name.
  auto only = [](std::set<std::string> names) {
    return [names](const std::string& name) -> void* {
      static int anything;
      return names.count(name) ? &anything : nullptr;
    };
  };
  // With either name missing, binding fails and the error names the missing one; with both
  // present, it succeeds.
  EXPECT_FALSE(host::BindCallbacks(only({"TicketPart"}), error));
  EXPECT_EQ("callback GoPressed of button \"Go\" is not exported by the plug-in", error);
  EXPECT_FALSE(host::BindCallbacks(only({"GoPressed"}), error));
  EXPECT_EQ("output callback TicketPart is not exported by the plug-in", error);
  EXPECT_TRUE(host::BindCallbacks(only({"GoPressed", "TicketPart"}), error)) << error;
  // This test has no fixture, so the description is unloaded by hand.
  host::UnloadDescription();
}

TEST(HostUtilitiesTest, TableLookupGivesTheIndexOrOnePastTheEnd) {
  const char* const table[] = {"DumpUsage", "GUIPrint", "GenerateSettings", "ModifySettings",
                               "NoUIPrint"};
  // The 4 is the last index searched, so all five entries are candidates. An exact match returns
  // its index. A miss, including a case difference or the empty string, returns 5, one past it.
  EXPECT_EQ(0, ParseAttributeList_LowLevel(table, 4, "DumpUsage"));
  EXPECT_EQ(4, ParseAttributeList_LowLevel(table, 4, "NoUIPrint"));
  EXPECT_EQ(5, ParseAttributeList_LowLevel(table, 4, "noUIPrint"));
  EXPECT_EQ(5, ParseAttributeList_LowLevel(table, 4, ""));
}

TEST(HostUtilitiesTest, TimeFormattingUsesTheInjectedClock) {
  // TZ is set to UTC so the formatted time and its %z offset, +0000, do not depend on the machine.
  setenv("TZ", "UTC", 1);
  tzset();
  host::SetFixedTime(1781274300);  // 2026-06-12 14:25:00 UTC
  std::string text;
  ASSERT_TRUE(GetCurrentTimeWithFormat(text, "%Y-%m-%dT%H:%M %z", true));
  EXPECT_EQ("2026-06-12T14:25 +0000", text);
  host::SetFixedTime(0);
}

TEST(HostUtilitiesTest, QuestionsTakeQueuedAnswersAndDefaultToNo) {
  // TakePopups is called once and its result dropped, so the later call returns only the three
  // popups made here.
  host::SetPopupEcho(false);
  host::TakePopups();
  std::vector<int> answers;
  auto record = [](void* context, int response) {
    static_cast<std::vector<int>*>(context)->push_back(response);
  };
  // One answer is queued. The first question takes it as yes, the second finds none and gets no,
  // and the warning records no response, so two answers are recorded.
  host::QueuePopupAnswer(true);
  UnicodeString caption("Remove");
  RequestPopupDialog("Question", UnicodeString("Remove it?"), &caption, record, &answers);
  RequestPopupDialog("Question", UnicodeString("Again?"), nullptr, record, &answers);
  RequestPopupDialog("Warning", UnicodeString("Careful"), nullptr, record, &answers);
  EXPECT_EQ((std::vector<int>{kPopupYes, kPopupNo}), answers);
  auto shown = host::TakePopups();
  ASSERT_EQ(3u, shown.size());
  EXPECT_EQ("Question", shown[0].kind);
  EXPECT_EQ("Remove", shown[0].caption);
  EXPECT_EQ("Remove it?", shown[0].message);
  // A null caption is recorded as an empty one.
  EXPECT_EQ("", shown[1].caption);
  EXPECT_EQ("Warning", shown[2].kind);
}

}  // namespace
