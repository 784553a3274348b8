// tessaly cups: the PPD for a CUPS queue, where the installed one is, adding a queue, and the
// filter CUPS runs (which main hands to the print).
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace cupsdriver {

struct CupsCommand {
  CLI::App* command = nullptr;
  CLI::App* ppd = nullptr;
  std::string ppdOutput = "-";
  CLI::App* ppdPath = nullptr;
  CLI::App* addQueue = nullptr;
  std::string queueName;
  std::string deviceUri;
  CLI::App* filter = nullptr;
  std::vector<std::string> filterArguments;
};

void AddCupsCommand(CLI::App& app, CupsCommand& request);

// Runs ppd, ppd-path and add-queue; returns the exit status.
int RunCupsCommand(const CupsCommand& request);

}  // namespace cupsdriver
