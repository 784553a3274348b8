// Imaging plug-ins: loading, their stages around the ticket, and their failures.
#include "host/output/imaging_plugins.h"

#include "tests/host/job_writer_fixture.h"

namespace {

using namespace job_writer_testing;

// A plug-in that records its calls in the file named by the layout parameter "EventLog". The
// converter stage puts a PostScript header in front of its input; the imposition stage appends
// a line naming its tag. Compiled with OMIT_RUN it lacks a function; with ABI_VERSION it claims
// another interface version.
constexpr const char* kTestPluginSource = R"(
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "host/output/imaging_plugin.h"

#ifndef ABI_VERSION
#define ABI_VERSION IMAGING_PLUGIN_ABI_VERSION
#endif

typedef struct { char tag[64]; char log[512]; char mode[32]; char margin[32]; } State;

static const char* Find(const ImagingParameterList* list, const char* name) {
  for (size_t i = 0; i < list->count; ++i)
    if (strcmp(list->items[i].name, name) == 0) return list->items[i].value;
  return "";
}

static void Event(const State* state, const char* text) {
  FILE* log = fopen(state->log, "a");
  if (log) { fprintf(log, "%s %s\n", state->tag, text); fclose(log); }
}

int imaging_plugin_abi_version(void) { return ABI_VERSION; }

int imaging_plugin_prepare(const ImagingParameterList* layout,
                           const ImagingParameterList* placement, void** out, char* message,
                           size_t size) {
  if (strcmp(Find(layout, "Mode"), "refuse") == 0) {
    snprintf(message, size, "bad layout");
    return IMAGING_PLUGIN_FAILED;
  }
  State* state = calloc(1, sizeof *state);
  snprintf(state->tag, sizeof state->tag, "%s", Find(layout, "Tag"));
  snprintf(state->log, sizeof state->log, "%s", Find(layout, "EventLog"));
  snprintf(state->mode, sizeof state->mode, "%s", Find(layout, "Mode"));
  snprintf(state->margin, sizeof state->margin, "%s", Find(placement, "DestXMargPoints"));
  Event(state, "prepare");
  *out = state;
  return IMAGING_PLUGIN_OK;
}

#ifndef OMIT_RUN
int imaging_plugin_run(void* opaque, int stage, const char* input, const char* output,
                       char* message, size_t size) {
  State* state = opaque;
  char text[64];
  snprintf(text, sizeof text, "run %d", stage);
  Event(state, text);
  if (strcmp(state->mode, "fail-run") == 0) {
    snprintf(message, size, "cannot impose");
    return IMAGING_PLUGIN_FAILED;
  }
  FILE* in = fopen(input, "rb");
  FILE* out = fopen(output, "wb");
  if (!in || !out) return IMAGING_PLUGIN_FAILED;
  if (stage == IMAGING_PLUGIN_STAGE_PRE_TICKETING)
    fprintf(out, "%%!PS-Adobe-3.0\n%%%%Converted-By: %s margin %s\n", state->tag, state->margin);
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, got, out);
  if (stage == IMAGING_PLUGIN_STAGE_POST_TICKETING)
    fprintf(out, "%%%%Imposed-By: %s\n", state->tag);
  fclose(in);
  return fclose(out) == 0 ? IMAGING_PLUGIN_OK : IMAGING_PLUGIN_FAILED;
}
#endif

void imaging_plugin_release(void* opaque) {
  Event(opaque, "release");
  free(opaque);
}
)";

// Each test gets a freshly compiled convert.so in its own temporary folder, and events_ names the
// file where every plug-in instance appends "<tag> <event>" lines, so a test can read back the
// order of its prepare, run and release calls.
class ImagingPluginTest : public JobWriterTest {
 protected:
  // A failed compile in Build is a fatal failure during SetUp, so the test body is not run.
  void SetUp() override {
    JobWriterTest::SetUp();
    WriteFile(folder_.File("plugin.c"), kTestPluginSource);
    Build("convert.so", "");
    events_ = folder_.File("events");
  }
  // The plug-in directory is process-wide host state; clearing it keeps relative plug-in names in
  // later tests from being looked up in this test's folder, which is deleted afterwards.
  void TearDown() override { host::SetImagingPluginDirectory(""); }

  // Compiles the test plug-in into `name` with extra compiler `flags`.
  void Build(const std::string& name, const std::string& flags) {
    // The source folder is joined in as a string literal when the test is compiled, and each path
    // is single-quoted for the shell.
    std::string command = "cc -shared -fPIC -fvisibility=hidden -I'" TESSALY_SOURCE_DIR "' " +
                          flags + " -o '" + folder_.File(name) + "' '" + folder_.File("plugin.c") +
                          "'";
    // This assertion only leaves Build, so callers that must stop on a failed compile wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // With an empty mode no "Mode" entry is set, so the plug-in's lookup yields an empty string and
  // it neither refuses nor fails; "refuse" and "fail-run" select its two failure paths.
  AttributeMap Layout(const std::string& tag, const std::string& mode = "") {
    AttributeMap layout;
    layout["Tag"] = tag;
    layout["EventLog"] = events_;
    if (!mode.empty()) layout["Mode"] = mode;
    return layout;
  }

  std::string events_;
};

// The flag beside each name puts a plug-in in the converter stage when true and the imposition
// stage when false. The first name is relative and is found through the plug-in directory set just
// before loading, and the third entry loads the same file again by its full path.
TEST_F(ImagingPluginTest, ConvertersRunBeforeAndImpositionAfterTheTicket) {
  ASSERT_NO_FATAL_FAILURE(Build("impose.so", ""));
  JobWriter writer;
  OpenInput(writer, "Hello\n");
  writer.PassInputThrough(0);
  host::SetImagingPluginDirectory(folder_.path());
  ASSERT_TRUE(writer.LoadImagingPlugins(
      {{"convert.so", true}, {"impose.so", false}, {folder_.File("convert.so"), false}}));
  // The placement map reaches the plug-in's prepare call, which is why the converter's line reads
  // "margin 12".
  AttributeMap layout = Layout("T"), placement;
  placement["DestXMargPoints"] = "12";
  EXPECT_TRUE(writer.SetPluginParameterMaps(&layout, &placement));
  ASSERT_TRUE(writer.PreparePlugins(layout, placement));
  ASSERT_TRUE(writer.RunPreTicketingPlugins());
  writer.FlushPendingOutput(0);
  writer.WriteText("START\n", kJobStart);
  // The converter wrote its own "%!PS-Adobe-3.0" line in front of the input, so the header section
  // lands after that line and before the converter's "Converted-By" line.
  ASSERT_TRUE(writer.InsertPostScriptSection("% header section", "%!PS-Adobe-3.0"));
  writer.WriteText("END\n", kJobEnd);
  ASSERT_TRUE(writer.RunPostTicketingPlugins());
  // The imposition plug-ins saw the body with its inserted section, not the texts around it;
  // both ran, in list order.
  EXPECT_EQ(Job(writer),
            "START\n%!PS-Adobe-3.0\n% header section\n%%Converted-By: T margin 12\nHello\n"
            "%%Imposed-By: T\n%%Imposed-By: T\nEND\n");
  // Three list entries give three prepares with the same tag; the converter runs once at stage 1
  // and each imposition entry once at stage 2.
  EXPECT_EQ(ReadFile(events_), "T prepare\nT prepare\nT prepare\nT run 1\nT run 2\nT run 2\n");
  EXPECT_TRUE(WriterLog().empty());
}

// A second preparation releases the state of the first before making a new one, and destroying the
// writer releases the last, so prepare and release alternate.
TEST_F(ImagingPluginTest, StatesAreReleasedWhenTheWriterGoes) {
  {
    JobWriter writer;
    ASSERT_TRUE(writer.LoadImagingPlugins({{folder_.File("convert.so"), true}}));
    AttributeMap layout = Layout("R"), placement;
    ASSERT_TRUE(writer.PreparePlugins(layout, placement));
    ASSERT_TRUE(writer.PreparePlugins(layout, placement));
  }
  EXPECT_EQ(ReadFile(events_), "R prepare\nR release\nR prepare\nR release\n");
}

// Each case loads a working converter first and a broken plug-in second; the whole load fails and
// the working one is not kept either.
TEST_F(ImagingPluginTest, LoadFailuresNameThePlugin) {
  ASSERT_NO_FATAL_FAILURE(Build("norun.so", "-DOMIT_RUN"));
  ASSERT_NO_FATAL_FAILURE(Build("future.so", "-DABI_VERSION=7"));
  struct Case {
    std::string path;
    std::string message;  // the start of the logged text
  } cases[] = {
      {folder_.File("missing.so"),
       "Cannot load imaging plug-in " + folder_.File("missing.so") + ": "},
      {folder_.File("norun.so"), "Imaging plug-in " + folder_.File("norun.so") +
                                     " does not export the imaging plug-in functions"},
      {folder_.File("future.so"), "Imaging plug-in " + folder_.File("future.so") +
                                      " was built for interface version 7, not 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    JobWriter writer;
    EXPECT_FALSE(writer.LoadImagingPlugins({{folder_.File("convert.so"), true}, {c.path, false}}));
    std::vector<std::string> log = WriterLog();
    ASSERT_EQ(log.size(), 1u);
    // Only the prefix is compared, so the reason that follows the colon for a missing file is not
    // checked.
    EXPECT_EQ(log[0].substr(0, c.message.size()), c.message);
    // Nothing stays loaded, so preparing reaches no plug-in.
    AttributeMap layout = Layout("L"), placement;
    EXPECT_TRUE(writer.PreparePlugins(layout, placement));
  }
  // No plug-in was ever prepared, so the event file was never created and ReadFile returns an
  // empty string.
  EXPECT_EQ(ReadFile(events_), "");
}

TEST_F(ImagingPluginTest, FailuresLeaveTheBodyAlone) {
  JobWriter writer;
  OpenInput(writer, "%!PS-Adobe-3.0\nbody\n");
  writer.PassInputThrough(0);
  ASSERT_TRUE(writer.LoadImagingPlugins({{folder_.File("convert.so"), false}}));
  std::string path = folder_.File("convert.so");

  // Running before any successful preparation fails with a log line and calls no plug-in.
  EXPECT_FALSE(writer.RunPostTicketingPlugins());
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"The imaging plug-ins were not prepared"});

  AttributeMap refuse = Layout("F", "refuse"), placement;
  // The text the plug-in wrote into its message buffer follows the colon in the logged line.
  EXPECT_FALSE(writer.PreparePlugins(refuse, placement));
  EXPECT_EQ(WriterLog(), std::vector<std::string>{"Imaging plug-in " + path +
                                                  " refused its parameters: bad layout"});

  AttributeMap failing = Layout("F", "fail-run");
  // A refused preparation does not block a later one with other parameters.
  ASSERT_TRUE(writer.PreparePlugins(failing, placement));
  EXPECT_TRUE(writer.RunPreTicketingPlugins());  // no converter in the list: nothing to do
  // The plug-in fails before it opens its files, and the job below is the body exactly as passed
  // through.
  EXPECT_FALSE(writer.RunPostTicketingPlugins());
  EXPECT_EQ(WriterLog(),
            std::vector<std::string>{"Imaging plug-in " + path + " failed: cannot impose"});
  EXPECT_EQ(Job(writer), "%!PS-Adobe-3.0\nbody\n");
}

}  // namespace
