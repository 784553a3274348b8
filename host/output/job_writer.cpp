// The job writer's operations, the host-side instance and SendJobToTransmitQueue.
#include "host/output/job_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "host/output/body_scan.h"
#include "host/output/input_type.h"
#include "host/output/transmit_queue.h"

namespace host {

using namespace output;

namespace {

// The category under which every job writer message is logged.
constexpr const char* kLogCategory = "PDLOutput";
constexpr int kFailureLevel = 2;

// A body that starts with these two bytes is treated as PostScript.
constexpr std::string_view kHeaderMarkerStart = "%!";
// A section inserted at this marker is wrapped as %%BeginSetup/%%EndSetup and placed after the
// marker's line.
constexpr std::string_view kEndPrologMarker = "%%EndProlog";

// The operation running now and the last failure of the job being made.
struct FailureRecord {
  // The name of the innermost Guarded operation now running, or "" outside any.
  const char* operation = "";
  JobFailure last;
};

FailureRecord& Failures() {
  // A single record, built on first use and shared by every writer and the free functions.
  static FailureRecord record;
  return record;
}

void Log(const std::string& text) { LogMessage(kFailureLevel, kLogCategory, text); }

// Logs a failure and keeps it, with the operation it stopped, as the job's last failure.
bool Fail(const std::string& text) {
  Log(text);
  // The failure is stored under the operation running at the moment it happened.
  Failures().last = {Failures().operation, text};
  return false;
}

// Runs an operation so that no exception leaves the job writer: it is logged and the operation
// reports failure. Failures inside it are recorded under its name.
template <typename Result, typename Body>
Result Guarded(const char* operation, Result failure, Body&& body) noexcept {
  const char* outer = Failures().operation;
  // The outer name is saved and this one set. Restore puts the outer name back on every exit, so
  // during SendJobToTransmitQueue → SendTo, failures are recorded as the inner call's.
  Failures().operation = operation;
  struct Restore {
    const char* outer;
    ~Restore() { Failures().operation = outer; }
  } restore{outer};
  try {
    return body();
  } catch (const std::exception& caught) {
    // Fail allocates strings and may throw in turn. The inner try keeps such an exception from
    // leaving a noexcept function and terminating the process.
    try {
      Fail(std::string(operation) + " failed: " + caught.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      Fail(std::string(operation) + " failed");
    } catch (...) {
    }
  }
  // Reached only when `body` threw.
  return failure;
}

// An empty text becomes "\n".
std::string EndWithLineFeed(std::string text) {
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

// Process-wide state behind the free functions: the one writer, the transmit settings, the
// destination last delivered to, the plug-in directory and the spooled input path.
struct HostState {
  std::unique_ptr<JobWriter> writer;
  std::string destination;
  TransmitOptions transmit;
  std::string delivered;
  std::string pluginDirectory;
  std::string spooledInput;
};

HostState& State() {
  static HostState state;
  return state;
}

}  // namespace

JobWriter::JobWriter() = default;
JobWriter::~JobWriter() = default;

bool JobWriter::LoadImagingPlugins(const ImagingPluginList& plugins) {
  return Guarded("LoadImagingPlugins", false, [&] {
    std::string error;
    if (!plugins_.Load(plugins, ImagingPluginDirectory(), error)) return Fail(error);
    return true;
  });
}

bool JobWriter::SetPluginParameterMaps(AttributeMap* layout, AttributeMap* placement) {
  return Guarded("SetPluginParameterMaps", false, [&] {
    // An earlier preparation is dropped whatever the maps are, so PreparePlugins must run again
    // before a stage that has plug-ins.
    plugins_.ResetPreparation();
    if (!layout || !placement) return Fail("Imaging plug-in parameter maps are missing");
    return true;
  });
}

bool JobWriter::PreparePlugins(AttributeMap& layout, AttributeMap& placement) {
  return Guarded("PreparePlugins", false, [&] {
    std::string error;
    if (!plugins_.Prepare(layout, placement, error)) return Fail(error);
    return true;
  });
}

bool JobWriter::RunPreTicketingPlugins() {
  return Guarded("RunPreTicketingPlugins", false, [&] { return RunStage(true); });
}

bool JobWriter::RunPostTicketingPlugins() {
  return Guarded("RunPostTicketingPlugins", false, [&] { return RunStage(false); });
}

bool JobWriter::RunStage(bool preTicketing) {
  // A stage without plug-ins succeeds at once, even when nothing was prepared or opened.
  if (!plugins_.HasStage(preTicketing)) return true;
  if (!plugins_.prepared()) return Fail("The imaging plug-ins were not prepared");
  if (!input_) return Fail("No print input for the imaging plug-ins");
  // The folder and the files named in it are removed when RunStage returns. The plug-in output is
  // therefore opened as a SpoolFile before that.
  WorkFolder folder;
  std::string error;
  if (!folder.Create(error)) return Fail(error);
  // A body that is exactly one whole spooled file is handed over by its path; anything else is
  // first written out as it stands.
  std::string input;
  if (body_.size() == 1 && !body_[0].IsText() && body_[0].offset == 0 &&
      body_[0].length == body_[0].source->size() && body_[0].source->PathStillNamesFile()) {
    input = body_[0].source->path();
  } else {
    input = folder.NewFile("body.in");
    // O_EXCL fails if the name already exists; mode 0600 limits the file to its owner.
    int fd = open(input.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Fail("Cannot create " + input + ": " + ErrorText(errno));
    bool written = WriteSegments(body_, fd, input, error);
    // A close error is reported only when writing succeeded, so the first error is the one kept.
    if (close(fd) != 0 && written) {
      written = false;
      error = "Cannot write " + input + ": " + ErrorText(errno);
    }
    if (!written) return Fail(error);
  }
  std::string output;
  if (!plugins_.Run(preTicketing, input, folder, output, error)) return Fail(error);
  std::string reason;
  auto result = SpoolFile::Open(output, reason);
  if (!result) return Fail("Cannot open imaging plug-in output " + output + ": " + reason);
  // The body becomes the whole output file. The start and end texts stay as they were.
  body_.clear();
  body_.push_back(Segment::Range(result, 0, result->size()));
  return true;
}

bool JobWriter::OpenPrintInput(const std::string& name) {
  return Guarded("OpenPrintInput", false, [&] {
    // A spooled input path set by the host takes precedence over `name`.
    const std::string& path = SpooledInputPath().empty() ? name : SpooledInputPath();
    std::string reason;
    auto opened = SpoolFile::Open(path, reason);
    if (!opened) return Fail("Cannot open print input " + path + ": " + reason);
    input_ = std::move(opened);
    // -1 means not classified yet; InputFileType caches its result here.
    inputType_ = -1;
    startTexts_.clear();
    endTexts_.clear();
    body_.clear();
    respooled_ = false;
    return true;
  });
}

int JobWriter::InputFileType() {
  return Guarded("InputFileType", static_cast<int>(kInputUnknown), [&] {
    if (!input_) {
      Log("No print input is open");
      return static_cast<int>(kInputUnknown);
    }
    if (inputType_ >= 0) return inputType_;
    std::string start(kInputSniffSize, '\0');
    ssize_t got = ReadAt(input_->fd(), start.data(), start.size(), 0);
    if (got < 0) {
      Log("Cannot read print input " + input_->path() + ": " + ErrorText(errno));
      return static_cast<int>(kInputUnknown);
    }
    start.resize(static_cast<std::size_t>(got));
    // A 10000-byte file gives 4096 bytes read and fileIsLonger true. A failed read returns before
    // this line, so it is not cached and the next call tries again.
    inputType_ = ClassifyInput(start, input_->size() > start.size());
    return inputType_;
  });
}

void JobWriter::PassInputThrough(int mode) {
  Guarded("PassInputThrough", false, [&] {
    // Cleared before anything else, so this call's own failures are still recorded.
    Failures().last = {};  // a new job: what failed before is the earlier attempt's
    if (mode != 0) return Fail("PassInputThrough: unknown mode " + std::to_string(mode));
    if (!input_) return Fail("No print input is open");
    std::uint64_t offset = 0;
    std::uint64_t length = input_->size();
    if (InputFileType() == kInputPostScript) {
      // 64 bytes cover the 30-byte DOS EPS header. A short or failed read leaves too few bytes,
      // and the whole file is then sent.
      std::string header(64, '\0');
      ssize_t got = ReadAt(input_->fd(), header.data(), header.size(), 0);
      header.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      // For a DOS EPS file, only its PostScript section becomes the body, e.g. offset 30 and
      // length 1000.
      if (auto section = DosEpsPostScriptSection(header, input_->size())) {
        offset = section->offset;
        length = section->length;
      }
    }
    // A job starts here: what an earlier, failed attempt put around its body must not be sent
    // a second time.
    startTexts_.clear();
    endTexts_.clear();
    body_.clear();
    body_.push_back(Segment::Range(input_, offset, length));
    respooled_ = false;
    return true;
  });
}

void JobWriter::WriteText(const std::string& text, int position) {
  Guarded("WriteText", false, [&] {
    if (position == kJobStart) {
      // Each start text goes in front of the earlier ones, so the last one written is sent first.
      // End texts are sent in the order they were written.
      startTexts_.push_front(text);
    } else if (position == kJobEnd) {
      endTexts_.push_back(text);
    } else {
      return Fail("WriteText: unknown position " + std::to_string(position));
    }
    return true;
  });
}

void JobWriter::FlushPendingOutput(int mode) {
  Guarded("FlushPendingOutput", false, [&] {
    if (mode != 0) return Fail("FlushPendingOutput: unknown mode " + std::to_string(mode));
    Coalesce(body_);
    return true;
  });
}

bool JobWriter::InsertSection(BodyPosition position, std::string section) {
  char before = '\n';
  std::string error;
  if (!ByteBefore(body_, position, before, error)) return Fail(error);
  // When the byte before is neither LF nor CR, a newline is put in front so that the section
  // begins its own line. EndWithLineFeed makes it end one.
  if (before != '\n' && before != '\r') section.insert(0, 1, '\n');
  InsertSegment(body_, position, EndWithLineFeed(std::move(section)));
  return true;
}

bool JobWriter::InsertPostScriptSection(const std::string& section, const std::string& marker) {
  return Guarded("InsertPostScriptSection", false, [&] {
    // An empty marker, or one not found when no setup section is wanted, returns false without
    // recording a failure.
    if (marker.empty()) return false;
    std::optional<BodyPosition> line;
    std::string error;
    if (!FindMarkerLine(body_, marker, line, error)) return Fail(error);
    bool setupSection = marker == kEndPrologMarker;
    std::string text =
        setupSection ? "%%BeginSetup\n" + EndWithLineFeed(section) + "%%EndSetup\n" : section;
    BodyPosition position;
    if (line) {
      position = *line;
      // A setup section, or a marker starting with "%!", goes after the marker's line. Any other
      // marker's section goes in front of that line.
      bool after = setupSection || marker.starts_with(kHeaderMarkerStart);
      if (after && !FindLineEnd(body_, *line, position, error)) return Fail(error);
    } else {
      // A document without a prolog still gets its setup section, after the header comments.
      std::string start;
      if (!setupSection) return false;
      if (!ReadBodyStart(body_, kHeaderMarkerStart.size(), start, error)) return Fail(error);
      if (start != kHeaderMarkerStart) return false;
      if (!FindHeaderEnd(body_, position, error)) return Fail(error);
    }
    // An empty section succeeds with no change, but only after the marker and position checks
    // above have passed.
    if (section.empty()) return true;
    return InsertSection(position, std::move(text));
  });
}

bool JobWriter::TakeApplicationOrientation(const std::string& printFile, int /*mode*/) {
  return Guarded("TakeApplicationOrientation", false, [&] {
    std::string error;
    std::optional<PageOrientation> found = ReadDocumentOrientation(printFile, error);
    // A read error is a recorded failure. A file without an orientation just returns false.
    if (!error.empty()) return Fail(error);
    if (!found) return false;
    orientation_ = *found;
    return true;
  });
}

bool JobWriter::RespoolToPageSize(int appWidth, int appHeight, int driverWidth, int driverHeight,
                                  int rotate) {
  return Guarded("RespoolToPageSize", false, [&] {
    std::string sizes = std::to_string(appWidth) + "x" + std::to_string(appHeight) +
                        " points onto paper of " + std::to_string(driverWidth) + "x" +
                        std::to_string(driverHeight) + " points";
    if (appWidth <= 0 || appHeight <= 0 || driverWidth <= 0 || driverHeight <= 0) {
      return Fail("Cannot fit pages of " + sizes + ": sizes must be positive");
    }
    // Identical sizes without rotation need no fitting and succeed without a change.
    if (appWidth == driverWidth && appHeight == driverHeight && rotate == 0) return true;
    // Only one fitting prologue per job; PassInputThrough and OpenPrintInput clear respooled_.
    if (respooled_) return Fail("Cannot fit pages of " + sizes + ": the job is already fitted");
    std::string start, error;
    if (!ReadBodyStart(body_, kHeaderMarkerStart.size(), start, error)) return Fail(error);
    if (start != kHeaderMarkerStart) {
      return Fail("Cannot fit pages of " + sizes + ": the job is not PostScript");
    }
    BodyPosition position;
    if (!FindHeaderEnd(body_, position, error)) return Fail(error);
    PagePlacement placement =
        FitPageOnPaper(appWidth, appHeight, driverWidth, driverHeight, rotate != 0);
    // InsertSection records its own failure.
    if (!InsertSection(position, RespoolPrologue(placement, driverWidth, driverHeight))) {
      return false;
    }
    respooled_ = true;
    return true;
  });
}

// The number of bytes SendTo would write: start texts, body and end texts.
std::uint64_t JobWriter::JobSize() const {
  std::uint64_t size = TotalSize(body_);
  for (const std::string& text : startTexts_) size += text.size();
  for (const std::string& text : endTexts_) size += text.size();
  return size;
}

bool JobWriter::SendTo(const std::string& destination, const TransmitOptions& options) {
  return Guarded("SendJobToTransmitQueue", false, [&] {
    // Cleared first, so a send that fails early leaves no destination from an earlier job.
    delivered_.clear();
    if (startTexts_.empty() && endTexts_.empty() && body_.empty()) {
      return Fail("There is no job to send");
    }
    std::string error;
    bool sent = Transmit(
        destination, options,
        [this](int fd, const std::string& name, std::string& writeError) {
          // The writer sends the start texts, then the body segments, then the end texts, and
          // stops at the first write error.
          for (const std::string& text : startTexts_) {
            if (!WriteAll(fd, text.data(), text.size())) {
              writeError = WriteFailureText(fd, name, errno);
              return false;
            }
          }
          if (!WriteSegments(body_, fd, name, writeError)) return false;
          for (const std::string& text : endTexts_) {
            if (!WriteAll(fd, text.data(), text.size())) {
              writeError = WriteFailureText(fd, name, errno);
              return false;
            }
          }
          return true;
        },
        delivered_, error);
    if (!sent) return Fail(error);
    return true;
  });
}

// The last failure recorded since PassInputThrough last cleared it, or since the process started.
const JobFailure& LastJobFailure() { return Failures().last; }

// Replaces and destroys any earlier writer, and with it that writer's loaded plug-ins.
void CreateJobWriter() { State().writer = std::make_unique<JobWriter>(); }
void DestroyJobWriter() { State().writer.reset(); }

void SetTransmitDestination(const std::string& destination, bool numbered) {
  State().destination = destination;
  State().transmit.numbered = numbered;
}
const std::string& TransmitDestination() { return State().destination; }
void SetTransmitIdleTimeout(int seconds) { State().transmit.idleTimeoutSeconds = seconds; }
const std::string& DeliveredDestination() { return State().delivered; }

void SetImagingPluginDirectory(const std::string& directory) {
  State().pluginDirectory = directory;
}
const std::string& ImagingPluginDirectory() { return State().pluginDirectory; }

void SetSpooledInputPath(const std::string& path) { State().spooledInput = path; }
const std::string& SpooledInputPath() { return State().spooledInput; }

}  // namespace host

// Null before CreateJobWriter and after DestroyJobWriter.
PDLWriter* FetchPDLOutputInstance() { return host::State().writer.get(); }

bool SendJobToTransmitQueue() {
  return host::Guarded("SendJobToTransmitQueue", false, [] {
    host::JobWriter* writer = host::State().writer.get();
    if (!writer) return host::Fail("SendJobToTransmitQueue: there is no job writer");
    host::HostState& state = host::State();
    bool sent = writer->SendTo(state.destination, state.transmit);
    // The delivered destination is copied whether or not the send succeeded.
    state.delivered = writer->Delivered();
    return sent;
  });
}
