// tessaly: the command-line host of the Tessaly R4410/R4420 driver.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "cli/dialog_checks.h"
#include "cli/script.h"
#include "cli/session.h"
#include "host/features/feature_store.h"
#include "host/host.h"
#include "host/output/job_writer.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

int Fail(const std::string& message, int status = kFailure) {
  std::fprintf(stderr, "tessaly: %s\n", message.c_str());
  return status;
}

struct Common {
  cli::LogOptions log;
  std::string queue;
  std::vector<std::string> settings;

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
}

// Reports the end of a run that printed or saved: where the result went, or why it failed.
void ReportEnd(int status, const std::string& success) {
  if (status == 0) {
    std::fprintf(host::TransmitDestination() == "-" ? stderr : stdout, "tessaly: %s\n",
                 success.c_str());
    return;
  }
  std::string failure = cli::LastFailure();
  std::fprintf(stderr, "tessaly: %s\n", failure.empty() ? "failed; see the log" : failure.c_str());
}

// Copies standard input to a file in the queue folder so the writer can read it like any input.
bool SpoolStandardInput(const std::string& path, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << std::cin.rdbuf();
  out.close();
  if (!out) {
    error = "cannot spool standard input to " + path;
    return false;
  }
  return true;
}

int Print(Common& common, const std::string& inputArgument, std::string output,
          const std::string& title, const std::string& user, const std::string& pageSize) {
  cli::Session session;
  std::string error;
  if (!session.Start(common.log, error)) return Fail(error);
  if (!pageSize.empty() && !cli::CheckPageSizeName(pageSize, error))
    return Fail(error, kUsageError);
  std::string input = cli::Absolute(inputArgument, session.startDirectory());
  output = cli::Absolute(output, session.startDirectory());
  if (!session.EnterQueue(common.queue, error)) return Fail(error);

  std::string spooled;
  if (input == "-") {
    spooled = session.queue() + "/.stdin-" + std::to_string(getpid());
    if (!SpoolStandardInput(spooled, error)) return Fail(error);
    input = spooled;
  } else if (access(input.c_str(), R_OK) != 0) {
    return Fail("cannot read " + inputArgument);
  }

  AttributeMap& arguments = session.arguments();
  arguments["DriverMode"] = "NoUIPrint";
  arguments["UIEnabled"] = "False";
  arguments["TargetPrintFile"] = input;
  if (!title.empty()) arguments["JobTitle"] = title;
  if (!user.empty()) arguments["UserName"] = user;
  if (!pageSize.empty()) arguments["PageSize"] = pageSize;

  // A document from standard input is named after it, not after its spooled copy.
  if (output.empty())
    output =
        session.DefaultJobDestination(error, inputArgument == "-" && title.empty() ? "stdin" : "");
  if (output.empty()) return Fail(error);
  host::SetTransmitDestination(output);
  host::SetSpooledInputPath(input);
  host::SetEndProcessHook([spooled, output](int status) {
    if (!spooled.empty()) unlink(spooled.c_str());
    ReportEnd(status, "job written to " + output);
  });

  // Bind (a ready device job is sent from here), apply the settings, bring derived features
  // up to date, then print.
  if (!session.Initialize(1)) return Fail(cli::LastFailure());
  if (!session.ApplySettings(common.settings, error) ||
      !cli::ConfirmDialogs(common.Names(), cli::SettingsUse::kPrint, error))
    return Fail(error, kUsageError);
  if (!session.Initialize(3) || !session.Initialize(2)) return Fail(cli::LastFailure());
  // Printing ends the process; coming back here means an imaging plug-in step failed.
  std::string failure = cli::LastFailure();
  if (!spooled.empty()) unlink(spooled.c_str());
  if (failure == "MainPrint() - Cannot load required imaging plugins")
    return Fail("this input or layout needs an imaging plug-in that is not installed (" + failure +
                ")");
  return Fail(failure.empty() ? "the job could not be printed; see the log" : failure);
}

int Settings(Common& common) {
  cli::Session session;
  std::string error;
  if (!session.Start(common.log, error)) return Fail(error);
  if (!session.EnterQueue(common.queue, error)) return Fail(error);
  session.arguments()["DriverMode"] = "GenerateSettings";
  const std::string target = session.queue() + "/.settings";
  host::SetEndProcessHook(
      [target](int status) { ReportEnd(status, "settings saved to " + target); });
  if (!session.Initialize(1)) return Fail(cli::LastFailure());
  if (!session.ApplySettings(common.settings, error) ||
      !cli::ConfirmDialogs(common.Names(), cli::SettingsUse::kSave, error))
    return Fail(error, kUsageError);
  if (!session.Initialize(3) || !session.Initialize(2)) return Fail(cli::LastFailure());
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
  host::FeatureStore* store = host::Store();
  std::vector<Feature*> chosen;
  if (names.empty()) {
    for (Feature* feature : store->Features())
      if (feature->Type() != kFeatureOther) chosen.push_back(feature);
  } else {
    for (const std::string& name : names) {
      Feature* feature = store->FindFeature(name);
      if (!feature) return Fail("no setting named \"" + name + "\"");
      chosen.push_back(feature);
    }
  }
  for (Feature* feature : chosen) {
    const std::string& name = store->NameOf(feature);
    std::string value;
    host::ReadProperty(name, host::ValueProperty(feature), value);
    std::printf("%s\t%s\t%s\n", name.c_str(), TypeName(feature).c_str(), value.c_str());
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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "tessaly: print to Tessaly R4410/R4420 production colour printers and manage the "
      "driver's settings."};
  app.require_subcommand(1);
  Common common;

  std::string input, output, title, user, pageSize;
  CLI::App* print = app.add_subcommand(
      "print",
      "Print a document (driver mode NoUIPrint) and write the device job. Settings start from "
      "the description's defaults plus the -s values (reading the queue's saved settings back "
      "arrives with the ticket loader). A ready device job (PJL) is passed through unchanged.");
  AddQueueOptions(*print, common);
  AddLogOptions(*print, common);
  print->add_option("--output,-o", output,
                    "Where the job goes: a file, - for standard output, or socket://HOST[:PORT] "
                    "(port 9100 by default). Default: QUEUE/jobs/NAME.prn, numbered so no "
                    "earlier job is replaced");
  print->add_option("--title", title, "Job title (default: the input's file name)");
  print->add_option("--user", user, "User name for the job (default: your login name)");
  print->add_option("--page-size", pageSize, "The application's page size, e.g. Letter or A4");
  print->add_option("input", input, "Document to print, or - for standard input")->required();

  CLI::App* settings = app.add_subcommand(
      "settings",
      "Write the queue's settings as a ticket to QUEUE/.settings (driver mode GenerateSettings). "
      "Settings start from the description's defaults plus the -s values (reading the queue's "
      "saved settings back arrives with the ticket loader).");
  AddQueueOptions(*settings, common);
  AddLogOptions(*settings, common);

  std::string scriptPath;
  CLI::App* run = app.add_subcommand(
      "run",
      "Run a session script (one command a line; see README.md). Exits 0 at its end, 1 at "
      "the first failed expect, 2 for a script error.");
  run->add_option("--queue", common.queue, "Queue folder the session runs in");
  AddLogOptions(*run, common);
  run->add_option("script", scriptPath, "Script file, or - for standard input")->required();

  std::vector<std::string> names;
  CLI::App* features = app.add_subcommand(
      "features", "List the driver's settings: name, type, current value and options.");
  AddLogOptions(*features, common);
  features->add_option("names", names, "Only these settings");

  // Usage errors exit 2 whatever the parser's own code for them; --help exits 0.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& parseError) {
    return app.exit(parseError) == 0 ? 0 : kUsageError;
  }

  if (*print) return Print(common, input, output, title, user, pageSize);
  if (*settings) return Settings(common);
  if (*run) return Run(common, scriptPath);
  if (*features) return Features(common, names);
  return kUsageError;
}
