// tessaly: the command-line host of the Tessaly R4410/R4420 driver.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <vector>

#include "cli/dialog_checks.h"
#include "cli/fax_recipients.h"
#include "cli/finishing_availability.h"
#include "cli/phonebook.h"
#include "cli/script.h"
#include "cli/session.h"
#include "cli/special_pages.h"
#include "cli/status.h"
#include "cups/cups_command.h"
#include "cups/filter_job.h"
#include "host/host.h"
#include "host/output/job_writer.h"
#include "host/output/spool_file.h"
#include "host/output/transmit_queue.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// How a run reports its end: "tessaly: " lines, or from a CUPS filter run CUPS' "ERROR: " and
// "INFO: " lines with the job's passcodes and account codes blanked out of every message.
struct Reporting {
  const char* failure = "tessaly: ";
  const char* success = "tessaly: ";
  std::vector<std::string> secrets;
};
Reporting g_reporting;

std::string Reported(std::string message) {
  for (const std::string& secret : g_reporting.secrets) {
    if (secret.empty()) continue;
    for (std::size_t at = message.find(secret); at != std::string::npos;
         at = message.find(secret, at + 3))
      message.replace(at, secret.size(), "***");
  }
  return message;
}

// Settings that bringing derived features up to date sets to a default of its own (the trim
// length follows the sheet length): a value the user gave is applied again after it, as the
// user changing the control after the paper was chosen.
constexpr const char* kGivenAfterDerivation[] = {"TrimPaperUnits", "TrimLength",
                                                 "TrimLengthInches"};

std::vector<std::string> GivenAfterDerivation(const std::vector<std::string>& settings) {
  std::vector<std::string> again;
  for (const std::string& setting : settings) {
    const std::string name = setting.substr(0, setting.find('='));
    for (const char* kept : kGivenAfterDerivation)
      if (name == kept) again.push_back(setting);
  }
  return again;
}

int Fail(const std::string& message, int status = kFailure) {
  std::fprintf(stderr, "%s%s\n", g_reporting.failure, Reported(message).c_str());
  return status;
}

struct Common {
  cli::LogOptions log;
  std::string queue;
  std::vector<std::string> settings;
  std::string settingsFile;  // a saved ticket loaded after the queue's settings
  bool reset = false;        // start from the defaults, not from the queue's settings

  // The names the -s values set.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const std::string& setting : settings)
      names.push_back(setting.substr(0, setting.find('=')));
    return names;
  }
};

void AddLogOptions(CLI::App& command, Common& common) {
  command.add_option("--log-level", common.log.level,
                     "Log lines at or below this level (1 fatal .. 4 information; default 2, or "
                     "TESSALY_LOG_LEVEL)");
  command.add_option("--log", common.log.destination,
                     "Log file, or - for standard error (default TESSALY_LOG, or "
                     "$XDG_STATE_HOME/tessaly/tessaly.log)");
}

void AddQueueOptions(CLI::App& command, Common& common) {
  command.add_option("--queue", common.queue,
                     "Queue folder holding the queue's .settings (default "
                     "$XDG_CONFIG_HOME/tessaly/default, created when missing)");
  command
      .add_option("-s,--set", common.settings,
                  "Setting NAME=VALUE; an option list takes the option's Name, its keyword or "
                  "its index (repeatable)")
      ->allow_extra_args(false);
  command.add_option("--settings", common.settingsFile,
                     "A saved ticket whose settings are loaded after the queue's settings and "
                     "before the -s values");
}

// Loads the queue's settings (unless they are reset), then the --settings ticket: what a run
// starts from before its -s values.
bool LoadSavedSettings(cli::Session& session, const Common& common, const std::string& file,
                       std::string& error) {
  if (!common.reset && !session.LoadQueueSettings(error)) return false;
  return file.empty() || session.LoadTicket(file, error);
}

// Reports the end of a run that printed or saved: where the result went, or why it failed.
void ReportEnd(int status, const std::string& success) {
  if (status == 0) {
    std::fprintf(host::TransmitDestination() == "-" ? stderr : stdout, "%s%s\n",
                 g_reporting.success, success.c_str());
    return;
  }
  // A job that could not be delivered says why through the job writer; the plug-in's own
  // failures (an input it cannot process, settings it cannot write) through its log.
  const host::JobFailure& delivery = host::LastJobFailure();
  std::string failure =
      delivery.operation == "SendJobToTransmitQueue" ? delivery.reason : cli::LastFailure();
  std::fprintf(stderr, "%s%s\n", g_reporting.failure,
               failure.empty() ? "failed; see the log" : Reported(failure).c_str());
}

// The spooled copy of standard input, removed however the run ends: at exit (EndProcess
// included) and on the signals that end a run from outside, before dying of the same signal.
// The signal handler reads the path through an atomic pointer, cleared before the text goes.
std::string g_spooledInputPath;
std::atomic<const char*> g_spooledInput{nullptr};

void RemoveSpooledInput() {
  if (const char* path = g_spooledInput.exchange(nullptr)) unlink(path);
}

void RemoveSpooledInputAndDie(int signalNumber) {
  RemoveSpooledInput();
  // The handler was reset to the default on entry (SA_RESETHAND): the signal, delivered again
  // when this handler returns, ends the process as it would have without us.
  raise(signalNumber);
}

void RemoveAtEveryExit(const std::string& path) {
  g_spooledInputPath = path;
  g_spooledInput = g_spooledInputPath.c_str();
  std::atexit(RemoveSpooledInput);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    sigaction(signalNumber, nullptr, &previous);
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveSpooledInputAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

// Copies standard input to `path` in the queue folder so the writer can read it like any
// input. An empty standard input is no document.
bool SpoolStandardInput(const std::string& path, std::string& error) {
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    error = "cannot spool standard input to " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  std::uint64_t total = 0;
  int failure = 0;
  for (;;) {
    ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = errno;
    if (got <= 0) break;
    if (!host::output::WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) {
      failure = errno;
      break;
    }
    total += static_cast<std::uint64_t>(got);
  }
  if (close(out) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    error = "cannot spool standard input to " + path + ": " + std::strerror(failure);
    return false;
  }
  if (total == 0) {
    error = "the document is empty: nothing came on standard input";
    return false;
  }
  return true;
}

// An input named on the command line must be a readable regular file: the job is read from it
// more than once.
bool CheckInputFile(const std::string& path, const std::string& name, std::string& error) {
  struct stat info {};
  if (access(path.c_str(), R_OK) != 0 || stat(path.c_str(), &info) != 0) {
    error = "cannot read " + name;
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    error = "cannot print " + name + ": " + std::strerror(EISDIR);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "cannot print " + name + ": not a regular file; print it from standard input (-)";
    return false;
  }
  if (info.st_size == 0) {
    error = "the document is empty: " + name + " holds nothing to print";
    return false;
  }
  return true;
}

// True when the caller started us with standard output closed (see ReopenClosedStandardStreams).
bool g_standardOutputClosed = false;

// Descriptors 0 to 2 that the caller closed are opened on /dev/null before anything else is
// opened: otherwise the next file opened (the log) would take the number of standard output
// and receive whatever is written there, a job included.
void ReopenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) g_standardOutputClosed = true;
    // The lower numbers are open by now, so open() gives `fd` itself.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

struct PrintRequest {
  std::string input;
  std::string output;
  std::string title;
  std::string user;
  std::string pageSize;
  std::vector<std::string> faxTo;
  std::vector<std::string> inserts;
  std::vector<std::string> exceptions;
  int idleTimeout = host::output::kDefaultIdleTimeoutSeconds;
};

// The job's name when no title is given: the document's file name, "stdin" for standard input.
std::string NameOfInput(const std::string& input) {
  if (input == "-") return "stdin";
  std::string name = input.substr(input.rfind('/') + 1);
  return name.empty() ? input : name;
}

int Print(Common& common, const PrintRequest& request) {
  if (request.output == "-" && g_standardOutputClosed)
    return Fail("cannot write the job to standard output: it is closed");
  cli::Session session;
  std::string error;
  if (!session.Start(common.log, error)) return Fail(error);
  if (!request.pageSize.empty() && !cli::CheckPageSizeName(request.pageSize, error))
    return Fail(error, kUsageError);
  std::string input = cli::Absolute(request.input, session.startDirectory());
  std::string output = cli::Absolute(request.output, session.startDirectory());
  const std::string settingsFile =
      common.settingsFile.empty() ? ""
                                  : cli::Absolute(common.settingsFile, session.startDirectory());
  if (!session.EnterQueue(common.queue, error)) return Fail(error);

  const bool fromStandardInput = request.input == "-";
  if (fromStandardInput) {
    input = session.queue() + "/.stdin-" + std::to_string(getpid());
    RemoveAtEveryExit(input);
    if (!SpoolStandardInput(input, error)) return Fail(error);
  } else if (!CheckInputFile(input, request.input, error)) {
    return Fail(error);
  }

  AttributeMap& arguments = session.arguments();
  arguments["DriverMode"] = "NoUIPrint";
  arguments["UIEnabled"] = "False";
  arguments["TargetPrintFile"] = input;
  if (!request.user.empty()) arguments["UserName"] = request.user;
  if (!request.pageSize.empty()) arguments["PageSize"] = request.pageSize;

  // The default job file follows the title, else the document's file name without its
  // extension; it never replaces an earlier job.
  const bool numbered = output.empty();
  if (numbered) {
    output = session.DefaultJobDestination(
        error, request.title.empty() && fromStandardInput ? "stdin" : request.title);
    if (output.empty()) return Fail(error);
  }
  // The job's name in the ticket; a document from standard input is not named after its
  // spooled copy.
  arguments["JobTitle"] = request.title.empty() ? NameOfInput(request.input) : request.title;
  host::SetTransmitDestination(output, numbered);
  host::SetTransmitIdleTimeout(request.idleTimeout);
  host::SetSpooledInputPath(input);
  host::SetEndProcessHook(
      [](int status) { ReportEnd(status, "job written to " + host::DeliveredDestination()); });

  // Bind (a ready device job is sent from here), apply the settings, bring derived features
  // up to date, then print.
  if (!session.Initialize(1)) return Fail(cli::LastFailure());
  if (!LoadSavedSettings(session, common, settingsFile, error)) return Fail(error);
  const std::vector<std::string> given = common.Names();
  std::string cleanse;
  arguments.loadMapVariable("FaxNumberCleanseString", cleanse, "");
  if (!session.ApplySettings(common.settings, error) ||
      !cli::ConfirmDialogs(given, cli::SettingsUse::kPrint, error) ||
      !cli::AddFaxRecipients(request.faxTo,
                             std::find(given.begin(), given.end(), "JobType") != given.end(),
                             cleanse, error) ||
      !cli::AddSpecialPages(request.inserts, request.exceptions, error))
    return Fail(error, kUsageError);
  session.Initialize(3);
  if (!session.ApplySettings(GivenAfterDerivation(common.settings), error))
    return Fail(error, kUsageError);
  // Printing ends the process; coming back here means the print failed, and the job writer
  // says which of its steps stopped it and why.
  session.Initialize(2);
  const host::JobFailure& failure = host::LastJobFailure();
  if (failure.operation == "LoadImagingPlugins")
    return Fail("this input or layout needs an imaging plug-in that is not installed (" +
                failure.reason + ")");
  return Fail(failure.reason.empty() ? "the job could not be printed; see the log"
                                     : failure.reason);
}

int Settings(Common& common) {
  cli::Session session;
  std::string error;
  if (!session.Start(common.log, error)) return Fail(error);
  const std::string settingsFile =
      common.settingsFile.empty() ? ""
                                  : cli::Absolute(common.settingsFile, session.startDirectory());
  if (!session.EnterQueue(common.queue, error)) return Fail(error);
  session.arguments()["DriverMode"] = "GenerateSettings";
  const std::string target = session.queue() + "/.settings";
  host::SetEndProcessHook(
      [target](int status) { ReportEnd(status, "settings saved to " + target); });
  if (!session.Initialize(1)) return Fail(cli::LastFailure());
  if (!LoadSavedSettings(session, common, settingsFile, error)) return Fail(error);
  if (!session.ApplySettings(common.settings, error) ||
      !cli::ConfirmDialogs(common.Names(), cli::SettingsUse::kSave, error))
    return Fail(error, kUsageError);
  if (!session.Initialize(3)) return Fail(cli::LastFailure());
  if (!session.ApplySettings(GivenAfterDerivation(common.settings), error))
    return Fail(error, kUsageError);
  if (!session.Initialize(2)) return Fail(cli::LastFailure());
  if (!host::PressButton("Save Queue Settings PushButton", error)) return Fail(error);
  return Fail("the settings were not saved");
}

int Run(Common& common, const std::string& scriptPath) {
  cli::Session session;
  std::string error;
  if (!session.Start(common.log, error)) return Fail(error);
  std::ifstream file;
  std::istream* script = &std::cin;
  if (scriptPath != "-") {
    file.open(scriptPath);
    if (!file) return Fail("cannot read script " + scriptPath, kUsageError);
    script = &file;
  }
  if (!session.EnterQueue(common.queue, error)) return Fail(error);
  host::SetEndProcessHook([](int status) {
    if (status != 0) ReportEnd(status, "");
  });
  return cli::RunScript(session, *script, scriptPath == "-" ? "<stdin>" : scriptPath);
}

std::string TypeName(Feature* feature) {
  if (feature->AsGroup()) return "list-box group";
  switch (feature->Type()) {
    case kFeatureOptionList: return "option list";
    case kFeatureInteger: return "integer";
    case kFeatureText: return "text";
    case kFeatureFloat: return "number";
    default: return "control";
  }
}

int Features(Common& common, const std::vector<std::string>& names) {
  cli::Session session;
  std::string error;
  if (!session.Start(common.log, error)) return Fail(error);
  if (!session.ApplySettings(common.settings, error)) return Fail(error, kUsageError);
  MasterFeatureList* features = GetMasterFeatureList();
  std::vector<std::pair<std::string, Feature*>> chosen;
  if (names.empty()) {
    for (const std::string& name : host::FeatureNames()) {
      Feature* feature = features->FindFeature(name);
      if (feature && feature->Type() != kFeatureOther) chosen.emplace_back(name, feature);
    }
  } else {
    for (const std::string& name : names) {
      Feature* feature = features->FindFeature(name);
      if (!feature) return Fail("no setting named \"" + name + "\"");
      chosen.emplace_back(name, feature);
    }
  }
  for (const auto& [name, feature] : chosen) {
    std::string value;
    host::ReadProperty(name, host::ValueProperty(feature), value);
    // A finishing setting also says whether the installed options can carry it out.
    const std::optional<std::string> availability = cli::FinishingAvailability(name);
    std::printf("%s\t%s\t%s%s%s\n", name.c_str(), TypeName(feature).c_str(), value.c_str(),
                availability ? "\t" : "", availability ? availability->c_str() : "");
    for (int i = 0; FeatureOption* option = feature->OptionAt(i); ++i) {
      std::string optionName, keyword, display;
      option->GetTextProperty("Name", optionName);
      option->GetTextProperty("OTIFCommand", keyword);
      option->GetTextProperty("DisplayText", display);
      std::printf("  %d\t%s\t%s\t%s\n", i, optionName.c_str(), keyword.c_str(), display.c_str());
    }
  }
  return 0;
}

// Every setting's value by name, lists left out.
std::vector<std::pair<std::string, std::string>> SettingValues() {
  MasterFeatureList* features = GetMasterFeatureList();
  std::vector<std::pair<std::string, std::string>> values;
  for (const std::string& name : host::FeatureNames()) {
    Feature* feature = features->FindFeature(name);
    if (!feature || feature->AsGroup() || feature->Type() == kFeatureOther) continue;
    std::string value;
    host::ReadProperty(name, host::ValueProperty(feature), value);
    values.emplace_back(name, value);
  }
  return values;
}

// The settings a ticket gives, as NAME=VALUE lines: those that differ from the defaults, or all.
// The defaults are what a settings run without values saves (stage 3 derives some settings),
// read back as a ticket is, so both sides are a loaded ticket.
int TicketShow(Common& common, const std::string& ticket, bool all) {
  cli::Session session;
  std::string error;
  if (!session.Start(common.log, error)) return Fail(error);
  const std::string path = cli::Absolute(ticket, session.startDirectory());
  session.arguments()["DriverMode"] = "GenerateSettings";
  if (!session.Initialize(1)) return Fail(cli::LastFailure());
  session.Initialize(3);
  std::string defaultsTicket;
  GetMasterFeatureList()->GenerateOutput(defaultsTicket, kOutputTicket, 1, "", "");
  char defaultsPath[] = "/tmp/tessaly-defaults-XXXXXX";
  const int fd = mkstemp(defaultsPath);
  if (fd < 0) return Fail(std::string("cannot write a temporary file: ") + std::strerror(errno));
  const bool written =
      host::output::WriteAll(fd, defaultsTicket.data(), defaultsTicket.size()) && close(fd) == 0;
  SetFeaturesToDefaults();
  const bool loaded = written && session.LoadTicket(defaultsPath, error);
  unlink(defaultsPath);
  if (!loaded) return Fail("cannot read the defaults back: " + error);
  const auto defaults = SettingValues();

  SetFeaturesToDefaults();
  if (!session.LoadTicket(path, error)) return Fail(error);
  const auto values = SettingValues();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (all || values[i].second != defaults[i].second)
      std::printf("%s=%s\n", values[i].first.c_str(), values[i].second.c_str());
  }
  return 0;
}

// A CUPS filter run: the print `tessaly print --output -` does, from the filter's arguments.
int CupsFilter(Common& common, const cupsdriver::CupsCommand& request) {
  g_reporting.failure = "ERROR: ";
  g_reporting.success = "INFO: ";
  const char* ppd = std::getenv("PPD");
  const char* temp = std::getenv("TMPDIR");
  const char* type = std::getenv("CONTENT_TYPE");
  cupsdriver::FilterPrint job;
  std::string error;
  if (!cupsdriver::PrepareFilterPrint(request.filterArguments, ppd ? ppd : "", type ? type : "",
                                      temp ? temp : "", static_cast<long long>(std::time(nullptr)),
                                      job, error))
    return Fail(error, kUsageError);
  for (const std::string& setting : job.mapped.settings) {
    const std::string name = setting.substr(0, setting.find('='));
    const auto& secrets = job.mapped.secretNames;
    if (std::find(secrets.begin(), secrets.end(), name) != secrets.end())
      g_reporting.secrets.push_back(setting.substr(name.size() + 1));
  }
  cupsdriver::UsePopplerPdfToPs();
  for (const std::string& note : job.mapped.notes)
    std::fprintf(stderr, "INFO: %s\n", Reported(note).c_str());
  common.settings = job.mapped.settings;
  common.queue = job.queue;
  if (common.log.destination.empty()) common.log.destination = "-";
  PrintRequest print;
  print.input = job.input;
  print.output = "-";
  print.title = job.title;
  print.user = job.user;
  return Print(common, print);
}

}  // namespace

int main(int argc, char** argv) {
  ReopenClosedStandardStreams();
  CLI::App app{
      "tessaly: print to Tessaly R4410/R4420 production colour printers and manage the "
      "driver's settings."};
  app.require_subcommand(1);
  Common common;

  PrintRequest printRequest;
  CLI::App* print = app.add_subcommand(
      "print",
      "Print a document (driver mode NoUIPrint) and write the device job. Settings are the "
      "queue's saved settings, then the --settings ticket, then the -s values. A ready device "
      "job (PJL) is passed through unchanged.");
  AddQueueOptions(*print, common);
  AddLogOptions(*print, common);
  print->add_option("--output,-o", printRequest.output,
                    "Where the job goes: a file, - for standard output, or socket://HOST[:PORT] "
                    "(port 9100 by default). A regular file is replaced whole; a FIFO or device "
                    "is written to; a symbolic link's target is replaced. Default: "
                    "QUEUE/jobs/NAME.prn, numbered so no earlier job is replaced");
  print->add_option("--title", printRequest.title,
                    "Job title (default: the input's file name, or stdin)");
  print->add_option("--user", printRequest.user,
                    "User name for the job (default: your login name)");
  print->add_option("--page-size", printRequest.pageSize,
                    "The application's page size, e.g. Letter or A4");
  print
      ->add_option("--fax-to", printRequest.faxTo,
                   "Send the document as a LAN fax to NUMBER[,NAME] (repeatable; the name may "
                   "hold commas, not \";\" \"[\" \"]\"). Makes the job a LAN fax unless -s JobType "
                   "chose another type; a LAN fax without a recipient is refused. The cover "
                   "sheet: -s \"LanFax Cover Sheet Option=1\" and -s \"LanFax Cover Sheet "
                   "Notes=TEXT\"")
      ->allow_extra_args(false);
  print
      ->add_option("--insert", printRequest.inserts,
                   "Insert sheets: AFTER[:COUNT[:PAPER]] (repeatable). AFTER is a page list such "
                   "as 2 or 3,5-7 (sheets after each page), or before (before page 1); COUNT "
                   "sheets at each place (default 1); PAPER the insert paper as size, type and "
                   "colour names joined by + (e.g. iso-a4+blue)")
      ->allow_extra_args(false);
  print
      ->add_option("--exception", printRequest.exceptions,
                   "Exception pages: RANGES[:PAPER[:SIDES]] (repeatable). RANGES such as 3-5,9; "
                   "PAPER as for --insert (may be empty); SIDES one-sided, two-sided-long-edge or "
                   "two-sided-short-edge. Covers: -s CoverOptions=..., -s CFSize=..., "
                   "-s CBType=... and the other CF/CB settings")
      ->allow_extra_args(false);
  print
      ->add_option("--idle-timeout", printRequest.idleTimeout,
                   "Seconds a socket:// printer may take no data before the job fails "
                   "(default 60)")
      ->check(CLI::PositiveNumber);
  print->add_option("input", printRequest.input, "Document to print, or - for standard input")
      ->required();

  CLI::App* settings = app.add_subcommand(
      "settings",
      "Write the queue's settings as a ticket to QUEUE/.settings (driver mode GenerateSettings): "
      "the queue's saved settings (or the defaults with --reset), then the --settings ticket, "
      "then the -s values.");
  AddQueueOptions(*settings, common);
  settings->add_flag("--reset", common.reset,
                     "Start from the description's defaults instead of the queue's settings");
  AddLogOptions(*settings, common);

  std::string scriptPath;
  CLI::App* run = app.add_subcommand(
      "run",
      "Run a session script (one command a line; see README.md). Exits 0 at its end, 1 at "
      "the first failed expect, 2 for a script error.");
  run->add_option("--queue", common.queue, "Queue folder the session runs in");
  AddLogOptions(*run, common);
  run->add_option("script", scriptPath, "Script file, or - for standard input")->required();

  std::string ticketFile;
  bool showAll = false;
  CLI::App* ticket = app.add_subcommand("ticket", "Job ticket files.");
  ticket->require_subcommand(1);
  CLI::App* ticketShow = ticket->add_subcommand(
      "show",
      "Load a ticket and print the settings it gives as NAME=VALUE lines: those that "
      "differ from the defaults, or every one with --all.");
  AddLogOptions(*ticketShow, common);
  ticketShow->add_flag("--all", showAll, "Every setting, not only those that differ");
  ticketShow->add_option("file", ticketFile, "The ticket file")->required();

  std::vector<std::string> names;
  CLI::App* features = app.add_subcommand(
      "features",
      "List the driver's settings: name, type, current value and options. A finishing setting "
      "also says whether the installed options (InstOptFinisher, HolePunchUnits, ...) can carry "
      "it out: \"available\", or what it needs.");
  AddLogOptions(*features, common);
  features
      ->add_option("-s,--set", common.settings,
                   "Setting NAME=VALUE applied before listing, e.g. the installed options "
                   "(repeatable)")
      ->allow_extra_args(false);
  features->add_option("names", names, "Only these settings");

  cli::PhonebookRequest phonebookRequest;
  cli::AddPhonebookCommand(app, phonebookRequest);

  cli::StatusRequest statusRequest;
  cli::AddStatusCommand(app, statusRequest);
  cupsdriver::CupsCommand cupsRequest;
  cupsdriver::AddCupsCommand(app, cupsRequest);
  AddLogOptions(*cupsRequest.filter, common);

  // Usage errors exit 2 whatever the parser's own code for them; --help exits 0.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& parseError) {
    return app.exit(parseError) == 0 ? 0 : kUsageError;
  }

  if (*print) return Print(common, printRequest);
  if (*settings) return Settings(common);
  if (*run) return Run(common, scriptPath);
  if (*features) return Features(common, names);
  if (*ticketShow) return TicketShow(common, ticketFile, showAll);
  if (*phonebookRequest.command) return cli::RunPhonebookCommand(phonebookRequest);
  if (*statusRequest.command) return cli::RunStatusCommand(statusRequest);
  if (*cupsRequest.filter) return CupsFilter(common, cupsRequest);
  if (*cupsRequest.command) return cupsdriver::RunCupsCommand(cupsRequest);
  return kUsageError;
}
