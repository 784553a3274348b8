// The plug-in fixture and small file helpers for the tests.
#include "tests/support/plugin_fixture.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/entry_points.h"
#include "host/i18n/translator.h"
#include "host/output/job_writer.h"

namespace testing_support {

std::string BuildPath(const std::string& relative) {
  return std::string(TESSALY_BUILD_DIR) + "/" + relative;
}
std::string SourcePath(const std::string& relative) {
  return std::string(TESSALY_SOURCE_DIR) + "/" + relative;
}
std::string DataPath(const std::string& relative) {
  return std::string(TESSALY_DATA_BUILD_DIR) + "/" + relative;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string's own buffer, so path_ takes the real folder name.
  // Without a folder no test can run, hence abort.
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

int RunCommand(const std::string& command, std::string* output) {
  // Standard error is merged into the pipe, so output holds both streams interleaved.
  std::string full = command + " 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 4096> buffer;
  std::string text;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
  int status = pclose(pipe);
  if (output) *output = text;
  // Gives -1 when the shell did not exit normally, such as on a signal. output is left untouched
  // when popen itself fails.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PluginTest::SetUp() {
  std::string error;
  // Description and translations must be loaded before the callbacks are bound. Each ASSERT stops
  // the test at the first set-up step that fails.
  ASSERT_TRUE(host::LoadDescription(DataPath("TessalyR4410.xml"), error)) << error;
  ASSERT_TRUE(host::LoadTranslations(DataPath("locale"), "en", error)) << error;
  host::CreateJobWriter();
  // The plug-in's entry points are linked into this program and exported from it.
  ASSERT_TRUE(host::BindCallbacks(
      [](const std::string& name) { return dlsym(RTLD_DEFAULT, name.c_str()); }, error))
      << error;
  host::SetPopupEcho(false);
  host::SetLogDestination("");
  // Drains the lines logged during set-up, so the test's first Log() holds only its own.
  host::TakeLogLines();
  // Relative files the plug-in writes land in the temporary folder.
  ASSERT_EQ(0, chdir(temp_.path().c_str()));
}

// Leaves the temporary folder before temp_'s destructor removes it.
void PluginTest::TearDown() { ASSERT_EQ(0, chdir("/")); }

int PluginTest::Initialize(int stage) { return InitializeProductPlugin(&arguments_, stage); }

int PluginTest::IntValue(const std::string& feature, const std::string& property) {
  // -12345 is what the test gets back when the read fails, beside the recorded failure naming
  // feature.property.
  int value = -12345;
  EXPECT_TRUE(GetFeatureIntValue(feature, property, value)) << feature << "." << property;
  return value;
}

std::string PluginTest::TextValue(const std::string& feature, const std::string& property) {
  std::string value;
  EXPECT_TRUE(GetFeatureTextValue(feature, property, value)) << feature << "." << property;
  return value;
}

bool PluginTest::BoolValue(const std::string& feature, const std::string& property) {
  std::string value;
  EXPECT_TRUE(host::ReadProperty(feature, property, value)) << feature << "." << property;
  // True only for the exact text "1"; any other text, or a failed read, gives false.
  return value == "1";
}

std::vector<std::string> PluginTest::Log() {
  std::vector<std::string> lines;
  for (const host::LogLine& line : host::TakeLogLines())
    lines.push_back(LogEntry(line.level, line.category, line.text));
  return lines;
}

// For example, LogEntry(2, "ProductPlugin", "x") gives "2|ProductPlugin|x", the form Log()
// returns.
std::string LogEntry(int level, const std::string& category, const std::string& text) {
  return std::to_string(level) + "|" + category + "|" + text;
}

}  // namespace testing_support
