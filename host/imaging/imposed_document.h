// Writing an imposed document: the input's header and trailer around sheets made of its pages,
// every byte of the pages copied from the input file by range, so memory does not grow with
// the document.
#pragma once

#include <sys/uio.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/imaging/dsc_pages.h"
#include "host/imaging/imposition_layout.h"
#include "host/imaging/window_reader.h"

namespace imaging {

// A failure of an imposition; its text is the plug-in's one-line message.
class ImpositionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One page on a sheet: its index in the document (from 0) and its matrix.
struct PlacedPage {
  int page = 0;
  Matrix matrix;
};

// A number as PostScript text: at most four decimals, no trailing zeros.
std::string PostScriptNumber(double value);

// `mark { << ENTRIES >> setpagedevice } stopped cleartomark`, asking the real device.
std::string PageDeviceRequest(const std::string& entries);

class ImposedDocument {
 public:
  // Indexes `input` and creates `output`; throws ImpositionError when either fails or the
  // input has no pages.
  ImposedDocument(const std::string& input, const std::string& output);
  ~ImposedDocument();
  ImposedDocument(const ImposedDocument&) = delete;
  ImposedDocument& operator=(const ImposedDocument&) = delete;

  const DscIndex& index() const { return index_; }
  int pageCount() const { return static_cast<int>(index_.pages.size()); }

  // The header with the new page count and sheet box, and the imposition procedures. Pages are
  // placed as `pageSize`, clipped to it and outlined when `outlines` is set.
  void WriteHeader(int sheets, PageSize sheet, PageSize pageSize, bool outlines);
  // One sheet; `pageSetup` is PostScript for the sheet's page set-up.
  void WriteSheet(const std::vector<PlacedPage>& pages, const std::string& pageSetup);
  // The trailer; then the output is complete and kept.
  void Finish();

 private:
  void Write(const std::string& text);
  void Queue(const char* bytes, std::size_t length);
  void Flush();
  void Copy(std::uint64_t from, std::uint64_t to);
  void CopyThroughWindows(std::uint64_t from, std::uint64_t to);
  // Copies [from, to) without the whole-document comments.
  void CopyWithoutDocumentComments(std::uint64_t from, std::uint64_t to);

  DscIndex index_;
  std::string outputPath_;
  int input_ = -1;
  int output_ = -1;
  std::unique_ptr<WindowReader> reader_;
  // The output goes out in few writes: texts are kept in `texts_` (never grown past its first
  // capacity, so what `pending_` points at stays put) and pages in the reader's windows.
  std::string texts_;
  std::vector<iovec> pending_;
  bool copyFileRange_ = true;
  bool finished_ = false;
  int sheetsWritten_ = 0;
  PageSize pageSize_;
  bool outlines_ = false;
};

}  // namespace imaging
