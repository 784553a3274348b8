// Shared pieces of the job-writer tests: a temporary folder, file helpers, the writer's log, a
// child-process runner and the fixture that feeds a writer its input.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/output/job_writer.h"

namespace job_writer_testing {

using host::JobWriter;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        std::filesystem::temp_directory_path().string() + "/job-writer-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // Folders a test made read-only must be writable again to be removed.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      if (entry.is_directory(ignored)) chmod(entry.path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The texts this component logged since the last call.
inline std::vector<std::string> WriterLog() {
  std::vector<std::string> texts;
  for (const host::LogLine& line : host::TakeLogLines()) {
    if (line.category == "PDLOutput") texts.push_back(line.text);
  }
  return texts;
}

// Runs `body` in a child process; its exit code, or 128 + signal, and its peak memory.
struct ChildResult {
  int status;
  long maxResidentKb;
};
inline ChildResult RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int code = 100;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {result, usage.ru_maxrss};
}

class JobWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { WriterLog(); }

  // Writes `content` as the print input and opens it in `writer`.
  void OpenInput(JobWriter& writer, std::string_view content) {
    WriteFile(folder_.File("input"), content);
    ASSERT_TRUE(writer.OpenPrintInput(folder_.File("input")));
  }

  // The job as it would be delivered.
  std::string Job(JobWriter& writer) {
    std::string target = folder_.File("job.prn");
    EXPECT_TRUE(writer.SendTo(target)) << ::testing::PrintToString(WriterLog());
    return ReadFile(target);
  }

  TempFolder folder_;
};

// Names table-driven tests after their row.
inline constexpr struct {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& row) const {
    return row.param.name;
  }
} CaseName;

// Comment lines of about `bytes` bytes in all, each a little different.
inline std::string Filler(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  for (int n = 0; text.size() < bytes; ++n) text += "% filler line " + std::to_string(n) + "\n";
  return text;
}

// `piece` written `times` times.
inline std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The binary header of a DOS EPS file whose PostScript section is at `offset`.
inline std::string DosEpsHeader(std::uint32_t offset, std::uint32_t length) {
  std::string header = "\xc5\xd0\xd3\xc6";
  for (std::uint32_t value : {offset, length, 0u, 0u, 0u, 0u}) {
    for (int k = 0; k < 4; ++k) header += static_cast<char>((value >> (8 * k)) & 0xff);
  }
  header += "\xff\xff";
  return header;
}

}  // namespace job_writer_testing
