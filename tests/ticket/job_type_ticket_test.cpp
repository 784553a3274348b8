// The job type in the ticket: the passcode encoding, the hold-until time, the attribute tree of
// each job type, its failures, and the set-up button.
#include "ticket/job_type_ticket.h"

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <optional>

#include "core/entry_points.h"
#include "host/api/features.h"
#include "tests/support/description_edits.h"
#include "tests/support/plugin_fixture.h"
#include "ticket/passcode.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;
using ticket_testing::Edit;
using ticket_testing::FailingBuilder;
using ticket_testing::LoadEditedDescription;
using ticket_testing::Outline;
using ticket_testing::Section;
using ticket_testing::SetInt;
using ticket_testing::SetText;

// Seconds since the epoch of a UTC date and time.
long long Utc(int year, int month, int day, int hour, int minute) {
  // The zero-initialised tm leaves seconds and tm_isdst at 0, and timegm reads the fields as UTC,
  // so the result does not depend on the TZ that ZoneAndClock sets.
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  return static_cast<long long>(timegm(&parts));
}

// Fixes the host clock and the time zone for the life of the object.
class ZoneAndClock {
 public:
  // Each case builds one of these, so local-time conversions in the code under test see both the
  // fixed instant and the chosen zone.
  ZoneAndClock(const char* zone, long long now) {
    // The old value is copied before setenv, because setenv may replace the string that getenv
    // pointed to.
    if (const char* old = std::getenv("TZ")) oldZone_ = old;
    setenv("TZ", zone, 1);
    // tzset makes the C library reread TZ, so the next local conversion uses the new zone.
    tzset();
    host::SetFixedTime(now);
  }
  // Restores the zone it found, or unsets TZ if there was none, and puts the host clock back to 0,
  // so later tests start from the same state.
  ~ZoneAndClock() {
    if (oldZone_) {
      setenv("TZ", oldZone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    host::SetFixedTime(0);
  }

 private:
  // Empty when TZ was unset on entry, so the destructor unsets it instead of setting an empty
  // zone.
  std::optional<std::string> oldZone_;
};

// Each passcode byte is combined with a key byte and written as the hexadecimal of a signed char.
// Results at or above 0x80 are sign-extended and print as eight digits starting ffffff; smaller
// results print without leading zeros, down to the single digit 0. The empty passcode stays empty.
TEST(ScramblePasscodeTest, EncodesEachByteAsItsSignedHexadecimalValue) {
  struct Case {
    std::string passcode;
    std::string encoded;
  };
  const Case cases[] = {
      {"", ""},
      // Results of two digits, one digit, and two with the high bit set (sign-extended).
      {"1234", "6beffffffa5ffffffd5"},
      // The key starts again at the fifth byte.
      {"12345", "6beffffffa5ffffffd56f"},
      // A byte equal to its key byte gives the single digit 0.
      {"Z", "0"},
      // Bytes with the high bit set in the passcode itself.
      {"\xff\x80", "ffffffa5ffffffbc"},
      {"\xd0\xd0\xd0\xd0", "ffffff8affffffec4631"},
  };
  for (const Case& c : cases) {
    // Copied because ScramblePasscode rewrites its argument in place.
    std::string text = c.passcode;
    ScramblePasscode(text);
    EXPECT_EQ(c.encoded, text) << "passcode \"" << c.passcode << "\"";
  }
}

// The hold time is the next moment the local clock shows the chosen hour and minute, in ISO form
// with the local offset. At 14:00, 3:05 PM gives 15:05 the same day; at 15:06 it is the next day;
// at exactly 15:05 it stays today, so an equal time counts as not yet past. 12 AM becomes hour 0
// and 12 PM stays 12; month ends, the leap day and the new year roll over through the calendar.
TEST(BuildHoldUntilTimeTest, NextTimeTheClockShowsTheChosenTime) {
  struct Case {
    const char* zone;
    long long now;
    int hour, minute;
    bool pm;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {"UTC", Utc(2024, 3, 14, 14, 0), 3, 5, true, "2024-03-14T15:05:00+0000", "an hour ahead"},
      {"UTC", Utc(2024, 3, 14, 15, 6), 3, 5, true, "2024-03-15T15:05:00+0000", "a minute past"},
      {"UTC", Utc(2024, 3, 14, 15, 5), 3, 5, true, "2024-03-14T15:05:00+0000", "this very minute"},
      {"UTC", Utc(2024, 3, 14, 14, 59), 3, 5, true, "2024-03-14T15:05:00+0000",
       "earlier hour, later minute"},
      {"UTC", Utc(2024, 3, 14, 16, 0), 3, 5, true, "2024-03-15T15:05:00+0000",
       "later hour, earlier minute"},
      {"UTC", Utc(2024, 3, 14, 0, 10), 12, 30, false, "2024-03-14T00:30:00+0000", "12 AM is 00"},
      {"UTC", Utc(2024, 3, 14, 1, 0), 12, 30, false, "2024-03-15T00:30:00+0000",
       "12 AM already past"},
      {"UTC", Utc(2024, 3, 14, 11, 0), 12, 15, true, "2024-03-14T12:15:00+0000", "12 PM stays 12"},
      {"UTC", Utc(2024, 3, 14, 23, 59), 11, 59, true, "2024-03-14T23:59:00+0000", "11:59 PM"},
      {"UTC", Utc(2024, 3, 14, 8, 0), 9, 0, false, "2024-03-14T09:00:00+0000", "AM keeps the hour"},
      {"UTC", Utc(2024, 4, 30, 20, 0), 9, 0, false, "2024-05-01T09:00:00+0000", "end of April"},
      {"UTC", Utc(2024, 2, 28, 20, 0), 9, 0, false, "2024-02-29T09:00:00+0000", "leap year"},
      {"UTC", Utc(2023, 2, 28, 20, 0), 9, 0, false, "2023-03-01T09:00:00+0000", "common year"},
      {"UTC", Utc(2024, 12, 31, 23, 30), 1, 0, false, "2025-01-01T01:00:00+0000", "new year"},
      // Local date, local hour and the local offset, not UTC's.
      {"CET-1", Utc(2024, 6, 30, 23, 30), 1, 0, false, "2024-07-01T01:00:00+0100",
       "local date already the next day"},
      {"CET-1", Utc(2024, 12, 31, 22, 30), 1, 0, false, "2025-01-01T01:00:00+0100",
       "local new year's eve"},
      {"EST5", Utc(2024, 1, 1, 3, 0), 11, 0, true, "2023-12-31T23:00:00-0500",
       "local date still the day before"},
      // Values no clock shows are taken as the nearest one it does, never as 25:00 or an
      // overflowed hour.
      {"UTC", Utc(2024, 3, 14, 8, 0), 13, 0, true, "2024-03-14T12:00:00+0000", "hour 13 PM"},
      {"UTC", Utc(2024, 3, 14, 8, 0), 2147483647, 0, true, "2024-03-14T12:00:00+0000",
       "largest hour PM"},
      {"UTC", Utc(2024, 3, 14, 8, 0), -2147483647 - 1, 75, false, "2024-03-15T01:59:00+0000",
       "smallest hour, minute past 59"},
  };
  for (const Case& c : cases) {
    // The clock object lives for one iteration, so the zone is restored before the next case sets
    // its own. In EST5, 03:00 UTC is 22:00 local on the day before, so 11 PM falls on that local
    // day with offset -0500.
    ZoneAndClock clock(c.zone, c.now);
    // Starts as "stale" to show that the function replaces the string rather than appending to it.
    std::string out = "stale";
    // Inputs out of range are clamped. An hour above 12 becomes 12 and the smallest int becomes 1,
    // and a minute of 75 becomes 59. So at 08:00 the AM time 1:59 is already past and moves to the
    // next day.
    plugin::BuildHoldUntilTime(out, c.hour, c.minute, c.pm);
    EXPECT_EQ(c.expected, out) << c.why;
  }
}

class JobTypeTicketTest : public PluginTest {
 protected:
  // Renders the ticket through a plain host writer that refuses nothing, as full attribute text
  // for Section and Outline to cut apart.
  std::string Ticket() {
    host::TicketWriter writer;
    // Both context pointers are null; the callback reads only feature values and the recipient
    // group.
    JobTypePTKTCallback(nullptr, &writer, nullptr);
    return writer.Text("", "");
  }

  // A fax recipient: the group's field names and their texts.
  void AddRecipient(std::initializer_list<std::pair<const char*, const char*>> fields) {
    // ASSERT in a void helper returns from the helper only: a missing group or a refused record
    // fails the test without adding the recipient.
    DynamicFeatureGroup* group = FetchDynamicFeatureGroup("FaxRecipientListBoxDataGroup");
    ASSERT_NE(nullptr, group);
    AttributeMap record;
    // Fields not named are absent from the record; the callback then writes an empty recipient
    // name and omits the other optional members, as the fax tests show.
    for (const auto& [field, text] : fields) record[field] = text;
    ASSERT_TRUE(group->AddRecord(record));
  }
};

TEST_F(JobTypeTicketTest, EachJobTypeWritesItsTree) {
  // The clock and every job type's settings are fixed once, so each case differs only in JobType
  // and must read just the settings of its own type.
  ZoneAndClock clock("UTC", Utc(2024, 3, 14, 14, 0));
  SetText("PassCode", "1234");
  SetInt("DelayHr", 3);
  SetInt("DelayMin", 5);
  SetInt("PrintAmpm", 1);
  SetInt("STMMailbox", 7);
  SetText("SavedFilename", "Q3 report");
  SetInt("SaveSecureJob", 1);
  SetText("SecureSavedPassCode", "1234");

  struct Case {
    int jobType;
    const char* attributes;
  };
  // Type 0 writes a save disposition of none, and 1 writes the scrambled passcode with its
  // encryption keyword. Type 2 writes the hold time with must-honor, where at 14:00 a delay of
  // 3:05 PM gives 15:05. Type 3 writes a proof print of one copy, and 4 a mailbox save with its
  // name and scrambled password.
  const Case cases[] = {
      {0, R"(<attribute name="job-save-disposition" syntax="collection">
<attribute name="save-disposition" syntax="keyword">none</attribute>
</attribute>
)"},
      {1, R"(<attribute name="job-password" syntax="octetString">6beffffffa5ffffffd5</attribute>
<attribute name="job-password-encryption" syntax="keyword">ormel-simple-1</attribute>
)"},
      {2,
       R"(<attribute name="job-hold-until-time" syntax="dateTime" must-honor="true">2024-03-14T15:05:00+0000</attribute>
)"},
      {3, R"(<attribute name="proof-print" syntax="collection">
<attribute name="proof-print-copies" syntax="integer">1</attribute>
</attribute>
)"},
      {4, R"(<attribute name="job-save-disposition" syntax="collection">
<attribute name="save-disposition" syntax="keyword">save-only</attribute>
<attribute name="save-info" syntax="1setOf">
<attribute name="value" syntax="collection">
<attribute name="save-context" syntax="keyword">mailbox</attribute>
<attribute name="save-location-mailbox-number" syntax="integer">7</attribute>
<attribute name="save-name" syntax="name">Q3 report</attribute>
<attribute name="save-password" syntax="octetString">6beffffffa5ffffffd5</attribute>
<attribute name="save-password-encryption" syntax="keyword">ormel-simple-1</attribute>
</attribute>
</attribute>
</attribute>
)"},
  };
  for (const Case& c : cases) {
    SetInt("JobType", c.jobType);
    const std::string ticket = Ticket();
    EXPECT_EQ(c.attributes, Section(ticket)) << "job type " << c.jobType;
    // Every attribute goes to the default section, and the operation-attributes section stays
    // empty for each type.
    EXPECT_EQ("", Section(ticket, "operation-attributes")) << "job type " << c.jobType;
    // Nothing logged, so in particular no passcode.
    EXPECT_TRUE(Log().empty()) << "job type " << c.jobType;
  }
}

// Only SaveSecureJob 1 adds the password members; 0 and 2 both leave them out even with a passcode
// set. With protection on, an empty passcode is still written, as an empty save-password followed
// by the encryption keyword.
TEST_F(JobTypeTicketTest, SavedJobCarriesAPasswordOnlyWhenProtected) {
  struct Case {
    int protect;
    const char* passcode;
    const char* outline;
  };
  const Case cases[] = {
      {0, "1234",
       "job-save-disposition{ save-disposition=save-only save-info{ value{ save-context=mailbox "
       "save-location-mailbox-number=12 save-name=report } } }"},
      {2, "1234",
       "job-save-disposition{ save-disposition=save-only save-info{ value{ save-context=mailbox "
       "save-location-mailbox-number=12 save-name=report } } }"},
      {1, "",
       "job-save-disposition{ save-disposition=save-only save-info{ value{ save-context=mailbox "
       "save-location-mailbox-number=12 save-name=report save-password= "
       "save-password-encryption=ormel-simple-1 } } }"},
      {1, "9",
       "job-save-disposition{ save-disposition=save-only save-info{ value{ save-context=mailbox "
       "save-location-mailbox-number=12 save-name=report save-password=63 "
       "save-password-encryption=ormel-simple-1 } } }"},
  };
  SetInt("JobType", 4);
  SetInt("STMMailbox", 12);
  SetText("SavedFilename", "report");
  for (const Case& c : cases) {
    SetInt("SaveSecureJob", c.protect);
    SetText("SecureSavedPassCode", c.passcode);
    EXPECT_EQ(c.outline, Outline(Ticket())) << "SaveSecureJob " << c.protect;
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(JobTypeTicketTest, FaxJobWithEverySetting) {
  // With send time on, 9:30 PM at 14:00 becomes 21:30 the same day; unlike the delay print, the
  // fax hold time has no must-honor flag.
  ZoneAndClock clock("UTC", Utc(2024, 3, 14, 14, 0));
  SetInt("JobType", 5);
  SetInt("LanFax Resolution", 2);
  SetInt("LanFax Send Speed", 1);
  SetInt("LanFaxConfSheet", 0);
  SetInt("LanFax Send Time", 1);
  SetInt("SendAtHr", 9);
  SetInt("SendAtMin", 30);
  SetInt("SendAtAmPm", 1);
  SetText("Sender Fax Name", "Ann Example");
  SetText("Sender Fax Email Addr", "ann@example.com");
  // With the dialing prefix on and set to 9, each destination becomes the prefix, a hyphen, then
  // the fax number.
  SetInt("LanFax Dialing Prefix", 1);
  SetText("LanFax Dialing Prefix Info", "9");
  AddRecipient({{"RecipientListBoxFaxNumber", "5551234"},
                {"RecipientListBoxName", "Bob"},
                {"RecipientListBoxOrganization", "Acme"},
                {"RecipientListBoxPhone", "555 0000"},
                {"RecipientListBoxEmail", "bob@example.com"},
                {"RecipientListBoxMailbox", "12"}});
  // Only a number: the name is written all the same, empty.
  AddRecipient({{"RecipientListBoxFaxNumber", "5559876"}});

  // Resolution 2 writes super-fine, speed 1 writes g3-fixed and confirmation sheet 0 writes
  // after-all-recipients. The sender collection holds only the two texts that are set, the
  // recipient email is wrapped in a one-value set, and the mailbox text is written as an integer.
  EXPECT_EQ(R"(<attribute name="fax-out-col" syntax="collection">
<attribute name="output-quality" syntax="keyword">super-fine</attribute>
<attribute name="send-speed" syntax="keyword">g3-fixed</attribute>
<attribute name="confirmation-sheet" syntax="keyword">after-all-recipients</attribute>
<attribute name="job-hold-until-time" syntax="dateTime">2024-03-14T21:30:00+0000</attribute>
<attribute name="sender-col" syntax="collection">
<attribute name="sender-name" syntax="name">Ann Example</attribute>
<attribute name="sender-email-address" syntax="text">ann@example.com</attribute>
</attribute>
<attribute name="recipients-col" syntax="1setOf">
<attribute name="value" syntax="collection">
<attribute name="destination-uri" syntax="uri">9-5551234</attribute>
<attribute name="recipient-name" syntax="name">Bob</attribute>
<attribute name="recipient-organization" syntax="name">Acme</attribute>
<attribute name="recipient-voice-phone-number" syntax="text">555 0000</attribute>
<attribute name="recipient-email-address" syntax="1setOf">
<attribute name="value" syntax="text">bob@example.com</attribute>
</attribute>
<attribute name="recipient-mailbox-number" syntax="integer">12</attribute>
</attribute>
<attribute name="value" syntax="collection">
<attribute name="destination-uri" syntax="uri">9-5559876</attribute>
<attribute name="recipient-name" syntax="name"/>
</attribute>
</attribute>
</attribute>
)",
            Section(Ticket()));
  EXPECT_TRUE(Log().empty());
}

TEST_F(JobTypeTicketTest, FaxJobWithDefaultsAndNoRecipients) {
  // With the defaults, nothing schedules the job or names the sender, so there is no hold time and
  // no sender collection, yet recipients-col is written even with no values.
  SetInt("JobType", 5);
  EXPECT_EQ(R"(<attribute name="fax-out-col" syntax="collection">
<attribute name="output-quality" syntax="keyword">standard</attribute>
<attribute name="send-speed" syntax="keyword">g3-auto</attribute>
<attribute name="confirmation-sheet" syntax="keyword">never</attribute>
<attribute name="recipients-col" syntax="1setOf">
</attribute>
</attribute>
)",
            Section(Ticket()));
}

TEST_F(JobTypeTicketTest, FaxKeywordsFollowTheirSettings) {
  struct Case {
    const char* feature;
    int value;
    const char* token;
  };
  const Case cases[] = {
      {"LanFax Resolution", 0, "output-quality=standard"},
      {"LanFax Resolution", 1, "output-quality=fine"},
      {"LanFax Resolution", 2, "output-quality=super-fine"},
      {"LanFax Resolution", 3, "output-quality=ultra-fine"},
      {"LanFax Send Speed", 0, "send-speed=g3-auto"},
      {"LanFax Send Speed", 1, "send-speed=g3-fixed"},
      {"LanFax Send Speed", 2, "send-speed=g3-international"},
      {"LanFax Send Speed", 3, "send-speed=g3-fixed-international"},
      {"LanFaxConfSheet", 0, "confirmation-sheet=after-all-recipients"},
      {"LanFaxConfSheet", 1, "confirmation-sheet=never"},
  };
  SetInt("JobType", 5);
  for (const Case& c : cases) {
    SetInt(c.feature, c.value);
    // Padding the outline with a trailing space and searching for the token between spaces keeps
    // g3-fixed from matching inside g3-fixed-international.
    EXPECT_NE(std::string::npos, (Outline(Ticket()) + " ").find(" " + std::string(c.token) + " "))
        << c.feature << " " << c.value;
  }
}

TEST_F(JobTypeTicketTest, FaxSenderHoldsOnlyTheTextsThatAreSet) {
  struct Case {
    const char* feature;
    const char* line;
  };
  // Sender Fax Number is written as origin-uri; the other four texts go to members named sender-.
  const Case cases[] = {
      {"Sender Fax Name", R"(<attribute name="sender-name" syntax="name">Ann</attribute>)"},
      {"Sender Fax Number", R"(<attribute name="origin-uri" syntax="uri">Ann</attribute>)"},
      {"Sender Fax Organization",
       R"(<attribute name="sender-organization" syntax="name">Ann</attribute>)"},
      {"Sender Fax Tel Number",
       R"(<attribute name="sender-voice-phone-number" syntax="text">Ann</attribute>)"},
      {"Sender Fax Email Addr",
       R"(<attribute name="sender-email-address" syntax="text">Ann</attribute>)"},
  };
  SetInt("JobType", 5);
  for (const Case& c : cases) {
    // Every sender text is cleared before one is set, so each case writes exactly one member.
    for (const Case& other : cases) SetText(other.feature, "");
    SetText(c.feature, "Ann");
    // The expected text places that one member right between the opening of sender-col and the
    // start of recipients-col, so any other sender member would break the match.
    const std::string expected = "<attribute name=\"sender-col\" syntax=\"collection\">\n" +
                                 std::string(c.line) +
                                 "\n</attribute>\n<attribute name=\"recipients-col\"";
    EXPECT_NE(std::string::npos, Section(Ticket()).find(expected)) << c.feature;
  }
}

TEST_F(JobTypeTicketTest, FaxDestinationCarriesTheDialingPrefixWhenItIsOn) {
  struct Case {
    int usePrefix;
    const char* prefix;
    const char* destination;
  };
  // With the flag on and a prefix set, the prefix goes in front with a hyphen, so 0049 gives
  // 0049-5551234; a flag of 0 or an empty prefix leaves the plain number.
  const Case cases[] = {
      {0, "9", "5551234"},
      {1, "9", "9-5551234"},
      {1, "0049", "0049-5551234"},
      {1, "", "5551234"},
  };
  SetInt("JobType", 5);
  AddRecipient({{"RecipientListBoxFaxNumber", "5551234"}, {"RecipientListBoxName", "Ann"}});
  for (const Case& c : cases) {
    SetInt("LanFax Dialing Prefix", c.usePrefix);
    SetText("LanFax Dialing Prefix Info", c.prefix);
    EXPECT_EQ(
        "fax-out-col{ output-quality=standard send-speed=g3-auto confirmation-sheet=never "
        "recipients-col{ value{ destination-uri=" +
            std::string(c.destination) + " recipient-name=Ann } } }",
        Outline(Ticket()))
        << "prefix " << c.usePrefix << " \"" << c.prefix << "\"";
  }
}

// What stays in the ticket and what is logged when the host refuses one attribute.
TEST_F(JobTypeTicketTest, ARefusedAttributeEndsTheCallbackAndKeepsWhatCameBefore) {
  // Settings for every job type are set together, with two recipients, so a refusal can be placed
  // at any step of any type.
  ZoneAndClock clock("UTC", Utc(2024, 3, 14, 14, 0));
  SetText("PassCode", "1234");
  SetInt("DelayHr", 3);
  SetInt("DelayMin", 5);
  SetInt("PrintAmpm", 1);
  SetInt("STMMailbox", 7);
  SetText("SavedFilename", "report");
  SetInt("SaveSecureJob", 1);
  SetText("SecureSavedPassCode", "1234");
  SetInt("LanFax Send Time", 1);
  SetInt("SendAtHr", 9);
  SetInt("SendAtMin", 30);
  SetInt("SendAtAmPm", 1);
  SetText("Sender Fax Name", "Ann");
  AddRecipient({{"RecipientListBoxFaxNumber", "5551234"}, {"RecipientListBoxName", "Bob"}});
  AddRecipient({{"RecipientListBoxFaxNumber", "5559876"}, {"RecipientListBoxName", "Cy"}});

  const std::string saved = "job-save-disposition{ save-disposition=save-only save-info{ value{ ";
  const std::string fax = "fax-out-col{ output-quality=standard send-speed=g3-auto ";
  // Up to the sender, the fax carries the hold time 21:30, taken from 9:30 PM at 14:00.
  const std::string faxUpToSender =
      fax + "confirmation-sheet=never job-hold-until-time=2024-03-14T21:30:00+0000 ";
  struct Case {
    int jobType;
    const char* refused;
    int occurrence;
    const char* log;  // null: a level-2 line of the callback whose wording is free
    std::string outline;
  };
  // The outline is what was written before the refused attribute, and the callback stops there
  // with one log line. Refusing the first value leaves an empty recipients-col; refusing the
  // second lets the first recipient through complete.
  const Case cases[] = {
      {0, "job-save-disposition", 1, "Cannot create command for normal print", ""},
      {0, "save-disposition", 1, "Cannot create  child command for normal print",
       "job-save-disposition{ }"},
      {1, "job-password", 1, "Cannot create command for secure print", ""},
      {1, "job-password-encryption", 1, "Cannot create command for secure print",
       "job-password=6beffffffa5ffffffd5"},
      {2, "job-hold-until-time", 1, "Cannot create command for delay print", ""},
      {3, "proof-print", 1, "Cannot create command for proof print", ""},
      {3, "proof-print-copies", 1, "Cannot create  child command for proof print",
       "proof-print{ }"},
      {4, "job-save-disposition", 1, "OrmelCannot create command for saved job", ""},
      {4, "save-disposition", 1, "OrmelCannot create ave-disposition command",
       "job-save-disposition{ }"},
      {4, "save-info", 1, "OrmelCannot create save-disposition command for saved job",
       "job-save-disposition{ save-disposition=save-only }"},
      {4, "value", 1, "OrmelCannot create save-disposition value command for saved job",
       "job-save-disposition{ save-disposition=save-only save-info{ } }"},
      {4, "save-context", 1, "OrmelCannot create save-context command", saved + "} } }"},
      {4, "save-location-mailbox-number", 1,
       "OrmelCannot create save-location-mailbox-number command",
       saved + "save-context=mailbox } } }"},
      {4, "save-name", 1, "OrmelCannot create save-name command",
       saved + "save-context=mailbox save-location-mailbox-number=7 } } }"},
      {4, "save-password", 1, "OrmelCannot create passcode command for secure save",
       saved + "save-context=mailbox save-location-mailbox-number=7 save-name=report } } }"},
      {4, "save-password-encryption", 1, "OrmelCannot create save-password-encryption command",
       saved + "save-context=mailbox save-location-mailbox-number=7 save-name=report "
               "save-password=6beffffffa5ffffffd5 } } }"},
      {5, "fax-out-col", 1, "Cannot create command for fax job", ""},
      {5, "output-quality", 1, "Cannot create output-quality command for fax job",
       "fax-out-col{ }"},
      {5, "send-speed", 1, "Cannot create send-speed command for fax job",
       "fax-out-col{ output-quality=standard }"},
      {5, "confirmation-sheet", 1, "Cannot create confirmation-sheet command for fax job",
       fax + "}"},
      {5, "job-hold-until-time", 1, nullptr, fax + "confirmation-sheet=never }"},
      {5, "sender-col", 1, nullptr, faxUpToSender + "}"},
      {5, "recipients-col", 1, "Cannot create recipient-col command for fax job",
       faxUpToSender + "sender-col{ sender-name=Ann } }"},
      {5, "value", 1, "Cannot create recipient value command for fax job",
       faxUpToSender + "sender-col{ sender-name=Ann } recipients-col{ } }"},
      {5, "value", 2, "Cannot create recipient value command for fax job",
       faxUpToSender +
           "sender-col{ sender-name=Ann } recipients-col{ value{ destination-uri=5551234 "
           "recipient-name=Bob } } }"},
  };
  for (const Case& c : cases) {
    // Labels every failure with the job type, the refused name and its occurrence, since one loop
    // runs all the cases.
    SCOPED_TRACE(std::to_string(c.jobType) + " refusing " + c.refused + " #" +
                 std::to_string(c.occurrence));
    SetInt("JobType", c.jobType);
    // The builder refuses only the occurrence-th attribute with this name; the earlier ones with
    // the same name are written.
    FailingBuilder builder(c.refused, c.occurrence);
    JobTypePTKTCallback(nullptr, &builder, nullptr);
    // Asserting that the refusal happened makes sure the callback reached the named attribute, so
    // a case cannot pass by stopping earlier for another reason.
    ASSERT_TRUE(builder.refused());
    EXPECT_EQ(c.outline, Outline(builder.writer().Text("", "")));
    const std::vector<std::string> log = Log();
    ASSERT_EQ(1u, log.size());
    // When no log text is expected, the check below only requires the single line to start with
    // the callback's level-2 prefix and leaves its wording free.
    if (c.log) {
      EXPECT_EQ(LogEntry(2, "ProductPlugin", std::string("JobTypePTKTCallback() - ") + c.log),
                log[0]);
    } else {
      EXPECT_EQ(0u, log[0].find("2|ProductPlugin|JobTypePTKTCallback() - ")) << log[0];
    }
  }
}

// The sender members and the recipient's members are added without checking: a refused one is
// simply missing and the callback goes on.
TEST_F(JobTypeTicketTest, RefusedSenderAndRecipientMembersAreLeftOut) {
  // In each case the refused member is missing, the rest of the sender and the recipient is still
  // written, and nothing is logged.
  SetInt("JobType", 5);
  SetText("Sender Fax Name", "Ann");
  SetText("Sender Fax Email Addr", "ann@example.com");
  AddRecipient({{"RecipientListBoxFaxNumber", "5551234"},
                {"RecipientListBoxName", "Bob"},
                {"RecipientListBoxEmail", "bob@example.com"},
                {"RecipientListBoxMailbox", "3"}});
  const std::string head =
      "fax-out-col{ output-quality=standard send-speed=g3-auto "
      "confirmation-sheet=never ";
  struct Case {
    const char* refused;
    std::string outline;
  };
  const Case cases[] = {
      {"sender-name", head + "sender-col{ sender-email-address=ann@example.com } recipients-col{ "
                             "value{ destination-uri=5551234 recipient-name=Bob "
                             "recipient-email-address{ value=bob@example.com } "
                             "recipient-mailbox-number=3 } } }"},
      {"destination-uri", head +
                              "sender-col{ sender-name=Ann sender-email-address=ann@example.com } "
                              "recipients-col{ value{ recipient-name=Bob "
                              "recipient-email-address{ value=bob@example.com } "
                              "recipient-mailbox-number=3 } } }"},
      {"recipient-name", head +
                             "sender-col{ sender-name=Ann sender-email-address=ann@example.com } "
                             "recipients-col{ value{ destination-uri=5551234 "
                             "recipient-email-address{ value=bob@example.com } "
                             "recipient-mailbox-number=3 } } }"},
      {"recipient-email-address",
       head + "sender-col{ sender-name=Ann sender-email-address=ann@example.com } recipients-col{ "
              "value{ destination-uri=5551234 recipient-name=Bob recipient-mailbox-number=3 } } }"},
  };
  for (const Case& c : cases) {
    // Unlike the step refusals above, the callback goes on past the refused member to the end.
    FailingBuilder builder(c.refused);
    JobTypePTKTCallback(nullptr, &builder, nullptr);
    ASSERT_TRUE(builder.refused()) << c.refused;
    EXPECT_EQ(c.outline, Outline(builder.writer().Text("", ""))) << c.refused;
    EXPECT_TRUE(Log().empty()) << c.refused;
  }
}

// Settings that cannot be read or hold a bad value, in a description edited for the case.
TEST_F(JobTypeTicketTest, UnreadableOrBadSettingsEndTheCallback) {
  const std::string fax =
      "fax-out-col{ output-quality=standard send-speed=g3-auto "
      "confirmation-sheet=never ";
  const std::string recipients = fax + "recipients-col{ value{ ";
  const std::string saved =
      "job-save-disposition{ save-disposition=save-only save-info{ value{ "
      "save-context=mailbox ";
  // Builds an int feature with the given default. It stores values out of range for an int
  // setting, and it turns a recipient text field into an int so the field holds no text.
  auto intFeature = [](const char* name, int value) {
    return "<feature name=\"" + std::string(name) + "\" type=\"int\" default=\"" +
           std::to_string(value) + "\"/>";
  };
  struct Case {
    std::vector<Edit> edits;
    int jobType;     // -1: left as the edited description has it
    bool sendLater;  // fax sent at a time
    bool usePrefix;  // fax dialing prefix on
    const char* log;
    std::string outline;
  };
  // JobType 6 or -1 is rejected before anything is written. A resolution of 4 or -1, a speed of 4
  // or a confirmation sheet of 2 is rejected after fax-out-col is opened, which leaves that
  // collection empty or with only the members written before.
  const Case cases[] = {
      {{{"JobType", ""}}, -1, false, false, "Cannot get job type value", ""},
      {{{"JobType", intFeature("JobType", 6)}}, -1, false, false, "Invalid job type value", ""},
      {{{"JobType", intFeature("JobType", -1)}}, -1, false, false, "Invalid job type value", ""},
      {{{"PassCode", ""}}, 1, false, false, "Cannot get secure print passcode", ""},
      {{{"DelayHr", ""}}, 2, false, false, "Cannot get delay information", ""},
      {{{"DelayMin", ""}}, 2, false, false, "Cannot get delay information", ""},
      {{{"PrintAmpm", ""}}, 2, false, false, "Cannot get delay information", ""},
      {{{"STMMailbox", ""}},
       4,
       false,
       false,
       "OrmelCannot get the Mailbox Number",
       saved + "} } }"},
      {{{"SavedFilename", ""}},
       4,
       false,
       false,
       "OrmelCannot get saved job filename",
       saved + "save-location-mailbox-number=1 } } }"},
      {{{"SaveSecureJob", ""}},
       4,
       false,
       false,
       "OrmelCannot get saved job secure state",
       saved + "save-location-mailbox-number=1 save-name= } } }"},
      {{{"SaveSecureJob", intFeature("SaveSecureJob", 1)}, {"SecureSavedPassCode", ""}},
       4,
       false,
       false,
       "OrmelCannot get secure save passcode",
       saved + "save-location-mailbox-number=1 save-name= } } }"},
      {{{"LanFax Resolution", ""}}, 5, false, false, "Cannot get fax resolution", "fax-out-col{ }"},
      {{{"LanFax Resolution", intFeature("LanFax Resolution", 4)}},
       5,
       false,
       false,
       "Bad Fax Resolution feature value",
       "fax-out-col{ }"},
      {{{"LanFax Resolution", intFeature("LanFax Resolution", -1)}},
       5,
       false,
       false,
       "Bad Fax Resolution feature value",
       "fax-out-col{ }"},
      {{{"LanFax Send Speed", ""}},
       5,
       false,
       false,
       "Cannot get fax send speed",
       "fax-out-col{ output-quality=standard }"},
      {{{"LanFax Send Speed", intFeature("LanFax Send Speed", 4)}},
       5,
       false,
       false,
       "Bad Fax Send Speed feature value",
       "fax-out-col{ output-quality=standard }"},
      {{{"LanFaxConfSheet", ""}},
       5,
       false,
       false,
       "Cannot get fax confirmation sheet",
       "fax-out-col{ output-quality=standard send-speed=g3-auto }"},
      {{{"LanFaxConfSheet", intFeature("LanFaxConfSheet", 2)}},
       5,
       false,
       false,
       "Bad confirmation sheet feature value",
       "fax-out-col{ output-quality=standard send-speed=g3-auto }"},
      {{{"LanFax Send Time", ""}}, 5, false, false, "Cannot get fax send time", fax + "}"},
      {{{"SendAtHr", ""}}, 5, true, false, "Cannot get fax delay information", fax + "}"},
      {{{"SendAtMin", ""}}, 5, true, false, "Cannot get fax delay information", fax + "}"},
      {{{"SendAtAmPm", ""}}, 5, true, false, "Cannot get fax delay information", fax + "}"},
      {{{"FaxRecipientListBoxDataGroup", ""}},
       5,
       false,
       false,
       "Cannot get fax recipient dynamic group",
       fax + "recipients-col{ } }"},
      {{{"LanFax Dialing Prefix", ""}},
       5,
       false,
       false,
       "Cannot get dialing prefix feature",
       fax + "recipients-col{ } }"},
      {{{"LanFax Dialing Prefix Info", ""}},
       5,
       false,
       true,
       "Cannot get dialing prefix info feature",
       fax + "recipients-col{ } }"},
      // A recipient field that holds no text.
      {{{"RecipientListBoxFaxNumber", intFeature("RecipientListBoxFaxNumber", 0)}},
       5,
       false,
       false,
       "Cannot get fax recipient number from dynamic group",
       recipients + "} } }"},
      {{{"RecipientListBoxName", intFeature("RecipientListBoxName", 0)}},
       5,
       false,
       false,
       "Cannot get fax recipient name from dynamic group",
       recipients + "destination-uri=5551234 } } }"},
      {{{"RecipientListBoxOrganization", intFeature("RecipientListBoxOrganization", 0)}},
       5,
       false,
       false,
       "Cannot get fax recipient orgainization from dynamic group",
       recipients + "destination-uri=5551234 recipient-name=Bob } } }"},
      {{{"RecipientListBoxPhone", intFeature("RecipientListBoxPhone", 0)}},
       5,
       false,
       false,
       "Cannot get fax recipient phone number from dynamic group",
       recipients + "destination-uri=5551234 recipient-name=Bob } } }"},
      {{{"RecipientListBoxEmail", intFeature("RecipientListBoxEmail", 0)}},
       5,
       false,
       false,
       "Cannot get fax recipient email from dynamic group",
       recipients + "destination-uri=5551234 recipient-name=Bob } } }"},
      {{{"RecipientListBoxMailbox", intFeature("RecipientListBoxMailbox", 0)}},
       5,
       false,
       false,
       "Cannot get fax recipient mailbox from dynamic group",
       recipients + "destination-uri=5551234 recipient-name=Bob } } }"},
  };
  for (const Case& c : cases) {
    // Labels each failure with the log text the case expects, which tells the cases apart.
    SCOPED_TRACE(c.log);
    // Each case reloads the description with its own edits, so a feature edited in one case is
    // back to normal in the next.
    LoadEditedDescription(c.edits);
    // A case of -1 keeps the edited job type's default, which is how 6 and -1 reach the callback.
    if (c.jobType >= 0) SetInt("JobType", c.jobType);
    // The send hour, minute and AM/PM are read only when the send time is on, and the prefix text
    // only when the prefix is on, so these cases switch them on to reach the edited feature.
    if (c.sendLater) SetInt("LanFax Send Time", 1);
    if (c.usePrefix) SetInt("LanFax Dialing Prefix", 1);
    // An edit can remove the recipient group; then no recipient is added and the callback logs
    // that it cannot get the group, leaving recipients-col empty.
    if (FetchDynamicFeatureGroup("FaxRecipientListBoxDataGroup"))
      AddRecipient({{"RecipientListBoxFaxNumber", "5551234"}, {"RecipientListBoxName", "Bob"}});
    // The outlines show the defaults in use, a mailbox of 1 and an empty save name, and a
    // job-type-4 field that cannot be read stops the callback after the members already written.
    EXPECT_EQ(c.outline, Outline(Ticket()));
    EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin",
                                                std::string("JobTypePTKTCallback() - ") + c.log)},
              Log());
  }
}

TEST_F(JobTypeTicketTest, SetupOpensTheDialogOfTheJobType) {
  // Types 1, 2 and 4 each show one of these dialogs; 0, 3 and 5 show none.
  const char* const dialogs[] = {"SecureDialog", "Delay Dialog", "SavedJobType Dialog"};
  struct Case {
    int jobType;
    const char* dialog;  // null: none of them
  };
  const Case cases[] = {{0, nullptr}, {1, "SecureDialog"},        {2, "Delay Dialog"},
                        {3, nullptr}, {4, "SavedJobType Dialog"}, {5, nullptr}};
  for (const Case& c : cases) {
    // Every dialog is hidden before each case, so one left visible by the case before cannot pass
    // as shown.
    for (const char* dialog : dialogs)
      ASSERT_TRUE(SetFeatureBoolValue(dialog, "Visibility", false));
    SetInt("JobType", c.jobType);
    JobTypeSetup();
    for (const char* dialog : dialogs) {
      // Only the dialog of the case's type may be visible; since all start hidden, this checks
      // that Setup shows that dialog and no other, not that it hides any.
      EXPECT_EQ(c.dialog != nullptr && std::string(c.dialog) == dialog,
                BoolValue(dialog, "Visibility"))
          << "job type " << c.jobType << ", " << dialog;
    }
  }
}

TEST_F(JobTypeTicketTest, SetupLogsAnUnreadableJobType) {
  // With the job type unreadable, Setup shows nothing and logs one level-2 line.
  LoadEditedDescription({{"JobType", ""}});
  JobTypeSetup();
  EXPECT_EQ(std::vector<std::string>{LogEntry(2, "ProductPlugin",
                                              "JobTypeSetup() - Cannot get job type value")},
            Log());
}

}  // namespace
