// The fax tests' fixture: the plug-in bound with its fax component started for the user "ann",
// the user's data folder in the test's temporary folder, and the usual cleanse string.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/entry_points.h"
#include "fax/fax_state.h"
#include "fax/phonebooks.h"
#include "tests/support/plugin_fixture.h"

namespace fax_testing {

using plugin::fax::ListBox;

// The entries of the phonebook at `path`, in its order, read through a connection of their own.
inline std::vector<RecipientInfo> StoredEntries(const std::string& path) {
  std::vector<RecipientInfo> entries;
  std::unique_ptr<FaxPhonebook> phonebook(CreateFaxPhonebook(path, true));
  EXPECT_NE(nullptr, phonebook) << path;
  if (phonebook) {
    EXPECT_TRUE(phonebook->GetAllEntries(entries)) << path;
  }
  return entries;
}

// Adds `entries` to the phonebook at `path` (created when missing).
inline void Store(const std::string& path, const std::vector<RecipientInfo>& entries) {
  std::unique_ptr<FaxPhonebook> phonebook(CreateFaxPhonebook(path, false));
  ASSERT_NE(nullptr, phonebook) << path;
  for (const RecipientInfo& entry : entries) ASSERT_TRUE(phonebook->AddEntry(entry)) << entry.key;
}

class FaxTest : public testing_support::PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    host::SetFixedUserName("ann");
    Arguments()["ExecutablePath"] = temp_.path();
    Arguments()["FaxNumberCleanseString"] = " -().";
    Arguments()["DriverMode"] = "GenerateSettings";
    if (startFax_) {
      ASSERT_EQ(1, Initialize(1));
      Log();
      Popups();
    }
  }

  std::string PersonalPath() const { return temp_.path() + "/db/phonebook/user/ann.db"; }
  std::vector<RecipientInfo> PersonalEntries() { return StoredEntries(PersonalPath()); }
  // Adds to the personal phonebook and lists it, as the window would after a change.
  void StorePersonal(const std::vector<RecipientInfo>& entries) {
    Store(PersonalPath(), entries);
    plugin::fax::SetCurrentPBInfo(plugin::fax::kPersonalPhonebook);
  }

  // The user changing a control: its on-change callback runs.
  void Change(const std::string& feature, const std::string& value) {
    const std::string property = host::ValueProperty(GetMasterFeatureList()->FindFeature(feature));
    std::string error;
    ASSERT_TRUE(host::ChangeFeature(feature, property, value, true, error)) << error;
  }
  void Focus(ListBox box, int index) { Change(plugin::fax::Box(box).group, std::to_string(index)); }

  // Types a recipient into the open recipient dialog and presses its OK.
  void TypeRecipient(const std::string& name, const std::string& number,
                     const std::string& mailbox = "") {
    Change("RecipientName", name);
    Change("RecipientFaxNumber", number);
    Change("RecipientOrganization", name + " Ltd");
    if (!mailbox.empty()) Change("RecipientMailbox", mailbox);
    AddFaxRecipient();
  }
  void AddRecipient(const std::string& name, const std::string& number) {
    ShowFaxRecipientDialog();
    TypeRecipient(name, number);
  }

  std::vector<RecipientInfo> Records(ListBox box) {
    std::vector<RecipientInfo> records;
    for (int i = 0; i < plugin::fax::RecordCount(box); ++i)
      records.push_back(plugin::fax::ReadRecord(box, i));
    return records;
  }
  std::vector<std::string> Keys(ListBox box) {
    std::vector<std::string> keys;
    for (const RecipientInfo& record : Records(box)) keys.push_back(record.key);
    return keys;
  }
  static std::vector<std::string> Keys(const std::vector<RecipientInfo>& entries) {
    std::vector<std::string> keys;
    for (const RecipientInfo& entry : entries) keys.push_back(entry.key);
    return keys;
  }

  static RecipientInfo Person(const std::string& name, const std::string& number) {
    return {name + number, "Individual", name, number, "", "", "", "", ""};
  }
  static RecipientInfo Team(const std::string& name, const std::string& members) {
    return {"[" + name + "]", "Group", "[" + name + "]", "", "", "", "", "", members};
  }

  bool Visible(const std::string& window) { return BoolValue(window, "Visibility"); }
  bool Enabled(const std::string& control) { return BoolValue(control, "Sensitivity"); }

  bool startFax_ = true;  // cleared by tests that start the plug-in themselves
};

}  // namespace fax_testing
