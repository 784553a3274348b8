// Tests of the body searches on segment lists whose edges fall anywhere: inside a marker,
// between CR and LF, inside the header's lines, and around texts inserted into the body.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/output/body_scan.h"

namespace {

using host::output::BodyPosition;
using host::output::Segment;
using host::output::SegmentList;

// One piece of a body: spooled bytes (a range of the test's file) or an inserted text.
struct Piece {
  // True for text inserted into the body, which stays in memory; false for bytes that go into the
  // spool file.
  bool text;
  std::string bytes;
};
Piece R(std::string bytes) { return {false, std::move(bytes)}; }
Piece T(std::string bytes) { return {true, std::move(bytes)}; }

// A body made of `pieces` in order; the ranges' bytes are written one after the other to one
// spool file.
class Body {
 public:
  // Builds the body in two passes. First, the bytes of every range are joined and written into one
  // temporary file. Then each piece becomes a segment: either a range over its own slice of that
  // file, or a text. With a 3-byte range, a text, then a 4-byte range, the file holds 7 bytes and
  // the two ranges start at file offsets 0 and 3.
  explicit Body(const std::vector<Piece>& pieces) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/body-scan-XXXXXX";
    // mkstemp rewrites the XXXXXX in pattern in place, so pattern holds the real name afterwards.
    // Only the name is kept, and the descriptor is closed at once.
    int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    path_ = pattern;
    std::string spooled;
    for (const Piece& piece : pieces) {
      if (!piece.text) spooled += piece.bytes;
    }
    std::ofstream(path_, std::ios::binary) << spooled;
    std::string reason;
    auto file = host::output::SpoolFile::Open(path_, reason);
    // SpoolFile::Open reports failure by returning an empty handle plus a reason, and the reason
    // becomes the exception text.
    if (!file) throw std::runtime_error(reason);
    // Running offset into the spool file. Only ranges advance it, since texts are never written
    // there.
    std::uint64_t offset = 0;
    for (const Piece& piece : pieces) {
      if (piece.text) {
        segments_.push_back(Segment::Text(piece.bytes));
      } else {
        segments_.push_back(Segment::Range(file, offset, piece.bytes.size()));
        offset += piece.bytes.size();
      }
    }
  }
  ~Body() { unlink(path_.c_str()); }

  const SegmentList& segments() const { return segments_; }

  // A position as a byte count from the start of the body, texts included.
  std::uint64_t Offset(BodyPosition position) const {
    // Adds the sizes of the segments before position.segment, stopping at the last segment, then
    // adds the offset inside that segment. With segment sizes 3, 1 and 4, segment 2 offset 1 gives
    // 3 + 1 + 1 = 5.
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < position.segment && i < segments_.size(); ++i) {
      offset += segments_[i].size();
    }
    return offset + position.offset;
  }

 private:
  std::string path_;
  SegmentList segments_;
};

constexpr std::size_t kDefaultWindow = host::output::kScanWindowSize;

TEST(BodyScanTest, MarkerLines) {
  // Traced: in EmbeddedDocumentOpenedAcrossRanges the lines start at 0, 5, 24, 35 and 49. The
  // %%EndSetup at 35 lies inside the embedded document and is skipped, so the answer is 49. The
  // %%BeginDocument and %%EndDocument lines count as inside the document, and a marker holding a
  // line end never matches.
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::string marker;
    // Whole-body offset of the start of the marker's line, or nullopt when no line qualifies.
    std::optional<std::uint64_t> expected;
  } cases[] = {
      {"MarkerAcrossRanges", {R("%!PS\n%%End"), R("Setup\n")}, "%%EndSetup", 5},
      {"MarkerFromTextIntoRange", {R("%!PS\n"), T("%%End"), R("Setup\n")}, "%%EndSetup", 5},
      {"EmbeddedDocumentOpenedAcrossRanges",
       {R("%!PS\n%%Begin"), R("Document: a\n%%EndSetup\n%%EndDocument\n%%EndSetup\n")},
       "%%EndSetup",
       49},
      {"EmbeddedDocumentClosedAcrossRanges",
       {R("%%BeginDocument: a\n%%End"), R("Document\n%%EndSetup\n")},
       "%%EndSetup",
       33},
      {"BeginDocumentLineBelongsToTheDocument",
       {R("%!PS\n%%BeginDocument: a\n%%EndDocument\n")},
       "%%Begin",
       std::nullopt},
      {"EndDocumentLineBelongsToTheDocument",
       {R("%!PS\n%%BeginDocument: a\n%%EndDocument\n%%EndDocument\n")},
       "%%EndDocument",
       38},
      {"MarkerHoldingALineEnd", {R("%%EndSetup\n")}, "%%EndSetup\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body body(c.pieces);
    std::optional<BodyPosition> line;
    std::string error;
    // Not finding the marker still returns true and only leaves line empty; false comes with an
    // error.
    ASSERT_TRUE(host::output::FindMarkerLine(body.segments(), c.marker, line, error)) << error;
    std::optional<std::uint64_t> found;
    if (line) found = body.Offset(*line);
    EXPECT_EQ(found, c.expected);
  }
}

TEST(BodyScanTest, LineEnds) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    BodyPosition start;
    // Offset just past the line's end. CR LF counts as one end even when split across segments,
    // and a lone CR ends a line by itself. With no line end the result is the body's end, 4 in
    // NoLineEnd.
    std::uint64_t expected;
  } cases[] = {
      {"CrLfAcrossRanges", {R("ab\r"), R("\ncd\n")}, {0, 0}, 4},
      {"CrInTextLfInRange", {T("ab\r"), R("\ncd\n")}, {0, 0}, 4},
      {"CrAloneAtRangeEnd", {R("ab\r"), R("cd\n")}, {0, 0}, 3},
      {"NoLineEnd", {R("ab"), T("cd")}, {0, 1}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body body(c.pieces);
    BodyPosition end;
    std::string error;
    ASSERT_TRUE(host::output::FindLineEnd(body.segments(), c.start, end, error)) << error;
    EXPECT_EQ(body.Offset(end), c.expected);
  }
}

TEST(BodyScanTest, HeaderEnds) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    // Offset where the header ends, counting texts. In TextInsideALineIsPassedOver the text's
    // newline is not a line end, so the spooled lines are %!PS-Adobe, %%Title: t and /x. That
    // gives 8 + 2 + 3 + 11 = 24, the start of /x. A text sitting where the header ends stays
    // before the end: 19 + 24 = 43 and 18 + 24 = 42.
    std::uint64_t expected;
  } cases[] = {
      {"EndCommentsAcrossRanges", {R("%!PS\n%%EndCom"), R("ments\n%x\n/y\n")}, 19},
      {"EndCommentsCrLfAcrossRanges", {R("%!PS\r\n%%EndComments\r"), R("\n%x\n")}, 21},
      // The text sits inside the first line; the spooled bytes still read "%!PS-Adobe".
      {"TextInsideALineIsPassedOver", {R("%!PS-Ado"), T("x\n"), R("be\n%%Title: t\n/x\n")}, 24},
      {"TextAtTheEndOfEndCommentsStaysBefore",
       {R("%!PS\n%%EndComments\n"), T("%%BeginSetup\n%%EndSetup\n"), R("/x\n")},
       43},
      {"TextAtTheFirstProgramLineStaysBefore",
       {R("%!PS\n%%Creator: c\n"), T("%%BeginSetup\n%%EndSetup\n"), R("/x\n")},
       42},
      {"TextAtTheEndOfTheBody", {R("%!PS\n%%Creator: c\n"), T("S\n")}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body body(c.pieces);
    BodyPosition end;
    std::string error;
    ASSERT_TRUE(host::output::FindHeaderEnd(body.segments(), end, error)) << error;
    EXPECT_EQ(body.Offset(end), c.expected);
  }
}

// Small windows put window edges inside long lines, between CR and LF and inside markers; the
// answers are the same as with the default window.
TEST(BodyScanTest, SmallWindowsGiveTheSameAnswers) {
  // The bodies mix CR-only and CR LF lines, an embedded document, a line longer than any window,
  // CR LF split by a text, and a marker split after its first byte.
  const std::vector<std::vector<Piece>> bodies = {
      {R("%!PS-Adobe-3.0\r\n%%Title: a long title line\r%%EndComments\r\n"
         "%%BeginDocument: e\n%%EndSetup\n%%EndDocument\r\n"
         "0123456789012345678901234567890123456789\r\n%%EndSetup\r\n")},
      {R("%!PS\r"), T("K0\n"), R("%%Cre"), R("ator: c\r\r\n"), R("%%EndSetup")},
      {R("%"), R("%EndComments with a tail longer than any window\r"), R("\n/x\n")},
  };
  for (std::size_t b = 0; b < bodies.size(); ++b) {
    Body body(bodies[b]);
    const SegmentList& segments = body.segments();
    // Every window from 1 to 24 bytes is tried on the same body, and each answer is compared with
    // the default window's.
    for (std::size_t window = 1; window <= 24; ++window) {
      SCOPED_TRACE("body " + std::to_string(b) + ", window " + std::to_string(window));
      std::string error;
      for (const char* marker : {"%%EndSetup", "%%EndComments", "%%Creator", "%!PS"}) {
        std::optional<BodyPosition> expected, found;
        ASSERT_TRUE(
            host::output::FindMarkerLine(segments, marker, expected, error, kDefaultWindow));
        ASSERT_TRUE(host::output::FindMarkerLine(segments, marker, found, error, window));
        ASSERT_EQ(found.has_value(), expected.has_value()) << marker;
        if (found) {
          EXPECT_EQ(body.Offset(*found), body.Offset(*expected)) << marker;
        }
      }
      BodyPosition expectedEnd, end;
      ASSERT_TRUE(host::output::FindHeaderEnd(segments, expectedEnd, error, kDefaultWindow));
      ASSERT_TRUE(host::output::FindHeaderEnd(segments, end, error, window));
      EXPECT_EQ(body.Offset(end), body.Offset(expectedEnd)) << "header end";
      // Line ends are checked from each start offset in the first segment, which for the first
      // body is the whole body.
      for (std::uint64_t offset = 0; offset < segments[0].size(); ++offset) {
        ASSERT_TRUE(
            host::output::FindLineEnd(segments, {0, offset}, expectedEnd, error, kDefaultWindow));
        ASSERT_TRUE(host::output::FindLineEnd(segments, {0, offset}, end, error, window));
        EXPECT_EQ(body.Offset(end), body.Offset(expectedEnd)) << "line end from " << offset;
      }
    }
  }
}

}  // namespace
