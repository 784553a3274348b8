// The test programs' main: one test per process, and no test may end the process unnoticed.
//
// The plug-in's module state lives as long as the process, so a second test in the same process
// would start from whatever the first one left behind. ctest runs each test in a process of its
// own; this main refuses any other way of running more than one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

pid_t g_mainProcess = 0;

// True in the process that runs the tests, false in a death test's child, whose exit is the
// very thing its parent checks.
bool InTestProcess() {
  return getpid() == g_mainProcess && GTEST_FLAG_GET(internal_run_death_test).empty();
}

// Called when the process ends through exit() or quick_exit(): if a test is still running, it
// ended the process itself, and whatever status it chose must not count as a pass.
void RefuseEndWithinATest() {
  if (!InTestProcess()) return;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return;
  std::fprintf(stderr,
               "%s.%s ended the test program before it finished; run that code in a child "
               "(EXPECT_EXIT) to check how it ends.\n",
               test->test_suite_name(), test->name());
  std::fflush(stderr);
  _exit(3);
}

// Stops the run once the filter is applied, before the first test, when it would run more than
// one test in this process.
class OneTestPerProcess : public ::testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const ::testing::UnitTest& unit) override {
    if (unit.test_to_run_count() <= 1 && GTEST_FLAG_GET(repeat) == 1) return;
    std::fprintf(stderr,
                 "%d test(s) selected, %d run(s) each, in one process: run the tests through "
                 "`ctest --preset asan-ubsan`, or one at a time with --gtest_filter=Suite.Name.\n",
                 unit.test_to_run_count(), GTEST_FLAG_GET(repeat));
    std::fflush(stderr);
    _exit(2);
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  g_mainProcess = getpid();
  std::atexit(RefuseEndWithinATest);
  std::at_quick_exit(RefuseEndWithinATest);
  ::testing::UnitTest::GetInstance()->listeners().Append(new OneTestPerProcess);
  return RUN_ALL_TESTS();
}
