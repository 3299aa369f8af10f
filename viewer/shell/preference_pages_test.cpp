// The shell's own pages in the sheet: where each sits per edition, and Apply
// through the sheet reaching the capture values and the file-format table.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "imaging/metadata_page.h"
#include "imaging/raw_save_options.h"
#include "preference_pages.h"
#include "profile_store.h"

namespace kestrix {

// The bool stands in for the edition, so this declaration, repeated by hand instead of included,
// names neither library's edition type.
MetadataStore& TestMetadataStore(bool astronomy);

namespace {

// The services hold references to the members above them, so those are declared first and are
// alive when services is built. The marker callback captures this, so an instance must stay where
// it was constructed.
struct Services {
  explicit Services(Edition edition)
      : services{edition, profile, TestMetadataStore(edition == Edition::kAstronomy), formats, raw,
                 {[] { return 0; }, [this](int on) { marker = on; }}, {}} {}
  MemoryProfileStore profile;
  std::vector<FileFormat> formats{{"jpg", "JPEG", "", 1}, {"png", "PNG", "", 1}};
  RawSaveOptions raw;
  // Neither switch state, so a test can tell that the callback never ran.
  int marker = -1;
  PreferenceServices services;
};

TEST(PreferencePages, ShellPagesSitInTheirPlaces) {
  struct Case {
    Edition edition;
    int file, capture, metadata;
  };
  // A capture index of -1 matches no loop index, so in the astronomy edition the loop demands that
  // no page at all is a capture page.
  const Case cases[] = {{Edition::kStandard, 2, 5, 6}, {Edition::kAstronomy, 3, -1, 7}};
  for (const Case& c : cases) {
    Services s(c.edition);
    CPreferencesSheet sheet(nullptr, c.edition, ShellPreferencePages(s.services, {}), 0);
    EXPECT_NE(qobject_cast<CFilefmtPage*>(sheet.Page(c.file)), nullptr);
    EXPECT_NE(qobject_cast<CMetadataPage*>(sheet.Page(c.metadata)), nullptr);
    for (int i = 0; i < sheet.PageCount(); ++i) {
      EXPECT_EQ(qobject_cast<CCapturePage*>(sheet.Page(i)) != nullptr, i == c.capture) << i;
    }
  }
}

TEST(PreferencePages, SheetApplyReachesEveryShellPage) {
  Services s(Edition::kStandard);
  CPreferencesSheet sheet(nullptr, Edition::kStandard, ShellPreferencePages(s.services, {}), 0);
  auto* capture = qobject_cast<CCapturePage*>(sheet.Page(5));
  auto* files = qobject_cast<CFilefmtPage*>(sheet.Page(2));
  ASSERT_TRUE(capture && files);
  capture->findChild<QCheckBox*>("1059")->setChecked(true);
  sheet.resize(800, 600);
  sheet.show();
  // The file page must be the current one and laid out before the rectangle of a cell in its list
  // means anything.
  sheet.Navigation()->setCurrentRow(2);
  QApplication::processEvents();
  // Row 1 is the png entry, whose browse flag starts at 1; one click on its check box must bring
  // it to 0 after Apply.
  const QRect cell = files->List()->visualRect(files->List()->model()->index(1, 3));
  files->OnClick(BrowseCheckRect(cell, files->CheckBoxSize(), 96).center());
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  ASSERT_TRUE(sheet.ApplyAll());
  EXPECT_EQ(s.formats[1].browse, 0u);
  EXPECT_EQ(s.marker, 1);
  // The test never touches this setting. The fallback of -1 would come back if Apply had not
  // written it.
  EXPECT_EQ(s.profile.GetProfileInt("Settings", "CaptureRGB48", -1), 1);
}

}  // namespace
}  // namespace kestrix
