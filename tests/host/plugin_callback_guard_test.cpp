// A plug-in callback that throws stops at the host: a control's on-change and on-press
// callbacks and the ticket and PostScript callbacks are each logged and the host goes on.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/api/features.h"
#include "host/api/job_output.h"
#include "host/host.h"

namespace {

// Copies' on-change lists two callbacks, Throws then CountCall. Each callback list puts a throwing
// callback first, so the tests can show that the one after it still runs.
const char* kDescription = R"(<driver-description model="test">
  <feature name="Copies" type="int" default="1" on-change="Throws CountCall"/>
  <feature name="Go" type="button" on-press="ThrowsSomethingElse"/>
  <ticket-callbacks>
    <callback name="ThrowingTicket"/>
    <callback name="CopiesTicket"/>
  </ticket-callbacks>
  <postscript-callbacks>
    <callback name="ThrowingPostScript" kind="0"/>
    <callback name="SetupPostScript" kind="0"/>
  </postscript-callbacks>
</driver-description>)";

// A global counter, so each test that reads it resets it first.
int calls = 0;

void Throws() { throw std::runtime_error("no paper tray"); }
// It throws a non-standard type, so its log line has nothing after "failed".
void ThrowsSomethingElse() { throw 42; }
void CountCall() { ++calls; }
// It adds an attribute before throwing; the test checks only that the later callback's copies
// attribute reached the ticket.
void ThrowingTicket(void*, JobTicketBuilder* builder, void*) {
  builder->AddAttribute("job-name", "name", "half", 0);
  throw std::runtime_error("ticket broke");
}
void CopiesTicket(void*, JobTicketBuilder* builder, void*) {
  builder->AddAttribute("copies", "integer", "1", 0);
}
// It writes text before throwing, and the header is expected to be only "%%setup\n". So text from
// a callback that throws does not reach the output.
void ThrowingPostScript(MasterFeatureList*, std::string& out) {
  out = "%%half a text";
  throw std::runtime_error("text broke");
}
void SetupPostScript(MasterFeatureList*, std::string& out) { out = "%%setup"; }

// This is the resolver given to BindCallbacks: it maps each callback name in kDescription to its
// function, and any other name gives nullptr.
void* Resolve(const std::string& name) {
  static const std::map<std::string, void*> symbols = {
      {"Throws", reinterpret_cast<void*>(&Throws)},
      {"ThrowsSomethingElse", reinterpret_cast<void*>(&ThrowsSomethingElse)},
      {"CountCall", reinterpret_cast<void*>(&CountCall)},
      {"ThrowingTicket", reinterpret_cast<void*>(&ThrowingTicket)},
      {"CopiesTicket", reinterpret_cast<void*>(&CopiesTicket)},
      {"ThrowingPostScript", reinterpret_cast<void*>(&ThrowingPostScript)},
      {"SetupPostScript", reinterpret_cast<void*>(&SetupPostScript)},
  };
  auto found = symbols.find(name);
  return found == symbols.end() ? nullptr : found->second;
}

// TakeLogLines drains the log, so each call returns only the lines written since the previous
// call, as "level|category|text".
std::vector<std::string> LogTexts() {
  std::vector<std::string> texts;
  for (const host::LogLine& line : host::TakeLogLines())
    texts.push_back(std::to_string(line.level) + "|" + line.category + "|" + line.text);
  return texts;
}

class PluginCallbackGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host::LoadDescriptionText(kDescription, error)) << error;
    ASSERT_TRUE(host::BindCallbacks(Resolve, error)) << error;
    // The log is drained after loading and binding, so each test compares only the lines its own
    // calls produced.
    host::TakeLogLines();
  }
  // The description is unloaded so that each test's SetUp loads it afresh.
  void TearDown() override { host::UnloadDescription(); }
};

TEST_F(PluginCallbackGuardTest, AThrowingControlCallbackIsLoggedAndTheNextOneRuns) {
  std::string error;
  calls = 0;
  // The change succeeds and stores 3 even though Throws threw, and CountCall after it still ran
  // once.
  EXPECT_TRUE(host::ChangeFeature("Copies", "CurrentIntValue", "3", true, error)) << error;
  EXPECT_EQ(1, calls);
  std::string copies;
  ASSERT_TRUE(host::ReadProperty("Copies", "CurrentIntValue", copies));
  EXPECT_EQ("3", copies);

  EXPECT_TRUE(host::PressButton("Go", error)) << error;
  // Each failure is logged at level 2 under DriverFeature. A std::exception adds ": " and its
  // what() text.
  EXPECT_EQ((std::vector<std::string>{"2|DriverFeature|Throws() failed: no paper tray",
                                      "2|DriverFeature|ThrowsSomethingElse() failed"}),
            LogTexts());
}

TEST_F(PluginCallbackGuardTest, AThrowingOutputCallbackIsLoggedAndTheOutputGoesOn) {
  std::string ticket, header;
  ASSERT_TRUE(GetMasterFeatureList()->GenerateOutput(ticket, kOutputTicket, 0, "", ""));
  EXPECT_NE(std::string::npos, ticket.find("name=\"copies\"")) << ticket;

  ASSERT_TRUE(GetMasterFeatureList()->GenerateOutput(header, kOutputPostScriptHeader, 0, "", ""));
  EXPECT_EQ("%%setup\n", header);
  EXPECT_EQ((std::vector<std::string>{"2|DriverFeature|ThrowingTicket() failed: ticket broke",
                                      "2|DriverFeature|ThrowingPostScript() failed: text broke"}),
            LogTexts());
}

}  // namespace
