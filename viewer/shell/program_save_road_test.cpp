#include "program_save_road.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/profile_store.h"
#include "imaging/fits_dlg.h"
#include "imaging/raw_dlg.h"
#include "imaging/metadata_store.h"

namespace kestrix {
namespace {

// Runs `act` on the option dialog once it shows modally.
template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

// The Save As dialog's "Option" reaches the FITS and raw-file dialogs; what they
// confirm comes back, a cancel leaves the options as they were.
TEST(ProgramSaveFormatDialogs, TheOptionDialogsHandBackWhatTheUserConfirmed) {
  MemoryProfileStore profile;
  RawSaveOptions layout = DefaultRawSaveOptions();
  const SaveFormatDialogs formats = ProgramSaveFormatDialogs(profile, &layout);
  ASSERT_TRUE(formats.fits && formats.raw);

  FitsSaveOptions fits{0, 1};
  WhenShown<CFitsDlg>([](CFitsDlg& d) {
    d.ZeroPaddingList()->setCurrentIndex(0);
    d.OnOK();
  });
  EXPECT_TRUE(formats.fits(nullptr, 12, fits));
  EXPECT_EQ(fits.stretch, 0) << "samples kept as they are";
  WhenShown<CFitsDlg>([](CFitsDlg& d) { d.reject(); });
  fits = {0, 1};
  EXPECT_FALSE(formats.fits(nullptr, 12, fits));
  EXPECT_EQ(fits.stretch, 1);

  RawFileLayout chosen = formats.currentRawLayout;
  EXPECT_EQ(std::memcmp(chosen.data(), &layout, sizeof layout), 0) << "the dialog starts from the program's layout";
  WhenShown<CRawDlg>([](CRawDlg& d) {
    d.options.byteOrder = d.options.byteOrder == 0 ? 1 : 0;
    d.accept();
  });
  ASSERT_TRUE(formats.raw(nullptr, chosen));
  RawSaveOptions back;
  std::memcpy(&back, chosen.data(), sizeof back);
  EXPECT_NE(back.byteOrder, layout.byteOrder);
}

TEST(ProgramViewSaveRoad, RemembersTheChosenExtensionUnderTitleext) {
  MemoryProfileStore profile;
  MetadataStore store(Edition::kStandard);
  const ViewSaveRoad road =
      ProgramViewSaveRoad(Edition::kStandard, profile, store, "Kestrix", nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(road.saveAs.rememberExtension);
  road.saveAs.rememberExtension("save", "tif");
  road.saveAs.rememberExtension("rawsave", "dng");
  EXPECT_EQ(profile.GetProfileString("titleext", "save", ""), "tif");
  EXPECT_EQ(profile.GetProfileString("titleext", "rawsave", ""), "dng");
  EXPECT_FALSE(road.saveAs.allFilesText.empty());
  EXPECT_TRUE(road.quick.road.saveImage && road.quick.road.saveFits) << "the program's writers";
}

}  // namespace
}  // namespace kestrix
