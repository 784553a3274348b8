// State shared by the files of the feature store: the installed store and the plug-in's
// symbol resolver.
#pragma once

#include <memory>

#include "host/features/feature_store.h"
#include "host/host.h"

namespace host {

struct StoreState {
  std::unique_ptr<FeatureStore> store;  // the loaded description; Store() hands it out
  SymbolResolver resolver;              // the plug-in's symbols, kept once its callbacks bind
};

StoreState& SharedStoreState();

// The installed store, null before a description is loaded.
FeatureStore* Store();

}  // namespace host
