// Inserts and exception pages given on the command line, added through the plug-in's dialogs.
#include "cli/special_pages.h"

#include "host/api/features.h"
#include "host/host.h"

namespace cli {
namespace {

// One dialog: how it opens and closes, and the features a command-line entry sets.
struct SpecialDialog {
  // Used only to quote the entry in error messages, as in --insert "2:3".
  const char* option;
  // Label of the button that opens the dialog; open, ok and cancel all go to host::PressButton.
  const char* open;
  const char* ok;
  const char* cancel;
  // The control whose Visibility property is read after OK; "1" means the dialog stayed open and
  // refused the entry.
  const char* dialog;
  // Receives the first colon-separated part as text, except an insert's "before".
  const char* pages;
  // Being non-null also marks the insert dialog, so "before" is recognised only where this is set.
  const char* count;  // null: the dialog has none
  // Tried in this order for each "+"-joined paper name; the first feature that has an option of
  // that name takes it.
  const char* paper[3];
  // When present, the third part is checked against its options before it is set.
  const char* sides;  // null: the dialog has none
};

constexpr SpecialDialog kInsertDialog = {"--insert",
                                         "Add Inserts TBItem",
                                         "SPAddInsertsOkButton",
                                         "SP Add Insert Dialog Cancel PushButton",
                                         "SP Add Insert Dialog",
                                         "InsertedPages",
                                         "InsertQuantity",
                                         {"InsertSize", "InsertType", "InsertColor"},
                                         nullptr};
// With no count, an exception's second part is its paper and its third its sides.
constexpr SpecialDialog kExceptionDialog = {"--exception",
                                            "Add Exceptions TBItem",
                                            "SPAddExceptionOkButton",
                                            "SP Add Exception Dialog Cancel PushButton",
                                            "SP Add Exception Dialog",
                                            "ExceptionPageRanges",
                                            nullptr,
                                            {"ExceptionSize", "ExceptionType", "ExceptionColor"},
                                            "ExceptionDuplex"};

// Keeps empty pieces and always returns at least one element: "a::b" gives {"a", "", "b"} and ""
// gives {""}, so parts[0] exists in AddOne whatever the text.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// True when the feature exists and has an option whose name, or whose OTIFCommand text property,
// equals name; a missing feature gives false, not an error.
bool HasOption(const char* feature, const std::string& name) {
  Feature* f = GetMasterFeatureList()->FindFeature(feature);
  return f && (f->OptionIndexByName(name) >= 0 || f->OptionWithTextProperty("OTIFCommand", name));
}

// Sets a control as the user would, its on-change included.
bool Change(const char* feature, const std::string& value, std::string& error) {
  // A missing feature is reported by name here, before host::ChangeFeature is asked.
  Feature* f = GetMasterFeatureList()->FindFeature(feature);
  if (!f) {
    error = std::string("the feature description has no ") + feature;
    return false;
  }
  return host::ChangeFeature(feature, host::ValueProperty(f), value, true, error);
}

bool Press(const char* button, std::string& error) { return host::PressButton(button, error); }

// Opens the dialog, sets its controls from one text split at ':', then presses OK;
// "3,5-7:2:iso-a4+blue" gives pages "3,5-7", count "2" and paper "iso-a4+blue". Any failure
// returns false with one line in error.
bool AddOne(const SpecialDialog& dialog, const std::string& text, std::string& error) {
  const std::string quoted = std::string(dialog.option) + " \"" + text + "\"";
  const std::vector<std::string> parts = Split(text, ':');
  // At most three parts: pages, then count and paper for inserts, or paper and sides for
  // exceptions.
  if (parts.size() > 3) {
    error = quoted + ": too many parts";
    return false;
  }
  if (!Press(dialog.open, error)) return false;

  // The pages, the count (inserts) and the paper; for an insert "before" is before page 1.
  std::size_t next = 1;
  // "before" counts only for the dialog with a count, the insert dialog; for exceptions it goes to
  // the page-range feature as plain text.
  if (dialog.count && parts[0] == "before") {
    if (!Change("AddInsertOptions", "InsertBeforeFirstPage", error)) return false;
  } else if (!Change(dialog.pages, parts[0], error)) {
    return false;
  }
  // For inserts the second part is the count and next moves to 2, so the paper is the third part;
  // for exceptions next stays 1.
  if (dialog.count && next < parts.size()) {
    if (!Change(dialog.count, parts[next], error)) {
      // The entry is prefixed to the feature's error so the user sees which entry failed.
      error = quoted + ": " + error;
      return false;
    }
    ++next;
  }
  // An empty paper part, as in "3-5::one-sided", skips the paper but keeps its place.
  if (next < parts.size() && !parts[next].empty()) {
    // Each name picks its own feature, so one part such as "iso-a4+blue" can set both size and
    // colour.
    for (const std::string& name : Split(parts[next], '+')) {
      const char* feature = nullptr;
      for (const char* candidate : dialog.paper)
        if (!feature && HasOption(candidate, name)) feature = candidate;
      if (!feature) {
        error = quoted + ": no paper size, type or colour named \"" + name + "\"";
        return false;
      }
      if (!Change(feature, name, error)) return false;
    }
  }
  // Steps past the paper slot whether or not it was given: for {"3-5", "", "one-sided"} next
  // becomes 2 and points at the sides.
  ++next;
  if (dialog.sides && next < parts.size()) {
    // Checking first gives an unknown word a message that lists the three choices instead of the
    // host's error.
    if (!HasOption(dialog.sides, parts[next])) {
      error = quoted + ": no sides named \"" + parts[next] +
              "\" (one-sided, two-sided-long-edge, two-sided-short-edge)";
      return false;
    }
    if (!Change(dialog.sides, parts[next], error)) return false;
  }

  // The dialog's OK decides; its pop-up words a refusal.
  host::TakePopups();
  // Echo is off only around the press, so the dialog's pop-up is collected instead of echoed.
  host::SetPopupEcho(false);
  const bool pressed = Press(dialog.ok, error);
  host::SetPopupEcho(true);
  const std::vector<host::PopupRecord> popups = host::TakePopups();
  std::string visible;
  host::ReadProperty(dialog.dialog, "Visibility", visible);
  if (!pressed) return false;
  // Still visible after OK means the dialog refused the text; the last pop-up's message words it,
  // or a fixed message when none came.
  if (visible == "1") {
    error = quoted + ": " +
            (popups.empty() ? std::string("no page number in it") : popups.back().message);
    std::string ignored;
    // Closes the dialog the refusal left open; its error goes to a throwaway string so error keeps
    // the refusal message.
    Press(dialog.cancel, ignored);
    return false;
  }
  return true;
}

}  // namespace

// All inserts go before any exception, each in the order given; the first failing entry stops the
// rest.
bool AddSpecialPages(const std::vector<std::string>& inserts,
                     const std::vector<std::string>& exceptions, std::string& error) {
  for (const std::string& text : inserts)
    if (!AddOne(kInsertDialog, text, error)) return false;
  for (const std::string& text : exceptions)
    if (!AddOne(kExceptionDialog, text, error)) return false;
  return true;
}

}  // namespace cli
