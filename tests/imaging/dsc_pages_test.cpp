// The DSC page index: page ranges, embedded documents, data sections, line ends and the header
// facts, on small documents written next to each check.
#include "host/imaging/dsc_pages.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using imaging::DscIndex;

// Parses the text from memory. A failed parse fails the test with the parser's error, and the
// index built so far is still returned.
DscIndex Index(const std::string& document) {
  std::istringstream stream(document);
  DscIndex index;
  std::string error;
  EXPECT_TRUE(imaging::IndexDscPages(stream, index, error)) << error;
  return index;
}

// The text of each page as the index cuts it, %%Page line included.
std::vector<std::string> PageTexts(const std::string& document, const DscIndex& index) {
  std::vector<std::string> pages;
  // Each page is the half-open range [start, end), beginning at its %%Page line.
  for (const imaging::DscPage& page : index.pages)
    pages.push_back(document.substr(page.start, page.end - page.start));
  return pages;
}

// Cuts the half-open byte range [from, to) out of the document.
std::string Cut(const std::string& document, std::uint64_t from, std::uint64_t to) {
  return document.substr(from, to - from);
}

TEST(DscPagesTest, PagesHeaderAndTrailerAreCutAtTheirLines) {
  const std::string document =
      "%!PS-Adobe-3.0\n%%Pages: 2\n%%BoundingBox: 0 0 595 842\n%%+ continued\n%%Title: x\n"
      "%%EndComments\n%%BeginProlog\n/p {} def\n%%EndProlog\n"
      "%%Page: a 1\n(one) p showpage\n%%Page: b 2\n(two) p showpage\n"
      "%%Trailer\n%%Pages: 2\n%%EOF\n";
  const DscIndex index = Index(document);
  // Each page runs from its %%Page line up to the next %%Page or %%Trailer line. The prolog
  // belongs to neither page.
  EXPECT_EQ((std::vector<std::string>{"%%Page: a 1\n(one) p showpage\n",
                                      "%%Page: b 2\n(two) p showpage\n"}),
            PageTexts(document, index));
  // body starts just after the %%Page line, so it holds only the page's content.
  EXPECT_EQ("(one) p showpage\n", Cut(document, index.pages[0].body, index.pages[0].end));
  EXPECT_EQ("%%Trailer\n%%Pages: 2\n%%EOF\n", Cut(document, index.trailerStart, index.fileSize));
  // firstLineEnd lies just past the first line's line end.
  EXPECT_EQ("%!PS-Adobe-3.0\n", Cut(document, 0, index.firstLineEnd));
  // headerCommentsEnd lies just past the %%EndComments line; 14 is the length of
  // "%%BeginProlog\n".
  EXPECT_EQ("%%BeginProlog\n", document.substr(index.headerCommentsEnd, 14));
  // The page count and box of the header (with its continuation) and the trailer's count.
  std::vector<std::string> comments;
  // Only %%Pages, %%BoundingBox and its %%+ continuation are collected, from both header and
  // trailer; %%Title is not.
  for (const imaging::ByteRange& range : index.documentComments)
    comments.push_back(Cut(document, range.offset, range.end()));
  EXPECT_EQ((std::vector<std::string>{"%%Pages: 2\n", "%%BoundingBox: 0 0 595 842\n",
                                      "%%+ continued\n", "%%Pages: 2\n"}),
            comments);
  ASSERT_TRUE(index.boundingBox);
  EXPECT_EQ(595, index.boundingBox->width);
  EXPECT_EQ(842, index.boundingBox->height);
}

TEST(DscPagesTest, PagesInsideEmbeddedDocumentsAndDataSectionsBelongToTheOuterPage) {
  const std::string binary = "\n%%Page: 9 9\n";
  // The document nests two embedded documents, a %%BeginBinary whose byte count (13) covers a fake
  // %%Page line, and a %%BeginData of one line holding another. None of these %%Page lines may
  // start a page.
  const std::string document =
      "%!PS-Adobe-3.0\n%%EndComments\n%%Page: 1 1\n%%BeginDocument: inner.eps\n"
      "%%Page: 1 1\n%%BeginDocument: deeper.eps\n%%Page: 1 1\n%%EndDocument\n%%Page: 2 2\n"
      "%%EndDocument\nshowpage\n%%Page: 2 2\n%%BeginBinary: " +
      std::to_string(binary.size()) + "\n" + binary +
      "%%EndBinary\n%%BeginData: 1 ASCII Lines\n%%Page: 8 8\n%%EndData\nshowpage\n%%EOF\n";
  const DscIndex index = Index(document);
  ASSERT_EQ(2u, index.pages.size());
  // The second page starts at the outer "%%Page: 2 2", not at the one inside inner.eps.
  EXPECT_EQ(document.find("%%Page: 2 2\n%%BeginBinary"), index.pages[1].start);
  // With no %%Trailer line, trailerStart falls on %%EOF.
  EXPECT_EQ(document.find("%%EOF"), index.trailerStart);
}

TEST(DscPagesTest, ADocumentWithoutPageCommentsHasNoPages) {
  // Having no %%Page comments is not an error: indexing succeeds and the page list is empty.
  const DscIndex index = Index("%!PS\n/Helvetica findfont 12 scalefont setfont\nshowpage\n");
  EXPECT_TRUE(index.pages.empty());
}

TEST(DscPagesTest, CrLfAndCrLineEndsCutPagesAlike) {
  // The same five-line document is built with each of the three line ends.
  for (const std::string end : {"\r\n", "\r", "\n"}) {
    const std::string document = "%!PS-Adobe-3.0" + end + "%%Pages: 2" + end + "%%EndComments" +
                                 end + "%%Page: 1 1" + end + "one" + end + "%%Page: 2 2" + end +
                                 "two" + end + "%%Trailer" + end;
    const DscIndex index = Index(document);
    ASSERT_EQ(2u, index.pages.size()) << "line end of " << end.size();
    EXPECT_EQ("one" + end, Cut(document, index.pages[0].body, index.pages[0].end));
    EXPECT_EQ("two" + end, Cut(document, index.pages[1].body, index.pages[1].end));
    EXPECT_EQ("%%Trailer" + end, Cut(document, index.trailerStart, index.fileSize));
    // Only the header's %%Pages is recorded, because this trailer has no comments of its own.
    ASSERT_EQ(1u, index.documentComments.size());
    EXPECT_EQ("%%Pages: 2" + end,
              Cut(document, index.documentComments[0].offset, index.documentComments[0].end()));
  }
}

TEST(DscPagesTest, ACrLfSplitAcrossTheReadBufferIsOneLineEnd) {
  // The CR is the last byte of the first read, its LF the first of the next.
  const std::size_t read = imaging::kDscReadSize;
  // The 'x' filler brings the text to read - 1 bytes, so the CR of "\r\n" lands at offset read - 1
  // and its LF at offset read.
  std::string document = "%!PS-Adobe-3.0\r\n%%EndComments\r\n%%Page: 1 1\r\n%";
  document += std::string(read - 1 - document.size(), 'x');
  document += "\r\n%%Page: 2 2\r\ntwo\r\n";
  ASSERT_EQ('\r', document[read - 1]);
  const DscIndex index = Index(document);
  ASSERT_EQ(2u, index.pages.size());
  // Page 2 begins right after the LF at offset read, so the CR and LF count as a single line end.
  EXPECT_EQ(read + 1, index.pages[1].start);
  EXPECT_EQ("two\r\n", Cut(document, index.pages[1].body, index.pages[1].end));
}

// Inside the pages, lines that are no comment are passed over in bulk. Whatever the line end and
// wherever the read buffer ends (in a line, on a CR, between CR and LF, just before a comment),
// every %%Page line is found where it starts, and a "%" inside a line starts nothing.
TEST(DscPagesTest, PagesAreFoundWhereverTheReadBufferEnds) {
  const std::size_t read = imaging::kDscReadSize;
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    // Page 2 starts a few bytes around the end of the first read.
    for (std::size_t shift = 0; shift < 6; ++shift) {
      std::string document = "%!PS-Adobe-3.0" + end + "%%EndComments" + end + "%%Page: 1 1" + end;
      const std::string line = "72 720 moveto (50% off) show" + end;
      while (document.size() + line.size() + 8 < read - shift) document += line;
      // Padding ends the first page exactly at read - shift. With "\n" and shift 0, page 2's '%'
      // is the first byte at offset read; with shift 1 it is the last byte before it.
      document += std::string(read - shift - document.size() - end.size(), 'x') + end;
      // second is the offset where page 2's %%Page line starts.
      const std::size_t second = document.size();
      document += "%%Page: 2 2" + end + line + "%%Page: 3 3" + end + "x" + end + "%%EOF" + end;
      SCOPED_TRACE("line end " + std::to_string(end.size()) + " bytes, shift " +
                   std::to_string(shift));
      const DscIndex index = Index(document);
      ASSERT_EQ(3u, index.pages.size());
      // Page 1 ends exactly where page 2 begins, with no gap.
      EXPECT_EQ(second, index.pages[0].end);
      EXPECT_EQ(second, index.pages[1].start);
      EXPECT_EQ(line, Cut(document, index.pages[1].body, index.pages[1].end));
      EXPECT_EQ("x" + end, Cut(document, index.pages[2].body, index.pages[2].end));
      // No %%Trailer here, so the trailer range starts at %%EOF.
      EXPECT_EQ("%%EOF" + end, Cut(document, index.trailerStart, index.fileSize));
    }
  }
}

TEST(DscPagesTest, ALastPageWithoutTrailerOrFinalLineEndRunsToTheEnd) {
  // There is no %%EndComments, no trailer and no final line end.
  const std::string document = "%!PS-Adobe-3.0\n%%Page: 1 1\nshowpage";
  const DscIndex index = Index(document);
  ASSERT_EQ(1u, index.pages.size());
  EXPECT_EQ(document.size(), index.pages[0].end);
  EXPECT_EQ(document.size(), index.trailerStart);
  // Without %%EndComments, the header ends at the first %%Page line.
  EXPECT_EQ(document.find("%%Page"), index.headerCommentsEnd);
}

TEST(DscPagesTest, DeferredCommentsAndTheSetupPageSizesAreRead) {
  // BoundingBox and Orientation are "(atend)", so their values come from the trailer. The setup
  // sets PageSize twice, the second time spread over several lines with a tab. The 100x100
  // PageSize inside the page is not a setup size.
  const std::string document =
      "%!PS-Adobe-3.0\n%%BoundingBox: (atend)\n%%Orientation: (atend)\n"
      "%%DocumentMedia: A5 420 595 0 () ()\n%%EndComments\n%%BeginSetup\n"
      "<< /PageSize [420 595] >> setpagedevice\nmark {\n<<\n\t/PageSize [612 792]\n>> "
      "setpagedevice\n} stopped cleartomark\n%%EndSetup\n%%Page: 1 1\n"
      "<< /PageSize [100 100] >> setpagedevice showpage\n"
      "%%Trailer\n%%BoundingBox: 0 0 400 500\n%%Orientation: Landscape\n%%EOF\n";
  const DscIndex index = Index(document);
  ASSERT_TRUE(index.boundingBox && index.documentMedia && index.landscape);
  EXPECT_EQ(400, index.boundingBox->width);
  EXPECT_EQ(500, index.boundingBox->height);
  EXPECT_EQ(420, index.documentMedia->width);
  EXPECT_TRUE(*index.landscape);
  ASSERT_TRUE(index.firstSetupPageSize && index.lastSetupPageSize);
  EXPECT_EQ(420, index.firstSetupPageSize->width);
  EXPECT_EQ(612, index.lastSetupPageSize->width);
  EXPECT_EQ(792, index.lastSetupPageSize->height);
}

// A %%Page line after %%Trailer turns the trailer into part of page 1. trailerStart then moves to
// %%EOF, and the trailer's %%Pages is no longer a document comment.
TEST(DscPagesTest, APageAfterTheTrailerMakesTheTrailerPartOfThePageBefore) {
  const std::string document =
      "%!PS-Adobe-3.0\n%%Page: 1 1\none\n%%Trailer\n%%Pages: 1\n%%Page: 2 2\ntwo\n%%EOF\n";
  const DscIndex index = Index(document);
  ASSERT_EQ(2u, index.pages.size());
  EXPECT_EQ("one\n%%Trailer\n%%Pages: 1\n", Cut(document, index.pages[0].body, index.pages[0].end));
  EXPECT_EQ("%%EOF\n", Cut(document, index.trailerStart, index.fileSize));
  EXPECT_TRUE(index.documentComments.empty());
}

}  // namespace
