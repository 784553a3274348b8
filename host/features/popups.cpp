// Pop-up dialogs without a window: each is printed to standard error and recorded; Questions
// take their answers from a queue the script fills.
#include <cstdio>
#include <deque>

#include "host/host.h"

namespace host {
namespace {

// One process-wide instance, built on first use by State(); `answers` is consumed front-first by
// Question pop-ups, and `shown` grows until TakePopups empties it.
struct PopupState {
  bool echo = true;
  std::deque<bool> answers;
  std::vector<PopupRecord> shown;
};

PopupState& State() {
  static PopupState state;
  return state;
}

}  // namespace

void QueuePopupAnswer(bool yes) { State().answers.push_back(yes); }
void SetPopupEcho(bool echo) { State().echo = echo; }

void EchoPopup(const PopupRecord& popup) {
  std::fprintf(stderr, "%s%s%s: %s\n", popup.kind.c_str(), popup.caption.empty() ? "" : " - ",
               popup.caption.c_str(), popup.message.c_str());
}

std::vector<PopupRecord> TakePopups() {
  std::vector<PopupRecord> shown;
  // Swapping leaves the shared list empty, so each record is handed out once; a second call with
  // no new pop-ups returns an empty vector.
  shown.swap(State().shown);
  return shown;
}

}  // namespace host

void RequestPopupDialog(const std::string& kind, const UnicodeString& message,
                        const UnicodeString* caption, PopupAnswerCallback callback, void* context) {
  host::PopupState& state = host::State();
  std::string title = caption ? caption->str() : std::string();
  state.shown.push_back({kind, title, message.str()});
  if (state.echo) host::EchoPopup(state.shown.back());
  // Only a Question takes an answer and calls back, and an empty queue answers no; every other
  // kind is only recorded and possibly echoed, and its callback is never called.
  if (kind == "Question") {
    bool yes = false;
    if (!state.answers.empty()) {
      yes = state.answers.front();
      state.answers.pop_front();
    }
    if (callback) callback(context, yes ? kPopupYes : kPopupNo);
  }
}
