// Test fixture: the real feature description in the real host, the plug-in (linked into the
// test program) bound to it, and the log and pop-ups captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/api/features.h"
#include "host/host.h"

namespace testing_support {

// Paths of the build and source trees.
std::string BuildPath(const std::string& relative);
std::string SourcePath(const std::string& relative);
std::string DataPath(const std::string& relative);

// A fresh temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

// Runs a command through the shell; returns its exit status and fills `output` with what it
// printed on both streams.
int RunCommand(const std::string& command, std::string* output = nullptr);

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  AttributeMap& Arguments() { return arguments_; }
  int Initialize(int stage);

  int IntValue(const std::string& feature, const std::string& property = "CurrentIntValue");
  std::string TextValue(const std::string& feature,
                        const std::string& property = "CurrentTextValue");
  bool BoolValue(const std::string& feature, const std::string& property);

  // Log lines since the last call, as "LEVEL|CATEGORY|TEXT".
  std::vector<std::string> Log();
  std::vector<host::PopupRecord> Popups() { return host::TakePopups(); }

  TempDir temp_;

 private:
  AttributeMap arguments_;
};

std::string LogEntry(int level, const std::string& category, const std::string& text);

}  // namespace testing_support
