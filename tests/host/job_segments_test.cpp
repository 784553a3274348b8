// Assembling the job from the input and the texts placed around and inside it.
#include "host/output/job_segments.h"

#include "tests/host/job_writer_fixture.h"

namespace {

using namespace job_writer_testing;

// Every byte value 0 to 255 appears three times, then mixed CR and LF line ends and no final line
// end, and all of it must arrive unchanged.
TEST_F(JobWriterTest, PassThroughIsByteIdentical) {
  std::string content;
  for (int i = 0; i < 3 * 256; ++i) content += static_cast<char>(i % 256);
  content += "\r\n\r no final line end";
  JobWriter writer;
  OpenInput(writer, content);
  writer.PassInputThrough(0);
  EXPECT_EQ(Job(writer), content);
}

TEST_F(JobWriterTest, DosEpsContributesItsPostScriptSection) {
  std::string postscript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n";
  // The header is 30 bytes long, so offset 30 points just past it and the length covers exactly
  // the PostScript text.
  std::string header = DosEpsHeader(30, static_cast<std::uint32_t>(postscript.size()));
  JobWriter writer;
  OpenInput(writer, header + postscript + "preview bytes \x01\x02");
  EXPECT_EQ(writer.InputFileType(), 3);
  writer.PassInputThrough(0);
  // Only the PostScript section reaches the job; the preview bytes after it are dropped.
  EXPECT_EQ(Job(writer), postscript);
}

TEST_F(JobWriterTest, TextsGoBeforeAndAfterEverything) {
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\nbody\n");
  writer.PassInputThrough(0);
  writer.WriteText("first-start|", kJobStart);
  writer.WriteText("second-start|", kJobStart);
  writer.WriteText("|first-end", kJobEnd);
  writer.WriteText("|second-end", kJobEnd);
  EXPECT_TRUE(writer.InsertPostScriptSection("% header", "%!PS-Adobe-3.0"));
  // Each start text goes in front of the earlier ones while end texts follow in call order, and
  // the header section still lands after the body's first line.
  EXPECT_EQ(Job(writer),
            "second-start|first-start|%!PS-Adobe-3.0\n% header\nbody\n|first-end|second-end");
}

TEST_F(JobWriterTest, PassThroughStartsTheJobAfresh) {
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\nbody\n");
  // A first attempt wrote its envelope and failed before it was sent.
  writer.PassInputThrough(0);
  writer.WriteText("<head>", kJobStart);
  writer.WriteText("<tail>", kJobEnd);
  // The second pass-through drops the texts written after the first, so the envelope appears once.
  writer.PassInputThrough(0);
  writer.WriteText("<head>", kJobStart);
  writer.WriteText("<tail>", kJobEnd);
  EXPECT_EQ(Job(writer), "<head>%!PS-Adobe-3.0\nbody\n<tail>");
}

TEST_F(JobWriterTest, TextsAtStartAndEndAreNotSearchedForMarkers) {
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\nbody\n");
  writer.PassInputThrough(0);
  writer.WriteText("%%EndSetup\n", kJobStart);
  writer.WriteText("%%EndSetup\n", kJobEnd);
  // Only the body is searched for markers, so a marker inside a start or end text is not found and
  // the job stays as written.
  EXPECT_FALSE(writer.InsertPostScriptSection("setup", "%%EndSetup"));
  EXPECT_EQ(Job(writer), "%%EndSetup\n%!PS-Adobe-3.0\nbody\n%%EndSetup\n");
}

TEST_F(JobWriterTest, FlushKeepsTheBytesAndJoinsWhatInsertionsSplit) {
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\n%%EndProlog\n%%EndSetup\npage\n");
  writer.PassInputThrough(0);
  // Both sections go before the same marker and keep their call order; the insertions split the
  // body into more segments, which the flush joins again without changing a byte.
  ASSERT_TRUE(writer.InsertPostScriptSection("A", "%%EndSetup"));
  ASSERT_TRUE(writer.InsertPostScriptSection("B", "%%EndSetup"));
  std::size_t before = writer.BodySegmentCount();
  writer.FlushPendingOutput(0);
  EXPECT_LT(writer.BodySegmentCount(), before);
  EXPECT_EQ(Job(writer), "%!PS-Adobe-3.0\n%%EndProlog\nA\nB\n%%EndSetup\npage\n");
}

TEST_F(JobWriterTest, UnknownModesAndPositionsAreLoggedAndIgnored) {
  JobWriter writer;
  OpenInput(writer, "%!PS\n");
  // Mode 1 is ignored, so no body exists, and the text at unknown position 5 is dropped as well.
  writer.PassInputThrough(1);
  writer.WriteText("x", 5);
  writer.FlushPendingOutput(2);
  EXPECT_EQ(WriterLog(), (std::vector<std::string>{"PassInputThrough: unknown mode 1",
                                                   "WriteText: unknown position 5",
                                                   "FlushPendingOutput: unknown mode 2"}));
  // With no body the send fails and reports that there is no job.
  EXPECT_FALSE(writer.SendTo(folder_.File("job.prn")));
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"There is no job to send"});
}

}  // namespace
