// The imposed document's writer and the PostScript procedures that place pages on a sheet.
#include "host/imaging/imposed_document.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace imaging {
namespace {

// Texts written between flushes collect here. The capacity is reserved once, and Write flushes
// before an append would exceed it, so queued iovecs pointing into it stay valid until Flush
// clears it.
constexpr std::size_t kTextsSize = 256 * 1024;
// writev takes at most IOV_MAX vectors per call, so Queue flushes when this many are pending.
constexpr std::size_t kMaxPending = IOV_MAX;
// Ranges at least this long are copied by the kernel, not through the buffer.
constexpr std::uint64_t kKernelCopyMinimum = 1024 * 1024;

// Thrown by the constructor when the index found no page, since there would be nothing to place on
// a sheet.
constexpr const char* kNoPagesMessage =
    "The document has no %%Page comments, so its pages cannot be imposed";

// The procedures every imposed document carries, placed before the document's prolog so that
// procedures it binds see these page operators and not the device's. Inside a placed page
// (InPage true) showpage, copypage and erasepage do nothing, setpagedevice is ignored, and the
// page's default matrix and clip are those of its place on the sheet; outside, each does what
// the device does. BeginPage and EndPage hold each page in its own save and restore.
constexpr const char* kProcedures = R"(%%BeginResource: procset TessalyImposition 1 0
userdict /TessalyImposition 32 dict put
TessalyImposition begin
/SetPageDevice systemdict /setpagedevice get def
/ShowPage systemdict /showpage get def
/CopyPage systemdict /copypage get def
/ErasePage systemdict /erasepage get def
/InitGraphics systemdict /initgraphics get def
/InitMatrix systemdict /initmatrix get def
/InitClip systemdict /initclip get def
/DefaultMatrix systemdict /defaultmatrix get def
/InPage false def
/Placement matrix def
/Matrix matrix def
/Width 0 def
/Height 0 def
/Depth 0 def
/PageSave null def
% Clip: the placed page's outline in its own default coordinates, whatever the current ones
/Clip {
  matrix currentmatrix //TessalyImposition /Matrix get setmatrix
  newpath 0 0 moveto //TessalyImposition /Width get 0 rlineto
  0 //TessalyImposition /Height get rlineto //TessalyImposition /Width get neg 0 rlineto
  closepath clip newpath setmatrix
} bind def
/Guards 8 dict def
Guards begin
/showpage { //TessalyImposition /InPage get not { //TessalyImposition /ShowPage get exec } if } bind def
/copypage { //TessalyImposition /InPage get not { //TessalyImposition /CopyPage get exec } if } bind def
/erasepage { //TessalyImposition /InPage get not { //TessalyImposition /ErasePage get exec } if } bind def
/setpagedevice {
  //TessalyImposition /InPage get { pop } { //TessalyImposition /SetPageDevice get exec } ifelse
} bind def
/initmatrix {
  //TessalyImposition /InPage get
  { //TessalyImposition /Matrix get setmatrix } { //TessalyImposition /InitMatrix get exec } ifelse
} bind def
/initgraphics {
  //TessalyImposition /InitGraphics get exec
  //TessalyImposition /InPage get
  { //TessalyImposition /Matrix get setmatrix //TessalyImposition /Clip get exec } if
} bind def
/initclip {
  //TessalyImposition /InitClip get exec
  //TessalyImposition /InPage get { //TessalyImposition /Clip get exec } if
} bind def
/defaultmatrix {
  //TessalyImposition /InPage get
  { //TessalyImposition /Matrix get exch copy } { //TessalyImposition /DefaultMatrix get exec } ifelse
} bind def
end
/Install { userdict begin //TessalyImposition /Guards get { def } forall end } bind def
% matrix width height BeginPage: a page at its place, in a save of its own
/BeginPage {
  //TessalyImposition begin /Height exch def /Width exch def /Placement exch def end
  count //TessalyImposition exch /Depth exch put
  //TessalyImposition /PageSave save put
  //TessalyImposition /InPage true put
  //TessalyImposition /InitGraphics get exec
  //TessalyImposition /Placement get concat
  //TessalyImposition /Matrix matrix currentmatrix put
  //TessalyImposition /Clip get exec
  //TessalyImposition /Install get exec
} bind def
% EndPage: what the page left on the stack goes, then everything it changed
/EndPage {
  count //TessalyImposition /Depth get sub dup 0 gt { { pop } repeat } { pop } ifelse
  //TessalyImposition /PageSave get restore
} bind def
% matrix width height Outline: a thin border round a placed page
/Outline {
  gsave //TessalyImposition /InitGraphics get exec
  3 -1 roll concat
  newpath 0 0 moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath
  //TessalyImposition /InitMatrix get exec 0.5 setlinewidth 0 setgray stroke grestore
} bind def
/EndSheet { //TessalyImposition /ShowPage get exec } bind def
end
TessalyImposition /Install get exec
%%EndResource
)";

std::string ErrorText(int error) { return std::strerror(error); }

// A PostScript array of the six entries in the order [a b c d e f]; a half-size page moved right
// by 300 points gives "[0.5 0 0 0.5 300 0]".
std::string MatrixText(const Matrix& m) {
  return "[" + PostScriptNumber(m.a) + " " + PostScriptNumber(m.b) + " " + PostScriptNumber(m.c) +
         " " + PostScriptNumber(m.d) + " " + PostScriptNumber(m.e) + " " + PostScriptNumber(m.f) +
         "]";
}

}  // namespace

// Prints four decimals and strips the trailing zeros and a bare point: 297.0 gives "297.0000",
// then "297", and 12.5 gives "12.5". Tiny values become "0", so "-0" never appears.
std::string PostScriptNumber(double value) {
  if (std::abs(value) < 5e-5) return "0";
  char text[48];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string number = text;
  number.erase(number.find_last_not_of('0') + 1);
  if (number.back() == '.') number.pop_back();
  return number;
}

// Calls the device's own setpagedevice, not the guarded one, inside stopped so that a refused
// entry does not end the job. Mark and cleartomark drop whatever the failed call left on the
// stack.
std::string PageDeviceRequest(const std::string& entries) {
  return "mark { << " + entries + " >> TessalyImposition /SetPageDevice get exec } stopped " +
         "cleartomark\n";
}

ImposedDocument::ImposedDocument(const std::string& input, const std::string& output)
    : outputPath_(output) {
  {
    std::ifstream stream(input, std::ios::binary);
    if (!stream) throw ImpositionError("Cannot open " + input + ": " + ErrorText(errno));
    std::string error;
    if (!IndexDscPages(stream, index_, error)) throw ImpositionError(error + " " + input);
  }
  if (index_.pages.empty()) throw ImpositionError(kNoPagesMessage);
  input_ = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (input_ < 0) throw ImpositionError("Cannot open " + input + ": " + ErrorText(errno));
  // O_EXCL refuses an existing file, so the output never overwrites one, and the destructor's
  // unlink only removes a file this object created.
  output_ = open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (output_ < 0) throw ImpositionError("Cannot create " + output + ": " + ErrorText(errno));
  reader_ = std::make_unique<WindowReader>(input_, index_.fileSize);
  texts_.reserve(kTextsSize);
  pending_.reserve(kMaxPending);
}

// Finish sets output_ to -1 once it has closed the output, so the descriptor is never closed
// twice.
ImposedDocument::~ImposedDocument() {
  if (input_ >= 0) close(input_);
  if (output_ >= 0) {
    close(output_);
    // An unfinished output is no document.
    if (!finished_) unlink(outputPath_.c_str());
  }
}

// Must come before WriteSheet, which uses the size and outline choice stored here. The header gets
// new %%Pages and %%BoundingBox lines, with sizes rounded up (841.89 by 595.28 gives "0 0 842
// 596"), and loses its whole-document comments.
void ImposedDocument::WriteHeader(int sheets, PageSize sheet, PageSize pageSize, bool outlines) {
  pageSize_ = pageSize;
  outlines_ = outlines;
  Copy(0, index_.firstLineEnd);
  Write("%%Pages: " + std::to_string(sheets) + "\n%%BoundingBox: 0 0 " +
        std::to_string(static_cast<long>(std::ceil(sheet.width))) + " " +
        std::to_string(static_cast<long>(std::ceil(sheet.height))) + "\n");
  CopyWithoutDocumentComments(index_.firstLineEnd, index_.headerCommentsEnd);
  Write(kProcedures);
  Copy(index_.headerCommentsEnd, index_.pages.front().start);
}

void ImposedDocument::WriteSheet(const std::vector<PlacedPage>& pages,
                                 const std::string& pageSetup) {
  const std::string number = std::to_string(++sheetsWritten_);
  // pageSetup is inserted as it stands, so it must end with its own line end, as
  // PageDeviceRequest's text does.
  Write("%%Page: " + number + " " + number + "\n%%BeginPageSetup\n" + pageSetup +
        "%%EndPageSetup\n");
  const std::string size =
      " " + PostScriptNumber(pageSize_.width) + " " + PostScriptNumber(pageSize_.height);
  for (const PlacedPage& placed : pages) {
    // Page numbers count from 0 into the index; at() throws std::out_of_range, not
    // ImpositionError, for one outside it.
    const DscPage& page = index_.pages.at(static_cast<std::size_t>(placed.page));
    const std::string where = MatrixText(placed.matrix) + size;
    // These are the operands BeginPage takes: the placement matrix, then the page width and
    // height, e.g. "[0.5 0 0 0.5 300 0] 595.28 841.89".
    Write(where + " TessalyImposition /BeginPage get exec\n");
    // The copy starts after the page's own %%Page line, so each sheet carries only the %%Page line
    // written above.
    Copy(page.body, page.end);
    // Only the document's very end can lack a line end.
    Write(page.end == index_.fileSize ? "\nTessalyImposition /EndPage get exec\n"
                                      : "TessalyImposition /EndPage get exec\n");
    if (outlines_) Write(where + " TessalyImposition /Outline get exec\n");
  }
  Write("TessalyImposition /EndSheet get exec\n");
}

// When the index found no trailer, a minimal one is written. The close is checked because a
// delayed write error can show up only there, and finished_ is set only after it succeeds.
void ImposedDocument::Finish() {
  if (index_.trailerStart == index_.fileSize)
    Write("%%Trailer\n%%EOF\n");
  else
    CopyWithoutDocumentComments(index_.trailerStart, index_.fileSize);
  Flush();
  if (close(output_) != 0) {
    output_ = -1;
    throw ImpositionError("Cannot write " + outputPath_ + ": " + ErrorText(errno));
  }
  output_ = -1;
  finished_ = true;
}

// A text that does not fit in the room left in texts_ flushes it first. A text longer than the
// whole capacity is queued where it lies and flushed at once, because the caller's string may not
// outlive the call.
void ImposedDocument::Write(const std::string& text) {
  if (text.size() > texts_.capacity() - texts_.size()) Flush();
  if (text.size() > texts_.capacity()) {
    Queue(text.data(), text.size());
    return Flush();
  }
  const std::size_t at = texts_.size();
  texts_ += text;
  Queue(texts_.data() + at, text.size());
}

// A range that starts where the last queued one ends extends that vector, so back-to-back Writes
// or adjacent window bytes become one; empty ranges are dropped.
void ImposedDocument::Queue(const char* bytes, std::size_t length) {
  if (length == 0) return;
  if (!pending_.empty()) {
    iovec& last = pending_.back();
    if (static_cast<const char*>(last.iov_base) + last.iov_len == bytes) {
      last.iov_len += length;
      return;
    }
  }
  if (pending_.size() == kMaxPending) Flush();
  pending_.push_back({const_cast<char*>(bytes), length});
}

// After a short write the loop resumes at the first unwritten byte. With vectors of 100 and 50
// bytes and 120 written, the first is done and the second keeps its last 30 bytes.
void ImposedDocument::Flush() {
  std::size_t first = 0;
  while (first < pending_.size()) {
    const int count = static_cast<int>(pending_.size() - first);
    const ssize_t wrote = writev(output_, pending_.data() + first, count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw ImpositionError("Cannot write " + outputPath_ + ": " + ErrorText(errno));
    // A short write: skip what went out and go on with the rest.
    auto left = static_cast<std::size_t>(wrote);
    while (first < pending_.size() && left >= pending_[first].iov_len)
      left -= pending_[first++].iov_len;
    if (left > 0) {
      pending_[first].iov_base = static_cast<char*>(pending_[first].iov_base) + left;
      pending_[first].iov_len -= left;
    }
  }
  pending_.clear();
  texts_.clear();
}

// Queued output is flushed first because copy_file_range writes at the output's file position,
// which must come after everything queued so far.
void ImposedDocument::Copy(std::uint64_t from, std::uint64_t to) {
  if (to <= from) return;
  // Pages are mostly small: they go out from the reader's windows with the texts around them,
  // so a sheet costs a part of one large write. Long ranges go through the kernel's copy
  // between the files when it has one.
  if (to - from < kKernelCopyMinimum || !copyFileRange_) return CopyThroughWindows(from, to);
  Flush();
  auto offset = static_cast<off_t>(from);
  std::uint64_t left = to - from;
  // Errors meaning the kernel cannot copy between these files turn kernel copying off for the rest
  // of the document, and the remainder goes through the windows. A zero count means the input is
  // now shorter than when it was indexed.
  while (left > 0 && copyFileRange_) {
    const ssize_t copied =
        copy_file_range(input_, &offset, output_, nullptr, static_cast<std::size_t>(left), 0);
    if (copied > 0) {
      left -= static_cast<std::uint64_t>(copied);
    } else if (copied < 0 && errno == EINTR) {
      continue;
    } else if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                              errno == EOPNOTSUPP || errno == EBADF)) {
      copyFileRange_ = false;
    } else if (copied == 0) {
      throw ImpositionError("The document changed while it was imposed");
    } else {
      throw ImpositionError("Cannot write " + outputPath_ + ": " + ErrorText(errno));
    }
  }
  CopyThroughWindows(static_cast<std::uint64_t>(offset), to);
}

void ImposedDocument::CopyThroughWindows(std::uint64_t from, std::uint64_t to) {
  while (from < to) {
    const auto length =
        static_cast<std::size_t>(std::min<std::uint64_t>(to - from, WindowReader::kMaxRange));
    // Refilling a window would move bytes that queued output still points at.
    if (!reader_->Holds(from, length)) Flush();
    std::string error;
    const std::optional<std::string_view> bytes = reader_->Read(from, length, error);
    if (!bytes) throw ImpositionError(error);
    Queue(bytes->data(), bytes->size());
    from += length;
  }
}

// documentComments is in file order, and ranges outside [at, to] are skipped. Copying 20 to 200
// with comments at 40–60 and 60–75 writes 20–40, nothing, then 75–200.
void ImposedDocument::CopyWithoutDocumentComments(std::uint64_t from, std::uint64_t to) {
  std::uint64_t at = from;
  for (const ByteRange& left : index_.documentComments) {
    if (left.offset < at || left.end() > to) continue;
    Copy(at, left.offset);
    at = left.end();
  }
  Copy(at, to);
}

}  // namespace imaging
