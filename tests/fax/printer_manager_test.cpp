// Opening a phonebook in the printer manager: the program gets the path as one argument
// without a shell, the driver does not wait for it, and a missing program is reported once.
#include "fax/printer_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/fax/fax_fixture.h"

namespace {

using namespace fax_testing;

class PrinterManagerTest : public FaxTest {
 protected:
  // A stand-in program that writes its arguments, one a line, to `record` and then waits a
  // little, so that a driver waiting for it would be noticed.
  std::string RecordingProgram(const std::string& record) {
    const std::string program = temp_.File("manager.sh");
    testing_support::WriteFile(program,
                               "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done"
                               " > '" +
                                   record + ".tmp'\nmv '" + record + ".tmp' '" + record +
                                   "'\nsleep 2\n");
    EXPECT_EQ(0, chmod(program.c_str(), 0700));
    return program;
  }

  static std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
      if (access(path.c_str(), F_OK) == 0) return testing_support::ReadFile(path);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(never written)";
  }
};

TEST_F(PrinterManagerTest, ThePathArrivesAsOneArgumentAndTheDriverDoesNotWait) {
  struct Case {
    const char* feature;
    void (*open)();
  } cases[] = {{"LanFax Personal PB Name", OpenPersonalPB},
               {"LanFax Shared PB Name", OpenSharedPB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feature);
    const std::string record = temp_.File(std::string("args-") + c.feature[7]);
    ASSERT_EQ(0, setenv("TESSALY_PRINTER_MANAGER", RecordingProgram(record).c_str(), 1));
    const std::string path = temp_.path() + "/it's a \"book\"; $(touch pwned) `x`.db";
    SetFeatureTextValue(c.feature, "CurrentTextValue", path);

    const auto start = std::chrono::steady_clock::now();
    c.open();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500))
        << "the driver waited for the program";
    EXPECT_EQ("-fp\n" + path + "\n", WaitForFile(record));
    EXPECT_TRUE(Popups().empty());
    EXPECT_NE(0, access(temp_.File("pwned").c_str(), F_OK)) << "a shell read the path";
  }
}

TEST_F(PrinterManagerTest, TheProgramIsTheManagerUnlessTheEnvironmentNamesAnother) {
  ASSERT_EQ(0, unsetenv("TESSALY_PRINTER_MANAGER"));
  EXPECT_EQ((std::vector<std::string>{"vozovodozav", "-fp", "/a b/c.db"}),
            plugin::fax::PrinterManagerCommand("/a b/c.db"));
  ASSERT_EQ(0, setenv("TESSALY_PRINTER_MANAGER", "/opt/manager", 1));
  EXPECT_EQ((std::vector<std::string>{"/opt/manager", "-fp", ""}),
            plugin::fax::PrinterManagerCommand(""));
}

TEST_F(PrinterManagerTest, AMissingProgramGivesOneErrorPopup) {
  const std::string missing = temp_.File("no-such-manager");
  ASSERT_EQ(0, setenv("TESSALY_PRINTER_MANAGER", missing.c_str(), 1));
  OpenPersonalPB();
  const auto popups = Popups();
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("Error", popups[0].kind);
  EXPECT_EQ(
      "The printer manager could not be started. (" + missing + ": No such file or directory)",
      popups[0].message);
  EXPECT_EQ(std::vector<std::string>{testing_support::LogEntry(
                2, "ProductPlugin",
                "OpenPersonalPB() - Couldn't start " + missing + ": No such file or directory")},
            Log());
}

TEST_F(PrinterManagerTest, NoChildIsLeftBehind) {
  const std::string record = temp_.File("args");
  std::string error;
  ASSERT_TRUE(plugin::fax::StartDetached({RecordingProgram(record), "-fp", "x"}, error)) << error;
  WaitForFile(record);
  // The intermediate child was reaped and the program is not ours: nothing is left to wait for.
  EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG));
  EXPECT_EQ(ECHILD, errno);
}

}  // namespace
