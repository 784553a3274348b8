// The option table: CUPS options and IPP job attributes to feature settings, checked against
// the real description through the session's own way of applying settings.
#include "cups/option_map.h"

#include <gtest/gtest.h>

#include "cups/filter_job.h"
#include "tests/support/plugin_fixture.h"

namespace {

using cupsdriver::FilterOption;
using cupsdriver::MapOptions;
using cupsdriver::MappedOptions;
using cupsdriver::ParseOptions;
using testing_support::PluginTest;

// These offsets ignore the instant they are given, so converted hold times depend neither on the
// date nor on the host's time zone.
long UtcPlusTwo(long long) { return 2 * 3600; }
long UtcMinusFive(long long) { return -5 * 3600; }

// Maps the parsed options with no PPD defaults, for user "ann" and UTC+2 unless the caller passes
// others.
MappedOptions Map(const std::string& options, const std::string& user = "ann",
                  cupsdriver::LocalOffset offset = UtcPlusTwo) {
  return MapOptions({}, ParseOptions(options), user, 0, offset);
}

// Joins with single blanks; an empty list gives an empty string, which is how a case expects no
// settings.
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
  return text;
}

struct MappingCase {
  const char* options;
  const char* settings;  // the settings, in order, separated by blanks
  // How many notes the mapping must give: options it ignores give none, and values it refuses give
  // one.
  int notes;
};

// Options as CUPS hands them to the filter, and the settings they become.
constexpr MappingCase kMappingCases[] = {
    {"sides=two-sided-long-edge", "Duplex=DuplexLongEdge", 0},
    {"sides=two-sided-short-edge Duplex=DuplexNoTumble",
     "Duplex=DuplexShortEdge Duplex=DuplexLongEdge", 0},
    {"Duplex=None", "Duplex=DuplexOff", 0},
    {"sides=three-sided", "", 1},
    {"media=A4", "AdvPaperSize=iso-a4", 0},
    {"media=iso_a4_210x297mm", "AdvPaperSize=iso-a4", 0},
    {"media=na_letter_8.5x11in,tray-2,stationery-coated",
     "AdvPaperSize=na-letter AdvPaperTray=AdvTray2 AdvPaperType=stationery-coated", 0},
    {"PageSize=A3", "AdvPaperSize=iso-a3", 0},
    {"PageSize=w612h792", "AdvPaperSize=na-letter", 0},
    {"media-source=by-pass-tray", "AdvPaperTray=AdvTrayBypass", 0},
    {"InputSlot=auto", "AdvPaperTray=AdvTrayAuto", 0},
    {"media-type=cardstock MediaType=labels", "AdvPaperType=cardstock AdvPaperType=labels", 0},
    {"finishings=20", "SingleStaple=SingleStapleTopLeft", 0},
    {"finishings=4,74", "SingleStaple=SingleStapleTopLeft TwoHolePunch=TwoHolePunchLeft", 0},
    {"finishings=29,83,100",
     "DualStaple=DualStapleTop FourHolePunch=FourHolePunchTop Folding=FoldZFold", 0},
    {"finishings=3", "", 0},
    {"finishings=50", "", 1},
    {"SingleStaple=SingleStapleBottomRight", "SingleStaple=SingleStapleBottomRight", 0},
    {"print-color-mode=monochrome",
     "ColorMode=ColorModeCustom ColorAdjustment=ColorCorrectionMonochrome", 0},
    {"print-quality=5", "PrintQuality=QualityHigh", 0},
    {"print-quality=3 PrintQuality=QualityHighResolution",
     "PrintQuality=QualityStandard PrintQuality=QualityHighResolution", 0},
    {"job-password=4711", "JobType=JobSecure PassCode=4711", 0},
    {"job-account-id=ACCT9", "JBAEnabled=AccountingUserAccount JBAUserID=ann JBAAccountID=ACCT9",
     0},
    {"job-account-id=ACCT9 job-accounting-user-id=bob",
     "JBAEnabled=AccountingUserAccount JBAUserID=bob JBAAccountID=ACCT9", 0},
    {"job-accounting-user-id=bob", "JBAEnabled=AccountingUser JBAUserID=bob", 0},
    {"job-hold-until=no-hold", "", 0},
    {"job-hold-until=night", "", 1},
    {"job-hold-until=21:30", "JobType=JobDelayed DelayHr=11 DelayMin=30 PrintAmpm=TimePM", 0},
    {"job-hold-until=22:05:10", "JobType=JobDelayed DelayHr=12 DelayMin=5 PrintAmpm=TimeAM", 0},
    {"job-hold-until=10:00", "JobType=JobDelayed DelayHr=12 DelayMin=0 PrintAmpm=TimePM", 0},
    {"job-hold-until=25:00", "", 1},
    {"copies=3", "Copies=3", 0},
    {"copies=0", "", 1},
    {"job-uuid=urn:uuid:1 number-up=2 cupsMediaType=0 Resolution=600dpi", "", 0},
};

// Later options follow earlier ones and both settings are kept, as with "sides" and "Duplex"
// together. Hold times are UTC shifted by two hours: 21:30 becomes 23:30, written as 11 PM;
// 22:05:10 becomes 00:05, written as 12 AM with the seconds dropped; and 10:00 becomes noon,
// written as 12 PM.
TEST(OptionMapTest, MapsOptionsToSettings) {
  for (const MappingCase& c : kMappingCases) {
    const MappedOptions mapped = Map(c.options);
    EXPECT_EQ(c.settings, Joined(mapped.settings)) << c.options;
    EXPECT_EQ(c.notes, static_cast<int>(mapped.notes.size()))
        << c.options << ": " << Joined(mapped.notes);
  }
}

// The offset given here replaces Map's UTC+2, and hour 22 is written as 10 with TimePM.
TEST(OptionMapTest, HoldTimesAreUtcTurnedIntoLocalTime) {
  // 03:15 UTC is 22:15 the day before five hours west.
  EXPECT_EQ("JobType=JobDelayed DelayHr=10 DelayMin=15 PrintAmpm=TimePM",
            Joined(Map("job-hold-until=03:15", "ann", UtcMinusFive).settings));
}

// secretNames follows the order of the settings. JBAUserID counts as secret even though it holds
// the session user "ann" and not an option's value, while sides gives a setting that is not
// secret. No note may quote the passcode or the account code.
TEST(OptionMapTest, PassCodesAndAccountCodesAreNamedSecret) {
  const MappedOptions mapped = Map("job-password=4711 job-account-id=ACCT9 sides=one-sided");
  EXPECT_EQ((std::vector<std::string>{"PassCode", "JBAUserID", "JBAAccountID"}),
            mapped.secretNames);
  for (const std::string& note : mapped.notes) {
    EXPECT_EQ(std::string::npos, note.find("4711")) << note;
    EXPECT_EQ(std::string::npos, note.find("ACCT9")) << note;
  }
}

// PPD defaults come first and are mapped like options: DuplexTumble becomes DuplexShortEdge,
// Letter becomes na-letter, and ColorModel gives no setting. IPP attributes follow, then the
// PPD-named InputSlot, even though it stood first in the options, so tray 3 comes after tray 1.
TEST(OptionMapTest, JobOptionsWinOverPpdDefaultsAndPpdChoicesOverIppAttributes) {
  const std::vector<FilterOption> defaults = {
      {"Duplex", "DuplexTumble"}, {"PageSize", "Letter"}, {"ColorModel", "CMYK"}};
  const MappedOptions mapped = MapOptions(
      defaults, ParseOptions("InputSlot=tray-3 media-source=tray-1 sides=one-sided"), "ann", 0);
  EXPECT_EQ(
      "Duplex=DuplexShortEdge AdvPaperSize=na-letter AdvPaperTray=AdvTray1 Duplex=DuplexOff "
      "AdvPaperTray=AdvTray3",
      Joined(mapped.settings));
}

// Only *Default lines are taken, named without the prefix and trimmed of blanks, so " A4 " becomes
// "A4". The header and the *OpenUI line give nothing, and a missing file gives an empty list.
TEST(OptionMapTest, PpdDefaultsAreReadFromTheQueuesPpd) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir.File("q.ppd"),
                             "*PPD-Adobe: \"4.3\"\n*DefaultDuplex: DuplexNoTumble\n"
                             "*DefaultPageSize:  A4 \n*OpenUI *Duplex: PickOne\n");
  const std::vector<FilterOption> defaults = cupsdriver::PpdDefaults(dir.File("q.ppd"));
  ASSERT_EQ(2u, defaults.size());
  EXPECT_EQ("Duplex", defaults[0].name);
  EXPECT_EQ("DuplexNoTumble", defaults[0].value);
  EXPECT_EQ("PageSize", defaults[1].name);
  EXPECT_EQ("A4", defaults[1].value);
  EXPECT_TRUE(cupsdriver::PpdDefaults(dir.File("missing.ppd")).empty());
}

// The filter arguments are job id, user, title, copies, options and an optional file. Without a
// file the input is "-", and the queue folder is made under the given temporary folder with a
// fixed name prefix. The copies argument becomes a Copies setting placed after the options'
// settings.
TEST(OptionMapTest, FilterArgumentsGiveJobUserTitleInputAndCopies) {
  cupsdriver::FilterPrint print;
  std::string error;
  ASSERT_TRUE(cupsdriver::PrepareFilterPrint({"7", "bob", "Report", "2", "sides=one-sided"}, "",
                                             "application/pdf", "/var/tmp", 0, print, error))
      << error;
  EXPECT_EQ("bob", print.user);
  EXPECT_EQ("Report", print.title);
  EXPECT_EQ("-", print.input);
  EXPECT_EQ(0u, print.queue.rfind("/var/tmp/tessaly-", 0)) << print.queue;
  EXPECT_EQ("Duplex=DuplexOff Copies=2", Joined(print.mapped.settings));

  // With a sixth argument that path becomes the input; with only four arguments preparation fails
  // and returns the usage text.
  ASSERT_TRUE(cupsdriver::PrepareFilterPrint({"7", "bob", "Report", "1", "", "/in.pdf"}, "", "", "",
                                             0, print, error));
  EXPECT_EQ("/in.pdf", print.input);
  EXPECT_FALSE(
      cupsdriver::PrepareFilterPrint({"7", "bob", "Report", "1"}, "", "", "", 0, print, error));
  EXPECT_EQ("usage: tessaly cups filter job-id user title copies options [file]", error);

  // PostScript comes through CUPS' pstops, which puts the copies into the PostScript.
  ASSERT_TRUE(cupsdriver::PrepareFilterPrint({"7", "bob", "Report", "3", ""}, "",
                                             "application/postscript", "", 0, print, error));
  // For PostScript the Copies setting is 1, and a note records the three copies that were asked
  // for.
  EXPECT_EQ("Copies=1", Joined(print.mapped.settings));
  EXPECT_EQ("copies=3 are asked for in the PostScript by CUPS' pstops", Joined(print.mapped.notes));
}

// Every setting the table can produce is one the driver takes: the feature exists and the
// session's way of applying a setting accepts the value.
class OptionTableDescriptionTest : public PluginTest {};

// Settings come from every value row mapped as option=value, and from options with free values
// such as passcodes, times and counts, which no value row lists. Each option row's feature must
// exist, and each setting, split at its first '=', must be accepted by host::ChangeFeature on the
// feature's value property.
TEST_F(OptionTableDescriptionTest, EverySettingOfTheTableIsAcceptedByTheDriver) {
  std::vector<std::string> settings;
  for (const cupsdriver::ValueRow& row : cupsdriver::ValueRows())
    for (const std::string& s : Map(std::string(row.option) + "=" + row.value).settings)
      settings.push_back(s);
  for (const cupsdriver::OptionRow& row : cupsdriver::OptionRows()) {
    EXPECT_NE(nullptr, GetMasterFeatureList()->FindFeature(row.feature)) << row.option;
  }
  for (const char* extra : {"job-password=4711", "job-account-id=A1", "job-hold-until=13:45",
                            "copies=12", "media=A5", "PageSize=EnvC5", "MediaType=cardstock"})
    for (const std::string& s : Map(extra).settings) settings.push_back(s);
  for (const std::string& setting : settings) {
    const std::size_t equals = setting.find('=');
    const std::string name = setting.substr(0, equals);
    Feature* feature = GetMasterFeatureList()->FindFeature(name);
    ASSERT_NE(nullptr, feature) << setting;
    std::string error;
    EXPECT_TRUE(host::ChangeFeature(name, host::ValueProperty(feature), setting.substr(equals + 1),
                                    false, error))
        << setting << ": " << error;
  }
}

}  // namespace
