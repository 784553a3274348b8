// The special pages tests' fixture: the real description and plug-in, with helpers that work
// the dialogs as a user would and read the list back.
#pragma once

#include <string>
#include <vector>

#include "core/entry_points.h"
#include "core/plugin_state.h"
#include "host/host.h"
#include "tests/support/plugin_fixture.h"

namespace special_testing {

class SpecialPagesTest : public testing_support::PluginTest {
 protected:
  // The translator that start-up would bind, so symbolic keys read as their texts.
  void SetUp() override {
    PluginTest::SetUp();
    plugin::State().translator = FetchTranslator();
  }

  // The user changing a control (its on-change runs) or pressing a button.
  void Set(const std::string& feature, const std::string& value) {
    MasterFeatureList* features = GetMasterFeatureList();
    Feature* f = features ? features->FindFeature(feature) : nullptr;
    ASSERT_NE(nullptr, f) << feature;
    std::string error;
    ASSERT_TRUE(host::ChangeFeature(feature, host::ValueProperty(f), value, true, error))
        << feature << "=" << value << ": " << error;
  }
  void Press(const std::string& button) {
    std::string error;
    ASSERT_TRUE(host::PressButton(button, error)) << button << ": " << error;
  }

  // Opens the insert dialog, fills it and presses OK.
  void AddInserts(const std::string& pages, int quantity = 1) {
    Press("Add Inserts TBItem");
    if (pages == "Before Page 1") {
      Set("AddInsertOptions", "InsertBeforeFirstPage");
    } else {
      Set("InsertedPages", pages);
    }
    Set("InsertQuantity", std::to_string(quantity));
    Press("SPAddInsertsOkButton");
  }
  void AddExceptions(const std::string& ranges) {
    Press("Add Exceptions TBItem");
    Set("ExceptionPageRanges", ranges);
    Press("SPAddExceptionOkButton");
  }
  void AddCovers(const std::string& option) {
    Press("Add Covers TBItem");
    Set("CoverOptions", option);
    Press("Add Cover Special Pages Dialog OK PushButton");
  }
  // Selects record `index` as a click in the list does.
  void Select(int index) {
    ASSERT_TRUE(SetFeatureIntValue("SpecialPagesListBoxDataGroup", "RecordInFocus", index));
    SPListItemSelected();
  }

  // The list as "SortType SortPageValues" a record (covers: the sort type alone).
  std::vector<std::string> Records() {
    host::GroupContents contents;
    EXPECT_TRUE(host::ReadGroup("SpecialPagesListBoxDataGroup", contents));
    std::vector<std::string> out;
    for (const auto& record : contents.records) {
      std::string line = Field(contents, record, "SpecialPagesListBoxSortType");
      const std::string pages = Field(contents, record, "SpecialPagesListBoxSortPageValues");
      if (!pages.empty()) line += " " + pages;
      out.push_back(line);
    }
    return out;
  }
  // One field of record `index`.
  std::string RecordField(int index, const std::string& field) {
    host::GroupContents contents;
    EXPECT_TRUE(host::ReadGroup("SpecialPagesListBoxDataGroup", contents));
    if (index >= static_cast<int>(contents.records.size())) return "<no record>";
    return Field(contents, contents.records[static_cast<std::size_t>(index)], field);
  }

  bool Visible(const std::string& feature) { return BoolValue(feature, "Visibility"); }
  bool Sensitive(const std::string& feature) { return BoolValue(feature, "Sensitivity"); }

 private:
  static std::string Field(const host::GroupContents& contents,
                           const std::vector<std::string>& record, const std::string& field) {
    for (std::size_t i = 0; i < contents.fields.size(); ++i)
      if (contents.fields[i] == field) return record[i];
    ADD_FAILURE() << "no field " << field;
    return {};
  }
};

}  // namespace special_testing
