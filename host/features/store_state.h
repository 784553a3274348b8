// State shared by the files of the feature store: the installed store and the plug-in's
// symbol resolver.
#pragma once

#include <memory>

#include "host/features/feature_store.h"
#include "host/host.h"

namespace host {

void InstallStore(std::unique_ptr<FeatureStore> store);
// The installed store, null before a description is loaded.
FeatureStore* Store();
const SymbolResolver& PluginResolver();

}  // namespace host
