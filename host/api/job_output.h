// Host job-writer interface (libPDLOutput): the print input, imaging plug-ins, the assembled
// job and its queue, and the builder that ticket callbacks add OTIF attributes through.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/api/features.h"

// Input file types reported by PDLWriter::InputFileType.
enum InputFileType {
  kInputUnknown = 0,
  kInputDeviceJob = 1,  // already a device job (PJL / UEL); passed through unchanged
  kInputDscPostScript = 2,
  kInputPostScript = 3,
  kInputText = 4,
  kInputPdf = 5,
};

// Positions for PDLWriter::WriteText.
constexpr int kJobStart = 0;
constexpr int kJobEnd = -1;

using ImagingPluginList = std::vector<std::pair<std::string, bool>>;

class HOST_API PDLWriter {
 public:
  virtual ~PDLWriter() = default;
  virtual bool LoadImagingPlugins(const ImagingPluginList& plugins) = 0;
  virtual bool SetPluginParameterMaps(AttributeMap* layout, AttributeMap* placement) = 0;
  virtual bool PreparePlugins(AttributeMap& layout, AttributeMap& placement) = 0;
  virtual bool RunPreTicketingPlugins() = 0;
  virtual bool RunPostTicketingPlugins() = 0;
  virtual bool OpenPrintInput(const std::string& name) = 0;
  virtual int InputFileType() = 0;
  virtual void PassInputThrough(int mode) = 0;
  virtual void WriteText(const std::string& text, int position) = 0;
  virtual void FlushPendingOutput(int mode) = 0;
  virtual bool InsertPostScriptSection(const std::string& section, const std::string& marker) = 0;
  virtual bool TakeApplicationOrientation(const std::string& printFile, int mode) = 0;
  virtual bool RespoolToPageSize(int appWidth, int appHeight, int driverWidth, int driverHeight,
                                 int rotate) = 0;
};

HOST_API PDLWriter* FetchPDLOutputInstance();
// Hands the finished job to the host's queue; false when it could not be delivered.
HOST_API bool SendJobToTransmitQueue();

// The ticket's version and the name of the document type it declares: what the device reads,
// and what the builder writes when it is given neither.
inline constexpr const char* kTicketVersion = "2.07";
inline constexpr const char* kTicketDocumentType = "otif-v02076.dtd";

// A handle on an attribute the builder created; members are added under it.
class HOST_API TicketCommand {
 public:
  virtual ~TicketCommand() = default;
};

class HOST_API JobTicketBuilder {
 public:
  virtual ~JobTicketBuilder() = default;
  virtual TicketCommand* AddAttribute(const std::string& name, const std::string& syntax,
                                      const std::string& value, int flag) = 0;
  virtual TicketCommand* AddCollection(const std::string& name, const std::string& syntax,
                                       int flag) = 0;
  virtual TicketCommand* AddMember(TicketCommand* parent, const std::string& name,
                                   const std::string& syntax, const std::string& value) = 0;
  virtual TicketCommand* AddMemberCollection(TicketCommand* parent, const std::string& name,
                                             const std::string& syntax) = 0;
};

// Signatures of the plug-in callbacks the host calls while it generates output.
using TicketCallback = void (*)(void* context, JobTicketBuilder* builder, void* reserved);
using PostScriptCallback = void (*)(MasterFeatureList* features, std::string& out);
