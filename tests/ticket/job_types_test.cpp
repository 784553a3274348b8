// The job type table against the description: each row's value names the "JobType" option whose
// ticket keyword the row carries, and no option of the description is left without a row.
#include <string>

#include "host/api/features.h"
#include "tests/support/plugin_fixture.h"
#include "ticket/job_type_ticket.h"

namespace {

using testing_support::PluginTest;

class JobTypesTest : public PluginTest {};

TEST_F(JobTypesTest, EveryOptionOfTheDescriptionHasTheRowOfItsValue) {
  Feature* jobType = GetMasterFeatureList()->FindFeature("JobType");
  ASSERT_NE(nullptr, jobType);
  int value = 0;
  for (; FeatureOption* option = jobType->OptionAt(value); ++value) {
    std::string keyword;
    ASSERT_TRUE(option->GetTextProperty("OTIFCommand", keyword)) << "option " << value;
    const plugin::JobTypeRow* row = plugin::FindJobType(value);
    ASSERT_NE(nullptr, row) << "no row for option " << value << " (" << keyword << ")";
    EXPECT_EQ(value, row->type) << keyword;
    EXPECT_EQ(keyword, row->keyword) << "option " << value;
    EXPECT_NE(nullptr, row->writeTicket) << keyword;
    // Print can only open a set-up dialog the type has.
    EXPECT_TRUE(!row->setupDueAtPrint || row->setupDialog) << keyword;
  }
  EXPECT_EQ(6, value) << "the description's job types changed";
  EXPECT_EQ(nullptr, plugin::FindJobType(value));
  EXPECT_EQ(nullptr, plugin::FindJobType(-1));
}

}  // namespace
