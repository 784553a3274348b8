// The mapping of IPP answers into the buffer's groups, on answers built in memory.
#include "host/bidi/answer_mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/bidi/query_request.h"

namespace {

using host::bidi::Groups;
using host::bidi::IppPointer;
using host::bidi::Member;

// Builds an IPP answer in memory through chained calls that each add printer-group attributes. Map
// then hands the answer to MapPrinterAttributes, so a test reads the groups the way the mapping
// would produce them from a printer's answer.
struct Answer {
  IppPointer ipp{ippNew()};

  // The list is copied into a vector because ippAddStrings takes a count and a pointer to a
  // contiguous array. All values go into one attribute, in the order given.
  Answer& Strings(ipp_tag_t tag, const char* name, std::initializer_list<const char*> values) {
    std::vector<const char*> v(values);
    ippAddStrings(ipp.get(), IPP_TAG_PRINTER, tag, name, static_cast<int>(v.size()), nullptr,
                  v.data());
    return *this;
  }
  // Works like Strings but for integer-valued tags, with the values again held in a vector for
  // ippAddIntegers.
  Answer& Integers(ipp_tag_t tag, const char* name, std::initializer_list<int> values) {
    std::vector<int> v(values);
    ippAddIntegers(ipp.get(), IPP_TAG_PRINTER, tag, name, static_cast<int>(v.size()), v.data());
    return *this;
  }
  // The first value creates the octetString attribute. Each later value is set at index
  // ippGetCount, one past the last, which appends it. So a list of N strings becomes one attribute
  // with N values, not N attributes of the same name.
  Answer& Octets(const char* name, std::initializer_list<std::string> values) {
    ipp_attribute_t* attribute = nullptr;
    for (const std::string& value : values) {
      if (!attribute)
        attribute = ippAddOctetString(ipp.get(), IPP_TAG_PRINTER, name, value.data(),
                                      static_cast<int>(value.size()));
      else
        ippSetOctetString(ipp.get(), &attribute, ippGetCount(attribute), value.data(),
                          static_cast<int>(value.size()));
    }
    return *this;
  }
  // media-col-ready entries: source, size (x, y; 0 for a size name instead), type, colour.
  struct Media {
    const char* source;
    int x, y;
    const char* type;
    const char* color;
  };
  // Builds one media-col-ready attribute holding one collection per entry, appended the same way
  // as in Octets. Entry order is kept, which lets a test list the paper in a different order from
  // the trays.
  Answer& MediaColReady(std::initializer_list<Media> media) {
    ipp_attribute_t* attribute = nullptr;
    for (const Media& m : media) {
      ipp_t* col = ippNew();
      // A zero x leaves out media-size altogether, and y is ignored then. Sizes are in hundredths
      // of a millimetre, as IPP uses them: 21000 by 29700 is A4.
      if (m.x) {
        ipp_t* size = ippNew();
        ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", m.x);
        ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", m.y);
        ippAddCollection(col, IPP_TAG_ZERO, "media-size", size);
        ippDelete(size);
      }
      ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-source", nullptr, m.source);
      // A null type or colour leaves that key out of the collection. That is how tray-3's entry
      // comes to have no media-color.
      if (m.type) ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-type", nullptr, m.type);
      if (m.color)
        ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-color", nullptr, m.color);
      if (!attribute)
        attribute = ippAddCollection(ipp.get(), IPP_TAG_PRINTER, "media-col-ready", col);
      else
        ippSetCollection(ipp.get(), &attribute, ippGetCount(attribute), col);
      ippDelete(col);
    }
    return *this;
  }
  // Maps the whole answer as built so far; every test calls it last in the chain.
  Groups Map() { return host::bidi::MapPrinterAttributes(ipp.get()); }
};

// Builds one printer-input-tray value of semicolon-ended key=value pairs. The parameters run level
// then capacity, but the text puts maxcapacity before level. Every call here passes 0 for x, so
// mediafeed is always 0.
std::string Tray(int x, int level, int capacity, int status, const char* name) {
  return "type=sheetFeedAutoRemovableTray;mediafeed=" + std::to_string(x) +
         ";mediaxfeed=0;maxcapacity=" + std::to_string(capacity) +
         ";level=" + std::to_string(level) + ";status=" + std::to_string(status) + ";name=" + name +
         ";";
}

// Trays come out in the order of printer-input-tray, and each takes its paper from the
// media-col-ready entry with the same source, wherever that entry is listed. The auto tray is
// absent from the expected list. The paper entry for tray-9, which no tray has, becomes a member
// of its own after the trays.
TEST(AnswerMappingTest, TraysJoinTheirPaperBySourceWithLegacySizesLevelsAndStatus) {
  Groups groups = Answer()
                      .Octets("printer-input-tray",
                              {Tray(0, -2, -2, 0, "auto"), Tray(0, 250, 500, 0, "tray-1"),
                               Tray(0, 0, 500, 0, "tray-2"), Tray(0, 999, 500, 8, "tray-3"),
                               Tray(0, -3, 100, 19, "tray-4"), Tray(0, 10, 0, 32, "bypass-tray"),
                               Tray(0, 40, 50, 5, "tray-6"), Tray(0, 10, 100, 8, "tray-8")})
                      // Listed in another order than the trays; tray-6 has no paper entry; one
                      // entry for a tray the list does not hold comes after the trays.
                      .MediaColReady({{"tray-2", 21000, 29700, "stationery-coated", "blue"},
                                      {"tray-1", 21590, 27940, "stationery", "white"},
                                      {"tray-3", 27940, 43180, "cardstock", nullptr},
                                      {"tray-4", 12345, 23456, "labels", "pink"},
                                      {"bypass-tray", 29700, 42000, "transparency", "no-color"},
                                      {"tray-8", 21590, 35560, "tab-stock", "yellow"},
                                      {"tray-9", 21000, 29700, "stationery", "white"}})
                      .Map();
  // The level is level over capacity as a percentage: tray-1 has 250 of 500 and gives 50, tray-6
  // has 40 of 50 and gives 80, tray-8 has 10 of 100 and gives 10. Keys a tray has no data for,
  // such as tray-6's paper, are absent rather than empty. Sizes resolve through a table: 21590 by
  // 27940 gives na-letter.
  const std::vector<Member> expected = {
      {{"tray-name", "tray-1"},
       {"media-size-name", "na-letter"},
       {"media-type", "stationery"},
       {"media-color", "white"},
       {"tray-status", "ready"},
       {"tray-level", "50"}},
      {{"tray-name", "tray-2"},
       {"media-size-name", "iso-a4"},
       {"media-type", "stationery-coated"},
       {"media-color", "blue"},
       {"tray-status", "empty"},
       {"tray-level", "0"}},
      // Above capacity reads as full; a non-critical alert reads low.
      {{"tray-name", "tray-3"},
       {"media-size-name", "tabloid"},
       {"media-type", "cardstock"},
       {"tray-status", "low"},
       {"tray-level", "100"}},
      // Broken with a critical alert; a size of no table entry is custom; level unknown.
      {{"tray-name", "tray-4"},
       {"media-size-name", "custom"},
       {"media-type", "labels"},
       {"media-color", "pink"},
       {"tray-status", "jammed"},
       {"tray-level", "-1"}},
      // Off-line; no capacity gives an unknown level.
      {{"tray-name", "bypass-tray"},
       {"media-size-name", "iso-a3"},
       {"media-type", "transparency"},
       {"media-color", "no-color"},
       {"tray-status", "disabled"},
       {"tray-level", "-1"}},
      {{"tray-name", "tray-6"}, {"tray-status", "not-ready"}, {"tray-level", "80"}},
      {{"tray-name", "tray-8"},
       {"media-size-name", "na-legal"},
       {"media-type", "tab-stock"},
       {"media-color", "yellow"},
       {"tray-status", "low"},
       {"tray-level", "10"}},
      {{"tray-name", "tray-9"},
       {"media-size-name", "iso-a4"},
       {"media-type", "stationery"},
       {"media-color", "white"}},
  };
  // Checks the count first so the loop below never indexes past the mapped trays.
  ASSERT_EQ(expected.size(), groups["InputTrays"].size());
  // Compares member by member so a failure names the tray index instead of printing both whole
  // lists.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(expected[i], groups["InputTrays"][i]) << "tray " << i;
}

// Without media-col-ready, the i-th size of media-ready goes to the i-th tray. iso_a4_210x297mm
// becomes iso-a4 on tray-1, while the custom name, which has no table entry, is passed on
// unchanged.
TEST(AnswerMappingTest, WithoutMediaColReadyTheReadySizesPairWithTheTraysByPosition) {
  Groups groups =
      Answer()
          .Octets("printer-input-tray", {Tray(0, 5, 10, 0, "tray-1")})
          .Strings(IPP_TAG_KEYWORD, "media-ready", {"iso_a4_210x297mm", "custom_foo_100x200mm"})
          .Map();
  // Two members although there is one tray, because each ready size yields a member.
  ASSERT_EQ(2u, groups["InputTrays"].size());
  EXPECT_EQ("iso-a4", groups["InputTrays"][0]["media-size-name"]);
  EXPECT_EQ("tray-1", groups["InputTrays"][0]["tray-name"]);
  EXPECT_EQ("custom_foo_100x200mm", groups["InputTrays"][1]["media-size-name"]);
  // Uses count rather than [] so the check does not add tray-name to the member; the second size
  // had no tray to pair with.
  EXPECT_EQ(0u, groups["InputTrays"][1].count("tray-name"));
}

// As the cases show, slot 0 is black, slot 1 holds the one marker that is not a process colour or
// else stays empty, and slots 2 to 4 are cyan, magenta and yellow, whatever order the device lists
// them in.
TEST(AnswerMappingTest, MarkersArePlacedByColourNotByPosition) {
  // names, colors and levels are the device's parallel lists, one entry per marker; colorants and
  // levelTexts are the expected values per housing slot.
  struct Case {
    const char* name;
    std::vector<const char*> names, colors;
    std::vector<int> levels;
    std::vector<std::string> colorants;  // by housing; "" an empty slot
    std::vector<std::string> levelTexts;
  };
  // A level of 140 reads as 100, and negative levels such as -1, -2 and -3 read as -1. In the
  // third case no colour value is given, so black and cyan are found in the names. That list ends
  // at Cyan, so the absent magenta and yellow add no slots. With no process colour at all, the
  // last case keeps the names and the device's order.
  const Case cases[] = {
      {"five markers, colours in another order",
       {"Cyan Toner", "Waste", "Yellow Toner", "Black Toner", "Magenta Toner"},
       {"#00FFFF", "none", "#FFFF00", "#000000", "#ff00ff"},
       {80, 30, -1, 100, 140},
       {"Black", "Waste", "Cyan", "Magenta", "Yellow"},
       {"100", "30", "80", "100", "-1"}},
      {"no fifth marker leaves slot 1 empty",
       {"K", "C", "M", "Y"},
       {"#000000", "#00FFFF", "#FF00FF", "#FFFF00"},
       {-2, 1, 2, -3},
       {"Black", "", "Cyan", "Magenta", "Yellow"},
       {"-1", "", "1", "2", "-1"}},
      {"colour taken from the name when the value is unknown",
       {"black cartridge", "Photo Cyan"},
       {"", ""},
       {5, 6},
       {"Black", "", "Cyan"},
       {"5", "", "6"}},
      {"no process colour keeps the device's order",
       {"Spot One", "Spot Two"},
       {"#123456", "#654321"},
       {7, 8},
       {"Spot One", "Spot Two"},
       {"7", "8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer;
    std::vector<ipp_attribute_t*> unused;
    // The marker attributes are parallel lists indexed by marker, so each case's vectors must have
    // equal lengths.
    ippAddStrings(answer.ipp.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-names",
                  static_cast<int>(c.names.size()), nullptr, c.names.data());
    ippAddStrings(answer.ipp.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-colors",
                  static_cast<int>(c.colors.size()), nullptr, c.colors.data());
    ippAddIntegers(answer.ipp.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-levels",
                   static_cast<int>(c.levels.size()), c.levels.data());
    // Every marker is given the type toner, so every filled housing is expected to report toner
    // and an empty slot an empty type.
    std::vector<const char*> types(c.names.size(), "toner");
    ippAddStrings(answer.ipp.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "marker-types",
                  static_cast<int>(types.size()), nullptr, types.data());
    Groups groups = answer.Map();
    const std::vector<Member>& housings = groups["ColorantHousing"];
    ASSERT_EQ(c.colorants.size(), housings.size());
    for (std::size_t i = 0; i < housings.size(); ++i) {
      // Takes a copy so that [] can be used on it; a key the empty slot lacks then reads as empty
      // text.
      Member housing = housings[i];
      EXPECT_EQ(c.colorants[i], housing["colorant"]) << "housing " << i;
      EXPECT_EQ(c.levelTexts[i], housing["colorant-level"]) << "housing " << i;
      EXPECT_EQ(c.colorants[i].empty() ? "" : "toner", housing["colorant-type"]) << i;
    }
  }
}

// Each printer-alert value pairs with the printer-alert-description at the same index, and
// printer-up-time gives every alert's time stamp. printer-state-reasons is not used while
// printer-alert is present: media-jam-error adds no fourth alert.
TEST(AnswerMappingTest, AlertsComeFromPrinterAlertElseFromTheStateReasons) {
  Groups withAlerts =
      Answer()
          .Octets("printer-alert", {"code=jam;severity=critical;group=mediaPath",
                                    "code=tonerLow;severity=warning;group=marker",
                                    "code=coverOpen;severity=critical"})
          .Strings(IPP_TAG_TEXT, "printer-alert-description", {"Paper jam in tray 2", "Toner low"})
          .Strings(IPP_TAG_KEYWORD, "printer-state-reasons", {"media-jam-error"})
          .Integers(IPP_TAG_INTEGER, "printer-up-time", {1234})
          .Map();
  const std::vector<Member> expected = {
      {{"alert-time-stamp", "1234"},
       {"alert-severity-level", "critical"},
       {"alert-text-brief", "Paper jam in tray 2"},
       {"alert-code", "jam"}},
      {{"alert-time-stamp", "1234"},
       {"alert-severity-level", "warning"},
       {"alert-text-brief", "Toner low"},
       {"alert-code", "tonerLow"}},
      // No description of its own: the code stands in.
      {{"alert-time-stamp", "1234"},
       {"alert-severity-level", "critical"},
       {"alert-text-brief", "coverOpen"},
       {"alert-code", "coverOpen"}},
  };
  // Compares the whole list, so alert order must follow the order of printer-alert.
  EXPECT_EQ(expected, withAlerts["AlertStatus"]);

  Groups fromReasons = Answer()
                           .Strings(IPP_TAG_KEYWORD, "printer-state-reasons",
                                    {"none", "toner-low-warning", "media-jam-error", "door-open",
                                     "media-jam-report"})
                           .Map();
  // Without printer-alert, the reason's suffix sets the severity and is cut from the text:
  // -warning gives warning, -error gives critical and -report gives report. door-open, which has
  // none of these suffixes, reads as critical, and none gives no alert.
  const std::vector<std::pair<std::string, std::string>> severities = {{"warning", "toner-low"},
                                                                       {"critical", "media-jam"},
                                                                       {"critical", "door-open"},
                                                                       {"report", "media-jam"}};
  ASSERT_EQ(severities.size(), fromReasons["AlertStatus"].size());
  for (std::size_t i = 0; i < severities.size(); ++i) {
    // Takes a copy so [] can read from it.
    Member alert = fromReasons["AlertStatus"][i];
    EXPECT_EQ(severities[i].first, alert["alert-severity-level"]) << i;
    EXPECT_EQ(severities[i].second, alert["alert-text-brief"]) << i;
    // No printer time in this answer, yet every alert carries a time stamp.
    EXPECT_EQ("", alert.at("alert-time-stamp")) << i;
  }
  // [] on the returned Groups inserts an empty group if none is there, so this holds whether the
  // mapping leaves AlertStatus out or leaves it empty.
  EXPECT_TRUE(Answer()
                  .Strings(IPP_TAG_KEYWORD, "printer-state-reasons", {"none"})
                  .Map()["AlertStatus"]
                  .empty());
}

// Where the answer has its own value, it is kept. installable-options-actual-col sets the lower
// trays to not-installed even though media-source-supported lists tray-3 and tray-8,
// web-link-support wins over printer-more-info, and dfa-profiles-supported wins over
// finishing-template-supported.
TEST(AnswerMappingTest, TheDevicesOwnValuesStandBeforeTheDerivedOnes) {
  Answer own;
  ipp_t* options = ippNew();
  ippAddString(options, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "installable-high-capacity-feeder-actual",
               nullptr, "hcf");
  ippAddString(options, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "installable-lower-trays-actual", nullptr,
               "not-installed");
  ippAddCollection(own.ipp.get(), IPP_TAG_PRINTER, "installable-options-actual-col", options);
  ippDelete(options);
  own.Strings(IPP_TAG_KEYWORD, "media-source-supported", {"tray-1", "tray-3", "tray-8"})
      .Strings(IPP_TAG_URI, "web-link-support", {"https://device.example/help"})
      .Strings(IPP_TAG_URI, "printer-more-info", {"http://device.example/"})
      .Strings(IPP_TAG_NAME, "dfa-profiles-supported", {"Perfect Bind"})
      .Strings(IPP_TAG_NAME, "finishing-template-supported", {"staple"});
  // Here installable-jba-actual is expected to read user-and-account. The derived answer below has
  // no job-account-id-supported and gets no jba key.
  ippAddBoolean(own.ipp.get(), IPP_TAG_PRINTER, "job-account-id-supported", 1);
  Groups groups = own.Map();
  const Member expectedOptions = {{"installable-high-capacity-feeder-actual", "hcf"},
                                  {"installable-lower-trays-actual", "not-installed"},
                                  {"installable-ppi-actual", "installed"},
                                  {"installable-jba-actual", "user-and-account"}};
  // at(0) throws, failing the test, if the group is missing or empty; all options sit in that one
  // member.
  EXPECT_EQ(expectedOptions, groups["InstallableOptions"].at(0));
  EXPECT_EQ("https://device.example/help", groups["GeneralInfo"].at(0)["web-link-support"]);
  EXPECT_EQ((std::vector<Member>{{{"value", "Perfect Bind"}}}), groups["DFAProfiles"]);

  // Here the values are derived from other attributes. With tray-1 and tray-4 in
  // media-source-supported, the lower trays read installed and ppi reads not-installed.
  // printer-more-info stands in for web-link-support, and the finishing templates become DFA
  // profiles, with none dropped.
  Groups derived = Answer()
                       .Strings(IPP_TAG_KEYWORD, "media-source-supported", {"tray-1", "tray-4"})
                       .Strings(IPP_TAG_URI, "printer-more-info", {"http://device.example/"})
                       .Strings(IPP_TAG_KEYWORD, "finishing-template-supported",
                                {"none", "staple", "booklet-maker"})
                       .Map();
  EXPECT_EQ((Member{{"installable-lower-trays-actual", "installed"},
                    {"installable-ppi-actual", "not-installed"}}),
            derived["InstallableOptions"].at(0));
  EXPECT_EQ("http://device.example/", derived["GeneralInfo"].at(0)["web-link-support"]);
  EXPECT_EQ((std::vector<Member>{{{"value", "staple"}}, {{"value", "booklet-maker"}}}),
            derived["DFAProfiles"]);

  // Nothing to say about options: the group is not there.
  EXPECT_EQ(0u, Answer().Map().count("InstallableOptions"));
}

// Each job's attributes map to one member. The job-state enum becomes decimal text and the 11-byte
// date becomes UTC text. job-uri is added but not expected, so it is not among the mapped keys.
TEST(AnswerMappingTest, JobsAreOneMemberEachWithTheStateInDecimalAndDatesAsText) {
  IppPointer answer(ippNew());
  ipp_uchar_t date[11];
  // ippTimeToDate gives the 11-byte IPP dateTime. Copying it into a local array lets the same
  // bytes be added to both jobs.
  std::memcpy(date, ippTimeToDate(1767225600), sizeof date);  // 2026-01-01T00:00:00Z
  for (int id : {7, 8}) {
    // Only before the second job, so the answer holds two separate groups of job attributes.
    if (id == 8) ippAddSeparator(answer.get());
    ippAddInteger(answer.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(answer.get(), IPP_TAG_JOB, IPP_TAG_NAME, "job-name", nullptr,
                 id == 7 ? "/home/user/report.pdf" : "plain");
    ippAddInteger(answer.get(), IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", id == 7 ? 5 : 9);
    ippAddDate(answer.get(), IPP_TAG_JOB, "date-time-at-creation", date);
    ippAddString(answer.get(), IPP_TAG_JOB, IPP_TAG_URI, "job-uri", nullptr, "ipp://x/1");
  }
  Groups groups = host::bidi::MapJobs(answer.get());
  const std::vector<Member> expected = {
      {{"job-id", "7"},
       {"job-name", "/home/user/report.pdf"},
       {"job-state", "5"},
       {"date-time-at-creation", "2026-01-01T00:00:00Z"}},
      {{"job-id", "8"},
       {"job-name", "plain"},
       {"job-state", "9"},
       {"date-time-at-creation", "2026-01-01T00:00:00Z"}},
  };
  EXPECT_EQ(expected, groups["JobData"]);
}

}  // namespace
