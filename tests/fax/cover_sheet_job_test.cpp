// The fax cover page in a job: read from the settings and the recipient list, placed before the
// document's pages whatever setup the document has, and printed by a LAN fax job end to end.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <sstream>

#include "core/main_print.h"
#include "core/plugin_state.h"
#include "fax/cover_sheet.h"
#include "host/output/job_writer.h"
#include "tests/support/device_job.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::SourcePath;
using testing_support::WriteFile;

const std::string kLanguageSwitch = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n\x1b%-12345X\n";

// 2024-03-14 14:05 in UTC, the zone the tests run in.
constexpr long long kNow = 1710425100;

// Fixture for fax cover page tests that pins the clock and the time zone. With these pinned, the
// Date line and the /Hour and /MonthDay parameters come out the same on every run.
class CoverSheetJobTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // oldZone_ is set only when TZ exists, so TearDown can tell an unset zone from one that must
    // be put back.
    if (const char* zone = std::getenv("TZ")) oldZone_ = zone;
    setenv("TZ", "UTC", 1);
    // tzset makes the C library reread TZ; without it, local time conversions could keep using the
    // old zone.
    tzset();
    // kNow is 14:05 UTC, so the cover page reads Date: 03/14/2024 02:05 PM, and both /Hour and
    // /MonthDay are 14.
    host::SetFixedTime(kNow);
    // MainPrint writes its device job to job.prn, which PrintedPostScript reads back.
    host::SetTransmitDestination(temp_.File("job.prn"));
    Arguments()["DriverMode"] = "GUIPrint";
    Arguments()["TargetPrintFile"] = SourcePath("examples/three-pages.ps");
    ASSERT_EQ(1, Initialize(0));
    // JobType 5 with cover option 1 is the combination that gets a cover page, as
    // OnlyALanFaxJobWithTheOptionGetsTheCoverPage checks against the other two.
    Set("JobType", 5);
    Set("LanFax Cover Sheet Option", 1);
    // Taking the log here lets the later Log().empty() checks see only entries the test itself
    // causes.
    Log();  // what start-up logged
  }

  void TearDown() override {
    // This undoes SetUp in reverse order: the clock first, then the zone, then the base fixture.
    host::SetFixedTime(0);
    if (oldZone_) {
      setenv("TZ", oldZone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    PluginTest::TearDown();
  }

  // ASSERT_TRUE inside a void helper returns only from the helper, so the calling test goes on
  // after a failed setting.
  static void Set(const char* feature, int value) {
    ASSERT_TRUE(SetFeatureIntValue(feature, "CurrentIntValue", value)) << feature;
  }
  static void SetText(const char* feature, const std::string& text) {
    ASSERT_TRUE(SetFeatureTextValue(feature, "CurrentTextValue", text)) << feature;
  }

  // Records are added in call order, and the cover page joins their names with ", " in that order.
  static void AddRecipient(const std::string& name, const std::string& number) {
    DynamicFeatureGroup* group = FetchDynamicFeatureGroup("FaxRecipientListBoxDataGroup");
    ASSERT_NE(nullptr, group);
    AttributeMap record;
    record["RecipientListBoxName"] = name;
    record["RecipientListBoxFaxNumber"] = number;
    ASSERT_TRUE(group->AddRecord(record));
  }

  // Makes `document` the job's body, as the print pipeline does with the print input.
  void UseDocument(const std::string& document) {
    WriteFile(temp_.File("document.ps"), document);
    PDLWriter* writer = plugin::State().writer;
    ASSERT_NE(nullptr, writer);
    ASSERT_TRUE(writer->OpenPrintInput(temp_.File("document.ps")));
    // Tests call this before GenerateFaxCoverSheet, which places the page among the comments of
    // the document passed through here.
    writer->PassInputThrough(0);
  }

  // The job as the writer would send it now.
  std::string Job() {
    // The output instance is taken to be a host::JobWriter. SendTo leaves the current job in
    // body.ps, which PagesInGhostscript then reads.
    auto* writer = static_cast<host::JobWriter*>(FetchPDLOutputInstance());
    EXPECT_TRUE(writer->SendTo(temp_.File("body.ps")));
    return ReadFile(temp_.File("body.ps"));
  }

  // The PostScript of the device job that MainPrint sent, also written to body.ps.
  std::string PrintedPostScript() {
    // EXPECT_EXIT runs MainPrint in a child process that must exit with code 0. Only what it
    // writes to disk, such as job.prn, reaches the test afterwards.
    EXPECT_EXIT(plugin::MainPrint(), ::testing::ExitedWithCode(0), "");
    const std::string job = ReadFile(temp_.File("job.prn"));
    const std::size_t start = job.find(kLanguageSwitch);
    // When either marker is missing, body.ps is not rewritten, and any earlier one stays in place.
    if (start == std::string::npos || !job.ends_with(kTrailer)) {
      ADD_FAILURE() << "not a device job:\n" << job;
      return "";
    }
    const std::size_t body = start + kLanguageSwitch.size();
    // The body runs from the end of the language switch line to the start of the trailer, so its
    // length is the total size minus the trailer size minus the body offset.
    const std::string postScript = job.substr(body, job.size() - kTrailer.size() - body);
    WriteFile(temp_.File("body.ps"), postScript);
    return postScript;
  }

  // The number of pages Ghostscript prints from body.ps; -1 when it fails.
  int PagesInGhostscript() {
    std::string output;
    const int pages = testing_support::GhostscriptPages(temp_.File("body.ps"), output);
    if (pages < 0) ADD_FAILURE() << output;
    return pages;
  }

  // The text Ghostscript finds on one page of body.ps.
  std::string TextOfPage(int page) {
    std::string output;
    const std::string number = std::to_string(page);
    // The 2>&1 merges Ghostscript's errors into output, so a failing page shows why.
    EXPECT_EQ(0,
              RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -dFirstPage=" + number +
                             " -dLastPage=" + number + " -o - " + temp_.File("body.ps") + " 2>&1",
                         &output))
        << output;
    return output;
  }

  // This stays empty when TZ was unset at SetUp.
  std::optional<std::string> oldZone_;
};

// The line of the text that holds `label`, from the label on, its trailing blanks trimmed.
std::string LineFrom(const std::string& text, const std::string& label, int skip = 0) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(label);
    // skip is decremented only on lines holding the label. For example, skip 1 with "Name:" passes
    // the recipients' line and returns the sender's.
    if (at == std::string::npos || skip-- > 0) continue;
    line.erase(line.find_last_not_of(" \r") + 1);
    return line.substr(at);
  }
  // This fallback never equals an expected line, so a missing label shows up as a mismatch that
  // names it.
  return "no line with " + label;
}

// Collapses runs of blanks into one, so lines read the same however txtwrite spaced them.
std::string Squeezed(std::string line) {
  std::string out;
  for (char c : line) {
    // Only the first blank of a run is kept: "Name:   Ann" becomes "Name: Ann".
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

TEST_F(CoverSheetJobTest, ALanFaxJobStartsWithTheCoverPage) {
  AddRecipient("Ann Example", "555 0100");
  AddRecipient("B\xC3\xB6rje (Lab)", "555 0101");
  SetText("LanFax Cover Sheet Notes", "Quarterly figures\nPlease call back");
  SetText("Sender Fax Name", "Sam Sender");
  SetText("Sender Fax Organization", "Acme Ltd");
  PrintedPostScript();

  // There is one cover page plus three document pages; txtwrite page 1 is the cover and page 2 the
  // document's first page.
  EXPECT_EQ(PagesInGhostscript(), 4) << "three document pages and the cover page";
  const std::string cover = TextOfPage(1);
  const struct {
    const char* label;
    int skip;
    const char* line;
  } lines[] = {
      {"Fax Cover Sheet", 0, "Fax Cover Sheet"},
      {"Name:", 0, "Name: Ann Example, B\xC3\xB6rje (Lab)"},
      {"Name:", 1, "Name: Sam Sender"},
      {"Organization:", 0, "Organization: Acme Ltd"},
      {"Date:", 0, "Date: 03/14/2024 02:05 PM"},
      {"Quarterly", 0, "Quarterly figures"},
      {"Please", 0, "Please call back"},
  };
  // The two recipients share one Name: line, and the second Name: line belongs to the sender.
  for (const auto& line : lines)
    EXPECT_EQ(Squeezed(LineFrom(cover, line.label, line.skip)), line.line) << cover;
  EXPECT_NE(TextOfPage(2).find("Page 1 of 3"), std::string::npos) << "the document follows";
}

TEST_F(CoverSheetJobTest, OnlyALanFaxJobWithTheOptionGetsTheCoverPage) {
  AddRecipient("Ann Example", "555 0100");
  const struct {
    int jobType;
    int coverOption;
    int pages;
  } cases[] = {{5, 1, 4}, {5, 0, 3}, {0, 1, 3}};
  // Each case reruns MainPrint, which overwrites job.prn and body.ps, so every case is judged on
  // its own job.
  for (const auto& c : cases) {
    SCOPED_TRACE("job type " + std::to_string(c.jobType) + ", cover option " +
                 std::to_string(c.coverOption));
    Set("JobType", c.jobType);
    Set("LanFax Cover Sheet Option", c.coverOption);
    const std::string postScript = PrintedPostScript();
    // The FaxCover page comment must be present exactly in the four-page case.
    EXPECT_EQ(postScript.find("%%Page: FaxCover 1") != std::string::npos, c.pages == 4);
    EXPECT_EQ(PagesInGhostscript(), c.pages);
  }
}

// Where the page lands: the markers given appear in the job in this order.
TEST_F(CoverSheetJobTest, ThePageGoesBeforeTheDocumentsPagesWhateverItsSetup) {
  const std::string cover = "%%Page: FaxCover 1";
  const struct {
    const char* name;
    std::string document;
    std::vector<std::string> order;
    // For the case without a header line only the marker order is checked, not the Ghostscript
    // page count.
    bool runs;  // PostScript that Ghostscript prints as two pages
  } cases[] = {
      {"AtTheEndOfTheSetup",
       "%!PS-Adobe-3.0\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\n/x 1 def\n"
       "%%EndSetup\n%%Page: 1 1\nshowpage\n%%EOF\n",
       {"/x 1 def", cover, "%% End Fax Cover Sheet Template", "%%EndSetup", "%%Page: 1 1"},
       true},
      {"InASetupOfItsOwnAfterTheProlog",
       "%!PS-Adobe-3.0\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%Page: 1 1\nshowpage\n",
       {"%%EndProlog", "%%BeginSetup", cover, "%%EndSetup", "%%Page: 1 1"},
       true},
      {"InASetupOfItsOwnAfterTheHeader",
       "%!PS-Adobe-3.0\n%%Title: t\n%%EndComments\n%%Page: 1 1\nshowpage\n",
       {"%%EndComments", "%%BeginSetup", cover, "%%EndSetup", "%%Page: 1 1"},
       true},
      {"BeforeTheFirstPageWithoutAHeaderLine",
       "\n%%Page: 1 1\nshowpage\n%%Page: 2 2\nshowpage\n",
       {cover, "%%Page: 1 1", "%%Page: 2 2"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseDocument(c.document);
    EXPECT_TRUE(plugin::GenerateFaxCoverSheet());
    const std::string job = Job();
    std::size_t at = 0;
    // Each search starts past the end of the previous match, so the markers must appear in the
    // listed order without overlapping.
    for (const std::string& marker : c.order) {
      const std::size_t found = job.find(marker, at);
      ASSERT_NE(found, std::string::npos) << marker << " after offset " << at << " in\n" << job;
      at = found + marker.size();
    }
    if (c.runs) {
      EXPECT_EQ(PagesInGhostscript(), 2);
    }
    // A successful placement leaves nothing in the log.
    EXPECT_TRUE(Log().empty());
  }
}

TEST_F(CoverSheetJobTest, AJobWithNoPlaceForThePageSaysSo) {
  UseDocument("plain words, no PostScript comments\n");
  // With no PostScript comments to anchor on, placement fails, a level 2 entry is logged, and the
  // job stays as the document was.
  EXPECT_FALSE(plugin::GenerateFaxCoverSheet());
  EXPECT_EQ(Log(), std::vector<std::string>{LogEntry(
                       2, "ProductPlugin",
                       "GenerateFaxCoverSheet() - Cannot place the cover sheet in the job")});
  EXPECT_EQ(Job(), "plain words, no PostScript comments\n");
}

// The parameter line of the page in the job that starts with `key`.
std::string ParameterLine(const std::string& job, const std::string& key) {
  std::istringstream lines(job);
  for (std::string line; std::getline(lines, line);) {
    // rfind at position 0 is a prefix test for seven blanks, the key, and a blank; the returned
    // line drops those seven blanks.
    if (line.rfind("       " + key + " ", 0) == 0) return line.substr(7);
  }
  return "no " + key + " line";
}

TEST_F(CoverSheetJobTest, EachParameterComesFromItsSetting) {
  const char* const document =
      "%!PS-Adobe-3.0\n%%EndComments\n%%BeginSetup\n%%EndSetup\n%%Page: 1 1\nshowpage\n";
  const struct {
    const char* name;
    std::function<void()> settings;
    const char* key;
    const char* line;
  } cases[] = {
      {"RecipientsInListOrder",
       [] {
         AddRecipient("Ann", "1");
         AddRecipient("Bob", "2");
       },
       "/RecipientName", "/RecipientName    [(Ann, Bob)]"},
      {"NoRecipientText",
       [] {
         AddRecipient("Ann", "1");
         // With Show Rcpt Info 1 the recipient array is empty; with 2 it holds the custom text
         // instead of the names.
         Set("Show Rcpt Info", 1);
       },
       "/RecipientName", "/RecipientName    []"},
      {"CustomText",
       [] {
         AddRecipient("Ann", "1");
         Set("Show Rcpt Info", 2);
         SetText("Cover Sheet Custom Text", "All branches");
       },
       "/RecipientName", "/RecipientName    [(All branches)]"},
      {"SenderName", [] { SetText("Sender Fax Name", "N"); }, "/SenderName",
       "/SenderName       (N)"},
      {"SenderOrganization", [] { SetText("Sender Fax Organization", "O"); }, "/SenderCompany",
       "/SenderCompany    (O)"},
      {"SenderTelephone", [] { SetText("Sender Fax Tel Number", "T"); }, "/SenderPhone",
       "/SenderPhone      (T)"},
      {"SenderFaxNumber", [] { SetText("Sender Fax Number", "F"); }, "/SenderFax",
       "/SenderFax        (F)"},
      {"SenderEmail", [] { SetText("Sender Fax Email Addr", "E"); }, "/SenderEmail",
       "/SenderEmail      (E)"},
      {"SenderHidden",
       [] {
         SetText("Sender Fax Name", "N");
         Set("Show Sender Info", 1);
       },
       "/SenderName", "/SenderName       ()"},
      {"Notes", [] { SetText("LanFax Cover Sheet Notes", "a\nb (c)"); }, "/CoverNote",
       "/CoverNote        [(a)(b \\(c\\))]"},
      {"HourFromTheHostClock", [] {}, "/Hour", "/Hour             14"},
      {"DayFromTheHostClock", [] {}, "/MonthDay", "/MonthDay         14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Recipients and both Show flags are reset for each case, so one case's settings do not carry
    // into the next.
    FetchDynamicFeatureGroup("FaxRecipientListBoxDataGroup")->RemoveAllRecords();
    Set("Show Rcpt Info", 0);
    Set("Show Sender Info", 0);
    c.settings();
    UseDocument(document);
    ASSERT_TRUE(plugin::GenerateFaxCoverSheet()) << ::testing::PrintToString(Log());
    EXPECT_EQ(ParameterLine(Job(), c.key), c.line);
  }
}

}  // namespace
