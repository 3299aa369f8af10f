// The batch-recording page: its numbers checked whole and within their ranges before
// anything is stored, the stored values shown within them, and its place in the
// astronomy edition's preferences sheet.
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <memory>

#include "batch_record_page.h"
#include "foundation/profile_store.h"
#include "foundation/test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Each test gets its own in-memory profile and message sink; pages made by Page() work on that
// profile, so Stored() sees what they write.
class BatchRecordPageTest : public testing::Test {
 protected:
  std::unique_ptr<CBatchRecordDlg> Page() {
    auto page = std::make_unique<CBatchRecordDlg>(profile);
    page->show();
    return page;
  }
  // The fallback -77 lies outside both ranges, so a value that was never written cannot pass for a
  // stored one.
  int Stored(const char* value) const { return profile.GetProfileInt("BatchRecord", value, -77); }

  MemoryProfileStore profile;
  RecordingMessageSink boxes;
};

// Pulls stored values into range instead of refusing them. A stored -5 read as an unsigned 32-bit
// number is 4294967291, which is cut to 10000, while a stored 1 is raised to 2.
TEST_F(BatchRecordPageTest, OpensWithTheStoredValuesWithinTheirRanges) {
  struct Case {
    int number, interval;
    const char* shownNumber;
    const char* shownInterval;
  };
  const Case cases[] = {
      {50000, 7, "10000", "7"},     // more videos than a batch makes
      {1, 36000, "2", "36000"},     // fewer than two
      {-5, -1, "10000", "36000"},   // negative values read as large ones
      {300, 36001, "300", "36000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    profile.WriteProfileInt("BatchRecord", "Number", c.number);
    profile.WriteProfileInt("BatchRecord", "Inteval", c.interval);
    // The constructor reads the profile, so each case needs a new page made after its values are
    // written.
    auto page = Page();
    EXPECT_EQ(page->Count()->text(), QString::fromLatin1(c.shownNumber));
    EXPECT_EQ(page->Interval()->text(), QString::fromLatin1(c.shownInterval));
  }
  // Nothing stored: ten videos, ten seconds apart; the spins keep to the ranges.
  MemoryProfileStore empty;
  // Uses its own empty store because the loop above has left values in the shared one.
  CBatchRecordDlg fresh(empty);
  EXPECT_EQ(fresh.Count()->text(), QStringLiteral("10"));
  EXPECT_EQ(fresh.Interval()->text(), QStringLiteral("10"));
  EXPECT_EQ(fresh.CountSpin()->minimum(), 2);
  EXPECT_EQ(fresh.CountSpin()->maximum(), 10000);
  EXPECT_EQ(fresh.IntervalSpin()->minimum(), 0);
  EXPECT_EQ(fresh.IntervalSpin()->maximum(), 36000);
}

// Unlike opening, applying does not clamp: 10001 is refused and not stored as 10000. The limits
// themselves, 2 and 10000 for the count and 0 and 36000 for the interval, are accepted.
TEST_F(BatchRecordPageTest, ApplyStoresOnlyNumbersWithinTheirRanges) {
  struct Case {
    const char* number;
    const char* interval;
    const char* refusal;  // null: both stored
    bool onNumber;        // the refused edit
  };
  const Case cases[] = {
      {"1", "10", "ids_outofrange", true},
      {"2", "10", nullptr, false},
      {"10000", "10", nullptr, false},
      {"10001", "10", "ids_outofrange", true},
      {"", "10", "ids_integerinvalid", true},
      {"12a", "10", "ids_integerinvalid", true},
      {"4294967298", "10", "ids_outofrange", true},  // would wrap to 2 in 32 bits
      {" 25 ", "0", nullptr, false},
      {"25", "36000", nullptr, false},
      {"25", "36001", "ids_outofrange", false},
      {"25", "4294967298", "ids_outofrange", false},
      {"25", "", "ids_integerinvalid", false},
      // The count is checked first.
      {"1", "x", "ids_outofrange", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " / " + c.interval);
    // No case types 300 or 60, so finding them afterwards shows that a refused apply wrote neither
    // value.
    profile.WriteProfileInt("BatchRecord", "Number", 300);
    profile.WriteProfileInt("BatchRecord", "Inteval", 60);
    // The sink is shared by all cases, so messages of the previous one must go before this one is
    // judged.
    boxes.texts.clear();
    auto page = Page();
    page->Count()->setText(QString::fromLatin1(c.number));
    page->Interval()->setText(QString::fromLatin1(c.interval));
    const bool applied = page->OnApply();
    if (c.refusal == nullptr) {
      EXPECT_TRUE(applied);
      EXPECT_TRUE(boxes.texts.isEmpty());
      // The case " 25 " is stored as 25: blanks around a number are accepted.
      EXPECT_EQ(Stored("Number"), QString::fromLatin1(c.number).trimmed().toInt());
      EXPECT_EQ(Stored("Inteval"), QString::fromLatin1(c.interval).toInt());
    } else {
      EXPECT_FALSE(applied);
      // Comparing the whole list also proves that one message is shown, even for "1" with "x",
      // where both fields are bad.
      EXPECT_EQ(boxes.texts, QStringList{xlate_qstring(c.refusal)});
      EXPECT_EQ(page->focusWidget(), c.onNumber ? page->Count() : page->Interval());
      EXPECT_EQ(Stored("Number"), 300) << "nothing written";
      EXPECT_EQ(Stored("Inteval"), 60);
    }
  }
}

// Follows the page through the registry into a real sheet: built by the factory, marked as
// modified by an edit, and stored by the sheet's own apply.
TEST_F(BatchRecordPageTest, TheAstronomySheetShowsThePageAndAppliesIt) {
  PageRegistry registry;
  AddBatchRecordPage(registry, profile);
  CPreferencesSheet sheet(nullptr, Edition::kAstronomy, registry, 0);
  const int index = PreferencesPageIndex(Edition::kAstronomy, PrefsPage::BatchRecord);
  ASSERT_GE(index, 0);
  auto* page = qobject_cast<CBatchRecordDlg*>(sheet.Page(index));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(sheet.PageTitle(index), xlate_qstring("ids_batchrecord"));
  // Still disabled after the page has filled its edits, which holds because Modified is connected
  // after the first texts are set.
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
  page->Count()->setText(QStringLiteral("40"));
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled()) << "a changed number marks the page modified";
  page->Interval()->setText(QStringLiteral("120"));
  EXPECT_TRUE(sheet.ApplyAll());
  EXPECT_EQ(Stored("Number"), 40);
  EXPECT_EQ(Stored("Inteval"), 120);
}

}  // namespace
}  // namespace kestrix
