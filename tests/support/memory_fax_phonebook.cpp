// TEST DOUBLE of CreateFaxPhonebook: see memory_fax_phonebook.h.
#include "tests/support/memory_fax_phonebook.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace testing_support {
namespace {

// One record per phonebook path: its entries, how many times CreateFaxPhonebook opened it, and
// whether the latest opening was read-only.
struct Stored {
  std::vector<RecipientInfo> entries;
  int openings = 0;
  bool readOnly = false;
};

// The map is built on first call. operator[] in the functions below adds an empty record for any
// path not yet seen, so asking about an unknown path gives no entries, 0 and false.
std::map<std::string, Stored>& Phonebooks() {
  static std::map<std::string, Stored> phonebooks;
  return phonebooks;
}

// Holds only the path and the flag. Entries live in the shared map, so every phonebook opened on
// one path sees the same entries.
class MemoryPhonebook : public FaxPhonebook {
 public:
  MemoryPhonebook(std::string path, bool readOnly) : path_(std::move(path)), readOnly_(readOnly) {}

  bool GetAllEntries(std::vector<RecipientInfo>& entries) override {
    entries = PhonebookEntries(path_);
    // Sorted by name, then key. stable_sort keeps insertion order among entries equal in both.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      return a.name != b.name ? a.name < b.name : a.key < b.key;
    });
    return true;
  }

  bool AddEntry(const RecipientInfo& entry) override {
    if (readOnly_) return false;
    std::vector<RecipientInfo>& entries = PhonebookEntries(path_);
    for (RecipientInfo& existing : entries) {
      // A matching key replaces the first such entry in place and keeps its position; only a new
      // key is appended.
      if (existing.key == entry.key) {
        existing = entry;
        return true;
      }
    }
    entries.push_back(entry);
    return true;
  }

 private:
  std::string path_;
  bool readOnly_;
};

}  // namespace

std::vector<RecipientInfo>& PhonebookEntries(const std::string& path) {
  return Phonebooks()[path].entries;
}
int PhonebookOpenings(const std::string& path) { return Phonebooks()[path].openings; }
bool PhonebookOpenedReadOnly(const std::string& path) { return Phonebooks()[path].readOnly; }

}  // namespace testing_support

// Like the host's: a missing file is created unless read-only; anything but a file is refused.
FaxPhonebook* CreateFaxPhonebook(const std::string& path, bool readOnly) {
  struct stat info;
  // A failing stat is taken as a missing file. std::ios::app creates it empty without truncating
  // anything.
  if (stat(path.c_str(), &info) != 0) {
    if (readOnly) return nullptr;
    std::ofstream create(path, std::ios::app);
    if (!create) return nullptr;
  } else if (!S_ISREG(info.st_mode)) {
    return nullptr;
  }
  auto& stored = testing_support::Phonebooks()[path];
  // Counted only after every check above has passed, and the read-only flag is overwritten by the
  // latest opening.
  ++stored.openings;
  stored.readOnly = readOnly;
  // The object comes from new and is the caller's to delete.
  return new testing_support::MemoryPhonebook(path, readOnly);
}
