// The job type in the ticket: normal, secure, delayed, proof, saved job and LAN fax, and the
// dialog that sets each up.
#include "ticket/job_type_ticket.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <span>

#include "core/entry_points.h"
#include "core/feature_values.h"
#include "core/plugin_log.h"
#include "core/plugin_state.h"
#include "fax/fax_window.h"
#include "ticket/passcode.h"

namespace plugin {
namespace {

// Logs a failure of the callback; every failure ends it, so the caller returns after this.
void Fail(const std::string& what) { LogFailure("JobTypePTKTCallback", what); }

// Marks the job as printed and not kept: a job-save-disposition collection whose save-disposition
// is "none". Fail returns void, so each failure logs and ends the routine in one statement.
void NormalJob(JobTicketBuilder& builder) {
  TicketCommand* disposition = builder.AddCollection("job-save-disposition", "collection", 1);
  if (!disposition) return Fail("Cannot create command for normal print");
  if (!builder.AddMember(disposition, "save-disposition", "keyword", "none"))
    return Fail("Cannot create  child command for normal print");
}

// Reads the passcode, scrambles it in place with ScramblePasscode, then writes it as an
// octetString next to the encryption keyword. Because of the short-circuit ||, the encryption
// attribute is not attempted when the password attribute fails.
void SecureJob(JobTicketBuilder& builder) {
  std::optional<std::string> passcode = CurrentText("PassCode");
  if (!passcode) return Fail("Cannot get secure print passcode");
  ScramblePasscode(*passcode);
  if (!builder.AddAttribute("job-password", "octetString", *passcode, 0) ||
      !builder.AddAttribute("job-password-encryption", "keyword", kPasscodeEncryption, 0))
    return Fail("Cannot create command for secure print");
}

// All three delay features must be readable before anything is written, and a nonzero PrintAmpm
// means afternoon. Here the hold time is a top-level attribute; the fax job puts the same value
// inside fax-out-col.
void DelayedJob(JobTicketBuilder& builder) {
  const std::optional<int> hour = CurrentInt("DelayHr");
  const std::optional<int> minute = CurrentInt("DelayMin");
  const std::optional<int> pm = CurrentInt("PrintAmpm");
  if (!hour || !minute || !pm) return Fail("Cannot get delay information");
  std::string when;
  BuildHoldUntilTime(when, *hour, *minute, *pm != 0);
  if (!builder.AddAttribute("job-hold-until-time", "dateTime", when, 1))
    return Fail("Cannot create command for delay print");
}

// Requests a proof: a proof-print collection asking for exactly one proof copy.
void ProofJob(JobTicketBuilder& builder) {
  TicketCommand* proof = builder.AddCollection("proof-print", "collection", 1);
  if (!proof) return Fail("Cannot create command for proof print");
  if (!builder.AddMember(proof, "proof-print-copies", "integer", "1"))
    return Fail("Cannot create  child command for proof print");
}

// Builds job-save-disposition with save-disposition "save-only" and a one-entry save-info set. Its
// value collection carries the context, mailbox number, file name and, for a protected job, the
// scrambled password. Each member hangs on the collection created before it, so the steps run in
// this order. Any failure stops the rest, and what was already created stays.
void SavedJob(JobTicketBuilder& builder) {
  TicketCommand* disposition = builder.AddCollection("job-save-disposition", "collection", 1);
  if (!disposition) return Fail("OrmelCannot create command for saved job");
  if (!builder.AddMember(disposition, "save-disposition", "keyword", "save-only"))
    return Fail("OrmelCannot create ave-disposition command");
  TicketCommand* info = builder.AddMemberCollection(disposition, "save-info", "1setOf");
  if (!info) return Fail("OrmelCannot create save-disposition command for saved job");
  TicketCommand* value = builder.AddMemberCollection(info, "value", "collection");
  if (!value) return Fail("OrmelCannot create save-disposition value command for saved job");
  if (!builder.AddMember(value, "save-context", "keyword", "mailbox"))
    return Fail("OrmelCannot create save-context command");

  const std::optional<int> mailbox = CurrentInt("STMMailbox");
  if (!mailbox) return Fail("OrmelCannot get the Mailbox Number");
  if (!builder.AddMember(value, "save-location-mailbox-number", "integer", itoa(*mailbox)))
    return Fail("OrmelCannot create save-location-mailbox-number command");

  const std::optional<std::string> name = CurrentText("SavedFilename");
  if (!name) return Fail("OrmelCannot get saved job filename");
  if (!builder.AddMember(value, "save-name", "name", *name))
    return Fail("OrmelCannot create save-name command");

  const std::optional<int> protect = CurrentInt("SaveSecureJob");
  if (!protect) return Fail("OrmelCannot get saved job secure state");
  // An unprotected saved job ends here with no failure; only a SaveSecureJob of exactly 1 adds the
  // password members.
  if (*protect != 1) return;
  std::optional<std::string> passcode = CurrentText("SecureSavedPassCode");
  if (!passcode) return Fail("OrmelCannot get secure save passcode");
  ScramblePasscode(*passcode);
  if (!builder.AddMember(value, "save-password", "octetString", *passcode))
    return Fail("OrmelCannot create passcode command for secure save");
  if (!builder.AddMember(value, "save-password-encryption", "keyword", kPasscodeEncryption))
    return Fail("OrmelCannot create save-password-encryption command");
}

// Keyword lists indexed by the feature's option value: a LanFax Resolution of 2 gives
// "super-fine", and 4 is outside the list.
constexpr const char* kFaxResolutions[] = {"standard", "fine", "super-fine", "ultra-fine"};
constexpr const char* kFaxSendSpeeds[] = {"g3-auto", "g3-fixed", "g3-international",
                                          "g3-fixed-international"};
constexpr const char* kFaxConfirmationSheets[] = {"after-all-recipients", "never"};

// One row per fax keyword setting: its feature, its member of fax-out-col, its keyword list and
// the failure text for each of the three steps FaxJob performs.
constexpr FaxKeywordSetting kFaxKeywordSettings[] = {
    {"LanFax Resolution", "output-quality", kFaxResolutions, "Cannot get fax resolution",
     "Bad Fax Resolution feature value", "Cannot create output-quality command for fax job"},
    {"LanFax Send Speed", "send-speed", kFaxSendSpeeds, "Cannot get fax send speed",
     "Bad Fax Send Speed feature value", "Cannot create send-speed command for fax job"},
    {"LanFaxConfSheet", "confirmation-sheet", kFaxConfirmationSheets,
     "Cannot get fax confirmation sheet", "Bad confirmation sheet feature value",
     "Cannot create confirmation-sheet command for fax job"},
};

// Sender features with the member and syntax they take in sender-col; FaxJob writes only those
// that have text.
constexpr SenderText kSenderTexts[] = {
    {"Sender Fax Name", "sender-name", "name"},
    {"Sender Fax Number", "origin-uri", "uri"},
    {"Sender Fax Organization", "sender-organization", "name"},
    {"Sender Fax Tel Number", "sender-voice-phone-number", "text"},
    {"Sender Fax Email Addr", "sender-email-address", "text"},
};

// Writes one recipient as a value collection under recipients-col, from the RecipientListBox
// features of the record the caller has just loaded. A feature that cannot be read fails the
// recipient, while an empty organization, phone, email or mailbox is left out. False tells FaxJob
// to stop adding recipients.
bool AddRecipient(JobTicketBuilder& builder, TicketCommand* recipients, const std::string& prefix) {
  TicketCommand* value = builder.AddMemberCollection(recipients, "value", "collection");
  if (!value) {
    Fail("Cannot create recipient value command for fax job");
    return false;
  }
  const std::optional<std::string> number = CurrentText("RecipientListBoxFaxNumber");
  if (!number) {
    Fail("Cannot get fax recipient number from dynamic group");
    return false;
  }
  // With a dialing prefix the number is joined by a hyphen, so prefix "9" and number "123" give
  // "9-123"; an empty prefix leaves the number as it is.
  builder.AddMember(value, "destination-uri", "uri",
                    prefix.empty() ? *number : prefix + "-" + *number);
  const std::optional<std::string> name = CurrentText("RecipientListBoxName");
  if (!name) {
    Fail("Cannot get fax recipient name from dynamic group");
    return false;
  }
  builder.AddMember(value, "recipient-name", "name", *name);
  const std::optional<std::string> organization = CurrentText("RecipientListBoxOrganization");
  if (!organization) {
    Fail("Cannot get fax recipient orgainization from dynamic group");
    return false;
  }
  if (!organization->empty())
    builder.AddMember(value, "recipient-organization", "name", *organization);
  const std::optional<std::string> phone = CurrentText("RecipientListBoxPhone");
  if (!phone) {
    Fail("Cannot get fax recipient phone number from dynamic group");
    return false;
  }
  if (!phone->empty()) builder.AddMember(value, "recipient-voice-phone-number", "text", *phone);
  const std::optional<std::string> email = CurrentText("RecipientListBoxEmail");
  if (!email) {
    Fail("Cannot get fax recipient email from dynamic group");
    return false;
  }
  // The email goes into a 1setOf collection holding a single value; when that collection cannot be
  // created, the email is skipped without failing.
  if (!email->empty()) {
    if (TicketCommand* addresses =
            builder.AddMemberCollection(value, "recipient-email-address", "1setOf"))
      builder.AddMember(addresses, "value", "text", *email);
  }
  const std::optional<std::string> mailbox = CurrentText("RecipientListBoxMailbox");
  if (!mailbox) {
    Fail("Cannot get fax recipient mailbox from dynamic group");
    return false;
  }
  if (!mailbox->empty()) builder.AddMember(value, "recipient-mailbox-number", "integer", *mailbox);
  return true;
}

// Builds fax-out-col: the three keyword settings, an optional send time, the sender collection and
// one recipient for each record of the recipient group. Any failure stops the routine and leaves
// what was already added.
void FaxJob(JobTicketBuilder& builder) {
  TicketCommand* fax = builder.AddCollection("fax-out-col", "collection", 1);
  if (!fax) return Fail("Cannot create command for fax job");

  for (const FaxKeywordSetting& setting : kFaxKeywordSettings) {
    const std::optional<int> value = CurrentInt(setting.feature);
    if (!value) return Fail(setting.cannotRead);
    // The value must index into the row's keyword list; a negative or too large value is logged
    // with the row's badValue text and nothing further is written.
    if (*value < 0 || *value >= static_cast<int>(setting.keywords.size()))
      return Fail(setting.badValue);
    if (!builder.AddMember(fax, setting.member, "keyword",
                           setting.keywords[static_cast<std::size_t>(*value)]))
      return Fail(setting.cannotCreate);
  }

  const std::optional<int> sendLater = CurrentInt("LanFax Send Time");
  if (!sendLater) return Fail("Cannot get fax send time");
  // A nonzero LanFax Send Time means send later, so a hold time goes inside fax-out-col; zero
  // writes no time.
  if (*sendLater != 0) {
    const std::optional<int> hour = CurrentInt("SendAtHr");
    const std::optional<int> minute = CurrentInt("SendAtMin");
    const std::optional<int> pm = CurrentInt("SendAtAmPm");
    if (!hour || !minute || !pm) return Fail("Cannot get fax delay information");
    std::string when;
    BuildHoldUntilTime(when, *hour, *minute, *pm != 0);
    if (!builder.AddMember(fax, "job-hold-until-time", "dateTime", when))
      return Fail("Cannot create job-hold-until-time command for fax job");
  }

  // All sender texts are read first, with an empty default so an unreadable feature counts as
  // empty, because sender-col is created only when at least one of them has text.
  std::string senders[std::size(kSenderTexts)];
  bool anySender = false;
  for (std::size_t i = 0; i < std::size(kSenderTexts); ++i) {
    senders[i] = CurrentText(kSenderTexts[i].feature, "");
    anySender = anySender || !senders[i].empty();
  }
  if (anySender) {
    TicketCommand* sender = builder.AddMemberCollection(fax, "sender-col", "collection");
    if (!sender) return Fail("Cannot create sender-col command for fax job");
    for (std::size_t i = 0; i < std::size(kSenderTexts); ++i) {
      if (!senders[i].empty())
        builder.AddMember(sender, kSenderTexts[i].member, kSenderTexts[i].syntax, senders[i]);
    }
  }

  TicketCommand* recipients = builder.AddMemberCollection(fax, "recipients-col", "1setOf");
  if (!recipients) return Fail("Cannot create recipient-col command for fax job");
  DynamicFeatureGroup* group = FetchDynamicFeatureGroup("FaxRecipientListBoxDataGroup");
  if (!group) return Fail("Cannot get fax recipient dynamic group");
  // The prefix stays empty unless LanFax Dialing Prefix is nonzero, in which case the Info text
  // becomes the prefix.
  const std::optional<int> usePrefix = CurrentInt("LanFax Dialing Prefix");
  if (!usePrefix) return Fail("Cannot get dialing prefix feature");
  std::string prefix;
  if (*usePrefix != 0) {
    const std::optional<std::string> info = CurrentText("LanFax Dialing Prefix Info");
    if (!info) return Fail("Cannot get dialing prefix info feature");
    prefix = *info;
  }

  // LoadRecord comes before AddRecipient, whose RecipientListBox reads take their values from the
  // loaded record. A group with no records leaves recipients-col empty, and the first failing
  // recipient ends the loop, keeping the earlier ones.
  for (int i = 0; i < group->RecordCount(); ++i) {
    group->LoadRecord(i);
    if (!AddRecipient(builder, recipients, prefix)) return;
  }
}

// Print opens the set-up dialog first while the passcode of a secure job, or of a protected saved
// job, is still to be entered, and while a fax job has no recipient.
bool SecurePasscodeDue() { return CurrentInt("PromptForPassCode", 0) == 1; }

// Both must be 1: a protected saved job whose passcode is still to be prompted. An unreadable
// feature defaults to 0, so it never makes the dialog due.
bool SavedPasscodeDue() {
  return CurrentInt("SaveSecureJob", 0) == 1 && CurrentInt("PromptForSavedPassCode", 0) == 1;
}

// A missing recipient group counts the same as an empty one, so Print opens the fax window in both
// cases.
bool FaxRecipientsDue() {
  DynamicFeatureGroup* recipients = FetchDynamicFeatureGroup("FaxRecipientListBoxDataGroup");
  return !recipients || recipients->RecordCount() == 0;
}

// FindJobType matches on the type field, not on position, so row order does not matter. Normal and
// proof jobs have neither a dialog nor a print-time check.
constexpr JobTypeRow kJobTypes[] = {
    {kNormalJob, "normal", nullptr, nullptr, NormalJob},
    {kSecureJob, "secure", InvokeSecureDialog, SecurePasscodeDue, SecureJob},
    {kDelayedJob, "delayed", InvokeDelayDialog, nullptr, DelayedJob},
    {kProofJob, "proof", nullptr, nullptr, ProofJob},
    {kSavedJob, "saved", InvokeSavedJobDialog, SavedPasscodeDue, SavedJob},
    {kLanFaxJob, "lan-fax", fax::ShowLanFaxWindow, FaxRecipientsDue, FaxJob},
};

}  // namespace

// Read-only views of the same tables FaxJob walks, so other code sees the same features, members
// and keywords.
std::span<const FaxKeywordSetting> FaxKeywordSettings() { return kFaxKeywordSettings; }
std::span<const SenderText> FaxSenderTexts() { return kSenderTexts; }

const JobTypeRow* FindJobType(int value) {
  for (const JobTypeRow& row : kJobTypes) {
    if (row.type == value) return &row;
  }
  return nullptr;
}

// Hour 12 without pm gives 00, 3 with pm gives 15, and 12 with pm stays 12. The date is today
// while that time has not yet passed, else the next calendar day.
void BuildHoldUntilTime(std::string& out, int hour, int minute, bool pm) {
  hour = std::clamp(hour, 1, 12);
  minute = std::clamp(minute, 0, 59);
  int hour24 = hour;
  if (pm && hour != 12) hour24 = hour + 12;
  if (!pm && hour == 12) hour24 = 0;

  // The host's clock, so tests can fix the time.
  std::string now;
  std::tm date{};
  if (GetCurrentTimeWithFormat(now, "%Y %m %d %H %M", true)) {
    std::sscanf(now.c_str(), "%d %d %d %d %d", &date.tm_year, &date.tm_mon, &date.tm_mday,
                &date.tm_hour, &date.tm_min);
  }
  // Equal minutes count as today: at 14:30, a request for 2:30 pm keeps today's date, while at
  // 14:31 it moves to the next day.
  const bool today = date.tm_hour < hour24 || (date.tm_hour == hour24 && date.tm_min <= minute);
  if (!today) {
    // The following calendar day, month and year carried over.
    std::tm next{};
    // struct tm counts years from 1900 and months from 0, so the values read are converted before
    // timegm normalizes them and converted back after. For example, day 31 of month 12 becomes day
    // 32 of month index 11, which timegm turns into day 1 of month index 0 of the next year.
    next.tm_year = date.tm_year - 1900;
    next.tm_mon = date.tm_mon - 1;
    next.tm_mday = date.tm_mday + 1;
    next.tm_hour = 12;
    next.tm_isdst = -1;
    timegm(&next);
    date.tm_year = next.tm_year + 1900;
    date.tm_mon = next.tm_mon + 1;
    date.tm_mday = next.tm_mday;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00", date.tm_year, date.tm_mon,
                date.tm_mday, hour24, minute);
  // The local UTC offset from %z is appended directly after the seconds.
  std::string offset;
  GetCurrentTimeWithFormat(offset, "%z", true);
  out = text + offset;
}

// The JobType value selects a row of kJobTypes, whose writeTicket writes that type's attributes;
// an unreadable or unknown value logs and writes nothing.
void WriteJobTypeAttributes(JobTicketBuilder& builder) {
  const std::optional<int> jobType = CurrentInt("JobType");
  if (!jobType) return Fail("Cannot get job type value");
  const JobTypeRow* row = FindJobType(*jobType);
  if (!row) return Fail("Invalid job type value");
  row->writeTicket(builder);
}

}  // namespace plugin

// A null builder writes nothing; the work runs inside Guarded under this function's name.
PLUGIN_EXPORT void JobTypePTKTCallback(void*, JobTicketBuilder* builder, void*) {
  plugin::Guarded(__func__, [&] {
    if (builder) plugin::WriteJobTypeAttributes(*builder);
  });
}

// Opens the set-up dialog of the current job type. An unknown type, or a type without a dialog,
// does nothing and, unlike the ticket callback, logs nothing.
PLUGIN_EXPORT void JobTypeSetup() {
  plugin::Guarded(__func__, [&] {
    const std::optional<int> jobType = plugin::CurrentInt("JobType");
    if (!jobType) {
      plugin::LogFailure("JobTypeSetup", "Cannot get job type value");
      return;
    }
    const plugin::JobTypeRow* row = plugin::FindJobType(*jobType);
    if (row && row->setupDialog) row->setupDialog();
  });
}
