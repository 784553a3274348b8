// The page index of a DSC PostScript document: one streaming pass finds the header, each page's
// byte range and the trailer, plus the few header facts imposition needs (page size and
// orientation), so that pages can be copied out in any order without holding the document.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace imaging {

struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t end() const { return offset + length; }
};

struct PageSize {
  double width = 0;
  double height = 0;
};

// One page: `start` is its %%Page line, `body` the byte after that line, `end` the first byte
// of the next page or of the trailer.
struct DscPage {
  std::uint64_t start = 0;
  std::uint64_t body = 0;
  std::uint64_t end = 0;
};

struct DscIndex {
  // The header runs from the start of the file to the first page; its comment section ends at
  // `headerCommentsEnd` (after %%EndComments, or at the first line that is no comment), and
  // `firstLineEnd` is the byte after the first line.
  std::uint64_t firstLineEnd = 0;
  std::uint64_t headerCommentsEnd = 0;
  std::vector<DscPage> pages;
  // The trailer runs from `trailerStart` (%%Trailer, else %%EOF, else the end) to `fileSize`.
  std::uint64_t trailerStart = 0;
  std::uint64_t fileSize = 0;
  // Header and trailer comment lines that describe the whole document's pages (count, boxes,
  // media, orientation, order), with their %%+ continuations; an imposed document has other
  // values, so these are left out of the output.
  std::vector<ByteRange> documentComments;
  std::optional<PageSize> documentMedia;  // first %%DocumentMedia entry
  std::optional<PageSize> boundingBox;    // %%BoundingBox upper-right corner
  std::optional<bool> landscape;          // %%Orientation
  // The /PageSize [w h] requests inside %%BeginSetup ... %%EndSetup: the document's own comes
  // first, the driver's page-device set-up (inserted last, before %%EndSetup) last.
  std::optional<PageSize> firstSetupPageSize;
  std::optional<PageSize> lastSetupPageSize;
};

// The index reads its input in pieces of this size.
constexpr std::size_t kDscReadSize = 1024 * 1024;

// Indexes `input`. Fails only when the stream cannot be read; a document without pages gives an
// index with no pages.
bool IndexDscPages(std::istream& input, DscIndex& index, std::string& error);

}  // namespace imaging
