// Loading the special pages back: front and back covers into their features, and each insert
// and exception page record into its dialog's features, added to the list as the dialog's OK
// would add it.
#include "ticket/ticket_loader_special_pages.h"

#include <cstdlib>

#include "core/entry_points.h"
#include "ticket/ticket_loader.h"

namespace plugin::loader {
namespace {

// The media value that sets a cover's or insert's inserter feature to 1; any other media value is
// passed over.
constexpr const char* kPostFuserInserter = "post-fuser-inserter";

// The features one kind of special page keeps its paper in.
struct MediaFeatures {
  const char* size;
  const char* type;
  const char* orderCount;
  const char* color;
};

constexpr MediaFeatures kFrontCoverMedia = {"CFSize", "CFType", "CFNumberInSequence", "CFColor"};
constexpr MediaFeatures kBackCoverMedia = {"CBSize", "CBType", "CBNumberInSequence", "CBColor"};
constexpr MediaFeatures kInsertMedia = {"InsertSize", "InsertType", "InsertNumberInSequence",
                                        "InsertColor"};
constexpr MediaFeatures kExceptionMedia = {"ExceptionSize", "ExceptionType",
                                           "ExceptionNumberInSequence", "ExceptionColor"};

// The paper indexes a cover was loaded with, to tell covers alike from covers of their own.
struct CoverIndexes {
  // A field stays 0 when the ticket omits or fails to match that attribute, so two covers that
  // both lack a member still compare equal.
  int size = 0;
  int type = 0;
  int color = 0;
  int printing = 0;
  bool operator==(const CoverIndexes&) const = default;
};

// Routes each known member of a media collection to its feature and skips unknown members. A
// negative index from SelectByKeyword is never remembered. The order count goes through atoi, so
// non-numeric text sets 0. Inserts and exceptions pass a null remembered, so nothing is kept for
// them.
void LoadMediaCollection(const XMLNode* media, const MediaFeatures& features,
                         CoverIndexes* remembered) {
  for (XMLNode* child = FirstChild(media); child; child = NextSibling(child)) {
    const std::string name = NameOf(child);
    const std::string value = ValueOf(child);
    int index = -1;
    if (name == "media-size-name") {
      index = SelectByKeyword(features.size, value);
      if (remembered && index >= 0) remembered->size = index;
    } else if (name == "media-type") {
      index = SelectByKeyword(features.type, value);
      if (remembered && index >= 0) remembered->type = index;
    } else if (name == "media-order-count") {
      SetInt(features.orderCount, std::atoi(value.c_str()));
    } else if (name == "media-color") {
      index = SelectByKeyword(features.color, value);
      if (remembered && index >= 0) remembered->color = index;
    }
  }
}

// One cover side: its ticket attribute and the features that take its paper, its printing and its
// inserter flag.
struct CoverSide {
  const char* attribute;
  MediaFeatures media;
  const char* printing;
  const char* inserter;
};

// The cover-type keyword selects into the printing feature, and the last feature is set to 1 by a
// post-fuser-inserter media value.
constexpr CoverSide kFront = {"cover-front", kFrontCoverMedia, "CFPrinting", "CFPPI"};
constexpr CoverSide kBack = {"cover-back", kBackCoverMedia, "CBPrinting", "CBPPI"};

// One cover; false when the ticket has none on that side.
bool LoadCover(const CoverSide& side, CoverIndexes& indexes) {
  XMLNode* cover = Find(side.attribute);
  if (!cover) return false;
  for (XMLNode* child = FirstChild(cover); child; child = NextSibling(child)) {
    const std::string name = NameOf(child);
    if (name == "media-col") {
      LoadMediaCollection(child, side.media, &indexes);
    } else if (name == "cover-type") {
      const int index = SelectByKeyword(side.printing, ValueOf(child));
      if (index >= 0) indexes.printing = index;
    } else if (name == "media" && ValueOf(child) == kPostFuserInserter) {
      SetInt(side.inserter, 1);
    }
  }
  // True even when the cover has no children, so an empty cover still counts as present.
  return true;
}

// The features an insert or exception record is made from.
constexpr const char* kInsertFeatures[] = {
    "InsertSize", "InsertType",    "InsertNumberInSequence", "InsertColor",
    "InsertPPI",  "InsertedPages", "AddInsertOptions",       "InsertQuantity"};
constexpr const char* kExceptionFeatures[] = {
    "ExceptionSize",  "ExceptionType",       "ExceptionNumberInSequence",
    "ExceptionColor", "ExceptionPageRanges", "ExceptionDuplex"};

// The image shift of exception pages, by attribute: one shift for every exception record.
constexpr const char* kExceptionShifts[][2] = {{"x-side1-image-shift", "ExcepSide1XDim"},
                                               {"y-side1-image-shift", "ExcepSide1YDim"},
                                               {"x-side2-image-shift", "ExcepSide2XDim"},
                                               {"y-side2-image-shift", "ExcepSide2YDim"}};

// Held in a function-local static so the values saved by PrepareSpecialPages outlive that call and
// reach the later load calls.
struct SpecialPagesDefaults {
  std::vector<SavedValue> insert;
  std::vector<SavedValue> exception;
};

SpecialPagesDefaults& Defaults() {
  static SpecialPagesDefaults defaults;
  return defaults;
}

}  // namespace

void PrepareSpecialPages() {
  // A second call overwrites the earlier saved values with the features' current ones.
  Defaults().insert = SaveValues(kInsertFeatures);
  Defaults().exception = SaveValues(kExceptionFeatures);
}

void LoadCovers() {
  CoverIndexes front, back;
  const bool hasFront = LoadCover(kFront, front);
  const bool hasBack = LoadCover(kBack, back);
  int covers = 0;
  // The codes are 0 for no cover, 1 for front only, 2 for back only, and 3 for both covers with
  // equal size, type, color and printing indexes. Otherwise the code is 4. For example, covers
  // alike except for the back's type give 4. Order count and inserter are not part of this
  // comparison.
  if (hasFront && hasBack) {
    covers = front == back ? 3 : 4;
  } else if (hasFront) {
    covers = 1;
  } else if (hasBack) {
    covers = 2;
  }
  SetInt("CoverOptions", covers);
}

void LoadInserts() {
  for (XMLNode* value = FirstChild(Find("insert-sheet")); value; value = NextSibling(value)) {
    // Only children named "value" are records. Restoring the saved values first keeps one record's
    // settings from carrying into the next.
    if (NameOf(value) != "value") continue;
    RestoreValues(Defaults().insert);
    for (XMLNode* child = FirstChild(value); child; child = NextSibling(child)) {
      const std::string name = NameOf(child);
      const std::string text = ValueOf(child);
      if (name == "media-col") {
        LoadMediaCollection(child, kInsertMedia, nullptr);
      } else if (name == "insert-after-page-number") {
        // Page "0" means before the first page, which clears the page list and sets option 0. "5"
        // sets InsertedPages to "5" and option 1.
        const bool beforeFirstPage = text == "0";
        SetText("InsertedPages", beforeFirstPage ? "" : text);
        SetInt("AddInsertOptions", beforeFirstPage ? 0 : 1);
      } else if (name == "insert-count") {
        SetInt("InsertQuantity", std::atoi(text.c_str()));
      } else if (name == "media" && text == kPostFuserInserter) {
        SetInt("InsertPPI", 1);
      }
    }
    // Adds the record from the features set above, so it must follow the whole child walk.
    SPAddInsertsOK();
  }
}

void LoadExceptions() {
  for (XMLNode* value = FirstChild(Find("page-overrides")); value; value = NextSibling(value)) {
    if (NameOf(value) != "value") continue;
    RestoreValues(Defaults().exception);
    for (XMLNode* child = FirstChild(value); child; child = NextSibling(child)) {
      const std::string name = NameOf(child);
      if (name == "media-col") {
        LoadMediaCollection(child, kExceptionMedia, nullptr);
      } else if (name == "pages") {
        // Only the first range of pages is read. Bounds 3 and 3 give "3", and bounds 3 and 7 give
        // "3-7".
        XMLNode* range = FirstChild(child);
        const std::string lower = ValueOf(Member(range, "lower-bound"));
        const std::string upper = ValueOf(Member(range, "upper-bound"));
        SetText("ExceptionPageRanges", lower == upper ? lower : lower + "-" + upper);
      } else if (name == "sides") {
        // The returned index is not checked here.
        SelectByKeyword("ExceptionDuplex", ValueOf(child));
      } else {
        // Any other member is matched against the four image-shift attributes. Names matching none
        // are ignored, and matched values are parsed with atoi.
        for (const auto& [attribute, feature] : kExceptionShifts) {
          if (name == attribute) SetInt(feature, std::atoi(ValueOf(child).c_str()));
        }
      }
    }
    // Called once per record after its children are applied, just as LoadInserts does for inserts.
    SPAddExceptionsOK();
  }
}

}  // namespace plugin::loader
