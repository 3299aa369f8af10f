// The file-format page: the browse switches on a private copy, the check box hit
// area, Cancel and Apply, and where the Options button and a double click lead.
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_format_page.h"

namespace kestrix {
namespace {

// Filled through references held by the recording routes, so each test declares it before the page
// that uses them.
struct Calls {
  std::vector<std::string> log;
};

// Stands in for the real dialogs by logging one string per call, with bools printed as digits:
// fits with forced defaults and depth 12 logs "fits 1 12".
FormatOptionRoutes RecordingRoutes(Calls& calls) {
  FormatOptionRoutes r;
  r.ser = [&calls](QWidget*) { calls.log.push_back("ser"); };
  r.fits = [&calls](QWidget*, bool force, int depth) {
    calls.log.push_back("fits " + std::to_string(force) + " " + std::to_string(depth));
  };
  r.raw = [&calls](QWidget*, bool force, int depth) {
    calls.log.push_back("raw " + std::to_string(force) + " " + std::to_string(depth));
  };
  r.generic = [&calls](uint32_t format, QWidget*, int mode) {
    calls.log.push_back("generic " + std::to_string(format) + " " + std::to_string(mode));
  };
  // Three outcomes are covered: "jpg" is 7 and has options, "bmp" is 3 and has none, and other
  // extensions are unknown with id 0.
  r.hasOptions = [](uint32_t format) { return format == 7; };
  r.formatOf = [](const std::string& ext) -> uint32_t { return ext == "jpg" ? 7 : ext == "bmp" ? 3 : 0; };
  return r;
}

// The tests address these rows by number, so new entries belong at the end. Row 1 is the only one
// that starts switched off.
std::vector<FileFormat> Table() {
  return {{"jpg", "JPEG", "photo", 1}, {"bmp", "Bitmap", "plain", 0}, {"raw", "Raw", "bytes", 1},
          {"ser", "SER", "video", 1},  {"fits", "FITS", "astro", 1},  {"xyz", "Unknown", "", 1}};
}

// Shows the page so its rows have their places.
void Show(CFilefmtPage& page) {
  page.resize(600, 400);
  page.show();
  // Lets pending layout and show events run, since visualRect depends on the finished geometry.
  QApplication::processEvents();
}

QPoint BoxCentre(CFilefmtPage& page, int row) {
  const QRect cell = page.List()->visualRect(page.List()->model()->index(row, 3));
  return BrowseCheckRect(cell, page.CheckBoxSize(), 96).center();
}

TEST(FilefmtPage, CheckBoxClickTogglesOnlyInsideTheBox) {
  std::vector<FileFormat> table = Table();
  Calls calls;
  CFilefmtPage page(Edition::kStandard, table, RecordingRoutes(calls));
  Show(page);
  int modified = 0;
  QObject::connect(&page, &CFilefmtPage::Modified, [&] { ++modified; });
  QTreeWidget* list = page.List();
  const QRect cell = list->visualRect(list->model()->index(1, 3));
  const QRect box = BrowseCheckRect(cell, page.CheckBoxSize(), 96);
  // The misses below are measured from the cell and the box, so they mean nothing unless the box
  // lies inside the cell.
  ASSERT_TRUE(cell.contains(box));

  page.OnClick(QPoint(cell.left() + 1, cell.center().y()));   // in the left margin
  // QRect::right() is the last pixel inside the box, so adding 2 lands clearly outside it.
  page.OnClick(QPoint(box.right() + 2, box.center().y()));     // right of the box
  page.OnClick(list->visualRect(list->model()->index(1, 1)).center());  // other column
  EXPECT_FALSE(page.Switch(1));
  EXPECT_EQ(modified, 0);

  page.OnClick(BoxCentre(page, 1));
  EXPECT_TRUE(page.Switch(1));
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(table[1].browse, 0u);  // the table waits for Apply
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(table[1].browse, 1u);
}

TEST(FilefmtPage, CancelLeavesTheTable) {
  std::vector<FileFormat> table = Table();
  Calls calls;
  {
    // The inner scope destroys the page without OnApply, which is all that cancelling amounts to
    // here.
    CFilefmtPage page(Edition::kStandard, table, RecordingRoutes(calls));
    Show(page);
    for (int row : {0, 1, 2}) page.OnClick(BoxCentre(page, row));
    // Row 0 started on, so this shows the clicks reached the copy; otherwise the unchanged table
    // would prove nothing.
    EXPECT_FALSE(page.Switch(0));
  }
  const std::vector<FileFormat> original = Table();
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].browse, original[i].browse) << i;
}

// Works without showing the page, because selection and button clicks need no geometry.
TEST(FilefmtPage, OptionsButtonStateAndRoutes) {
  struct Case {
    Edition edition;
    std::vector<int> rows;  // selected rows
    bool enabled;
    std::string route;  // what the button opens; empty when disabled
  };
  const Case cases[] = {
      {Edition::kStandard, {2}, true, "raw 1 12"},
      {Edition::kStandard, {0}, true, "generic 7 1"},  // the library says it has options
      {Edition::kStandard, {1}, false, ""},            // the library says none
      {Edition::kStandard, {3}, false, ""},            // "ser" is the astronomy edition's
      {Edition::kAstronomy, {3}, true, "ser"},
      {Edition::kAstronomy, {4}, true, "fits 1 12"},
      {Edition::kAstronomy, {2}, false, ""},            // "raw" is the standard edition's
      {Edition::kStandard, {}, false, ""},
      {Edition::kStandard, {0, 2}, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<FileFormat> table = Table();
    Calls calls;
    CFilefmtPage page(c.edition, table, RecordingRoutes(calls));
    // Each setSelected call runs OnSelectionChanged. For rows 0 and 2 the button is enabled after
    // the first and disabled again after the second.
    for (int row : c.rows) page.List()->topLevelItem(row)->setSelected(true);
    EXPECT_EQ(page.OptionsButton()->isEnabled(), c.enabled) << c.rows.size();
    // QAbstractButton::click() does nothing on a disabled button, so the log must stay empty in
    // those cases.
    page.OptionsButton()->click();
    if (c.enabled) {
      EXPECT_EQ(calls.log, std::vector<std::string>{c.route});
    } else {
      EXPECT_TRUE(calls.log.empty());
    }
  }
}

// Calls the handler directly, past the button's state: "xyz" has no options according to
// hasOptions(0), yet generic is still called.
TEST(FilefmtPage, DoubleClickOpensEvenUnknownFormats) {
  std::vector<FileFormat> table = Table();
  Calls calls;
  CFilefmtPage page(Edition::kAstronomy, table, RecordingRoutes(calls));
  page.OnDoubleClick(5, 0);  // "xyz": id 0, the library decides what to show
  // Column 2 is the last one that opens options, and "fits" takes its own route in this edition.
  page.OnDoubleClick(4, 2);
  page.OnDoubleClick(0, 3);  // the browse column opens nothing
  EXPECT_EQ(calls.log, (std::vector<std::string>{"generic 0 1", "fits 1 12"}));
}

// Checks case folding, the leading dot and the edition together. ".JPG" loses its dot, becomes
// "jpg" and gets 7 from formatOf, while "fit" in the standard edition and "raw" in the astronomy
// one fall through to formatOf and get 0.
TEST(FilefmtPage, FormatIds) {
  Calls calls;
  const FormatOptionRoutes routes = RecordingRoutes(calls);
  struct Case {
    Edition edition;
    const char* extension;
    uint32_t id;
  };
  const Case cases[] = {
      {Edition::kAstronomy, "FITS", 65}, {Edition::kAstronomy, ".fit", 65}, {Edition::kStandard, "fit", 0},
      {Edition::kStandard, "RAW", 66},   {Edition::kAstronomy, "raw", 0},   {Edition::kStandard, ".JPG", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(OptionsFormatId(c.edition, c.extension, routes), c.id) << c.extension;
}

}  // namespace
}  // namespace kestrix
