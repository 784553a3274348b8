// Resolves the callbacks the description names against the plug-in's exported symbols.
#include <set>

#include "host/features/callback_guard.h"
#include "host/features/feature_store.h"
#include "host/features/store_state.h"
#include "host/host.h"

namespace host {
namespace {

constexpr const char* kLogCategory = "DriverFeature";
constexpr int kFailureLevel = 2;

}  // namespace

void LogCallbackFailure(const std::string& callback, const char* what) noexcept {
  // Every exception from building the message or logging it is swallowed, so reporting a failure
  // can never throw out of the caller.
  try {
    LogMessage(kFailureLevel, kLogCategory,
               callback + "() failed" + (what ? std::string(": ") + what : std::string()));
  } catch (...) {
  }
}

std::vector<std::string> CallbackNames(const std::string& binding) {
  std::vector<std::string> names;
  // Blanks, tabs and newlines separate names, and runs of them count as one. "a  b\n" gives {"a",
  // "b"}; an empty or all-blank binding gives no names.
  std::size_t start = binding.find_first_not_of(" \t\n");
  while (start != std::string::npos) {
    std::size_t end = binding.find_first_of(" \t\n", start);
    names.push_back(binding.substr(start, end == std::string::npos ? end : end - start));
    start = end == std::string::npos ? end : binding.find_first_not_of(" \t\n", end);
  }
  return names;
}

void* ResolvePluginSymbol(const std::string& name) {
  const SymbolResolver& resolver = SharedStoreState().resolver;
  // The result is null when no resolver is stored, which BindCallbacks does only after every check
  // has passed.
  return resolver && !name.empty() ? resolver(name) : nullptr;
}

CallbackUse BoundCallbackUse(const std::string& name) {
  FeatureStore* store = Store();
  // Control bindings are searched first in description order, so a name that is also an output
  // callback reports Control when a control names it.
  if (!store || name.empty()) return CallbackUse::None;
  auto names = [&name](const std::string& binding) {
    for (const std::string& callback : CallbackNames(binding)) {
      if (callback == name) return true;
    }
    return false;
  };
  for (Feature* feature : store->Features()) {
    // Groups are told apart by looking each entry up again under its own name.
    if (RecordGroup* group = store->FindGroup(store->NameOf(feature))) {
      if (names(group->onChange)) return CallbackUse::Control;
      // A sort function is compared whole and is not split into names.
      if (group->sort == name) return CallbackUse::Output;
      continue;
    }
    auto* f = static_cast<StoredFeature*>(feature);
    if (names(f->onChange) || names(f->onPress)) return CallbackUse::Control;
  }
  for (const auto* list : {&store->ticketCallbacks, &store->postScriptCallbacks}) {
    for (const CallbackBinding& binding : *list) {
      if (binding.name == name) return CallbackUse::Output;
    }
  }
  return CallbackUse::None;
}

bool BindCallbacks(const SymbolResolver& resolve, std::string& error) {
  // Resolution runs in order: control bindings, then each group's sort, then the output callbacks.
  // A failure returns at once, but sort functions and output functions assigned before it stay
  // set.
  FeatureStore* store = Store();
  if (!store) {
    error = "no feature description is loaded";
    return false;
  }
  // Every control binding first, in description order, so the message names the first one.
  auto check = [&](const std::string& binding, const std::string& owner) {
    for (const std::string& callback : CallbackNames(binding)) {
      if (!resolve(callback)) {
        error = "callback " + callback + " of " + owner + " is not exported by the plug-in";
        return false;
      }
    }
    return true;
  };
  for (Feature* feature : store->Features()) {
    const std::string& name = store->NameOf(feature);
    if (RecordGroup* group = store->FindGroup(name)) {
      if (!check(group->onChange, "group \"" + name + "\"")) return false;
      if (!group->sort.empty()) {
        // The sort binding is resolved as one name, and the plug-in's symbol is cast to the order
        // signature.
        group->order = reinterpret_cast<RecordOrder>(resolve(group->sort));
        if (!group->order) {
          error = "sort function " + group->sort + " of group \"" + name +
                  "\" is not exported by the plug-in";
          return false;
        }
      }
      continue;
    }
    auto* f = static_cast<StoredFeature*>(feature);
    if (!check(f->onChange, "feature \"" + name + "\"") ||
        !check(f->onPress, "button \"" + name + "\""))
      return false;
  }
  for (auto* list : {&store->ticketCallbacks, &store->postScriptCallbacks}) {
    for (CallbackBinding& binding : *list) {
      binding.function = resolve(binding.name);
      if (!binding.function) {
        error = "output callback " + binding.name + " is not exported by the plug-in";
        return false;
      }
    }
  }
  // The resolver is kept only after everything has resolved, so ResolvePluginSymbol finds nothing
  // after a failed bind.
  SharedStoreState().resolver = resolve;
  return true;
}

}  // namespace host
