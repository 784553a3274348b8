// The cover, insert and exception dialogs and the list's buttons: records added, edited and
// deleted, the order of the list, the limits and the pop-ups of refused texts.
#include <string>
#include <vector>

#include "specialpages/special_pages_list.h"
#include "tests/specialpages/special_pages_fixture.h"

namespace {

using special_testing::SpecialPagesTest;
using testing_support::LogEntry;

using Lines = std::vector<std::string>;

// Records are added out of order, and the list comes back sorted. Front cover first, then the two
// Before Page 1 inserts, then exceptions and inserts by first page with "Exception 5-7" ahead of
// "Insert 5", and the back cover last.
TEST_F(SpecialPagesTest, TheListKeepsCoversInsertsAndExceptionsInPageOrder) {
  AddInserts("5");
  AddExceptions("5-7");
  AddExceptions("2");
  AddCovers("CoversBothOwn");
  AddInserts("Before Page 1", 2);
  AddInserts("Before Page 1", 3);
  EXPECT_EQ((Lines{"Front Cover", "Insert Before Page 1", "Insert Before Page 1", "Exception 2",
                   "Exception 5-7", "Insert 5", "Back Cover"}),
            Records());
  // Records that compare alike keep the order they were added in.
  EXPECT_EQ("2", RecordField(1, "SpecialPagesListBoxInsertQuantity"));
  // The second Before Page 1 insert, added with quantity 3, stays behind the first at index 2.
  EXPECT_EQ("3", RecordField(2, "SpecialPagesListBoxInsertQuantity"));
  // Counts records, not copies: "5" plus two Before Page 1 inserts gives 3.
  EXPECT_EQ(3, IntValue("NumInserts"));
  // The range "5-7" is one record, so "5-7" and "2" count 2.
  EXPECT_EQ(2, IntValue("NumExceptions"));
}

// Each case asks whether record A belongs after record B. Equal covers and equal Before Page 1
// inserts answer true, so a new one goes behind its equals. Two inserts at the same numbered page
// answer false. An exception at a page comes before an insert at that page. An exception range is
// placed by its first page, so 10-12 follows 9.
TEST_F(SpecialPagesTest, TheOrderIsNotStrictForCoversAndBeforePageOne) {
  using plugin::special::BelongsAfter;
  // The type and page text of records A and B, and the expected answer.
  struct Case {
    const char* typeA;
    const char* pagesA;
    const char* typeB;
    const char* pagesB;
    bool after;
  };
  const Case cases[] = {
      {"Front Cover", "", "Front Cover", "", true},  // an equal is "after" its equal
      {"Back Cover", "", "Back Cover", "", true},
      {"Insert", "Before Page 1", "Insert", "Before Page 1", true},
      {"Front Cover", "", "Insert", "Before Page 1", false},
      {"Insert", "Before Page 1", "Front Cover", "", true},
      {"Exception", "1", "Insert", "Before Page 1", true},
      {"Insert", "Before Page 1", "Exception", "1", false},
      {"Insert", "3", "Exception", "3", true},
      {"Exception", "3", "Insert", "3", false},
      {"Exception", "10-12", "Insert", "9", true},
      {"Insert", "9", "Exception", "10-12", false},
      {"Insert", "3", "Insert", "3", false},
      {"Insert", "3", "Back Cover", "", false},
  };
  // The streamed text names the failing pair, since the table has no case labels.
  for (const Case& c : cases)
    EXPECT_EQ(c.after, BelongsAfter(c.typeA, c.pagesA, c.typeB, c.pagesB))
        << c.typeA << " " << c.pagesA << " after " << c.typeB << " " << c.pagesB;
}

// "2, 4" with quantity 3 makes one record per listed page, each carrying the whole quantity 3. So
// NumInserts is 2, not 6.
TEST_F(SpecialPagesTest, AnInsertRecordStandsForOnePositionWithTheFullQuantity) {
  AddInserts("2, 4", 3);
  EXPECT_EQ((Lines{"Insert 2", "Insert 4"}), Records());
  EXPECT_EQ(2, IntValue("NumInserts"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ("3", RecordField(i, "SpecialPagesListBoxInsertQuantity"));
    EXPECT_EQ("Insert", RecordField(i, "SpecialPagesListBoxType"));
    EXPECT_EQ("After Pages", RecordField(i, "SpecialPagesListBoxInsertOption"));
    // PPI "0" when no inserter was chosen in the dialog.
    EXPECT_EQ("0", RecordField(i, "SpecialPagesListBoxPPI"));
    // With no size, color or type chosen, the description falls back to "Use Job Setting".
    EXPECT_EQ("Quantity [3];  Use Job Setting", RecordField(i, "SpecialPagesListBoxDescription"));
  }
  // A successful OK closes the dialog.
  EXPECT_FALSE(Visible("SP Add Insert Dialog"));
  // Delete All becomes available once the list holds a record.
  EXPECT_TRUE(Sensitive("Special Pages Delete All Button"));
}

// The description texts come from translated option names, which is why the fixture binds the
// translator in SetUp.
TEST_F(SpecialPagesTest, ListTextsNameThePaperTheInserterAndTheSides) {
  Press("Add Inserts TBItem");
  Set("InsertedPages", "1");
  Set("InsertSize", "iso-a4");
  Set("InsertType", "pre-cut-tab");
  Set("InsertColor", "blue");
  Press("SPAddInsertsOkButton");
  EXPECT_EQ("Quantity [1];  Size:A4 (210 x 297 mm), Color:Blue, Type:Pre-Cut Tab",
            RecordField(0, "SpecialPagesListBoxDescription"));

  Press("Add Inserts TBItem");
  Set("InsertedPages", "2");
  Set("InsertSize", "iso-a4");
  Set("InsertPPI", "PostFuserInserter");
  Press("SPAddInsertsOkButton");
  // With the post-fuser inserter, the paper choices are left out. The description names only the
  // inserter, and PaperSize stays empty even though InsertSize was set to iso-a4.
  EXPECT_EQ("Quantity [1];  Post-Fuser Inserter", RecordField(1, "SpecialPagesListBoxDescription"));
  EXPECT_EQ("1", RecordField(1, "SpecialPagesListBoxPPI"));
  EXPECT_EQ("", RecordField(1, "SpecialPagesListBoxPaperSize"));

  Press("Add Exceptions TBItem");
  Set("ExceptionPageRanges", "3-4");
  Set("ExceptionDuplex", "ExceptionOneSided");
  Set("ExceptionType", "cardstock");
  Press("SPAddExceptionOkButton");
  EXPECT_EQ("Exception 1-Sided;  Type:Heavyweight 3 (221-256 g/m²)",
            RecordField(2, "SpecialPagesListBoxDescription"));
  // A one-sided exception stores "1" in its duplex field.
  EXPECT_EQ("1", RecordField(2, "SpecialPagesListBoxExceptionDuplex"));

  // The cover fields are set and OK is pressed without opening the dialog through the toolbar.
  Set("CFPrinting", "CoverPrintFront");
  Set("CFSize", "na-letter");
  Set("CFColor", "yellow");
  Set("CoverOptions", "CoversFront");
  Press("Add Cover Special Pages Dialog OK PushButton");
  // The front cover sorts to index 0, ahead of the two inserts added earlier.
  EXPECT_EQ("Print on Front;  Size: Letter (8.5 x 11 in), Color: Yellow",
            RecordField(0, "SpecialPagesListBoxDescription"));
  EXPECT_EQ("Front", RecordField(0, "SpecialPagesListBoxPageValues"));
}

// A refused text shows its pop-up and leaves the dialog open with the text and the list as
// they were.
TEST_F(SpecialPagesTest, RefusedPageTextsShowTheirPopup) {
  // logsLimit marks the case whose parse also writes the entry-limit log line.
  struct Case {
    const char* text;
    const char* caption;
    const char* message;
    bool logsLimit;
  };
  // "4294967297" is 2^32 + 1 and is still refused as over 65000. "1-251" expands to 251 page
  // entries, past the parser's entry limit.
  const Case cases[] = {
      {"0", "Page Range Error", "The minimum page number allowed is 1.", false},
      {"4-", "Page Range Error", "The minimum page number allowed is 1.", false},
      {"5-3", "Invalid Ranges",
       "Please enter page ranges whose first page is not greater than their last page, for "
       "example 3-5.",
       false},
      {"65001", "Page Number Limit",
       "Please enter page number(s) that are less than or equal to 65000", false},
      {"4294967297", "Page Number Limit",
       "Please enter page number(s) that are less than or equal to 65000", false},
      {"1-251", "Special Page Limit", "You have reached the limit of special page entries.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Press("Add Inserts TBItem");
    Set("InsertedPages", c.text);
    // The pop-ups and log are read and discarded here, so the checks below see only what the OK
    // press adds.
    Popups();
    Log();
    Press("SPAddInsertsOkButton");
    const std::vector<host::PopupRecord> popups = Popups();
    // ASSERT rather than EXPECT, so popups[0] is not read when no pop-up came.
    ASSERT_EQ(1u, popups.size());
    EXPECT_EQ("Warning", popups[0].kind);
    EXPECT_EQ(c.caption, popups[0].caption);
    EXPECT_EQ(c.message, popups[0].message);
    // Only the entry-limit case writes a log line; the other refusals only show their pop-up.
    EXPECT_EQ(c.logsLimit ? Lines{LogEntry(2, "ProductPlugin",
                                           "parsePages() - Page array entry limit reached")}
                          : Lines{},
              Log());
    // A refusal leaves the dialog open with the typed text, and the list and its counter
    // untouched.
    EXPECT_TRUE(Visible("SP Add Insert Dialog"));
    EXPECT_EQ(c.text, TextValue("InsertedPages"));
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(0, IntValue("NumInserts"));
    // Cancel closes the dialog so the next case opens it afresh.
    Press("SP Add Insert Dialog Cancel PushButton");
  }
}

// With 249 inserts listed, 2 more would make 251 and are refused. Replacing one record with two
// makes 250, which is accepted.
TEST_F(SpecialPagesTest, AFullListRefusesMoreInsertsButAllowsEditingOne) {
  AddInserts("1-249");
  ASSERT_EQ(249u, Records().size());
  // Read and discarded so the later Log() holds only the refusal.
  Log();
  AddInserts("1-2");
  const std::vector<host::PopupRecord> popups = Popups();
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("Error", popups[0].kind);
  EXPECT_EQ("Special Page Limit", popups[0].caption);
  EXPECT_EQ("You have reached the limit of special page entries.", popups[0].message);
  // This refusal is logged by the OK handler, not by the page parser as in the previous test.
  EXPECT_EQ((Lines{LogEntry(2, "ProductPlugin", "SPAddInsertsOK() - Insert record limit reached")}),
            Log());
  // The refused OK adds neither record.
  EXPECT_EQ(249u, Records().size());
  EXPECT_EQ(249, IntValue("NumInserts"));
  EXPECT_TRUE(Visible("SP Add Insert Dialog"));
  Press("SP Add Insert Dialog Cancel PushButton");

  // Editing record 10 ("Insert 11") into two positions: the edited record does not count.
  Select(10);
  Press("Special Pages Edit Button");
  // Edit fills the dialog from the selected record and retitles it "Edit Inserts".
  EXPECT_EQ("11", TextValue("InsertedPages"));
  EXPECT_EQ("Edit Inserts", TextValue("SP Add Insert Dialog"));
  Set("InsertedPages", "1-2");
  Press("SPAddInsertsOkButton");
  EXPECT_TRUE(Popups().empty());
  // 249 - 1 + 2 = 250.
  EXPECT_EQ(250u, Records().size());
  EXPECT_EQ(250, IntValue("NumInserts"));
  // The list now starts I1, I1, I2, I2, I3..., so I10 lands at 11. I11 is gone, leaving I12 at 12.
  EXPECT_EQ("Insert 1", Records()[0]);
  EXPECT_EQ("Insert 1", Records()[1]);
  EXPECT_EQ("Insert 10", Records()[11]);
  EXPECT_EQ("Insert 12", Records()[12]);
}

// Edit prefills the after-pages option (1) and quantity 2. Changing to Before Page 1 replaces that
// one record instead of adding a third.
TEST_F(SpecialPagesTest, EditingAnInsertReplacesItsOneRecord) {
  AddInserts("5", 2);
  AddInserts("8");
  Select(0);
  Press("Special Pages Edit Button");
  EXPECT_EQ(1, IntValue("AddInsertOptions"));
  EXPECT_EQ(2, IntValue("InsertQuantity"));
  Set("AddInsertOptions", "InsertBeforeFirstPage");
  Press("SPAddInsertsOkButton");
  EXPECT_EQ((Lines{"Insert Before Page 1", "Insert 8"}), Records());
  EXPECT_EQ(2, IntValue("NumInserts"));
  // After the edit no record is in focus.
  EXPECT_EQ(-1, IntValue("SpecialPagesListBoxDataGroup", "RecordInFocus"));
}

// "1-3" and "4-6" touch, so they merge into 1-6 while 9 stays apart. With 7 instead of 9, all
// three join as 1-7.
TEST_F(SpecialPagesTest, ExceptionRangesMergeAndMustNotShareAPage) {
  AddExceptions("9, 1-3, 4-6");
  EXPECT_EQ((Lines{"Exception 1-6", "Exception 9"}), Records());
  EXPECT_EQ(2, IntValue("NumExceptions"));
  Press("Special Pages Delete All Button");
  AddExceptions("7, 1-3, 4-6");
  EXPECT_EQ((Lines{"Exception 1-7"}), Records());

  struct Case {
    const char* existing;
    const char* added;
  };
  // Each added text shares at least one page with the existing record: 3 in 2-4, 5 in 1-10, 7 in
  // 1-7.
  for (const Case& c : {Case{"3", "2-4"}, Case{"5", "1-10"}, Case{"1-7", "7"}}) {
    SCOPED_TRACE(std::string(c.existing) + " then " + c.added);
    Press("Special Pages Delete All Button");
    AddExceptions(c.existing);
    Press("Add Exceptions TBItem");
    Set("ExceptionPageRanges", c.added);
    Popups();
    Log();
    Press("SPAddExceptionOkButton");
    const std::vector<host::PopupRecord> popups = Popups();
    ASSERT_EQ(1u, popups.size());
    // Both the pop-up's kind and its caption are "Error".
    EXPECT_EQ("Error", popups[0].kind);
    EXPECT_EQ("Error", popups[0].caption);
    EXPECT_EQ("The pages specified conflict with one or more existing exception pages.",
              popups[0].message);
    EXPECT_EQ(
        (Lines{LogEntry(2, "ProductPlugin", "User entered overlapping exception page range")}),
        Log());
    EXPECT_TRUE(Visible("SP Add Exception Dialog"));
    EXPECT_EQ(c.added, TextValue("ExceptionPageRanges"));
    // The list keeps only the existing exception.
    EXPECT_EQ((Lines{std::string("Exception ") + c.existing}), Records());
    Press("SP Add Exception Dialog Cancel PushButton");
  }
}

// The record being edited (5-8) is left out of the overlap check, so 5-9 is accepted. It replaces
// that record, keeping the count at 3.
TEST_F(SpecialPagesTest, EditingAnExceptionIsNoConflictWithItsOldRecord) {
  AddExceptions("1-2");
  AddInserts("3");
  AddExceptions("5-8");
  AddExceptions("12");
  Select(2);
  Press("Special Pages Edit Button");
  EXPECT_EQ("5-8", TextValue("ExceptionPageRanges"));
  Set("ExceptionPageRanges", "5-9");
  Press("SPAddExceptionOkButton");
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ((Lines{"Exception 1-2", "Insert 3", "Exception 5-9", "Exception 12"}), Records());
  EXPECT_EQ(3, IntValue("NumExceptions"));
}

// The test shows CoverOptions values 0 for none, 1 for front only, and 2 for back only. Add Covers
// is disabled while any cover is listed.
TEST_F(SpecialPagesTest, DeletingCoversUpdatesTheCoverOption) {
  AddCovers("CoversBothOwn");
  EXPECT_FALSE(Sensitive("Add Covers TBItem"));
  Select(0);
  Press("Special Pages Delete Button");
  EXPECT_EQ(2, IntValue("CoverOptions"));
  EXPECT_EQ((Lines{"Back Cover"}), Records());
  // Delete leaves no selection, so Edit is disabled.
  EXPECT_FALSE(Sensitive("Special Pages Edit Button"));
  Select(0);
  Press("Special Pages Delete Button");
  EXPECT_EQ(0, IntValue("CoverOptions"));
  EXPECT_TRUE(Sensitive("Add Covers TBItem"));
  // The list is empty again, so Delete All is disabled.
  EXPECT_FALSE(Sensitive("Special Pages Delete All Button"));

  AddCovers("CoversBothAlike");
  // CoversBothAlike also lists front then back; index 1 is the back cover.
  Select(1);
  Press("Special Pages Delete Button");
  EXPECT_EQ(1, IntValue("CoverOptions"));
  EXPECT_EQ((Lines{"Front Cover"}), Records());
}

// Delete All zeroes the two counters and the cover option along with the records.
TEST_F(SpecialPagesTest, DeleteAllEmptiesTheListAndItsCounters) {
  AddCovers("CoversFront");
  AddInserts("2");
  AddExceptions("4");
  Press("Special Pages Delete All Button");
  EXPECT_TRUE(Records().empty());
  for (const char* counter : {"NumInserts", "NumExceptions", "CoverOptions"})
    EXPECT_EQ(0, IntValue(counter)) << counter;
  EXPECT_TRUE(Sensitive("Add Covers TBItem"));
  EXPECT_FALSE(Sensitive("Special Pages Delete All Button"));
}

TEST_F(SpecialPagesTest, AddingCoversWhenCoversAreListedReplacesThem) {
  // CoverOptions 4 lists both covers. A second OK with covers already listed replaces them,
  // leaving two records rather than four.
  ASSERT_TRUE(SetFeatureIntValue("CoverOptions", "CurrentIntValue", 4));
  SPAddCoverDialogOK();
  SPAddCoverDialogOK();
  EXPECT_EQ((Lines{"Front Cover", "Back Cover"}), Records());
  ASSERT_TRUE(SetFeatureIntValue("CoverOptions", "CurrentIntValue", 2));
  // Back only replaces the pair.
  SPAddCoverDialogOK();
  EXPECT_EQ((Lines{"Back Cover"}), Records());
  ASSERT_TRUE(SetFeatureIntValue("CoverOptions", "CurrentIntValue", 0));
  // None removes the listed covers and enables Add Covers again.
  SPAddCoverDialogOK();
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(Sensitive("Add Covers TBItem"));
}

// The start-up refresh replaces each insert and exception record through its dialog's OK; the
// first OK afterwards (the ticket loader calls it without opening the dialog) adds.
TEST_F(SpecialPagesTest, TheStartUpRefreshLeavesNoEditInProgress) {
  AddInserts("4", 2);
  AddExceptions("6-7");
  AddCovers("CoversBack");
  Select(0);
  // Record 0 is selected when the refresh runs. Afterwards the records and their quantity are the
  // same, and each counter is 1, not doubled.
  plugin::special::RefreshRecords();
  EXPECT_EQ((Lines{"Insert 4", "Exception 6-7", "Back Cover"}), Records());
  EXPECT_EQ("2", RecordField(0, "SpecialPagesListBoxInsertQuantity"));
  EXPECT_EQ(1, IntValue("NumInserts"));
  EXPECT_EQ(1, IntValue("NumExceptions"));

  // A record the user selects afterwards is not taken for one being edited.
  Select(0);
  // The fields are set directly and the OK handler is called, as the ticket loader does. It adds
  // "Insert 9" instead of replacing the selected record 0.
  ASSERT_TRUE(SetFeatureTextValue("InsertedPages", "CurrentTextValue", "9"));
  ASSERT_TRUE(SetFeatureIntValue("AddInsertOptions", "CurrentIntValue", 1));
  SPAddInsertsOK();
  EXPECT_EQ((Lines{"Insert 4", "Exception 6-7", "Insert 9", "Back Cover"}), Records());
}

TEST_F(SpecialPagesTest, OkButtonsFollowTheTypedText) {
  Press("Add Inserts TBItem");
  // With an empty text OK is disabled.
  EXPECT_FALSE(Sensitive("SPAddInsertsOkButton"));
  Set("InsertedPages", "abc");
  // "abc" has no digit and keeps OK disabled. "a3" enables it, so the full check is left to OK.
  EXPECT_FALSE(Sensitive("SPAddInsertsOkButton"));
  Set("InsertedPages", "a3");
  EXPECT_TRUE(Sensitive("SPAddInsertsOkButton"));
  Set("AddInsertOptions", "InsertBeforeFirstPage");
  EXPECT_TRUE(Sensitive("SPAddInsertsOkButton"));
  // Before First Page needs no pages: OK stays enabled while the pages field is disabled and
  // cleared.
  EXPECT_FALSE(Sensitive("InsertedPages"));
  EXPECT_EQ("", TextValue("InsertedPages"));

  Press("Add Exceptions TBItem");
  // Opened from the toolbar, the dialog is titled "Add Exceptions", not "Edit".
  EXPECT_EQ("Add Exceptions", TextValue("SP Add Exception Dialog"));
  EXPECT_TRUE(Visible("SP Add Exception Dialog"));
  EXPECT_FALSE(Sensitive("SPAddExceptionOkButton"));
  Set("ExceptionPageRanges", " - ");
  // " - " holds no page number, so OK stays disabled.
  EXPECT_FALSE(Sensitive("SPAddExceptionOkButton"));
  Set("ExceptionPageRanges", "3-5");
  EXPECT_TRUE(Sensitive("SPAddExceptionOkButton"));
}

// Cancel returns the cover option and the cover PPI to their values before the dialog opened, and
// adds no record.
TEST_F(SpecialPagesTest, CancelPutsTheCoverSettingsBackAndAddsNothing) {
  Press("Add Covers TBItem");
  EXPECT_EQ("Add Covers", TextValue("Add Cover Special Pages Dialog"));
  Set("CoverOptions", "CoversBothOwn");
  Set("CFPPI", "PostFuserInserter");
  Press("Add Cover Special Pages Dialog Cancel PushButton");
  EXPECT_FALSE(Visible("Add Cover Special Pages Dialog"));
  EXPECT_EQ(0, IntValue("CoverOptions"));
  EXPECT_EQ(0, IntValue("CFPPI"));
  EXPECT_TRUE(Records().empty());
}

TEST_F(SpecialPagesTest, AMissingListIsLoggedAndChangesNothing) {
  std::string error;
  std::string text = testing_support::ReadFile(testing_support::DataPath("TessalyR4410.xml"));
  const std::size_t begin = text.find("<group name=\"SpecialPagesListBoxDataGroup\"");
  // 8 is the length of "</group>", so the whole list group is cut from the description.
  const std::size_t end = text.find("</group>", begin) + 8;
  text.erase(begin, end - begin);
  ASSERT_TRUE(host::LoadDescriptionText(text, error)) << error;
  ASSERT_TRUE(SetFeatureTextValue("InsertedPages", "CurrentTextValue", "3"));
  // Each handler logs that the list group is missing and returns. The counter stays 0 even though
  // InsertedPages holds "3".
  SPAddInsertsOK();
  SPAddExceptionsOK();
  SPAddCoverDialogOK();
  SPListEdit();
  EXPECT_EQ(
      (Lines{LogEntry(2, "ProductPlugin",
                      "SPAddInsertsOK() - Cannot find feature SpecialPagesListBoxDataGroup"),
             LogEntry(2, "ProductPlugin",
                      "SPAddExceptionsOK() - Cannot find feature SpecialPagesListBoxDataGroup"),
             LogEntry(2, "ProductPlugin",
                      "SPAddCoverDialogOK() - Cannot find feature SpecialPagesListBoxDataGroup"),
             LogEntry(2, "ProductPlugin",
                      "SPListEdit() - Cannot find feature SpecialPagesListBoxDataGroup")}),
      Log());
  EXPECT_EQ(0, IntValue("NumInserts"));
}

}  // namespace
