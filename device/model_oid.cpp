// Model identifiers of the family and the "InstOptModelOID" value each selects.
#include "device/model_oid.h"

#include <string_view>

namespace {

struct ModelRow {
  std::string_view oid;
  int value;
};

constexpr ModelRow kModels[] = {
    {"1.3.6.1.4.1.4242.8.62.1.31.3.1", 0},  // R4410
    {"1.3.6.1.4.1.4242.8.62.1.31.3.2", 1},  // R4420
};

}  // namespace

void CheckModelOID(const UnicodeString& identifier) {
  for (const ModelRow& row : kModels) {
    if (identifier.str() == row.oid) {
      SetFeatureIntValue("InstOptModelOID", "CurrentIntValue", row.value);
      return;
    }
  }
}
