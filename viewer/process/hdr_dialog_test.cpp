// The HDR selection: OK only with two pictures, a picture of another size refused by
// name with the earlier ones kept, and the picked pictures answered as indices.
#include "hdr_dialog.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include <vector>

#include "foundation/modal_helper.h"
#include "foundation/test_message_sink.h"
#include "imaging/dib_fixtures.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using namespace fixtures;

// Three 10 x 8 pictures with one of 12 x 8 in third place, so that adding in list order meets a
// misfit while a fitting picture still follows. The entries hold the addresses of the members, so
// the struct has to outlive the dialog that uses them.
struct Exposures {
  Dib dark = Rgb24Filled(10, 8, 20, 20, 20);
  Dib mid = Rgb24Filled(10, 8, 120, 120, 120);
  Dib other = Rgb24Filled(12, 8, 60, 60, 60);
  Dib bright = Rgb24Filled(10, 8, 230, 230, 230);
  std::vector<ImageListEntry> Entries() const {
    return {{0, "dark.tif", &dark, 5}, {0, "mid.tif", &mid, 5}, {0, "other.tif", &other, 5},
            {0, "bright.tif", &bright, 5}};
  }
};

TEST(HdrDialog, OkNeedsTwoPicturesOfOneSizeAndARefusalNamesThePicture) {
  Exposures e;
  RecordingMessageSink boxes;
  CHdrDlg dialog(e.Entries());
  auto* available = dialog.findChild<QListWidget*>("1441");
  ASSERT_NE(available, nullptr);
  EXPECT_EQ(available->count(), 4);
  EXPECT_FALSE(dialog.Button(1)->isEnabled());
  available->item(0)->setSelected(true);
  dialog.Button(CHdrDlg::kAdd)->click();
  EXPECT_EQ(dialog.Selected().size(), 1u);
  EXPECT_FALSE(dialog.Button(1)->isEnabled()) << "one picture is not enough";
  // Dark is already picked here: mid makes two, other is refused, and bright is not reached
  // although its size fits.
  dialog.Button(CHdrDlg::kAddAll)->click();
  ASSERT_EQ(dialog.Selected().size(), 2u) << "dark is kept, mid added, other stops the adding";
  EXPECT_EQ(dialog.Selected()[1].name, "mid.tif");
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(boxes.texts[0], xlate_qformat("ids_imagesizenotsame", QString("other.tif")));
  EXPECT_TRUE(dialog.Button(1)->isEnabled());
  dialog.Button(CHdrDlg::kClear)->click();
  EXPECT_FALSE(dialog.Button(1)->isEnabled());
}

TEST(HdrDialog, ThePickedPicturesComeBackAsIndicesOnlyAfterOk) {
  Exposures e;
  RecordingMessageSink boxes;
  // Registered before RunHdrDialog, because exec() blocks until the dialog closes and the clicks
  // have to come from inside it.
  WhenModalOpens([](QDialog* d) {
    auto* dialog = static_cast<CHdrDlg*>(d);
    auto* available = dialog->findChild<QListWidget*>("1441");
    // Row 3 is selected before row 1, yet the answer is {1, 3}: it follows the list, not the order
    // of selecting.
    available->item(3)->setSelected(true);
    available->item(1)->setSelected(true);
    dialog->Button(CHdrDlg::kAdd)->click();
    dialog->Button(1)->click();
  });
  EXPECT_EQ(RunHdrDialog(nullptr, e.Entries()), (std::vector<size_t>{1, 3}));
  WhenModalOpens([](QDialog* d) {
    // RunHdrDialog checks the result code before it reads the selection, so whatever is added here
    // is dropped by the reject.
    static_cast<CHdrDlg*>(d)->Picker()->Add(true);
    d->reject();
  });
  EXPECT_TRUE(RunHdrDialog(nullptr, e.Entries()).empty());
}

}  // namespace
}  // namespace kestrix
