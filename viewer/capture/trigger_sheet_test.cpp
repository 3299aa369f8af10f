/*
 * Checks the plain functions that choose the pages and the starting tab, then builds a real sheet
 * over an in-memory profile and confirms it without running it modally.
 */
#include "capture/trigger_sheet.h"

#include <QLabel>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "foundation/profile_store.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

TEST(TriggerSheetPages, FollowTheCamerasLinesAndCapabilities) {
  using Pages = std::vector<TriggerPage>;
  TriggerSheetContext c;
  EXPECT_EQ(TriggerSheetPages(c), (Pages{TriggerPage::kOutput, TriggerPage::kSequence}));
  c.ioLines = 4;
  EXPECT_EQ(TriggerSheetPages(c), (Pages{TriggerPage::kOutput, TriggerPage::kSequence, TriggerPage::kIoControl}));
  // Each of the three capabilities is set alone, since any one of them must be enough for the
  // advanced page. With no I/O lines, the I/O control page stays out.
  for (int which = 0; which < 3; ++which) {
    TriggerSheetContext d;
    d.mixedTrigger = which == 0;
    d.io47 = which == 1;
    d.uart = which == 2;
    EXPECT_EQ(TriggerSheetPages(d), (Pages{TriggerPage::kOutput, TriggerPage::kSequence, TriggerPage::kIoAdvanced}))
        << which;
  }
}

TEST(TriggerSheetPages, TheStartPageStaysWithinTheFirstTwo) {
  MemoryProfileStore profile;
  for (const auto& [stored, want] : {std::pair{-3, 0}, std::pair{0, 0}, std::pair{1, 1}, std::pair{7, 1}}) {
    profile.WriteProfileInt("IoControl", "Page", stored);
    EXPECT_EQ(TriggerSheetStartPage(profile), want) << stored;
  }
}

TEST(TriggerSheet, RegisteredPagesAndTheSequencePageInOrder) {
  RegisterTriggerPageBuilder(TriggerPage::kOutput, [](TriggerSheetContext&, QWidget* parent) {
    auto* page = new QLabel(parent);
    page->setWindowTitle(xlate_qstring("ids_ioctrlop"));
    return page;
  });
  MemoryProfileStore profile;
  // The stored 5 is clamped to 1, the second of the two tabs. The I/O control page is listed
  // because of the lines, but without a camera or a registered builder it yields no widget.
  profile.WriteProfileInt("IoControl", "Page", 5);
  SequencerSetup sequencer;
  TriggerSheetContext c;
  c.profile = &profile;
  c.sequencer = &sequencer;
  c.ioLines = 2;  // the I/O control page has no builder yet: left out
  CTriggerSheet sheet(c);
  EXPECT_EQ(sheet.windowTitle(), xlate_qstring("ids_options"));
  ASSERT_EQ(sheet.Tabs()->count(), 2);
  EXPECT_EQ(sheet.Tabs()->tabText(0), xlate_qstring("ids_ioctrlop"));
  EXPECT_EQ(sheet.Tabs()->tabText(1), xlate_qstring("ids_squ"));
  EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
  // The registry outlives the test, so the entry is emptied again; the sheet already built keeps
  // its label page.
  RegisterTriggerPageBuilder(TriggerPage::kOutput, nullptr);

  // OK runs the sequence page's Apply, which stores the named presets.
  auto* page = qobject_cast<CSequencePage*>(sheet.Tabs()->widget(1));
  ASSERT_NE(page, nullptr);
  // The label has no OnApply and counts as applied, so the result depends on the sequence page
  // alone.
  sheet.accept();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_TRUE(profile.GetProfileBinary("Sequencer", "save").has_value());
}

}  // namespace
}  // namespace kestrix
