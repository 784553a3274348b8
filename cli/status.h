// `tessaly status ADDRESS`: the device's model and state, alerts, toner, trays, installed
// options and jobs, asked the way the plug-in asks them, readable or as JSON.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace cli {

struct StatusRequest {
  CLI::App* command = nullptr;
  std::string address;
  bool json = false;
  double timeout = 10;
};

void AddStatusCommand(CLI::App& app, StatusRequest& request);
// 0 when the device answered the full query; 1 with one line on standard error otherwise.
int RunStatusCommand(const StatusRequest& request);

}  // namespace cli
