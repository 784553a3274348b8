// The session script interpreter.
#include "cli/script.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string_view>

#include "host/api/job_output.h"
#include "host/host.h"
#include "host/output/job_writer.h"

namespace cli {
namespace {

// Statuses that stop the script at the line that caused them; 0 lets it go on.
constexpr int kExpectFailed = 1;
constexpr int kScriptError = 2;

constexpr const char* kDriverModes[] = {"GUIPrint", "GenerateSettings", "ModifySettings",
                                        "NoUIPrint", "DumpUsage"};
// The highest stage init accepts, from 0 to this value inclusive.
constexpr int kLastStage = 4;

// Exported callbacks without arguments that no control of the description runs: second entry
// points of dialogs and those the plug-in calls itself. Together with the callbacks the
// description binds to controls, they are what `call` may run; any other exported name
// (InitializeProductPlugin, the ticket and PostScript callbacks) takes arguments of its own.
constexpr std::string_view kUnboundCallbacks[] = {
    "CustomPaperDialogOK",    "InvokeDelayDialog",         "InvokeSavedJobDialog",
    "InvokeSecureDialog",     "InvokeSeparatorsDialog",    "SeparatorDialogOk",
    "SeparatorsDialogCancel", "SwapJBADefInfoBoxes",       "SwapJBAPromptInfoBoxes",
    "UpdateJobRefSummary",    "UpdateExcepJobRefiSummary",
};

// A name may be called when the description binds it to a control or when kUnboundCallbacks lists
// it; Call refuses names bound for output before it asks this.
bool IsCallableByName(const std::string& name) {
  if (host::BoundCallbackUse(name) == host::CallbackUse::Control) return true;
  for (std::string_view callback : kUnboundCallbacks) {
    if (name == callback) return true;
  }
  return false;
}

// Reads one line ended by LF, CR or CR LF; false at the end of the script.
bool ReadLine(std::istream& in, std::string& line) {
  using Traits = std::istream::traits_type;
  line.clear();
  bool any = false;
  // Reads one character at a time so that a lone CR also ends a line; `any` separates a last line
  // that has no break from the end of the script, so "a\n" gives one line and not two.
  for (Traits::int_type c = in.get(); !Traits::eq_int_type(c, Traits::eof()); c = in.get()) {
    any = true;
    if (c == '\n') return true;
    if (c == '\r') {
      // CR LF counts as one line end, which keeps the line numbers in messages right.
      if (in.peek() == '\n') in.get();
      return true;
    }
    line += Traits::to_char_type(c);
  }
  return any;
}

// What a command's NAME[.PROPERTY] names: a feature property, or a property of one option.
struct Target {
  std::string feature;
  // Empty when the target is a feature property.
  std::string option;  // an option's Name when the target is an option property
  std::string property;
};

// Feature names may hold blanks and dots, so the whole text is tried as a name first, then
// the part before the last "." with a property, then FEATURE.OPTION.PROPERTY.
bool Resolve(const std::string& text, Target& target, std::string& error) {
  // For A.B.C, the whole text is tried first, then feature "A.B" with property "C", then feature
  // "A" with option "B" and property "C"; the first match wins.
  MasterFeatureList* features = GetMasterFeatureList();
  if (Feature* feature = features->FindFeature(text)) {
    // A bare feature name targets whatever property host::ValueProperty picks for that feature.
    target = {text, "", host::ValueProperty(feature)};
    return true;
  }
  std::size_t dot = text.rfind('.');
  if (dot != std::string::npos) {
    std::string name = text.substr(0, dot);
    std::string property = text.substr(dot + 1);
    if (features->FindFeature(name)) {
      target = {name, "", property};
      return true;
    }
    std::size_t optionDot = name.rfind('.');
    if (optionDot != std::string::npos) {
      std::string featureName = name.substr(0, optionDot);
      Feature* feature = features->FindFeature(featureName);
      std::string option = name.substr(optionDot + 1);
      // The option must exist in that feature; a negative index means no option has this name.
      if (feature && feature->OptionIndexByName(option) >= 0) {
        target = {featureName, option, property};
        return true;
      }
    }
  }
  // Every failure names the whole text as written.
  error = "no feature named \"" + text + "\"";
  return false;
}

// Option targets are read through ReadOptionProperty; false when the property is unknown.
bool Read(const Target& target, std::string& out) {
  return target.option.empty()
             ? host::ReadProperty(target.feature, target.property, out)
             : host::ReadOptionProperty(target.feature, target.option, target.property, out);
}

bool ParseFloat(const std::string& text, float& out) {
  // Without this check "" would parse as 0, because *end is already the terminator, and it would
  // then equal "0".
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  // strtof must consume the whole text: "0.5x" fails, while "1e0" parses as 1.
  return *end == '\0';
}

// Values compare as text, and numbers as single-precision values ("0.5" equals "0.50").
bool SameValue(const std::string& actual, const std::string& expected) {
  if (actual == expected) return true;
  float a, b;
  // Both sides must parse, so two different non-numeric texts never match.
  return ParseFloat(actual, a) && ParseFloat(expected, b) && a == b;
}

bool SplitAssignment(const std::string& argument, std::string& name, std::string& value) {
  std::size_t equals = argument.find('=');
  // Splits at the first "=": "a=b=c" gives the name "a" and the value "b=c", "a=" gives an empty
  // value, and "=x" is refused for its empty name.
  if (equals == std::string::npos || equals == 0) return false;
  name = argument.substr(0, equals);
  value = argument.substr(equals + 1);
  return true;
}

std::string Trim(const std::string& text) {
  // Strips blanks, tabs and CRs from both ends; a line made only of these gives "".
  std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

// Runs one command a line against the session and the host, keeping the line number for messages
// and whether output has chosen a destination.
class Interpreter {
 public:
  Interpreter(Session& session, std::string scriptName)
      : session_(session), scriptName_(std::move(scriptName)) {}

  int Run(std::istream& script) {
    std::string line;
    while (ReadLine(script, line)) {
      ++lineNumber_;
      std::string text = Trim(line);
      // Blank lines and lines starting with "#" are skipped but still counted, so messages name
      // the script's own line.
      if (text.empty() || text[0] == '#') continue;
      std::size_t blank = text.find_first_of(" \t");
      std::string command = text.substr(0, blank);
      // The command is the text up to the first blank or tab; the rest, trimmed, is its argument.
      std::string argument = blank == std::string::npos ? "" : Trim(text.substr(blank + 1));
      // Pending callbacks are run before each command and once more after the last line.
      host::RunPendingCallbacks();
      int status = Execute(command, argument);
      // The first nonzero status ends the script and becomes its result.
      if (status != 0) return status;
    }
    host::RunPendingCallbacks();
    return 0;
  }

 private:
  int Error(const std::string& message) {
    // Messages look like "script:line: message"; the return is always kScriptError, so a handler
    // can end with return Error(...).
    std::fprintf(stderr, "%s:%d: %s\n", scriptName_.c_str(), lineNumber_, message.c_str());
    return kScriptError;
  }

  int Execute(const std::string& command, const std::string& argument) {
    using Handler = int (Interpreter::*)(const std::string&);
    // Built once, on first use; the command word must match exactly, case included.
    static const std::map<std::string, Handler> kCommands = {
        {"mode", &Interpreter::Mode},         {"arg", &Interpreter::Arg},
        {"input", &Interpreter::Input},       {"output", &Interpreter::Output},
        {"settings", &Interpreter::Settings}, {"init", &Interpreter::Init},
        {"set", &Interpreter::Set},           {"assign", &Interpreter::Assign},
        {"call", &Interpreter::Call},         {"press", &Interpreter::Press},
        {"answer", &Interpreter::Answer},     {"get", &Interpreter::Get},
        {"expect", &Interpreter::Expect},     {"records", &Interpreter::Records},
        {"ticket", &Interpreter::Ticket},     {"log", &Interpreter::Log},
        {"popups", &Interpreter::Popups},
    };
    auto it = kCommands.find(command);
    if (it == kCommands.end()) return Error("unknown command \"" + command + "\"");
    return (this->*(it->second))(argument);
  }

  int Mode(const std::string& argument) {
    for (const char* mode : kDriverModes) {
      if (argument == mode) {
        // Only the listed names are accepted, and the one given is stored as the DriverMode
        // argument.
        session_.arguments()["DriverMode"] = argument;
        return 0;
      }
    }
    std::string modes;
    // Joins the names as "GUIPrint, GenerateSettings, ModifySettings, NoUIPrint or DumpUsage" for
    // the message.
    for (std::size_t i = 0; i < std::size(kDriverModes); ++i)
      modes += (i == 0                             ? ""
                : i + 1 == std::size(kDriverModes) ? " or "
                                                   : ", ") +
               std::string(kDriverModes[i]);
    return Error("mode is " + modes + ", not \"" + argument + "\"");
  }

  int Arg(const std::string& argument) {
    std::string name, value;
    if (!SplitAssignment(argument, name, value)) return Error("arg needs NAME=VALUE");
    session_.arguments()[name] = value;
    return 0;
  }

  int Input(const std::string& argument) {
    if (argument.empty() || argument == "-") return Error("input needs a file path");
    // Resolved against the start directory, which stays correct after EnterQueue has changed the
    // working directory.
    const std::string path = Absolute(argument, session_.startDirectory());
    // The same path goes to the plug-in as TargetPrintFile and to the host as the spooled input.
    session_.arguments()["TargetPrintFile"] = path;
    host::SetSpooledInputPath(path);
    return 0;
  }

  int Output(const std::string& argument) {
    if (argument.empty()) return Error("output needs a destination");
    host::SetTransmitDestination(Absolute(argument, session_.startDirectory()));
    // Remembered so that init keeps this destination instead of choosing the default one.
    outputChosen_ = true;
    return 0;
  }

  int Settings(const std::string& argument) {
    if (argument.empty()) return Error("settings needs a ticket file");
    std::string error;
    if (!session_.LoadTicket(Absolute(argument, session_.startDirectory()), error))
      return Error(error);
    return 0;
  }

  int Init(const std::string& argument) {
    int stage = 0;
    if (!argument.empty()) {
      char* end = nullptr;
      errno = 0;
      // "3" gives stage 3; "3x", "-1", "5" and numbers too large for long are refused; an empty
      // argument means stage 0.
      const long parsed = std::strtol(argument.c_str(), &end, 10);
      if (*end || errno != 0 || parsed < 0 || parsed > kLastStage)
        return Error("init takes a stage from 0 to " + std::to_string(kLastStage) + ", not \"" +
                     argument + "\"");
      stage = static_cast<int>(parsed);
    }
    if (!outputChosen_) {
      std::string error;
      // Chosen only at init, so mode, arg and input commands before it can supply the JobTitle or
      // TargetPrintFile the job's name comes from.
      std::string destination = session_.DefaultJobDestination(error);
      if (destination.empty()) return Error(error);
      host::SetTransmitDestination(destination, true);
    }
    // A zero result, which also comes back when the plug-in does not export the function, is only
    // reported; the script goes on.
    if (session_.Initialize(stage) == 0)
      std::fprintf(stderr, "%s:%d: InitializeProductPlugin returned 0\n", scriptName_.c_str(),
                   lineNumber_);
    return 0;
  }

  // Shared by set and assign: option properties go through ChangeOptionProperty, which never sees
  // runCallback, and only feature properties pass it on to ChangeFeature.
  int Change(const std::string& argument, bool runCallback) {
    std::string name, value, error;
    if (!SplitAssignment(argument, name, value)) return Error("needs NAME=VALUE");
    Target target;
    if (!Resolve(name, target, error)) return Error(error);
    if (!target.option.empty()) {
      if (!host::ChangeOptionProperty(target.feature, target.option, target.property, value))
        return Error("cannot set " + name + " to \"" + value + "\"");
      return 0;
    }
    if (!host::ChangeFeature(target.feature, target.property, value, runCallback, error))
      return Error(error);
    return 0;
  }

  // set passes true for runCallback, while assign passes false.
  int Set(const std::string& argument) { return Change(argument, true); }
  int Assign(const std::string& argument) { return Change(argument, false); }

  // Only functions known to take no arguments are run: calling anything else through this
  // type, or a library function the plug-in's symbols also reach, would crash the run.
  int Call(const std::string& argument) {
    if (argument == "InitializeProductPlugin")
      return Error("InitializeProductPlugin is run by init, not by call");
    if (host::BoundCallbackUse(argument) == host::CallbackUse::Output)
      return Error(argument + " takes arguments of its own; ticket and printing run it");
    // The symbol is looked up only for names IsCallableByName accepts, and is cast to a function
    // without arguments; a refused or unexported name gives null.
    auto function = IsCallableByName(argument)
                        ? reinterpret_cast<void (*)()>(host::ResolvePluginSymbol(argument))
                        : nullptr;
    if (!function) return Error("the plug-in exports no callback named \"" + argument + "\"");
    function();
    return 0;
  }

  int Press(const std::string& argument) {
    std::string error;
    if (!host::PressButton(argument, error)) return Error(error);
    return 0;
  }

  int Answer(const std::string& argument) {
    // Only the exact lowercase words are accepted.
    if (argument != "yes" && argument != "no") return Error("answer is yes or no");
    host::QueuePopupAnswer(argument == "yes");
    return 0;
  }

  int Get(const std::string& argument) {
    Target target;
    std::string error, value;
    if (!Resolve(argument, target, error)) return Error(error);
    if (!Read(target, value)) return Error("\"" + argument + "\" has no such property");
    // Prints NAME=VALUE on standard output, with NAME as the script wrote it.
    std::printf("%s=%s\n", argument.c_str(), value.c_str());
    return 0;
  }

  int Expect(const std::string& argument) {
    std::string name, expected, error, actual;
    // The name may itself hold "=" only in no feature we know; split at the first.
    if (!SplitAssignment(argument, name, expected)) return Error("expect needs NAME=VALUE");
    Target target;
    if (!Resolve(name, target, error)) return Error(error);
    if (!Read(target, actual)) return Error("\"" + name + "\" has no such property");
    // A mismatch is not a script error: expected and found go to standard error, and the script
    // stops with status 1.
    if (!SameValue(actual, expected)) {
      std::fprintf(stderr, "%s:%d: expected %s=%s, found %s\n", scriptName_.c_str(), lineNumber_,
                   name.c_str(), expected.c_str(), actual.c_str());
      return kExpectFailed;
    }
    return 0;
  }

  int Records(const std::string& argument) {
    host::GroupContents group;
    if (!host::ReadGroup(argument, group))
      return Error("no list-box group named \"" + argument + "\"");
    for (const auto& record : group.records) {
      std::string line;
      // One line a record, with FIELD=VALUE pairs in the group's field order, separated by tabs;
      // record[i] pairs with fields[i].
      for (std::size_t i = 0; i < group.fields.size(); ++i) {
        if (i) line += '\t';
        line += group.fields[i] + "=" + record[i];
      }
      std::printf("%s\n", line.c_str());
    }
    return 0;
  }

  int Ticket(const std::string&) {
    std::string ticket;
    GetMasterFeatureList()->GenerateOutput(ticket, kOutputTicket, 0, kTicketVersion,
                                           kTicketDocumentType);
    // The ticket is written exactly as generated, with no line feed added.
    std::fwrite(ticket.data(), 1, ticket.size(), stdout);
    return 0;
  }

  int Log(const std::string&) {
    for (const host::LogLine& line : host::TakeLogLines())
      std::printf("%d\t%s\t%s\n", line.level, line.category.c_str(), line.text.c_str());
    return 0;
  }

  int Popups(const std::string&) {
    for (const host::PopupRecord& popup : host::TakePopups())
      std::printf("%s\t%s\t%s\n", popup.kind.c_str(), popup.caption.c_str(), popup.message.c_str());
    return 0;
  }

  // Held by reference: the session must outlive the interpreter.
  Session& session_;
  std::string scriptName_;
  // Counts every line read, skipped ones included; it is 0 before the first.
  int lineNumber_ = 0;
  bool outputChosen_ = false;
};

}  // namespace

int RunScript(Session& session, std::istream& script, const std::string& scriptName) {
  // A new interpreter for each script, so the line count and outputChosen_ start fresh.
  Interpreter interpreter(session, scriptName);
  return interpreter.Run(script);
}

}  // namespace cli
