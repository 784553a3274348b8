// The host's job writer: holds the spooled print input, assembles the job from texts and ranges
// of that input, runs imaging plug-ins and hands the finished job to the transmit queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/api/job_output.h"
#include "host/output/imaging_plugins.h"
#include "host/output/job_segments.h"
#include "host/output/page_respool.h"
#include "host/output/transmit_queue.h"

namespace host {

// The job writer's building blocks live in host::output, apart from the rest of the host
// libraries' names.
using output::PageOrientation;

// The job is three parts, each written once when the job is sent: texts written at its start,
// the body (the document, as ranges of the spooled input or of an imaging plug-in's output,
// with PostScript sections inserted as texts between them) and texts written at its end. The
// document's bytes are never read into memory except a window at a time while the body is
// searched, so memory does not grow with the document.
class JobWriter : public PDLWriter {
 public:
  JobWriter();
  ~JobWriter() override;
  JobWriter(const JobWriter&) = delete;
  JobWriter& operator=(const JobWriter&) = delete;

  bool LoadImagingPlugins(const ImagingPluginList& plugins) override;
  // Forgets the plug-ins' earlier preparation; the maps themselves arrive with PreparePlugins.
  // False when either map is missing.
  bool SetPluginParameterMaps(AttributeMap* layout, AttributeMap* placement) override;
  bool PreparePlugins(AttributeMap& layout, AttributeMap& placement) override;
  // Pre-ticketing plug-ins (converters) turn the body into PostScript; post-ticketing ones
  // (imposition) transform the finished PostScript body. The plug-in's output becomes the body;
  // the texts at the start and end of the job are not handed to the plug-ins.
  bool RunPreTicketingPlugins() override;
  bool RunPostTicketingPlugins() override;
  // Opens the print input read-only and starts a new, empty job.
  bool OpenPrintInput(const std::string& name) override;
  // The type of the input by its first 4 KB (see ClassifyInput); 0 when none is open.
  int InputFileType() override;
  // Makes the input the job's body (only mode 0 exists) and starts the job afresh: texts
  // written for the start and end of an earlier attempt are dropped. A DOS EPS file contributes
  // its PostScript section.
  void PassInputThrough(int mode) override;
  // Position 0 puts `text` before everything in the job, -1 after everything.
  void WriteText(const std::string& text, int position) override;
  // Commits the edits made so far: inserted texts that ended up next to each other are merged
  // and input ranges that insertions split are joined again, so the job stays a short list
  // however many sections were placed. Nothing is written; the job is written once, when it
  // is sent.
  void FlushPendingOutput(int mode) override;
  // Places `section` in the body at the first line (outside embedded documents) that starts
  // with `marker`: after that line for a marker starting with "%!"; after it as a setup section
  // of its own for "%%EndProlog"; before it for any other marker. A document without
  // %%EndProlog that starts with "%!" gets the setup section after its header comments. False,
  // with nothing inserted, when the marker is not in the body.
  bool InsertPostScriptSection(const std::string& section, const std::string& marker) override;
  // Reads "%%Orientation:" from the header comments of `printFile` (from its trailer when the
  // header says "(atend)"); true when it names Portrait or Landscape, which is then kept.
  bool TakeApplicationOrientation(const std::string& printFile, int mode) override;
  // Fits every page of appWidth x appHeight points onto the driver's paper, scaled to fit,
  // centred and, with `rotate` 1, turned 90 degrees, by a PostScript prologue placed after the
  // header comments (see RespoolPrologue); the pages themselves are not touched. Equal sizes
  // without rotation leave the job as it is. Once per job; false for a body that is not
  // PostScript.
  bool RespoolToPageSize(int appWidth, int appHeight, int driverWidth, int driverHeight,
                         int rotate) override;

  // Writes the job to `destination` (a file path, "-" or "socket://host[:port]").
  bool SendTo(const std::string& destination, const output::TransmitOptions& options = {});
  // Where the last job sent went: the destination, or the numbered file name it claimed.
  const std::string& Delivered() const { return delivered_; }

  // The orientation TakeApplicationOrientation found, kUnknown before.
  PageOrientation ApplicationOrientation() const { return orientation_; }
  // How many segments the body is made of (texts and ranges), and the size of the whole job.
  std::size_t BodySegmentCount() const { return body_.size(); }
  std::uint64_t JobSize() const;

 private:
  // Inserts a section at a line start of the body, completing the line before it and its own
  // last line when either lacks a line end.
  bool InsertSection(output::BodyPosition position, std::string section);
  bool RunStage(bool preTicketing);

  std::shared_ptr<output::SpoolFile> input_;
  int inputType_ = -1;  // not yet sniffed
  std::deque<std::string> startTexts_;
  std::vector<std::string> endTexts_;
  output::SegmentList body_;
  output::ImagingPlugins plugins_;
  PageOrientation orientation_ = PageOrientation::kUnknown;
  bool respooled_ = false;
  std::string delivered_;
};

// Why the job being made failed: the writer operation that stopped it ("LoadImagingPlugins",
// "RunPreTicketingPlugins", "SendJobToTransmitQueue", ...) and its one-line reason, as logged.
// The most recent failure of the current job; empty when nothing failed since the job started
// (the pass-through that starts each job clears it).
struct JobFailure {
  std::string operation;
  std::string reason;
};
const JobFailure& LastJobFailure();

// The instance FetchPDLOutputInstance() returns: created by CreateJobWriter(), null before it
// and after DestroyJobWriter().
void CreateJobWriter();
void DestroyJobWriter();

// Where SendJobToTransmitQueue() writes the job: a file path, "-" for standard output or
// "socket://host[:port]" (port 9100 when none is given). Empty until the host sets it. A
// `numbered` file path is a default job name: the job never replaces a file, and goes to
// NAME-2.EXT, NAME-3.EXT, ... when NAME.EXT is taken.
void SetTransmitDestination(const std::string& destination, bool numbered = false);
const std::string& TransmitDestination();
// How long a printer may take no data before the job fails (0: no limit).
void SetTransmitIdleTimeout(int seconds);
// Where the last job SendJobToTransmitQueue() sent went: for a numbered destination, the file
// name it claimed. Empty until a job was sent.
const std::string& DeliveredDestination();

// The folder relative imaging plug-in paths are taken in (the current folder while empty).
void SetImagingPluginDirectory(const std::string& directory);
const std::string& ImagingPluginDirectory();

// The file the host spooled the document into. While set, OpenPrintInput opens this file
// whatever name it is given (the plug-in passes the job's title when it has one); empty makes
// OpenPrintInput open the name itself.
void SetSpooledInputPath(const std::string& path);
const std::string& SpooledInputPath();

}  // namespace host
