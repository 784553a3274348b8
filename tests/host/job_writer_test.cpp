// The job writer: opening the print input.
#include "tests/host/job_writer_fixture.h"

namespace {

using namespace job_writer_testing;

TEST_F(JobWriterTest, InputThatIsNotAReadableFileIsRefused) {
  ASSERT_EQ(mkdir(folder_.File("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(folder_.File("fifo").c_str(), 0644), 0);
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {folder_.File("missing.ps"), "No such file or directory"},
      {folder_.File("folder"), "Is a directory"},
      {folder_.File("fifo"), "not a regular file"},  // and the open does not wait for a writer
      {"/dev/null", "not a regular file"},
  };
  for (const Case& c : cases) {
    JobWriter writer;
    EXPECT_FALSE(writer.OpenPrintInput(c.path));
    EXPECT_EQ(WriterLog(),
              std::vector<std::string>{"Cannot open print input " + c.path + ": " + c.reason});
  }
}

TEST_F(JobWriterTest, SpooledInputPathStandsInForTheTitle) {
  WriteFile(folder_.File("spooled"), "%!PS\nspooled\n");
  host::SetSpooledInputPath(folder_.File("spooled"));
  JobWriter writer;
  bool opened = writer.OpenPrintInput("Quarterly report: draft");
  host::SetSpooledInputPath("");
  ASSERT_TRUE(opened);
  writer.PassInputThrough(0);
  EXPECT_EQ(Job(writer), "%!PS\nspooled\n");
}

}  // namespace
