// The preferences sheet: page order per edition, the navigation list's size rules,
// hosting registered pages, Apply; and the capture page's load, check and store.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_page.h"
#include "main_frame.h"
#include "preferences_sheet.h"
#include "profile_store.h"
#include "recording_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

TEST(PreferencesSheet, PagesAndTitlesInEditionOrder) {
  struct Case {
    Edition edition;
    std::vector<const char*> titles;
  };
  const Case cases[] = {
      {Edition::kStandard,
       {"Quick Save", "Quick Record", "File", "Report", "Grids", "Capture", "Metadata", "Miscellaneous"}},
      {Edition::kAstronomy,
       {"Record", "Batch Record", "Auto Capture", "File", "Target", "Grids", "Video", "Metadata",
        "Miscellaneous"}},
  };
  for (const Case& c : cases) {
    CPreferencesSheet sheet(nullptr, c.edition, {}, 0);
    ASSERT_EQ(sheet.PageCount(), int(c.titles.size()));
    for (int i = 0; i < sheet.PageCount(); ++i) {
      EXPECT_EQ(sheet.PageTitle(i), QString::fromUtf8(c.titles[i])) << i;
      EXPECT_NE(sheet.Page(i), nullptr);
    }
    EXPECT_EQ(sheet.windowTitle(), "Preferences");
  }
}

// A page missing from an edition has index -1, and no sheet is opened for it, because the
// constructor would clamp -1 to page 0. Otherwise the list row and the stacked page must agree
// from the start.
TEST(PreferencesSheet, CallersOpenOnTheirPage) {
  struct Case {
    Edition edition;
    PrefsPage page;
    int index;
  };
  // The same page moves between editions: the grid page has four pages before it in the standard
  // edition and five in the astronomy one.
  const Case cases[] = {
      {Edition::kStandard, PrefsPage::QuickSave, 0}, {Edition::kStandard, PrefsPage::Grid, 4},
      {Edition::kStandard, PrefsPage::Misc, 7},      {Edition::kAstronomy, PrefsPage::Record, 0},
      {Edition::kAstronomy, PrefsPage::Grid, 5},     {Edition::kAstronomy, PrefsPage::Misc, 8},
      {Edition::kAstronomy, PrefsPage::Capture, -1}, {Edition::kStandard, PrefsPage::Target, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreferencesPageIndex(c.edition, c.page), c.index);
    if (c.index < 0) continue;
    CPreferencesSheet sheet(nullptr, c.edition, {}, c.index);
    EXPECT_EQ(sheet.ActivePage(), c.index);
    EXPECT_EQ(sheet.Navigation()->currentRow(), c.index);
  }
}

// The width is the larger of the widest title and 64, plus 8 pixels scaled by DPI, plus a fixed
// 20. For a title of 150 at 144 DPI that is 150 + 12 + 20 = 182.
TEST(PreferencesSheet, NavigationWidthRule) {
  struct Case {
    int widest, dpi, width;
  };
  const Case cases[] = {
      {10, 96, 64 + 8 + 20},    // short titles: never narrower than 64 + margins
      {64, 96, 92},
      {150, 96, 178},
      {150, 144, 150 + 12 + 20},  // the 8 px scale with the DPI
      {0, 192, 64 + 16 + 20},
  };
  for (const Case& c : cases) EXPECT_EQ(NavigationWidth(c.widest, c.dpi), c.width) << c.widest << " " << c.dpi;

  // The sheet measures only the counted titles: the standard edition's widest is
  // "Miscellaneous" or "Quick Record", not "Metadata".
  CPreferencesSheet sheet(nullptr, Edition::kStandard, {}, 0);
  // Measured with the application font, as the sheet's constructor does; another font would give
  // other widths.
  const QFontMetrics metrics(QApplication::font());
  int widest = 0;
  for (const char* t : {"Quick Save", "Quick Record", "File", "Report", "Grids", "Capture", "Miscellaneous"})
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(t)));
  // The sheet uses the DPI of the screen, so this equality needs a test screen that reports 96.
  EXPECT_EQ(sheet.Navigation()->width(), NavigationWidth(widest, 96));
}

// Each row needs the text height plus 12. Eight rows of 14-pixel text need 8 * 26 = 208, so a list
// of 100 lacks 108, one of exactly 208 lacks nothing, and a taller list gives 0 instead of a
// negative growth.
TEST(PreferencesSheet, NavigationGrowthRule) {
  struct Case {
    int clientHeight, pages, textHeight, growth;
  };
  const Case cases[] = {
      {100, 8, 14, 8 * 26 - 100},
      {208, 8, 14, 0},
      {400, 9, 14, 0},
      {0, 9, 20, 9 * 32},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NavigationGrowth(c.clientHeight, c.pages, c.textHeight), c.growth) << c.clientHeight;
}

// A sheet shown small gets a short list; showing it makes every title row fit by
// making the sheet taller by what the list lacks, and the buttons move down by as much.
TEST(PreferencesSheet, ShortListMakesTheSheetTaller) {
  CPreferencesSheet sheet(nullptr, Edition::kAstronomy, {}, 0);
  // An explicit resize marks the widget as resized, so the sheet neither adjusts its own size nor
  // fits its largest page. The height can then change only by the growth of the list, which the
  // equalities below depend on.
  sheet.resize(500, 120);
  // Lays out the children now; before the first showing their geometry would not yet reflect the
  // new size.
  sheet.layout()->activate();
  const auto* buttons = sheet.findChild<QDialogButtonBox*>();
  const int sheetBefore = sheet.height();
  const int buttonsBefore = buttons->geometry().top();
  const int textHeight = QFontMetrics(QApplication::font()).height();
  // Predicts the growth from the list as it stands before showing, with the same inputs the sheet
  // will use.
  const int growth = NavigationGrowth(sheet.Navigation()->contentsRect().height(), sheet.PageCount(), textHeight);
  ASSERT_GT(growth, 0) << "the fixture must start with a short list";

  sheet.show();
  QApplication::processEvents();
  EXPECT_EQ(sheet.height(), sheetBefore + growth);
  EXPECT_EQ(buttons->geometry().top(), buttonsBefore + growth);
  EXPECT_GE(sheet.Navigation()->viewport()->height(), sheet.PageCount() * (textHeight + 12));
}

// With nothing lacking, the sheet returns before it sets a minimum height on the list, so that
// minimum stays 0 and neither the sheet nor its buttons move.
TEST(PreferencesSheet, TallListIsLeftAlone) {
  PageRegistry registry;
  registry[PrefsPage::Misc] = [](QWidget* parent) {
    auto* page = new QWidget(parent);
    // A tall page that is not the current one still counts in the size hint of the stack, yet it
    // fits within the height of 1000 set below.
    page->setMinimumHeight(900);
    return HostedPage{page, [] { return true; }};
  };
  CPreferencesSheet sheet(nullptr, Edition::kStandard, registry, 0);
  sheet.resize(600, 1000);
  sheet.layout()->activate();
  const auto* buttons = sheet.findChild<QDialogButtonBox*>();
  const int buttonsBefore = buttons->geometry().top();
  sheet.show();
  QApplication::processEvents();
  EXPECT_EQ(sheet.Navigation()->minimumHeight(), 0);
  EXPECT_EQ(sheet.height(), 1000);
  EXPECT_EQ(buttons->geometry().top(), buttonsBefore);
}

// Sheets shown at the size they choose themselves, as the program shows them.
TEST(PreferencesSheet, EveryTitleFitsAtTheSheetsOwnSize) {
  for (const Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    // Without a resize call the sheet takes the other path: it adjusts its size first, then grows
    // for the titles and for the largest page.
    CPreferencesSheet sheet(nullptr, edition, {}, 0);
    sheet.show();
    QApplication::processEvents();
    const int textHeight = QFontMetrics(QApplication::font()).height();
    EXPECT_GE(sheet.Navigation()->viewport()->height(), sheet.PageCount() * (textHeight + 12));
  }
}

// A page that changes enables Apply; a page that refuses keeps the sheet open on it.
TEST(PreferencesSheet, HostsRegisteredPagesAndApplies) {
  // Collects the order in which the page callbacks run, so the test sees both the sequence and
  // where it stops.
  std::vector<std::string> applied;
  bool refuse = true;
  CCapturePage* capture = nullptr;
  MemoryProfileStore profile;
  PageRegistry registry;
  registry[PrefsPage::QuickSave] = [&](QWidget* parent) {
    // Always accepts, so ApplyAll goes on from page 0 to the capture page at index 5.
    return HostedPage{new QWidget(parent), [&] { applied.push_back("quick"); return true; }};
  };
  registry[PrefsPage::Capture] = [&](QWidget* parent) {
    capture = new CCapturePage(profile, {[] { return 0; }, [](int) {}}, {}, parent);
    return HostedPage{capture, [&] { applied.push_back("capture"); return !refuse; }};
  };
  CPreferencesSheet sheet(nullptr, Edition::kStandard, registry, 0);
  // The factories run inside the sheet's constructor, so the pointer is set by now.
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(sheet.Page(5), capture);
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
  // The toggle makes the page emit Modified(), which the sheet has connected to SetModified() by
  // name.
  capture->findChild<QCheckBox*>("1067")->toggle();
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());

  // The refusal at index 5 ends the loop and selects that row. The log then holds "quick" before
  // "capture", as pages accepted earlier are not undone.
  EXPECT_FALSE(sheet.ApplyAll());
  EXPECT_EQ(sheet.ActivePage(), 5);
  EXPECT_EQ(applied, (std::vector<std::string>{"quick", "capture"}));
  refuse = false;
  // Goes through the button because its click handler, not ApplyAll itself, disables Apply after
  // success.
  sheet.ApplyButton()->click();
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
}

// Records the order of writes and of the engine switch.
class RecordingProfile : public ProfileStore {
 public:
  // Keeps a reference to the caller's log, so engine switches can be recorded in the same sequence
  // as the writes.
  explicit RecordingProfile(std::vector<std::string>& log) : log_(log) {}
  // Reads pass straight through and leave no trace in the log.
  int GetProfileInt(std::string_view s, std::string_view v, int f) const override { return mem.GetProfileInt(s, v, f); }
  std::string GetProfileString(std::string_view s, std::string_view v, std::string_view f) const override {
    return mem.GetProfileString(s, v, f);
  }
  std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view s, std::string_view v) const override {
    return mem.GetProfileBinary(s, v);
  }
  // Integer writes are logged as name=value, for example "CaptureDPI=300"; string and binary
  // writes leave just the name.
  bool WriteProfileInt(std::string_view s, std::string_view v, int d) override {
    log_.push_back(std::string(v) + "=" + std::to_string(d));
    return mem.WriteProfileInt(s, v, d);
  }
  bool WriteProfileString(std::string_view s, std::string_view v, std::string_view d) override {
    log_.push_back(std::string(v));
    return mem.WriteProfileString(s, v, d);
  }
  bool WriteProfileBinary(std::string_view s, std::string_view v, const std::vector<uint8_t>& d) override {
    log_.push_back(std::string(v));
    return mem.WriteProfileBinary(s, v, d);
  }
  // Public so that tests can seed and read values without adding log entries.
  MemoryProfileStore mem;

 private:
  std::vector<std::string>& log_;
};

// Stands in for the main frame and keeps the wparam of each marker update it receives, in order of
// arrival. Events still go on to QObject.
class FrameRecorder : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == EventMarkerUpdate) whats.push_back(int(static_cast<FrameMessage*>(e)->wparam));
    return QObject::event(e);
  }
  std::vector<int> whats;
};

// Member order matters: the profile refers to the log, and the page's callbacks use the log, the
// engine value and the frame. The page is declared last, so it is built after them and destroyed
// before them.
struct CaptureFixture {
  std::vector<std::string> log;
  RecordingProfile profile{log};
  int engine = 0;
  FrameRecorder frame;
  CCapturePage page{profile,
                    {[this] { return engine; }, [this](int on) { log.push_back("engine=" + std::to_string(on)); engine = on; }},
                    [this] { return &frame; }};
  // Reaches the editor inside the spin box, so a test can enter text that setValue could not
  // express, such as "12x" or nothing.
  QLineEdit* DpiText() { return page.findChild<QSpinBox*>("1041")->findChild<QLineEdit*>(); }
};

TEST(CapturePage, LoadsDefaultsAndWritesInOrderThenRepaintsTheFrame) {
  // The fixture's own page is built before the values below are seeded, so the test makes a second
  // page that loads them.
  CaptureFixture f;
  f.engine = 1;
  f.profile.mem.WriteProfileInt("Settings", "CaptureWithGrid", 1);
  f.profile.mem.WriteProfileInt("Settings", "CaptureMono", 0);
  CCapturePage page(f.profile, {[&] { return f.engine; }, [&](int on) { f.log.push_back("engine=" + std::to_string(on)); }},
                    [&] { return &f.frame; });
  // This choice is saved as CaptureWithMeasurement, which was not seeded, so index 1 is the page's
  // default. The check box 1059, in contrast, follows the engine value set above.
  EXPECT_EQ(page.findChild<QComboBox*>("1143")->currentIndex(), 1);
  EXPECT_EQ(page.findChild<QComboBox*>("1143")->itemText(0), "Merge into the image");
  EXPECT_TRUE(page.findChild<QCheckBox*>("1059")->isChecked());
  EXPECT_TRUE(page.findChild<QCheckBox*>("1067")->isChecked());
  EXPECT_TRUE(page.findChild<QCheckBox*>("1069")->isChecked());
  EXPECT_FALSE(page.findChild<QCheckBox*>("1066")->isChecked());
  EXPECT_TRUE(page.findChild<QCheckBox*>("1172")->isChecked());

  page.findChild<QComboBox*>("1143")->setCurrentIndex(2);
  page.findChild<QCheckBox*>("1069")->setChecked(false);
  page.findChild<QSpinBox*>("1041")->setValue(300);
  ASSERT_TRUE(page.OnApply());
  // The resolution comes first, then the engine switch, then the remaining settings. The engine is
  // switched on even though it already reported 1, and the seeded values are absent because they
  // went to the inner store directly.
  EXPECT_EQ(f.log, (std::vector<std::string>{"CaptureDPI=300", "engine=1", "CaptureWithMeasurement=2",
                                             "CaptureWithGrid=1", "FousNew=0", "CaptureMono=0",
                                             "CaptureRGB48=1"}));
  EXPECT_TRUE(f.frame.whats.empty());  // posted, not sent
  // Delivers the posted event; exactly one must arrive for the whole Apply, not one per setting.
  QApplication::processEvents();
  EXPECT_EQ(f.frame.whats, std::vector<int>{3});
}

// The accepted range is 0 to 2147483647, the largest 32-bit int. One more, a negative number,
// empty text or trailing letters must be refused.
TEST(CapturePage, ResolutionBoundsAndBadText) {
  struct Case {
    const char* text;
    bool accepted;
    int stored;
  };
  const Case cases[] = {
      {"0", true, 0}, {"2147483647", true, 2147483647}, {"", false, 0}, {"abc", false, 0},
      {"12x", false, 0}, {"2147483648", false, 0}, {"-1", false, 0},
  };
  for (const Case& c : cases) {
    RecordingMessageSink sink;
    // A new sink and fixture for each case keep earlier messages and writes out of the counts.
    CaptureFixture f;
    f.DpiText()->setText(QString::fromUtf8(c.text));
    EXPECT_EQ(f.page.OnApply(), c.accepted) << c.text;
    if (c.accepted) {
      // The fallback of -5 equals none of the expected values, so a missing write cannot pass for
      // a stored 0.
      EXPECT_EQ(f.profile.mem.GetProfileInt("Settings", "CaptureDPI", -5), c.stored);
      EXPECT_TRUE(sink.shown.empty());
    } else {
      // The text is checked before anything is written, so a refusal leaves no setting changed and
      // the engine not switched.
      EXPECT_TRUE(f.log.empty()) << c.text;
      ASSERT_EQ(sink.shown.size(), 1u) << c.text;
      EXPECT_EQ(sink.shown[0].text, xlate_qstring("ids_integerinvalid"));
      EXPECT_EQ(sink.shown[0].icon, MessageIcon::Information);
      // Without draining the queue, a wrongly posted repaint would still be waiting and the next
      // check would pass unnoticed.
      QApplication::processEvents();
      EXPECT_TRUE(f.frame.whats.empty());
    }
  }
}

}  // namespace
}  // namespace kestrix
