// Fuzzes the job body: the scanner's line searches, the segment list's edits and writing, input
// typing and the job writer's section placement, each checked byte for byte against a plain
// model of the same rules that holds the whole body in one string.
//
// Input: a document, then a program of choices, then one byte giving the program's length. The
// program picks how the document is cut into segments, which texts go where, which markers are
// looked for and which job writer operations run; when it runs out, every choice is the first.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/output/body_scan.h"
#include "host/output/input_type.h"
#include "host/output/job_segments.h"
#include "host/output/job_writer.h"
#include "host/output/page_respool.h"
#include "host/output/spool_file.h"

namespace {

using namespace host::output;

// ==== The model ====
//
// Written from the documented rules alone, as plainly as possible: the body is one string,
// lines are found by walking it byte by byte, and nothing is cut into windows or segments.

// Where the line that holds `from` ends, just after its LF, CR or CR LF; the end of `s` when the
// line has no line end.
std::size_t ModelLineEnd(const std::string& s, std::size_t from) {
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == '\n') return i + 1;
    if (s[i] == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') return i + 2;
      return i + 1;
    }
  }
  return s.size();
}

// The text of the line that starts at `start`, without its line end.
std::string ModelLineText(const std::string& s, std::size_t start) {
  std::string line;
  for (std::size_t i = start; i < s.size() && s[i] != '\n' && s[i] != '\r'; ++i) line += s[i];
  return line;
}

std::vector<std::size_t> ModelLineStarts(const std::string& s) {
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  while (at < s.size()) {
    starts.push_back(at);
    at = ModelLineEnd(s, at);
  }
  return starts;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The body: every byte, and for each whether it belongs to a text inserted into the body (as
// opposed to the document's own bytes).
struct ModelBody {
  std::string bytes;
  std::vector<bool> inserted;

  void Insert(std::size_t at, const std::string& text) {
    bytes.insert(at, text);
    inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(at), text.size(), true);
  }
};

// The first line outside embedded documents that begins with `marker`. Every line from a
// %%BeginDocument line to its %%EndDocument line belongs to the embedded document; they nest.
// No line begins with an empty marker or with one that holds a line end.
std::optional<std::size_t> ModelMarkerLine(const std::string& s, const std::string& marker) {
  if (marker.empty()) return std::nullopt;
  for (char c : marker) {
    if (c == '\n' || c == '\r') return std::nullopt;
  }
  int depth = 0;
  for (std::size_t start : ModelLineStarts(s)) {
    std::string line = ModelLineText(s, start);
    if (StartsWith(line, "%%BeginDocument")) {
      ++depth;
      continue;
    }
    if (depth > 0) {
      if (StartsWith(line, "%%EndDocument")) --depth;
      continue;
    }
    if (StartsWith(line, marker)) return start;
  }
  return std::nullopt;
}

// Where the header comments end, judged on the document's own bytes (inserted texts left out):
// after the %%EndComments line, else at the first line that does not begin with "%", else at
// the end. The place is given in the whole body, after any texts inserted at that point.
std::size_t ModelHeaderEnd(const ModelBody& body) {
  std::string own;
  std::vector<std::size_t> where;
  for (std::size_t i = 0; i < body.bytes.size(); ++i) {
    if (!body.inserted[i]) {
      own += body.bytes[i];
      where.push_back(i);
    }
  }
  std::size_t end = own.size();
  for (std::size_t start : ModelLineStarts(own)) {
    std::string line = ModelLineText(own, start);
    if (StartsWith(line, "%%EndComments")) {
      end = ModelLineEnd(own, start);
      break;
    }
    if (!StartsWith(line, "%")) {
      end = start;
      break;
    }
  }
  return end < own.size() ? where[end] : body.bytes.size();
}

// ---- input typing ----

bool ModelTextControl(unsigned char b) { return b == 9 || b == 10 || b == 12 || b == 13; }

bool ModelLatin1Text(const std::string& s) {
  for (unsigned char b : s) {
    bool printable = (b >= 0x20 && b <= 0x7e) || b >= 0xa0;
    if (!printable && !ModelTextControl(b)) return false;
  }
  return true;
}

// Well-formed UTF-8 by the table of byte ranges the Unicode standard gives, with no control
// characters but the text controls (so no DEL and no C1 control, U+0080..U+009F). A sequence
// that is well-formed as far as it goes but cut by the end of the sample counts when the file
// goes on.
struct Utf8Row {
  unsigned char leadLow, leadHigh, secondLow, secondHigh;
  int length;
};
constexpr Utf8Row kUtf8Rows[] = {
    {0xc2, 0xdf, 0x80, 0xbf, 2}, {0xe0, 0xe0, 0xa0, 0xbf, 3}, {0xe1, 0xec, 0x80, 0xbf, 3},
    {0xed, 0xed, 0x80, 0x9f, 3}, {0xee, 0xef, 0x80, 0xbf, 3}, {0xf0, 0xf0, 0x90, 0xbf, 4},
    {0xf1, 0xf3, 0x80, 0xbf, 4}, {0xf4, 0xf4, 0x80, 0x8f, 4},
};

bool ModelUtf8Text(const std::string& s, bool fileGoesOn) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
      if (!(lead >= 0x20 && lead <= 0x7e) && !ModelTextControl(lead)) return false;
      ++i;
      continue;
    }
    const Utf8Row* row = nullptr;
    for (const Utf8Row& candidate : kUtf8Rows) {
      if (lead >= candidate.leadLow && lead <= candidate.leadHigh) row = &candidate;
    }
    if (!row) return false;
    for (int k = 1; k < row->length; ++k) {
      if (i + static_cast<std::size_t>(k) >= s.size()) return fileGoesOn;
      auto byte = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      unsigned char low = k == 1 ? row->secondLow : 0x80;
      unsigned char high = k == 1 ? row->secondHigh : 0xbf;
      if (byte < low || byte > high) return false;
    }
    if (lead == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0) return false;  // C1
    i += static_cast<std::size_t>(row->length);
  }
  return true;
}

int ModelInputType(std::string start, bool fileGoesOn) {
  if (start.size() > 4096) {
    start.resize(4096);
    fileGoesOn = true;
  }
  if (StartsWith(start, "\x1b%-12345X") || StartsWith(start, "@PJL")) return 1;
  if (StartsWith(start, "%!PS-Adobe-")) return 2;
  if (StartsWith(start, "%!") || StartsWith(start, "\xc5\xd0\xd3\xc6")) return 3;
  for (std::size_t i = 0; i + 5 <= start.size() && i + 5 <= 1024; ++i) {
    if (start.compare(i, 5, "%PDF-") == 0) return 5;
  }
  if (!start.empty() && (ModelUtf8Text(start, fileGoesOn) || ModelLatin1Text(start))) return 4;
  return 0;
}

std::uint64_t ModelLittleEndian(const std::string& s, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t k = 4; k-- > 0;) {
    value = value * 256 + static_cast<unsigned char>(s[at + k]);
  }
  return value;
}

// A DOS EPS file: 30 bytes of binary header, then the PostScript section it points to; a
// section that is empty, overlaps the header or runs past the end of the file is none.
std::optional<FileSection> ModelDosEps(const std::string& header, std::uint64_t fileSize) {
  if (header.size() < 30 || !StartsWith(header, "\xc5\xd0\xd3\xc6")) return std::nullopt;
  std::uint64_t offset = ModelLittleEndian(header, 4);
  std::uint64_t length = ModelLittleEndian(header, 8);
  if (length == 0 || offset < 30 || offset + length > fileSize) return std::nullopt;
  return FileSection{offset, length};
}

// ---- the job writer ----

struct ModelJob {
  std::string document;
  bool open = false;
  std::deque<std::string> startTexts;
  std::vector<std::string> endTexts;
  ModelBody body;
  bool bodyListEmpty = true;  // no segment at all, as opposed to segments holding nothing
  bool respooled = false;

  std::string Bytes() const {
    std::string job;
    for (const std::string& text : startTexts) job += text;
    job += body.bytes;
    for (const std::string& text : endTexts) job += text;
    return job;
  }
};

std::string EndWithLineFeed(std::string text) {
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

// A section goes in at a line start: the line before it is completed when it lacks a line end,
// and so is the section's own last line.
void ModelInsertSection(ModelBody& body, std::size_t at, std::string section) {
  char before = at == 0 ? '\n' : body.bytes[at - 1];
  if (before != '\n' && before != '\r') section = "\n" + section;
  body.Insert(at, EndWithLineFeed(section));
}

bool ModelInsertPostScriptSection(ModelJob& job, const std::string& section,
                                  const std::string& marker) {
  if (marker.empty()) return false;
  std::optional<std::size_t> line = ModelMarkerLine(job.body.bytes, marker);
  bool setup = marker == "%%EndProlog";
  std::size_t at;
  if (line) {
    at = *line;
    if (setup || StartsWith(marker, "%!")) at = ModelLineEnd(job.body.bytes, *line);
  } else {
    if (!setup || !StartsWith(job.body.bytes, "%!")) return false;
    at = ModelHeaderEnd(job.body);
  }
  if (section.empty()) return true;
  std::string text = setup ? "%%BeginSetup\n" + EndWithLineFeed(section) + "%%EndSetup\n" : section;
  ModelInsertSection(job.body, at, text);
  return true;
}

bool ModelRespool(ModelJob& job, int appWidth, int appHeight, int paperWidth, int paperHeight,
                  int rotate) {
  if (appWidth <= 0 || appHeight <= 0 || paperWidth <= 0 || paperHeight <= 0) return false;
  if (appWidth == paperWidth && appHeight == paperHeight && rotate == 0) return true;
  if (job.respooled || !StartsWith(job.body.bytes, "%!")) return false;
  PagePlacement placement =
      FitPageOnPaper(appWidth, appHeight, paperWidth, paperHeight, rotate != 0);
  ModelInsertSection(job.body, ModelHeaderEnd(job.body),
                     RespoolPrologue(placement, paperWidth, paperHeight));
  job.respooled = true;
  return true;
}

// How many segments the body is after the writer joins what belongs together: one for each run
// of inserted bytes and one for each run of the document's bytes between them.
std::size_t ModelJoinedSegmentCount(const ModelBody& body) {
  std::size_t runs = 0;
  for (std::size_t i = 0; i < body.inserted.size(); ++i) {
    if (i == 0 || body.inserted[i] != body.inserted[i - 1]) ++runs;
  }
  return runs;
}

// ==== The harness ====

std::string Shown(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Number(std::optional<std::uint64_t> value) {
  return value ? std::to_string(*value) : std::string("none");
}

// A folder for the files the checks write, made once and removed at exit.
std::string& ScratchFolder() {
  static std::string folder;
  return folder;
}

void RemoveScratchFolder() {
  for (const char* name : {"document", "segments.out", "job.prn"}) {
    unlink((ScratchFolder() + "/" + name).c_str());
  }
  rmdir(ScratchFolder().c_str());
}

std::string ScratchFile(const char* name) { return ScratchFolder() + "/" + name; }

[[noreturn]] void Mismatch(const std::string& what, const std::string& context,
                           const std::string& expected, const std::string& actual) {
  std::fprintf(stderr, "\nMISMATCH in %s\n  %s\n  model: %s\n  code:  %s\n", what.c_str(),
               context.c_str(), expected.c_str(), actual.c_str());
  RemoveScratchFolder();  // libFuzzer keeps the input itself
  std::abort();
}

void WriteWholeFile(const std::string& path, const std::string& content) {
  unlink(path.c_str());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || !WriteAll(fd, content.data(), content.size()) || close(fd) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

std::string ReadWholeFile(const std::string& path) {
  std::string content;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return content;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return content;
}

// Markers and texts the program picks from: the ones the driver uses, their neighbours, and
// awkward ones (line ends inside, empty).
const char* const kMarkers[] = {
    "%!PS-Adobe-3.0",
    "%%EndSetup",
    "%%EndProlog",
    "%!",
    "%%EndComments",
    "%%BeginSetup",
    "%%BeginDocument",
    "%%EndDocument",
    "%%Page:",
    "%",
    "%%",
    "%%End",
    "x",
    "",
    "%%EndSetup\n",
    "%!PS\r",
    "a\nb",
};
const char* const kTexts[] = {
    "S\n", "S",           "",           "%%EndSetup\n", "%%BeginDocument: e\n", "%%EndDocument\n",
    "\r",  "\n",          "\r\n",       "x\ry",         "%%EndComments\n",      "%!PS\n",
    "%",   "%%EndProlog", "/x 1 def\n",
};

template <typename Table>
std::string Pick(FuzzedDataProvider& program, const Table& table) {
  return table[program.ConsumeIntegralInRange<std::size_t>(0, std::size(table) - 1)];
}

// A marker: from the table, or the first bytes of a line of `body`, so that it is there.
std::string PickMarker(FuzzedDataProvider& program, const std::string& body) {
  if (!program.ConsumeBool() || body.empty()) return Pick(program, kMarkers);
  std::vector<std::size_t> starts = ModelLineStarts(body);
  std::size_t start = starts[program.ConsumeIntegralInRange<std::size_t>(0, starts.size() - 1)];
  std::size_t length = program.ConsumeIntegralInRange<std::size_t>(1, 20);
  return body.substr(start, length);
}

std::string PickText(FuzzedDataProvider& program, const std::string& body) {
  if (!program.ConsumeBool() || body.empty()) return Pick(program, kTexts);
  std::size_t start = program.ConsumeIntegralInRange<std::size_t>(0, body.size() - 1);
  return body.substr(start, program.ConsumeIntegralInRange<std::size_t>(0, 40));
}

// ---- the segment list and the scanner ----

std::uint64_t Absolute(const SegmentList& body, BodyPosition position) {
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < position.segment && i < body.size(); ++i) at += body[i].size();
  return at + position.offset;
}

// A position the code returned must name a place in the list.
void CheckValid(const SegmentList& body, BodyPosition position, const char* what) {
  bool valid = position.segment < body.size()
                   ? position.offset <= body[position.segment].size()
                   : position.segment == body.size() && position.offset == 0;
  if (!valid) {
    Mismatch(what, "position outside the list", "a valid position",
             std::to_string(position.segment) + ":" + std::to_string(position.offset));
  }
}

// A position at byte `at`, in any of the ways the list can name it: inside a segment, at the
// end of the segment before it, or at the start of the one after it.
BodyPosition PickPosition(FuzzedDataProvider& program, const SegmentList& body, std::uint64_t& at) {
  at = program.ConsumeIntegralInRange<std::uint64_t>(0, TotalSize(body));
  std::vector<BodyPosition> names;
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (start <= at && at <= start + body[i].size()) names.push_back({i, at - start});
    start += body[i].size();
  }
  if (at == start) names.push_back({body.size(), 0});
  return names[program.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)];
}

void CheckListBytes(const SegmentList& body, const ModelBody& model, const char* when) {
  if (TotalSize(body) != model.bytes.size()) {
    Mismatch("TotalSize", when, std::to_string(model.bytes.size()),
             std::to_string(TotalSize(body)));
  }
  std::string path = ScratchFile("segments.out");
  unlink(path.c_str());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  std::string error;
  bool written = fd >= 0 && WriteSegments(body, fd, path, error);
  if (fd >= 0) close(fd);
  if (!written) Mismatch("WriteSegments", when, "written", "failed: " + error);
  std::string bytes = ReadWholeFile(path);
  if (bytes != model.bytes) Mismatch("WriteSegments", when, Shown(model.bytes), Shown(bytes));
}

void CheckCoalesced(const SegmentList& body) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i].size() == 0) Mismatch("Coalesce", "segment " + std::to_string(i), "", "empty");
    if (i == 0) continue;
    const Segment& last = body[i - 1];
    const Segment& next = body[i];
    bool texts = last.IsText() && next.IsText();
    bool joined =
        !last.IsText() && last.source == next.source && last.offset + last.length == next.offset;
    if (texts || joined) {
      Mismatch("Coalesce", "segments " + std::to_string(i - 1) + " and " + std::to_string(i),
               "merged", "apart");
    }
  }
}

void CheckSegments(FuzzedDataProvider& program, const std::string& document) {
  std::string path = ScratchFile("document");
  WriteWholeFile(path, document);
  std::string reason;
  std::shared_ptr<SpoolFile> file = SpoolFile::Open(path, reason);
  if (!file) Mismatch("SpoolFile::Open", path, "opened", reason);

  // The document as ranges of the file, cut at a few places (empty ranges included).
  std::vector<std::uint64_t> cuts;
  for (int n = program.ConsumeIntegralInRange(0, 4); n > 0; --n) {
    cuts.push_back(program.ConsumeIntegralInRange<std::uint64_t>(0, document.size()));
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.push_back(document.size());
  SegmentList body;
  std::uint64_t previous = 0;
  for (std::uint64_t cut : cuts) {
    body.push_back(Segment::Range(file, previous, cut - previous));
    previous = cut;
  }
  ModelBody model{document, std::vector<bool>(document.size(), false)};
  // Small windows put window edges everywhere in a small body.
  std::size_t window =
      program.ConsumeBool() ? kScanWindowSize : program.ConsumeIntegralInRange<std::size_t>(1, 40);

  for (int steps = program.ConsumeIntegralInRange(0, 12); steps > 0; --steps) {
    std::string error;
    std::uint64_t at = 0;
    switch (program.ConsumeIntegralInRange(0, 6)) {
      case 0: {
        BodyPosition position = PickPosition(program, body, at);
        std::string text = PickText(program, model.bytes);
        InsertSegment(body, position, text);
        model.Insert(static_cast<std::size_t>(at), text);
        break;
      }
      case 1: {
        std::string marker = PickMarker(program, model.bytes);
        std::optional<BodyPosition> line;
        if (!FindMarkerLine(body, marker, line, error, window))
          Mismatch("FindMarkerLine", error, "", "");
        std::optional<std::uint64_t> found;
        if (line) {
          CheckValid(body, *line, "FindMarkerLine");
          found = Absolute(body, *line);
        }
        std::optional<std::uint64_t> expected = ModelMarkerLine(model.bytes, marker);
        if (found != expected) {
          Mismatch("FindMarkerLine", "marker " + Shown(marker) + " in " + Shown(model.bytes),
                   Number(expected), Number(found));
        }
        break;
      }
      case 2: {
        BodyPosition start = PickPosition(program, body, at);
        BodyPosition end;
        if (!FindLineEnd(body, start, end, error, window)) Mismatch("FindLineEnd", error, "", "");
        CheckValid(body, end, "FindLineEnd");
        std::uint64_t expected = ModelLineEnd(model.bytes, static_cast<std::size_t>(at));
        if (Absolute(body, end) != expected) {
          Mismatch("FindLineEnd", "from " + std::to_string(at) + " in " + Shown(model.bytes),
                   Number(expected), Number(Absolute(body, end)));
        }
        break;
      }
      case 3: {
        BodyPosition end;
        if (!FindHeaderEnd(body, end, error, window)) Mismatch("FindHeaderEnd", error, "", "");
        CheckValid(body, end, "FindHeaderEnd");
        std::string inserted;
        for (bool flag : model.inserted) inserted += flag ? 'T' : '.';
        std::uint64_t expected = ModelHeaderEnd(model);
        if (Absolute(body, end) != expected) {
          Mismatch("FindHeaderEnd", "in " + Shown(model.bytes) + " texts " + inserted,
                   Number(expected), Number(Absolute(body, end)));
        }
        break;
      }
      case 4: {
        std::size_t count = program.ConsumeIntegralInRange<std::size_t>(0, 64);
        std::string start;
        if (!ReadBodyStart(body, count, start, error)) Mismatch("ReadBodyStart", error, "", "");
        if (start != model.bytes.substr(0, count)) {
          Mismatch("ReadBodyStart", std::to_string(count) + " bytes",
                   Shown(model.bytes.substr(0, count)), Shown(start));
        }
        break;
      }
      case 5: {
        BodyPosition position = PickPosition(program, body, at);
        char byte = 0;
        if (!ByteBefore(body, position, byte, error)) Mismatch("ByteBefore", error, "", "");
        char expected = at == 0 ? '\n' : model.bytes[static_cast<std::size_t>(at - 1)];
        if (byte != expected) {
          Mismatch("ByteBefore", "at " + std::to_string(at), Shown({&expected, 1}),
                   Shown({&byte, 1}));
        }
        break;
      }
      case 6:
        Coalesce(body);
        CheckCoalesced(body);
        CheckListBytes(body, model, "after Coalesce");
        break;
    }
  }
  CheckListBytes(body, model, "at the end");
}

// ---- input typing ----

void CheckTyping(FuzzedDataProvider& program, const std::string& document) {
  // The whole document, the document cut anywhere (so that the cut falls inside characters),
  // and the document past the 4096 bytes that count.
  std::size_t cut = program.ConsumeIntegralInRange<std::size_t>(0, document.size());
  bool fileIsLonger = program.ConsumeBool();
  const std::pair<std::string, bool> samples[] = {
      {document, fileIsLonger},
      {document.substr(0, cut), true},
      {std::string(4090, 'a') + document, fileIsLonger},
  };
  for (const auto& [start, longer] : samples) {
    int type = ClassifyInput(start, longer);
    int expected = ModelInputType(start, longer);
    if (type != expected) {
      Mismatch("ClassifyInput", Shown(start) + (longer ? " (file goes on)" : ""),
               std::to_string(expected), std::to_string(type));
    }
  }
  std::uint64_t fileSize = program.ConsumeIntegralInRange<std::uint64_t>(0, 1 << 16);
  std::optional<FileSection> section = DosEpsPostScriptSection(document, fileSize);
  std::optional<FileSection> model = ModelDosEps(document, fileSize);
  auto text = [](const std::optional<FileSection>& s) {
    return s ? std::to_string(s->offset) + "+" + std::to_string(s->length) : std::string("none");
  };
  if (text(section) != text(model)) {
    Mismatch("DosEpsPostScriptSection", Shown(document.substr(0, 30)), text(model), text(section));
  }
}

// ---- the job writer ----

struct PageSizes {
  int appWidth, appHeight, paperWidth, paperHeight, rotate;
};
constexpr PageSizes kPageSizes[] = {
    {612, 792, 595, 842, 0}, {792, 612, 612, 792, 1}, {595, 842, 595, 842, 0},
    {595, 842, 595, 842, 1}, {0, 792, 595, 842, 0},
};

void CheckWriter(FuzzedDataProvider& program, const std::string& document) {
  std::string path = ScratchFile("document");
  WriteWholeFile(path, document);
  host::JobWriter writer;
  ModelJob model;
  model.document = document;
  if (!writer.OpenPrintInput(path)) Mismatch("OpenPrintInput", path, "opened", "failed");
  model.open = true;

  for (int steps = program.ConsumeIntegralInRange(0, 10); steps > 0; --steps) {
    switch (program.ConsumeIntegralInRange(0, 5)) {
      case 0: {
        int type = writer.InputFileType();
        int expected = ModelInputType(document.substr(0, 4096), document.size() > 4096);
        if (type != expected) {
          Mismatch("InputFileType", Shown(document), std::to_string(expected),
                   std::to_string(type));
        }
        break;
      }
      case 1: {
        int mode = program.ConsumeIntegralInRange(0, 3) == 3 ? 1 : 0;
        writer.PassInputThrough(mode);
        if (mode != 0) break;
        std::string body = document;
        if (ModelInputType(document.substr(0, 4096), document.size() > 4096) == 3) {
          if (auto section = ModelDosEps(document.substr(0, 64), document.size())) {
            body = document.substr(static_cast<std::size_t>(section->offset),
                                   static_cast<std::size_t>(section->length));
          }
        }
        // A new job: the texts an earlier attempt placed around its body are dropped.
        model.startTexts.clear();
        model.endTexts.clear();
        model.body = ModelBody{body, std::vector<bool>(body.size(), false)};
        model.bodyListEmpty = false;
        model.respooled = false;
        break;
      }
      case 2: {
        std::string text = PickText(program, model.body.bytes);
        int position = program.ConsumeIntegralInRange(-1, 2);
        writer.WriteText(text, position);
        if (position == kJobStart) model.startTexts.push_front(text);
        if (position == kJobEnd) model.endTexts.push_back(text);
        break;
      }
      case 3: {
        int mode = program.ConsumeIntegralInRange(0, 3) == 3 ? 2 : 0;
        writer.FlushPendingOutput(mode);
        if (mode != 0) break;
        if (model.body.bytes.empty()) model.bodyListEmpty = true;
        if (!model.bodyListEmpty &&
            writer.BodySegmentCount() != ModelJoinedSegmentCount(model.body)) {
          Mismatch("FlushPendingOutput", "segments of " + Shown(model.body.bytes),
                   std::to_string(ModelJoinedSegmentCount(model.body)),
                   std::to_string(writer.BodySegmentCount()));
        }
        break;
      }
      case 4: {
        std::string marker = PickMarker(program, model.body.bytes);
        std::string section = PickText(program, model.body.bytes);
        std::string before = model.body.bytes;
        bool done = writer.InsertPostScriptSection(section, marker);
        bool expected = ModelInsertPostScriptSection(model, section, marker);
        if (done != expected) {
          Mismatch("InsertPostScriptSection",
                   "section " + Shown(section) + " at " + Shown(marker) + " in " + Shown(before),
                   expected ? "true" : "false", done ? "true" : "false");
        }
        break;
      }
      case 5: {
        const PageSizes& s =
            kPageSizes[program.ConsumeIntegralInRange<std::size_t>(0, std::size(kPageSizes) - 1)];
        bool done = writer.RespoolToPageSize(s.appWidth, s.appHeight, s.paperWidth, s.paperHeight,
                                             s.rotate);
        bool expected =
            ModelRespool(model, s.appWidth, s.appHeight, s.paperWidth, s.paperHeight, s.rotate);
        if (done != expected) {
          Mismatch("RespoolToPageSize", Shown(model.body.bytes), expected ? "true" : "false",
                   done ? "true" : "false");
        }
        break;
      }
    }
    if (writer.JobSize() != model.Bytes().size()) {
      Mismatch("JobSize", Shown(model.Bytes()), std::to_string(model.Bytes().size()),
               std::to_string(writer.JobSize()));
    }
  }

  std::string target = ScratchFile("job.prn");
  unlink(target.c_str());
  bool sent = writer.SendTo(target);
  bool expected = !(model.startTexts.empty() && model.endTexts.empty() && model.bodyListEmpty);
  if (sent != expected)
    Mismatch("SendTo", Shown(model.Bytes()), expected ? "sent" : "refused",
             sent ? "sent" : "refused");
  if (sent) {
    std::string job = ReadWholeFile(target);
    if (job != model.Bytes())
      Mismatch("job bytes", "the job as sent", Shown(model.Bytes()), Shown(job));
  }
  host::TakeLogLines();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The checks write files thousands of times a second: memory-backed storage when there is.
  const char* temp = std::getenv("TMPDIR");
  struct stat info {};
  std::string folder = temp && *temp                                           ? temp
                       : stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm"
                                                                               : "/tmp";
  std::string pattern = folder + "/fuzz-job-body-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  ScratchFolder() = pattern;
  std::atexit(RemoveScratchFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t programSize = std::min<std::size_t>(data[size - 1], size - 1);
  std::size_t documentSize = size - 1 - programSize;
  std::string document(reinterpret_cast<const char*>(data), documentSize);
  FuzzedDataProvider program(data + documentSize, programSize);
  CheckSegments(program, document);
  CheckTyping(program, document);
  CheckWriter(program, document);
  return 0;
}
