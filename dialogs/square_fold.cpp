// The booklet maker's square fold dialog: a transaction over the square fold settings. Opening
// remembers them and OK remembers them again, so Cancel always returns to the values in force
// when the dialog opened, also after a ticket or a default set changed them in between.
#include <span>

#include "core/entry_points.h"
#include "core/plugin_log.h"
#include "dialogs/dialog_transactions.h"
#include "ticket/finishing_overlays.h"

namespace plugin {
namespace {

constexpr const char* kDialog = "SquareFoldSetup Dialog";
constexpr const char* kMembers[] = {"SquareFold", "SquareFoldOptions", "SquareFoldMimics"};

void OpenSquareFoldDialog() {
  SaveCurrentFeatureValues(DialogMembers(kMembers));
  if (!SetFeatureBoolValue(kDialog, "Visibility", true))
    LogFailure("InvokeSquareFoldDialog", "Cannot find feature SquareFoldDialog");
}

void ConfirmSquareFoldDialog() {
  SaveCurrentFeatureValues(DialogMembers(kMembers));
  ShowDialog(kDialog, false, "SquareFoldSetupOk");
  DeriveFinishingOverlays();
}

void CancelSquareFoldDialog() {
  ShowDialog(kDialog, false, "SquareFoldSetupCancel");
  RestoreOriginalFeatureValues(DialogMembers(kMembers));
}

}  // namespace
}  // namespace plugin

PLUGIN_EXPORT void InvokeSquareFoldDialog() {
  plugin::Guarded(__func__, [] { plugin::OpenSquareFoldDialog(); });
}
PLUGIN_EXPORT void SquareFoldSetupOk() {
  plugin::Guarded(__func__, [] { plugin::ConfirmSquareFoldDialog(); });
}
PLUGIN_EXPORT void SquareFoldSetupCancel() {
  plugin::Guarded(__func__, [] { plugin::CancelSquareFoldDialog(); });
}
