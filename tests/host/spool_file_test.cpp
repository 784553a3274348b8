// Reading the spooled input: a file that changed after spooling, and memory that does not grow
// with the document.
#include "host/output/spool_file.h"

#include "tests/host/job_writer_fixture.h"

namespace {

using namespace job_writer_testing;

TEST_F(JobWriterTest, InputThatShrankAfterSpoolingFailsTheJob) {
  std::string target = folder_.File("job.prn");
  WriteFile(target, "old job");
  JobWriter writer;
  OpenInput(writer, Filler(100000));
  writer.PassInputThrough(0);
  // The spooled copy, named "input", is cut to 1000 bytes after pass-through, so SendTo finds less
  // data than was spooled.
  ASSERT_EQ(truncate(folder_.File("input").c_str(), 1000), 0);
  EXPECT_FALSE(writer.SendTo(target));
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"Cannot read " + folder_.File("input") +
                                                  ": the file is shorter than when it was "
                                                  "spooled"});
  // The failed send leaves the existing target untouched, and the folder check shows that no other
  // file is left behind.
  EXPECT_EQ(ReadFile(target), "old job");
  EXPECT_EQ(FolderEntries(folder_.path()), (std::vector<std::string>{"input", "job.prn"}));
}

// Prints one job the way the pipeline does and checks the result's size; returns 0 when all
// went as expected.
int PrintLargeJob(const std::string& input, const std::string& target, std::uint64_t inputSize) {
  // Each step that can fail returns its own code. The function runs through RunInChild, and the
  // code is what ChildResult.status reports.
  JobWriter writer;
  if (!writer.OpenPrintInput(input) || writer.InputFileType() != 2) return 10;
  writer.PassInputThrough(0);
  writer.FlushPendingOutput(0);
  writer.WriteText("\x1b%-12345X@PJL JOB\n", kJobStart);
  if (!writer.InsertPostScriptSection("% header", "%!PS-Adobe-3.0")) return 11;
  // WriteDocument writes no %%EndSetup, so this insertion must be refused; by the inline note,
  // finding that out scans the whole input.
  if (writer.InsertPostScriptSection("% setup", "%%EndSetup")) return 12;  // scans it all
  if (!writer.InsertPostScriptSection("% before trailer", "%%Trailer")) return 13;
  if (!writer.RespoolToPageSize(612, 792, 595, 842, 0)) return 14;
  writer.WriteText("\x1b%-12345X\n", kJobEnd);
  writer.FlushPendingOutput(0);
  std::uint64_t expected = writer.JobSize();
  if (!writer.SendTo(target)) return 15;
  // The file on disk must be exactly JobSize() bytes and larger than the input, since text is
  // added around the document.
  struct stat info {};
  if (stat(target.c_str(), &info) != 0 || static_cast<std::uint64_t>(info.st_size) != expected ||
      expected <= inputSize) {
    return 16;
  }
  return 0;
}

void WriteDocument(const std::string& path, std::size_t pages) {
  std::ofstream out(path, std::ios::binary);
  out << "%!PS-Adobe-3.0\n%%Pages: " << pages << "\n%%EndComments\n%%EndProlog\n";
  std::string page = Filler(20000);
  // Each page adds about 20000 bytes of filler, so 2700 pages come to about 54 MB.
  for (std::size_t n = 1; n <= pages; ++n) {
    out << "%%Page: " << n << " " << n << "\n" << page << "showpage\n";
  }
  out << "%%Trailer\n%%EOF\n";
}

TEST_F(JobWriterTest, LargeInputNeedsNoMoreMemoryThanASmallOne) {
  WriteDocument(folder_.File("small.ps"), 1);
  WriteDocument(folder_.File("large.ps"), 2700);  // about 54 MB
  struct stat info {};
  ASSERT_EQ(stat(folder_.File("large.ps").c_str(), &info), 0);
  // 50 << 20 is 52428800 bytes, which confirms that the large document really is large.
  ASSERT_GT(info.st_size, 50 << 20);
  auto large = static_cast<std::uint64_t>(info.st_size);

  // Each print gets its own RunInChild call, so each reports its own peak resident size. The small
  // run passes inputSize 0, so its output only has to be non-empty.
  ChildResult smallRun = RunInChild(
      [&] { return PrintLargeJob(folder_.File("small.ps"), folder_.File("small.prn"), 0); });
  ChildResult largeRun = RunInChild(
      [&] { return PrintLargeJob(folder_.File("large.ps"), folder_.File("large.prn"), large); });
  ASSERT_EQ(smallRun.status, 0);
  ASSERT_EQ(largeRun.status, 0);
  // Going from 1 page to 2700 pages may raise the peak resident size by less than 4096 KB.
  EXPECT_LT(largeRun.maxResidentKb - smallRun.maxResidentKb, 4 * 1024)
      << "small job peak " << smallRun.maxResidentKb << " KB, large job peak "
      << largeRun.maxResidentKb << " KB";
}

}  // namespace
