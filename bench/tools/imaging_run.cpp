// Runs one imaging plug-in on one file, as the job writer would, so that a benchmark can time the
// plug-in's own work apart from the rest of a print.
//
//   imaging-run PLUGIN.so STAGE INPUT OUTPUT [layout:NAME=VALUE | placement:NAME=VALUE]...
//
// STAGE is 1 (before the ticket) or 2 (after it). OUTPUT must not exist.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/output/imaging_plugin.h"

namespace {

struct Map {
  std::vector<std::string> names, values;
  std::vector<ImagingParameter> items;

  ImagingParameterList List() {
    // The job writer hands the maps sorted by name.
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    items.clear();
    for (std::size_t i : order) items.push_back({names[i].c_str(), values[i].c_str()});
    return {items.data(), items.size()};
  }
};

int Fail(const std::string& text) {
  std::fprintf(stderr, "imaging-run: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5)
    return Fail(
        "usage: imaging-run PLUGIN.so STAGE INPUT OUTPUT [layout:NAME=VALUE]... "
        "[placement:NAME=VALUE]...");
  Map layout, placement;
  for (int i = 5; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::size_t colon = argument.find(':'), equals = argument.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon)
      return Fail("not MAP:NAME=VALUE: " + argument);
    const std::string map = argument.substr(0, colon);
    Map* target = map == "layout" ? &layout : map == "placement" ? &placement : nullptr;
    if (!target) return Fail("no map " + map + ": layout or placement");
    target->names.push_back(argument.substr(colon + 1, equals - colon - 1));
    target->values.push_back(argument.substr(equals + 1));
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) return Fail(dlerror());
  auto prepare =
      reinterpret_cast<ImagingPluginPrepareFunction>(dlsym(library, IMAGING_PLUGIN_PREPARE_SYMBOL));
  auto run = reinterpret_cast<ImagingPluginRunFunction>(dlsym(library, IMAGING_PLUGIN_RUN_SYMBOL));
  auto release =
      reinterpret_cast<ImagingPluginReleaseFunction>(dlsym(library, IMAGING_PLUGIN_RELEASE_SYMBOL));
  if (!prepare || !run || !release) return Fail(std::string(argv[1]) + " is no imaging plug-in");
  char message[1024] = "";
  void* state = nullptr;
  const ImagingParameterList layoutList = layout.List(), placementList = placement.List();
  if (prepare(&layoutList, &placementList, &state, message, sizeof message) != IMAGING_PLUGIN_OK)
    return Fail(std::string("prepare: ") + message);
  const int status = run(state, std::atoi(argv[2]), argv[3], argv[4], message, sizeof message);
  release(state);
  if (status != IMAGING_PLUGIN_OK) return Fail(std::string("run: ") + message);
  return 0;
}
