// The guard every exported entry point runs in: an exception becomes one log line and the
// entry's failure value, and a body that does not throw passes its result through.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/export.h"
#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::LogEntry;
using testing_support::PluginTest;

class ExportGuardTest : public PluginTest {};

TEST_F(ExportGuardTest, AnExceptionIsLoggedAndTheFailureValueReturned) {
  Log();
  EXPECT_EQ(0, plugin::Guarded("InitializeProductPlugin", 0,
                               []() -> int { throw std::runtime_error("no description"); }));
  plugin::Guarded("UpdateMediaSummary", [] { throw 7; });
  EXPECT_EQ((std::vector<std::string>{
                LogEntry(2, "ProductPlugin", "InitializeProductPlugin() - failed: no description"),
                LogEntry(2, "ProductPlugin", "UpdateMediaSummary() - failed")}),
            Log());

  EXPECT_EQ(1, plugin::Guarded("InitializeProductPlugin", 0, [] { return 1; }));
  bool ran = false;
  plugin::Guarded("UpdateMediaSummary", [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
