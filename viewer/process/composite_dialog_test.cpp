// The colour composite dialog in image mode over sources built from pictures in the
// test: which sources become channels, adding, dyeing and deleting channels, the
// source images dialog's results, the tone and offset controls, export, and the
// dialog's own copies of the sources.
#include "composite_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "channel_colour.h"
#include "colour_select_dialogs.h"
#include "composite_presets.h"
#include "composite_sources_dialog.h"
#include "browse/drag_gesture_testing.h"
#include "foundation/modal_helper.h"
#include "foundation/profile_store.h"
#include "imaging/dib_mime.h"
#include "imaging/dib_fixtures.h"
#include "view/command_frame.h"
#include "view/composite_dyeing.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "xlate_qt.h"

namespace kestrix::composite {
namespace {

using fixtures::Byte;

// Holds a shared reference, so a record that a test looks at later stays alive even after the
// dialog has moved on to another one.
struct Posted {
  std::shared_ptr<CompositeRecord> record;
  int64_t action;
};

// Keeps each notification in posted_ in the order it came, so tests can check the last action as
// well as the number of them. The services capture the fixture itself, which works because each
// dialog is a local of a test body and goes before the fixture does.
class ImageComposite : public ::testing::Test {
 protected:
  void SetUp() override { SetDyeListFiles("", ""); }

  CompositeDialogServices Services() {
    CompositeDialogServices s;
    s.notify = [this](std::shared_ptr<CompositeRecord> record, int64_t action) {
      posted_.push_back({std::move(record), action});
    };
    return s;
  }
  // Pictures owned by the test, offered in order.
  std::vector<CompositeSource> Offer(std::initializer_list<Dib*> pictures) {
    std::vector<CompositeSource> sources;
    int n = 0;
    // The dialog gets plain pointers, so the pictures must outlive this call as locals of the
    // test. The n-th picture is called ch0.tif, ch1.tif and so on, and the scale of 2.5 is what
    // later checks find again in the record.
    for (Dib* p : pictures) sources.push_back({nullptr, QStringLiteral("C:\\data\\ch%1.tif").arg(n++), p, 2.5});
    // An empty entry closes the list and does not count as a source: three pictures still give
    // three channels.
    sources.push_back({});
    return sources;
  }
  // Adds the combo box's entry `index` with the colour chosen by a swatch (0: keep),
  // optionally as the background.
  void Add(CDialogColorComposite& d, int index, int swatch = 0, bool background = false) {
    // The index counts the entries still in the box, not the sources. After entry 0 has been
    // added, index 0 means the next source that is left.
    qobject_cast<QComboBox*>(d.Control(CDialogColorComposite::kSources))->setCurrentIndex(index);
    // Has to be armed before OnAdd, because the modal dialog holds that call until something
    // closes it.
    WhenModalOpens([swatch, background](QDialog* dialog) {
      auto* add = static_cast<CDialogAddImage*>(dialog);
      if (swatch) add->Swatch(swatch)->click();
      // Ticked after the swatch was clicked, so a test can ask for a colour and the background
      // together and see which one wins.
      if (background) add->BackgroundBox()->setChecked(true);
      add->accept();
    });
    // Returns only when the handler above has accepted the dialog, so callers can check the scene
    // straight away.
    d.OnAdd();
  }
  static void SelectRow(CDialogColorComposite& d, int row) {
    // Clearing first leaves exactly one row selected, whatever a test had selected before.
    d.List()->clearSelection();
    d.List()->topLevelItem(row)->setSelected(true);
  }
  static bool Enabled(const CDialogColorComposite& d, int id) { return d.Control(id)->isEnabled(); }
  // A reference into the dialog's current record, not a copy. Tests that compare the picture
  // before and after a step copy its pixels first.
  static const Dib& Output(const CDialogColorComposite& d) { return d.Record()->result; }

  std::vector<Posted> posted_;
};

// Control numbers of two swatches. The checks below show what they give: 1174 sets 0x0300FF and
// 1642 sets 0x00FF00. Colours are packed with red in the lowest byte, so the first is red 255,
// green 0, blue 3.
constexpr int kRedSwatch = 1174, kGreenSwatch = 1642;

// The first source sets the size and the bits per sample, and a later one joins only if both
// agree. Grey with 8 bits and colour with 24 bits both have 8-bit samples and so go together,
// while 48 bits (16 a sample) and 36 bits (12 a sample) do not.
TEST_F(ImageComposite, SourcesOfAnotherSizeOrDeepFormAreLeftOut) {
  const struct {
    const char* name;
    int firstBits, secondBits;
    int secondWidth;
    size_t channels;
    int sampleBits, outputBits;
  } cases[] = {
      {"48 then 36 bits", 48, 36, 8, 1, 16, 48},
      {"36 then 36 bits", 36, 36, 8, 2, 12, 36},
      {"8-bit grey and 24 bits", 8, 24, 8, 2, 8, 24},
      {"24 bits and 24 bits of another width", 24, 24, 9, 1, 8, 24},
      {"24 then 48 bits", 24, 48, 8, 1, 8, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dib first = c.firstBits == 8 ? fixtures::Grey8Filled(8, 6, 10) : fixtures::Blank(8, 6, c.firstBits);
    Dib second = c.secondBits == 8 ? fixtures::Grey8Filled(c.secondWidth, 6, 10)
                                   : fixtures::Blank(c.secondWidth, 6, c.secondBits);
    CDialogColorComposite d(false, Services());
    ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&first, &second})));
    // A source that does not fit is dropped without failing the opening, so the channel count is
    // where the loss shows.
    EXPECT_EQ(d.Scene().channels.size(), c.channels);
    EXPECT_EQ(d.SampleBits(), c.sampleBits);
    // The output has three samples a pixel at the common depth: 3 x 12 = 36 bits for the second
    // case, and 24 bits even when the first source is grey.
    EXPECT_EQ(Output(d).bitCount(), c.outputBits);
    EXPECT_EQ(Output(d).width(), 8u);
    d.CloseWindow();
  }
}

TEST_F(ImageComposite, OneSourceCannotBeReorderedAndEmptyPathsAreSkipped) {
  Dib a = fixtures::Rgb24Filled(4, 4, 1, 2, 3), b = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  std::vector<CompositeSource> sources = Offer({&a, &b});
  // Only the path goes, while the picture stays valid and of the right size. The missing path
  // alone must therefore keep this source out.
  sources[1].path.clear();
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, sources));
  ASSERT_EQ(d.Scene().channels.size(), 1u);
  EXPECT_EQ(d.Scene().channels[0].name, "ch0.tif") << "the text after the last backslash";
  EXPECT_FALSE(Enabled(d, CDialogColorComposite::kSourceImages));
  bool opened = false;
  // Rejects the dialog if it should open after all, so a failure shows as a failed check and not
  // as a test that hangs.
  WhenModalOpens([&opened](QDialog* dialog) {
    opened = true;
    dialog->reject();
  });
  // Called directly although the button is disabled, which shows that the method itself declines
  // when there is a single channel.
  d.OnSourceImages();
  // Lets queued events run before the flag is read, so that a dialog opened late would still be
  // noticed.
  QCoreApplication::processEvents();
  EXPECT_FALSE(opened);
}

// Follows the box's current index as entries leave it. The new index is the smaller of the old one
// and the last entry remaining, but at least 0: from three entries, taking index 2 leaves two and
// gives 1; taking 1 leaves one and gives 0; taking the last would give -1 and stays at 0.
TEST_F(ImageComposite, AddingTheLastSourceEmptiesAndDisablesTheSourceBox) {
  Dib a = fixtures::Grey8Filled(4, 4, 200), b = fixtures::Grey8Filled(4, 4, 100), c = fixtures::Grey8Filled(4, 4, 50);
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a, &b, &c})));
  auto* box = qobject_cast<QComboBox*>(d.Control(CDialogColorComposite::kSources));
  EXPECT_EQ(box->count(), 3);
  EXPECT_FALSE(Enabled(d, CDialogColorComposite::kItem)) << "nothing listed";
  Add(d, 2, kRedSwatch);
  EXPECT_EQ(d.SourceIndex(), 1) << "min(2, 3 entries - 2)";
  Add(d, 1);
  EXPECT_EQ(d.SourceIndex(), 0);
  Add(d, 0);
  EXPECT_EQ(d.SourceIndex(), 0) << "never below 0";
  EXPECT_EQ(box->count(), 0);
  EXPECT_FALSE(box->isEnabled());
  EXPECT_FALSE(Enabled(d, CDialogColorComposite::kAdd));
  EXPECT_EQ(d.List()->topLevelItemCount(), 3);
  // The rows keep the channel order; the first channel was added last.
  EXPECT_EQ(d.List()->StateText(0), "ch0.tif");
  EXPECT_EQ(d.List()->StateText(2), "ch2.tif");
  // The first Add took the third source, so its red belongs to channel 2 although it was the first
  // to be listed.
  const CompositeChannel& red = d.Scene().channels[2];
  EXPECT_EQ(red.colour, 0x0300FFu);
  EXPECT_TRUE(red.listed && red.enabled);
  // One notification for each add and none for the opening, which has nothing to show yet.
  ASSERT_EQ(posted_.size(), 3u);
  EXPECT_EQ(posted_.back().action, kCompositeNewResult);
  EXPECT_EQ(posted_.back().record, d.Record());
  // The scale comes from the sources, which carry 2.5 in Offer.
  EXPECT_EQ(d.Record()->pixel_scale, 2.5);
}

TEST_F(ImageComposite, OneBackgroundChannelAtMostWhiteAndWithoutDye) {
  Dib a = fixtures::Grey8Filled(4, 4, 90), b = fixtures::Grey8Filled(4, 4, 30);
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a, &b})));
  // Asks for green and background at once. The background wins: the channel ends up white, and the
  // swatch is ignored.
  Add(d, 0, kGreenSwatch, true);
  const CompositeChannel& background = d.Scene().channels[0];
  EXPECT_TRUE(background.background);
  EXPECT_EQ(background.colour, kWhite);
  EXPECT_EQ(d.List()->ColourText(0), xlate_qstring("ids_background"));
  SelectRow(d, 0);
  // Dyeing is refused for the background row, since its colour has to stay white.
  EXPECT_FALSE(Enabled(d, CDialogColorComposite::kDye));

  // Starts as true so that the check below also fails if the handler never ran.
  bool offered = true;
  // The first source has left the box, so index 0 is now the second picture.
  qobject_cast<QComboBox*>(d.Control(CDialogColorComposite::kSources))->setCurrentIndex(0);
  // Written out instead of using Add, because the state of the background box can only be read
  // while the dialog is open.
  WhenModalOpens([&offered](QDialog* dialog) {
    offered = static_cast<CDialogAddImage*>(dialog)->BackgroundBox()->isEnabled();
    static_cast<CDialogAddImage*>(dialog)->Swatch(kRedSwatch)->click();
    dialog->accept();
  });
  d.OnAdd();
  EXPECT_FALSE(offered) << "a second background is not offered";
  EXPECT_FALSE(d.Scene().channels[1].background);
  EXPECT_EQ(d.List()->ColourText(1), "");
  SelectRow(d, 1);
  EXPECT_TRUE(Enabled(d, CDialogColorComposite::kDye));
  // Grey 90 in white and 30 in red: (120, 90, 90) before saturation.
  EXPECT_EQ(Byte(Output(d), 0, 0, 2), 90 + 30 * 255 / 255);
  // The last argument picks the byte within the pixel: 0 is blue, 1 green, 2 red. The dye has no
  // green, so only the white background's 90 is left here, while the red byte reaches 90 + 30 =
  // 120.
  EXPECT_EQ(Byte(Output(d), 0, 0, 1), 90 + 30 * 0 / 255);
}

TEST_F(ImageComposite, DyeingTheSelectedChannelRendersAndNamesItsDye) {
  Dib a = fixtures::Grey8Filled(4, 4, 100);
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a})));
  // Added without a swatch, so the channel keeps the default white and the grey value passes
  // unchanged into all three bytes.
  Add(d, 0);
  EXPECT_EQ(Byte(Output(d), 1, 1, 1), 100) << "white";
  SelectRow(d, 0);
  WhenModalOpens([](QDialog* dialog) {
    static_cast<CDialogSelectColor*>(dialog)->Swatch(kRedSwatch)->click();
    dialog->accept();
  });
  // In image mode this opens the plain colour dialog for the selected row. In live mode the same
  // call opens the dialog for adding a channel, as the live tests rely on.
  d.OnDye();
  EXPECT_EQ(d.Scene().channels[0].colour, 0x0300FFu);
  EXPECT_EQ(Byte(Output(d), 1, 1, 2), 100);
  EXPECT_EQ(Byte(Output(d), 1, 1, 1), 0);
  // The dye's blue part is 3, and whole-number division gives 300 / 255 = 1, so the blue byte is 1
  // and not 0.
  EXPECT_EQ(Byte(Output(d), 1, 1, 0), 100 * 3 / 255);
  EXPECT_EQ(posted_.back().action, kCompositeNewResult);
}

// A changed source list rebuilds all the channels, which loses their dyes and their place in the
// list. Accepting the dialog without a change must therefore be told apart, or a plain OK would
// throw the composite away.
TEST_F(ImageComposite, TheSourcesDialogsResultReplacesTheChannelsOnlyWhenChanged) {
  Dib a = fixtures::Grey8Filled(4, 4, 1), b = fixtures::Grey8Filled(4, 4, 2), c = fixtures::Grey8Filled(4, 4, 3);
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a, &b, &c})));
  // Gives the second source a dye and a row, so that there is something to lose in both halves of
  // the test.
  Add(d, 1, kRedSwatch);
  const size_t before = posted_.size();
  WhenModalOpens([](QDialog* dialog) { dialog->accept(); });
  d.OnSourceImages();
  EXPECT_EQ(posted_.size(), before) << "OK without changes is no change";
  EXPECT_TRUE(d.Scene().channels[1].listed);

  WhenModalOpens([](QDialog* dialog) {
    auto* sources = static_cast<CCompositeAvaDlg*>(dialog);
    sources->List()->topLevelItem(2)->setSelected(true);
    // Moves the third source above the second, which makes the order ch0, ch2, ch1.
    sources->OnUp();
    dialog->accept();
  });
  d.OnSourceImages();
  ASSERT_EQ(d.Scene().channels.size(), 3u);
  EXPECT_EQ(d.Scene().channels[1].name, "ch2.tif");
  // Even the source that was listed and red before comes back unlisted and white, since nothing
  // carries over to the rebuilt channels.
  for (const CompositeChannel& ch : d.Scene().channels) {
    EXPECT_FALSE(ch.listed);
    EXPECT_EQ(ch.colour, kWhite);
  }
  EXPECT_EQ(qobject_cast<QComboBox*>(d.Control(CDialogColorComposite::kSources))->itemText(1), "ch2.tif");
  EXPECT_EQ(d.List()->topLevelItemCount(), 0);
  // Posted as a new result although no channel is listed any more. Only emptying the source list
  // itself, as in the next test, closes the output.
  EXPECT_EQ(posted_.back().action, kCompositeNewResult);
}

TEST_F(ImageComposite, AnEmptySourceListClearsTheCompositeAndLetsItsWindowGo) {
  Dib a = fixtures::Grey8Filled(4, 4, 200), b = fixtures::Grey8Filled(4, 4, 100);
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a, &b})));
  Add(d, 0);
  ASSERT_EQ(Byte(Output(d), 0, 0, 0), 200);
  WhenModalOpens([](QDialog* dialog) {
    auto* sources = static_cast<CCompositeAvaDlg*>(dialog);
    // All the sources go in one step, so the dialog returns a changed list that is empty.
    sources->List()->selectAll();
    sources->OnRemove();
    dialog->accept();
  });
  d.OnSourceImages();
  EXPECT_TRUE(d.Scene().channels.empty());
  EXPECT_EQ(qobject_cast<QComboBox*>(d.Control(CDialogColorComposite::kSources))->count(), 0);
  EXPECT_EQ(d.List()->topLevelItemCount(), 0);
  for (int id : {CDialogColorComposite::kAdd, CDialogColorComposite::kDye, CDialogColorComposite::kItem,
                 CDialogColorComposite::kBestFit})
    EXPECT_FALSE(Enabled(d, id)) << id;
  // The picture keeps its size and turns black. A row of 4 pixels takes 4 x 3 = 12 bytes, a
  // multiple of four, so there is no row padding to allow for in the 48 zeros.
  EXPECT_EQ(fixtures::Pixels(Output(d)), std::vector<uint8_t>(4 * 4 * 3, 0));
  EXPECT_EQ(posted_.back().action, kCompositeCloseOutput);
}

TEST_F(ImageComposite, DeleteAndResetReturnChannelsToTheSourceBox) {
  Dib a = fixtures::Grey8Filled(4, 4, 1), b = fixtures::Grey8Filled(4, 4, 2);
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a, &b})));
  Add(d, 0, kRedSwatch);
  // Index 0 again, but this time it takes the second source, because the first has left the box.
  Add(d, 0, kGreenSwatch);
  QMenu menu;
  d.PrepareItemMenu(menu);
  // Item commands are found by object name, which is the command number written as text. The
  // preset menu's entries are found by their data instead, see MenuEntry.
  const auto entry = [&menu](int id) { return menu.findChild<QAction*>(QString::number(id)); };
  EXPECT_FALSE(entry(CDialogColorComposite::kCmdDelete)->isEnabled()) << "no row selected";
  EXPECT_FALSE(entry(CDialogColorComposite::kCmdExport)->isEnabled());
  // Resetting everything does not depend on a selection, unlike deleting and exporting.
  EXPECT_TRUE(entry(CDialogColorComposite::kCmdResetAll)->isEnabled());

  SelectRow(d, 1);
  // In image mode deleting only takes the channel off the list and makes it white again. It stays
  // in the scene, so its source can be added once more; in live mode deleting an item removes the
  // channel itself.
  d.OnItemCommand(CDialogColorComposite::kCmdDelete);
  EXPECT_FALSE(d.Scene().channels[1].listed);
  EXPECT_EQ(d.Scene().channels[1].colour, kWhite);
  EXPECT_EQ(d.List()->topLevelItemCount(), 1);
  EXPECT_EQ(posted_.back().action, kCompositeNewResult);

  d.OnItemCommand(CDialogColorComposite::kCmdResetAll);
  EXPECT_EQ(d.List()->topLevelItemCount(), 0);
  EXPECT_EQ(qobject_cast<QComboBox*>(d.Control(CDialogColorComposite::kSources))->count(), 2);
  EXPECT_EQ(fixtures::Pixels(Output(d)), std::vector<uint8_t>(4 * 4 * 3, 0));
  // Once no channel is listed the main frame is told to close the output, whereas deleting one of
  // two above still gave a new result.
  EXPECT_EQ(posted_.back().action, kCompositeCloseOutput);
}

TEST_F(ImageComposite, OffsetsAndTonesActOnTheSelectedChannelOrOnTheWhole) {
  // Six different values, so each pixel can be recognised after a shift. The one followed here is
  // the 10, which starts at column 0, row 0.
  Dib a = fixtures::Grey8({{10, 20, 30}, {40, 50, 60}});
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a})));
  Add(d, 0);
  // Selected without a selection: nothing to act on.
  EXPECT_FALSE(Enabled(d, CDialogColorComposite::kRight));
  EXPECT_EQ(qobject_cast<QLineEdit*>(d.Control(CDialogColorComposite::kOffsetXText))->text(), "X:");
  SelectRow(d, 0);
  ASSERT_TRUE(Enabled(d, CDialogColorComposite::kRight));
  d.Arrow(CDialogColorComposite::kRight)->click();
  EXPECT_EQ(d.Scene().channels[0].offsetX, 1);
  EXPECT_EQ(qobject_cast<QLineEdit*>(d.Control(CDialogColorComposite::kOffsetXText))->text(), "X:  1");
  EXPECT_EQ(Byte(Output(d), 0, 0), 0);
  EXPECT_EQ(Byte(Output(d), 1, 0), 10) << "shifted right by one";
  d.Arrow(CDialogColorComposite::kUp)->click();
  EXPECT_EQ(d.Scene().channels[0].offsetY, 1);
  // Up raises offsetY, and a higher offsetY moves the picture to higher row numbers: the 10 is now
  // at column 1, row 1.
  EXPECT_EQ(Byte(Output(d), 1, 1), 10) << "towards higher row numbers";

  auto* brightness = qobject_cast<QSlider*>(d.Control(CDialogColorComposite::kBrightness));
  brightness->setValue(30);  // position 30: brightness 70
  EXPECT_EQ(d.Scene().channels[0].tone.brightness, 70);
  EXPECT_EQ(qobject_cast<QLineEdit*>(d.Control(CDialogColorComposite::kBrightnessText))->text(), "70");
  // Puts the tone back to 50. That is the middle of the scale, so it is also the one value where
  // slider position and tone are equal.
  d.OnReset();
  EXPECT_EQ(d.Scene().channels[0].tone.brightness, 50);
  EXPECT_EQ(brightness->value(), 50);

  // From here on the arrows and sliders act on the scene's own offset and tone, which are kept
  // apart from those of the channels.
  qobject_cast<QAbstractButton*>(d.Control(CDialogColorComposite::kScopeAll))->click();
  EXPECT_EQ(d.AdjustScope(), 0);
  d.Arrow(CDialogColorComposite::kLeft)->click();
  EXPECT_EQ(d.Scene().offsetX, -1);
  EXPECT_EQ(d.Scene().channels[0].offsetX, 1) << "the channel's own offset stays";
  // The two offsets add up: 1 for the channel and -1 for the whole give 0 across, while the
  // channel's 1 upwards still holds the value in row 1.
  EXPECT_EQ(Byte(Output(d), 0, 1), 10) << "back at column 0";
  d.OnOffset(CDialogColorComposite::kZero);
  EXPECT_EQ(d.Scene().offsetX, 0);
  EXPECT_EQ(d.Scene().offsetY, 0);
  // The sliders run against their values, value = 100 - position, so position 0 is the highest
  // contrast.
  qobject_cast<QSlider*>(d.Control(CDialogColorComposite::kContrast))->setValue(0);
  EXPECT_EQ(d.Scene().tone.contrast, 100);
}

TEST_F(ImageComposite, BestFitOfAllFitsTheWholeAndOfSelectedTheChannel) {
  // Levels 20 to 218, evenly spread.
  Dib a = fixtures::Grey8Filled(10, 10, 0);
  // Gives each of the 100 pixels its own level, 20 + 2 x i, from 20 at the first to 218 at the
  // last.
  for (int i = 0; i < 100; ++i) fixtures::SetIndex(a, i % 10, i / 10, unsigned(20 + 2 * i));
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a})));
  Add(d, 0);
  SelectRow(d, 0);
  const ToneValues fit = ComputeBestFit(a);
  // If the fit equalled the defaults, the checks below would pass without the dialog having done
  // anything.
  ASSERT_NE(fit, ToneValues{}) << "a fit that changes something";
  d.OnBestFit();
  EXPECT_EQ(d.Scene().channels[0].tone.brightness, fit.brightness);
  EXPECT_EQ(d.Scene().channels[0].tone.contrast, fit.contrast);
  qobject_cast<QAbstractButton*>(d.Control(CDialogColorComposite::kScopeAll))->click();
  // The channel still carries its own fit at this point, yet the whole has to get the fit of the
  // plain picture. The measurement must therefore leave the channel's tone out.
  d.OnBestFit();
  // The flag is a request that the render takes up and clears. Left set, it would ask for another
  // fit with the next render.
  EXPECT_FALSE(d.Scene().bestFitAll);
  EXPECT_EQ(d.Scene().tone, fit) << "the unadjusted composite is the channel itself";
}

// An export carries the channel's tone but not its dye. The channel is red here and brightened to
// 100, so a tinted or unadjusted copy would fail the comparison.
TEST_F(ImageComposite, ExportOpensTheChannelsAdjustedCopy) {
  Dib a = fixtures::Grey8Filled(4, 4, 100);
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a})));
  Add(d, 0, kRedSwatch);
  SelectRow(d, 0);
  qobject_cast<QSlider*>(d.Control(CDialogColorComposite::kBrightness))->setValue(0);  // brightness 100
  d.OnItemCommand(CDialogColorComposite::kCmdExport);
  ASSERT_EQ(posted_.back().action, kCompositeOpenCopy);
  const CompositeRecord& exported = *posted_.back().record;
  EXPECT_NE(posted_.back().record, d.Record()) << "a record of its own";
  // No worker renders into an exported record, so it has no lock for its readers to take.
  EXPECT_EQ(exported.lock, nullptr);
  EXPECT_EQ(exported.pixel_scale, 2.5);
  ASSERT_EQ(exported.result.bitCount(), 8) << "the channel's own form, untinted";
  // The expected picture is made on a copy, so that the last check can still compare the source
  // with its original value.
  Dib expected = a.clone();
  ApplyToneAdjust(expected, 100, 50, 50);
  EXPECT_EQ(fixtures::Pixels(exported.result), fixtures::Pixels(expected));
  EXPECT_EQ(fixtures::Index(a, 0, 0), 100u) << "the source is untouched";
}

TEST_F(ImageComposite, ClosingEndsTheOpeningAndTellsTheMainFrame) {
  Dib a = fixtures::Grey8Filled(4, 4, 100);
  CDialogColorComposite d(false, Services());
  int opened = 0, closed = 0;
  QObject::connect(&d, &CDialogColorComposite::opened, [&opened] { ++opened; });
  QObject::connect(&d, &CDialogColorComposite::closed, [&closed] { ++closed; });
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a})));
  EXPECT_TRUE(d.HasWindow());
  // A second opening fails while the window exists and leaves the first one alone. The counter
  // below stays at 1, so it does not announce itself either.
  EXPECT_FALSE(d.CreateWithImages(nullptr, Offer({&a}))) << "already open";
  d.show();
  // Closes the way a user cancelling would. The object itself lives on and can be opened again.
  d.reject();
  EXPECT_FALSE(d.HasWindow());
  EXPECT_EQ(posted_.back().action, kCompositeClearMarks);
  EXPECT_TRUE(d.Scene().channels.empty());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  // The next opening starts afresh.
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a})));
  EXPECT_EQ(d.List()->topLevelItemCount(), 0);
  EXPECT_EQ(d.Record()->target, nullptr);
}

// The listed speeds fit 1000 / (speed + 2.5) with the fraction dropped: 0 gives 400 ms, 15 gives
// 1000 / 17.5 = 57 and 31 gives 1000 / 33.5 = 29. When the speed is unknown, a fixed 250 ms is
// used.
TEST(CompositeRepeat, ArrowButtonsRepeatAtTheKeyboardsSpeed) {
  const struct {
    std::optional<int> speed;
    int ms;
  } cases[] = {{0, 400}, {31, 29}, {15, 57}, {std::nullopt, 250}};
  for (const auto& c : cases) EXPECT_EQ(ArrowRepeatIntervalMs(c.speed), c.ms) << c.speed.value_or(-1);
}

// Automatic exposure must come with time and gain both 0, manual with both set. The mixed forms
// are refused, and so is all zeros, which is what a channel has when no exposure was read for it.
TEST(CompositeChannelExposure, UsableExposureIsAutoWithNothingOrManualWithBoth) {
  const struct {
    uint32_t automatic, time, gain;
    bool usable;
  } cases[] = {{1, 0, 0, true},    {1, 100, 0, false}, {1, 0, 5, false},  {0, 100, 5, true},
               {0, 100, 0, false}, {0, 0, 5, false},   {0, 0, 0, false},  {1, 100, 5, false}};
  for (const auto& c : cases) {
    CompositeChannel ch;
    ch.autoExposure = c.automatic;
    ch.exposureTime = c.time;
    ch.gain = c.gain;
    EXPECT_EQ(ch.HasExposure(), c.usable) << c.automatic << " " << c.time << " " << c.gain;
  }
}

// Brightness 60 and an offset of 1 differ from the defaults of 50 and 0, so a loaded preset can be
// told from an untouched dialog. The exposure stays unset unless a test fills it in.
CompositePreset PresetOf(const char* name, std::initializer_list<int32_t> colours) {
  CompositePreset p;
  p.name = name;
  p.brightness = 60;
  for (int32_t c : colours) {
    CompositePresetChannel ch;
    ch.colour = c;
    ch.offsetX = 1;
    p.channels.push_back(ch);
  }
  return p;
}

// Returns null when no entry has the command, which the tests also use to show that an option is
// absent. An action without data reads as 0, so the command looked for must not be 0.
QAction* MenuEntry(QMenu& menu, int command) {
  for (QAction* a : menu.actions())
    if (a->data().toInt() == command) return a;
  return nullptr;
}

TEST_F(ImageComposite, APresetAppliesToEverySourceOnlyWhenTheCountsMatch) {
  // Declared before the dialog, which keeps only a pointer to it through the services.
  MemoryProfileStore profile;
  ASSERT_TRUE(StoreCompositePresets(profile, {PresetOf("Two", {0xFF, 0xFF00}), PresetOf("Three", {0xFF, 0xFF00, 0xFF0000})}));
  CompositeDialogServices services = Services();
  services.profile = &profile;
  Dib a = fixtures::Grey8Filled(4, 4, 1), b = fixtures::Grey8Filled(4, 4, 2), c = fixtures::Grey8Filled(4, 4, 3);
  CDialogColorComposite d(false, services);
  ASSERT_TRUE(d.CreateWithImages(nullptr, Offer({&a, &b, &c})));
  ASSERT_EQ(d.Presets().size(), 2u);
  QMenu menu;
  d.PreparePresetMenu(menu);
  ASSERT_NE(MenuEntry(menu, kCmdLoadCompositePreset), nullptr);
  EXPECT_FALSE(MenuEntry(menu, kCmdLoadCompositePreset)->isEnabled()) << "two channels for three sources";
  // Preset commands are numbered from kCmdLoadCompositePreset in stored order, so adding 1 gives
  // the second preset, the one with three channels.
  EXPECT_TRUE(MenuEntry(menu, kCmdLoadCompositePreset + 1)->isEnabled());
  EXPECT_EQ(MenuEntry(menu, kCmdCompositeExposure), nullptr) << "image mode has no exposure option";

  // Sends the disabled command anyway: the handler has to check the counts itself and not rely on
  // the menu.
  d.OnPresetMenu(kCmdLoadCompositePreset);
  EXPECT_EQ(d.List()->topLevelItemCount(), 0) << "nothing applied";
  EXPECT_TRUE(posted_.empty());
  d.OnPresetMenu(kCmdLoadCompositePreset + 1);
  ASSERT_EQ(d.List()->topLevelItemCount(), 3);
  EXPECT_EQ(d.Scene().channels[2].colour, 0xFF0000u);
  EXPECT_EQ(d.Scene().tone.brightness, 60);
  // A preset lists all the sources at once, so nothing is left to add.
  EXPECT_EQ(qobject_cast<QComboBox*>(d.Control(CDialogColorComposite::kSources))->count(), 0);
  // Each channel shifted right by one: column 0 took nothing, column 1 the tinted sum.
  EXPECT_EQ(Byte(Output(d), 0, 0, 0), Byte(Output(d), 0, 0, 2));
  // The sources hold 1, 2 and 3 and are dyed red, green and blue. The preset's brightness of 60
  // alters the exact values, so only their order is compared.
  EXPECT_GT(Byte(Output(d), 1, 0, 0), Byte(Output(d), 1, 0, 2)) << "blue from 3, red from 1";
  ASSERT_FALSE(posted_.empty());
  EXPECT_EQ(posted_.back().action, kCompositeNewResult);
}

// A real image view's picture as a source: the view may go while the dialog is open.
class ViewSources : public ImageComposite {
 protected:
  // The frames point to services_, so they are destroyed while it is still there.
  void TearDown() override {
    frames_.clear();
    ImageComposite::TearDown();
  }
  // The view belongs to its frame, so the reference is good until that frame leaves frames_.
  // Opening more views does not disturb it, since the vector holds pointers and the frames stay
  // where they are.
  CScopeView& OpenView(Dib picture) {
    frames_.push_back(std::make_unique<CScopeFrame>(kImageKind, nullptr, &services_));
    CScopeView* v = frames_.back()->View();
    v->AttachImage(std::move(picture), {}, 1, 1, QStringLiteral("*Source"), false, 0);
    return *v;
  }
  ViewServices services_{.imageInterp = 0};
  std::vector<std::unique_ptr<CScopeFrame>> frames_;
};

TEST_F(ViewSources, AClosedOrChangedSourceViewChangesNothingInTheComposite) {
  CScopeView& first = OpenView(fixtures::Grey8Filled(6, 4, 80));
  CScopeView& second = OpenView(fixtures::Grey8Filled(6, 4, 40));
  services_.openImageViews = [&first, &second] { return std::vector<CScopeView*>{&first, &second}; };
  const std::vector<kestrix::CompositeChannel> handed = CompositeChannels(services_, &first);
  ASSERT_EQ(handed.size(), 2u);
  // The test sets the busy mark on the source frames itself. Closing the dialog has to take it off
  // again, which the last check looks at.
  for (const kestrix::CompositeChannel& c : handed) qobject_cast<CScopeFrame*>(c.view->parentWidget())->busyLock = true;
  std::vector<CompositeSource> sources = handed;
  sources.push_back({});
  CDialogColorComposite d(false, Services());
  ASSERT_TRUE(d.CreateWithImages(nullptr, sources));
  Add(d, 0);
  Add(d, 0, kRedSwatch);
  const std::vector<uint8_t> before = fixtures::Pixels(Output(d));
  // The red byte of the first pixel: 80 from the white channel plus 40 from the red one.
  EXPECT_EQ(before[2], 120);

  // One source's picture is replaced, the other's view goes altogether.
  second.MutablePicture() = fixtures::Grey8Filled(6, 4, 250);
  // Destroys the first view together with its frame, so the reference named first must not be used
  // after this line.
  frames_.erase(frames_.begin());
  SelectRow(d, 1);
  // Moving gamma away and back renders again with the tone unchanged. If the dialog still read the
  // view's picture, the new level of 250 would show in the comparison below.
  qobject_cast<QSlider*>(d.Control(CDialogColorComposite::kGamma))->setValue(40);
  qobject_cast<QSlider*>(d.Control(CDialogColorComposite::kGamma))->setValue(50);
  EXPECT_EQ(fixtures::Pixels(Output(d)), before);
  d.CloseWindow();
  EXPECT_FALSE(CompositeBusy(second)) << "the remaining source is let go";
}

// ---- Live mode --------------------------------------------------------------------------

namespace {

// The capture engine as the live composite sees it: the hook it installs, called from
// a thread of the test with 24-bit frames; the camera's exposure as the test sets it.
class FakeLiveSource {
 public:
  // The functions capture this object, so it has to outlive any dialog that it serves. As a member
  // of the fixture it does.
  CompositeLiveServices Services() {
    CompositeLiveServices s;
    s.frameHook = [this](bool on, CompositeFrameHook hook, void* context) {
      std::lock_guard<std::mutex> hold(lock_);  // a call in flight ends before removal
      hook_ = on ? hook : nullptr;
      context_ = on ? context : nullptr;
      return int32_t(0);
    };
    s.readExposure = [this](uint32_t* time, uint32_t* gain, uint32_t* automatic) {
      // Fails with a negative value and writes nothing, so the dialog has to record no exposure
      // for that capture.
      if (failRead) return int32_t(0x8000FFFFu);
      *automatic = exposure[0];
      // In automatic mode time and gain stay unwritten. A channel captured this way keeps zeros
      // for both, which makes its exposure usable again later.
      if (!*automatic) {
        *time = exposure[1];
        *gain = exposure[2];
      }
      return int32_t(0);
    };
    s.applyExposureAndGain = [this](uint32_t time, uint32_t gain, bool automatic) {
      // Stored as flag, time, gain, the same order as in exposure, although the call passes the
      // flag last.
      applied.push_back({automatic ? 1u : 0u, time, gain});
    };
    s.formatExposure = [](uint32_t us) { return std::to_string(us) + " us"; };
    return s;
  }
  bool Hooked() {
    std::lock_guard<std::mutex> hold(lock_);
    return hook_ != nullptr;
  }
  // One frame through the hook, from a thread of its own; the frame as the video
  // window would show it afterwards.
  Dib Deliver(const Dib& frame) {
    // The hook tints the pixels it is given in place. Working on a copy keeps the caller's frame
    // plain for later comparisons.
    Dib shown = frame.clone();
    std::thread capture([this, &shown] {
      // Held for the whole call of the hook, so a dialog that takes its hook off waits here until
      // the frame is done and cannot vanish underneath it.
      std::lock_guard<std::mutex> hold(lock_);
      if (hook_)
        hook_(context_, DibGetBits(shown), int32_t(shown.width()), int32_t(shown.height()), 8, 0);
    });
    // After the join the hook has returned, but the composite may not be rendered yet, since a
    // worker does that. Tests that need the render wait in ShowsFrame.
    capture.join();
    return shown;
  }

  uint32_t exposure[3] = {0, 5000, 3};  // auto flag, time, gain
  bool failRead = false;
  std::vector<std::array<uint32_t, 3>> applied;

 private:
  std::mutex lock_;
  CompositeFrameHook hook_ = nullptr;
  void* context_ = nullptr;
};

class LiveComposite : public ImageComposite {
 protected:
  void SetUp() override {
    ImageComposite::SetUp();
    services_ = Services();
    services_.profile = &profile_;
  }
  void Start(CDialogColorComposite& d, bool exposureControl = true) {
    // Opens for frames of 8 by 4 pixels, the size of the frames that the tests deliver.
    ASSERT_TRUE(d.StartLive(nullptr, exposureControl, 8, 4, nullptr, source_.Services()));
    ASSERT_TRUE(source_.Hooked());
  }
  // Dye... with a swatch's colour.
  static void DyeNew(CDialogColorComposite& d, int swatch) {
    WhenModalOpens([swatch](QDialog* dialog) {
      static_cast<CDialogAddImage*>(dialog)->Swatch(swatch)->click();
      dialog->accept();
    });
    d.OnDye();
  }
  // Waits until the main frame has been told of a render that shows `frame` tinted.
  bool ShowsFrame(CDialogColorComposite& d, const Dib& frame, uint32_t colour) {
    Dib tinted = frame.clone();
    ApplyChannelColor(DibGetBits(tinted), int(tinted.width()), int(tinted.height()), 8, colour);
    // Waiting this way keeps the event loop running, which the worker's news needs in order to
    // arrive in posted_. A plain sleep would never see it.
    return QTest::qWaitFor([&] {
      if (posted_.empty() || posted_.back().action != kCompositeNewResult) return false;
      // The worker writes the record's picture, so the comparison has to hold the lock that it
      // uses.
      std::lock_guard<std::mutex> hold(*d.LiveLock());
      return fixtures::Pixels(d.Record()->result) == fixtures::Pixels(tinted);
    });
  }

  MemoryProfileStore profile_;
  CompositeDialogServices services_;
  FakeLiveSource source_;
};

constexpr int kBlueSwatch = 1276;

}  // namespace

// The live colour is that of the first channel waiting for a capture, and -1 if there is none.
// Capturing depends on such a channel, so dyeing has to come first, which is the reverse of image
// mode.
TEST_F(LiveComposite, WithoutAChannelAwaitingCaptureAddAndF8DoNothingAndDyeAppendsOne) {
  CDialogColorComposite d(true, services_);
  Start(d);
  EXPECT_EQ(d.LiveColour(), -1);
  EXPECT_FALSE(Enabled(d, CDialogColorComposite::kAdd));
  EXPECT_TRUE(Enabled(d, CDialogColorComposite::kDye));
  d.OnAdd();  // what F8 runs
  EXPECT_TRUE(d.Scene().channels.empty());
  DyeNew(d, kRedSwatch);
  ASSERT_EQ(d.Scene().channels.size(), 1u);
  EXPECT_TRUE(d.Scene().channels[0].awaitingCapture);
  EXPECT_TRUE(d.Scene().channels[0].listed);
  EXPECT_EQ(d.LiveColour(), 0x0300FF);
  EXPECT_TRUE(Enabled(d, CDialogColorComposite::kAdd));
  EXPECT_EQ(d.List()->StateText(0), "*");
}

TEST_F(LiveComposite, CapturingTakesTheLatestFrameAndTheLastCaptureEndsTheLivePicture) {
  CDialogColorComposite d(true, services_);
  Start(d);
  DyeNew(d, kRedSwatch);
  DyeNew(d, kGreenSwatch);  // recolours the channel still awaiting capture
  ASSERT_EQ(d.Scene().channels.size(), 1u);
  EXPECT_EQ(d.LiveColour(), 0x00FF00);
  Dib frame = fixtures::Rgb24Filled(8, 4, 30, 60, 90);
  // One odd byte in an otherwise even frame, so the comparisons also notice pixels that are
  // shifted or swapped.
  fixtures::SetByte(frame, 2, 1, 1, 200);
  const Dib shown = source_.Deliver(frame);
  // The frame has red 90, but the green dye lets no red through.
  EXPECT_EQ(fixtures::Byte(shown, 0, 0, 2), 0) << "the video shows the channel's colour";
  ASSERT_TRUE(ShowsFrame(d, frame, 0x00FF00));
  source_.exposure[0] = 0;
  d.OnAdd();
  const CompositeChannel& c = d.Scene().channels[0];
  ASSERT_TRUE(c.HasImage());
  EXPECT_FALSE(c.awaitingCapture);
  // The capture must keep the frame as it was before the hook tinted it. Otherwise the dye would
  // be applied a second time when the composite is rendered.
  EXPECT_EQ(fixtures::Pixels(*c.image), fixtures::Pixels(frame)) << "the untinted frame";
  EXPECT_EQ(c.colour, 0x00FF00u);
  EXPECT_EQ(c.exposureTime, 5000u);
  EXPECT_EQ(c.gain, 3u);
  EXPECT_EQ(d.LiveColour(), -1);
  EXPECT_FALSE(Enabled(d, CDialogColorComposite::kAdd));
  EXPECT_EQ(d.List()->StateText(0), xlate_qstring("ids_yes"));
  const Dib after = source_.Deliver(frame);
  EXPECT_EQ(fixtures::Pixels(after), fixtures::Pixels(frame)) << "no longer tinted";
}

TEST_F(LiveComposite, OnlyTheFirstAwaitingChannelIsMarkedLive) {
  CDialogColorComposite d(true, services_);
  Start(d);
  DyeNew(d, kRedSwatch);
  source_.Deliver(fixtures::Rgb24Filled(8, 4, 1, 2, 3));
  d.OnAdd();
  DyeNew(d, kGreenSwatch);  // nothing awaits capture: a second channel
  ASSERT_EQ(d.Scene().channels.size(), 2u);
  SelectRow(d, 0);
  // Drops only the image. The channel keeps its place and colour and waits for a capture again,
  // ahead of the second one.
  d.OnItemCommand(CDialogColorComposite::kCmdDeleteImage);
  EXPECT_EQ(d.List()->StateText(0), "*");
  EXPECT_EQ(d.List()->StateText(1), "");
  EXPECT_EQ(d.LiveColour(), 0x0300FF) << "the first awaiting channel's colour";
  // No new frame is needed, since the one delivered earlier is still the latest. The capture fills
  // the first waiting channel and the mark moves on to the second.
  d.OnAdd();
  EXPECT_EQ(d.List()->StateText(0), xlate_qstring("ids_yes"));
  EXPECT_EQ(d.List()->StateText(1), "*");
  EXPECT_EQ(d.LiveColour(), 0x00FF00);
}

// Builds three channels with a manual, an automatic and an unreadable exposure, then deletes from
// the front so that each becomes the live one in turn. An exposure is applied when its channel
// becomes live, and only if it is usable.
TEST_F(LiveComposite, DeletingTheLiveChannelMakesTheNextLiveWithItsExposure) {
  CDialogColorComposite d(true, services_);
  Start(d);
  ASSERT_TRUE(d.ExposureControl());
  ASSERT_TRUE(d.ApplyExposure()) << "\"expo\" defaults to on";
  DyeNew(d, kRedSwatch);
  source_.Deliver(fixtures::Rgb24Filled(8, 4, 1, 2, 3));
  d.OnAdd();  // manual 5000 us, gain 3
  DyeNew(d, kBlueSwatch);
  source_.exposure[0] = 1;
  d.OnAdd();  // auto
  source_.failRead = true;
  DyeNew(d, kGreenSwatch);
  d.OnAdd();  // unreadable: nothing to apply later
  const CompositeChannel& failed = d.Scene().channels[2];
  EXPECT_EQ(failed.autoExposure, 0u);
  EXPECT_EQ(failed.gain, 0u);
  EXPECT_FALSE(failed.HasExposure());
  // After each capture no other channel was waiting, and a newly dyed one has no exposure yet, so
  // there was nothing to apply.
  ASSERT_TRUE(source_.applied.empty()) << "nothing awaited capture after each";

  d.OnItemCommand(CDialogColorComposite::kCmdDeleteAllImages);
  EXPECT_EQ(d.LiveColour(), 0x0300FF);
  ASSERT_EQ(source_.applied.size(), 1u);
  EXPECT_EQ(source_.applied[0], (std::array<uint32_t, 3>{0, 5000, 3}));
  SelectRow(d, 0);
  d.OnItemCommand(CDialogColorComposite::kCmdDeleteItem);
  ASSERT_EQ(d.Scene().channels.size(), 2u);
  EXPECT_EQ(d.LiveColour(), 0xFF0000);
  ASSERT_EQ(source_.applied.size(), 2u);
  // The automatic channel is applied as flag 1 with time and gain 0, just as it was recorded.
  EXPECT_EQ(source_.applied[1], (std::array<uint32_t, 3>{1, 0, 0}));
  SelectRow(d, 0);
  d.OnItemCommand(CDialogColorComposite::kCmdDeleteItem);
  EXPECT_EQ(d.LiveColour(), 0x00FF00);
  EXPECT_EQ(source_.applied.size(), 2u) << "an unusable exposure is not applied";
  d.OnItemCommand(CDialogColorComposite::kCmdDeleteAllItems);
  EXPECT_TRUE(d.Scene().channels.empty());
  EXPECT_EQ(d.LiveColour(), -1);
}

TEST_F(LiveComposite, ExposureIsNeitherReadNorAppliedWithoutTheOption) {
  profile_.WriteProfileInt("ColorComposite", "expo", 0);
  CDialogColorComposite d(true, services_);
  Start(d);
  EXPECT_FALSE(d.ApplyExposure());
  DyeNew(d, kRedSwatch);
  source_.Deliver(fixtures::Rgb24Filled(8, 4, 1, 2, 3));
  d.OnAdd();
  // Turning the option off stops only the applying. The exposure is still read at the capture and
  // kept with the channel.
  EXPECT_EQ(d.Scene().channels[0].exposureTime, 5000u) << "still remembered";
  d.OnItemCommand(CDialogColorComposite::kCmdDeleteAllImages);
  EXPECT_TRUE(source_.applied.empty());
  // The fake source has room for a single hook, so the first dialog must give it up before the
  // second one starts.
  d.CloseWindow();

  CDialogColorComposite uncontrolled(true, services_);
  Start(uncontrolled, false);
  EXPECT_FALSE(uncontrolled.ExposureControl());
  DyeNew(uncontrolled, kRedSwatch);
  source_.Deliver(fixtures::Rgb24Filled(8, 4, 1, 2, 3));
  uncontrolled.OnAdd();
  EXPECT_EQ(uncontrolled.Scene().channels[0].exposureTime, 0u) << "not read";
  // Without exposure control the text has the colour alone. 0x0300FF read from its lowest byte
  // gives 255, 0, 3.
  EXPECT_EQ(uncontrolled.GetListTooltipText(0), "Color: 255, 0, 3");
}

TEST_F(LiveComposite, BestFitOfAllReturnsAtOnceAndTheSlidersFollowTheWorkersRefresh) {
  CDialogColorComposite d(true, services_);
  Start(d);
  DyeNew(d, 1204);  // white
  Dib ramp = fixtures::Blank(8, 4, 24);
  // Fills the 32 pixels with grey levels from 40 to 40 + 5 x 31 = 195, so there is a spread to fit
  // and no byte overflows.
  for (int i = 0; i < 32; ++i)
    for (int k = 0; k < 3; ++k) fixtures::SetByte(ramp, i % 8, i / 8, k, uint8_t(40 + 5 * i));
  source_.Deliver(ramp);
  d.OnAdd();
  qobject_cast<QAbstractButton*>(d.Control(CDialogColorComposite::kScopeAll))->click();
  ASSERT_TRUE(Enabled(d, CDialogColorComposite::kBestFit));
  auto* brightness = qobject_cast<QSlider*>(d.Control(CDialogColorComposite::kBrightness));
  d.OnBestFit();
  // In live mode the fit is only requested here. The worker works it out, and the sliders move
  // when its refresh arrives through the event loop, which has not run since the call.
  EXPECT_EQ(brightness->value(), 50) << "nothing changes before the worker's refresh";
  const ToneValues fit = ComputeBestFit(ramp);
  // With a fit of 50 the wait below would end at once, because the slider already stands there.
  ASSERT_NE(fit.brightness, 50);
  EXPECT_TRUE(QTest::qWaitFor([&] { return brightness->value() == 100 - fit.brightness; }));
  // The worker also uses the scene, so it is read under the lock from here to the end of the test.
  std::lock_guard<std::mutex> hold(*d.LiveLock());
  EXPECT_EQ(d.Scene().tone, fit);
  EXPECT_FALSE(d.Scene().bestFitAll);
}

TEST_F(LiveComposite, OnlyACapturedChannelDragsOutAsAPicture) {
  CDialogColorComposite d(true, services_);
  Start(d);
  d.resize(600, 400);
  // The list has to be laid out on screen before the rectangle of its row can be used for the
  // gesture.
  d.show();
  DyeNew(d, kRedSwatch);
  CCompositeChannelList* list = d.List();
  EXPECT_EQ(list->DragData(0), nullptr) << "awaiting capture";
  const Dib frame = fixtures::Rgb24Filled(8, 4, 10, 20, 30);
  source_.Deliver(frame);
  d.OnAdd();
  std::vector<QByteArray> dragged;
  // Takes the place of running the drag, which would otherwise wait for a drop that never comes.
  list->runDrag = [&dragged](QDrag& drag, Qt::DropActions allowed) {
    EXPECT_EQ(allowed, Qt::CopyAction);
    EXPECT_FALSE(drag.pixmap().isNull());
    EXPECT_TRUE(drag.mimeData()->hasFormat(QStringLiteral("image/bmp")));
    dragged.push_back(ClipboardPackedDib(drag.mimeData()));
  };
  kestrix::testing::PlayDragGesture(list, list->visualRect(list->model()->index(0, 2)).center());
  ASSERT_EQ(dragged.size(), 1u);
  const CompositeChannel& c = d.Scene().channels[0];
  // Compared with the whole memory of the captured image and not just its pixels, so the header
  // has to match too.
  EXPECT_EQ(dragged[0], QByteArray(reinterpret_cast<const char*>(c.image->data()), qsizetype(c.image->size())));
}

TEST_F(LiveComposite, APresetMakesItsChannelsAwaitCaptureAndDropsTheCapturedImages) {
  CompositePreset three = PresetOf("Three", {0xFF, 0xFF00, 0xFF0000});
  // Only the first channel gets a usable exposure, so exactly one can be applied when the preset
  // is loaded.
  three.channels[0].exposureTime = 700;
  three.channels[0].gain = 2;
  ASSERT_TRUE(StoreCompositePresets(profile_, {three}));
  CDialogColorComposite d(true, services_);
  Start(d);
  DyeNew(d, kRedSwatch);
  source_.Deliver(fixtures::Rgb24Filled(8, 4, 1, 2, 3));
  // Captures an image first, so that loading the preset has one to drop.
  d.OnAdd();
  ASSERT_TRUE(d.Scene().channels[0].HasImage());
  QMenu menu;
  d.PreparePresetMenu(menu);
  ASSERT_NE(MenuEntry(menu, kCmdCompositeExposure), nullptr);
  EXPECT_TRUE(MenuEntry(menu, kCmdCompositeExposure)->isChecked());
  EXPECT_TRUE(MenuEntry(menu, kCmdLoadCompositePreset)->isEnabled()) << "live mode adapts the channels";

  d.OnPresetMenu(kCmdLoadCompositePreset);
  ASSERT_EQ(d.Scene().channels.size(), 3u);
  for (const CompositeChannel& c : d.Scene().channels) {
    EXPECT_TRUE(c.awaitingCapture);
    EXPECT_FALSE(c.HasImage());
  }
  EXPECT_EQ(d.List()->topLevelItemCount(), 3);
  // The preset's first channel becomes the live one, which is why its exposure is applied at once.
  EXPECT_EQ(d.LiveColour(), 0xFF);
  ASSERT_EQ(source_.applied.size(), 1u) << "the first channel's exposure";
  EXPECT_EQ(source_.applied[0], (std::array<uint32_t, 3>{0, 700, 2}));

  d.OnPresetMenu(kCmdCompositeExposure);
  EXPECT_FALSE(d.ApplyExposure());
  // The default passed is 1, so a 0 can only come from the stored setting. It is written when the
  // entry is chosen, with the dialog still open.
  EXPECT_EQ(profile_.GetProfileInt("ColorComposite", "expo", 1), 0);
}

TEST_F(LiveComposite, TheItemMenuAndExportActOnlyOnWhatTheyCan) {
  CDialogColorComposite d(true, services_);
  Start(d);
  DyeNew(d, kRedSwatch);
  // Builds a fresh menu at each call, so the states belong to that moment. The results follow the
  // order of the ids: delete item, delete image, export, delete all images, delete all items.
  const auto entries = [&d] {
    QMenu menu;
    d.PrepareItemMenu(menu);
    std::vector<bool> enabled;
    for (int id : {CDialogColorComposite::kCmdDeleteItem, CDialogColorComposite::kCmdDeleteImage,
                   CDialogColorComposite::kCmdExport, CDialogColorComposite::kCmdDeleteAllImages,
                   CDialogColorComposite::kCmdDeleteAllItems})
      enabled.push_back(menu.findChild<QAction*>(QString::number(id))->isEnabled());
    return enabled;
  };
  EXPECT_EQ(entries(), (std::vector<bool>{false, false, false, false, true})) << "no selection, nothing captured";
  SelectRow(d, 0);
  // Export is offered as soon as a row is selected, even without an image. The command itself then
  // does nothing, as the next step shows.
  EXPECT_EQ(entries(), (std::vector<bool>{true, true, true, false, true}));
  d.OnItemCommand(CDialogColorComposite::kCmdExport);
  EXPECT_TRUE(posted_.empty() || posted_.back().action != kCompositeOpenCopy) << "awaiting capture: no export";

  const Dib frame = fixtures::Rgb24Filled(8, 4, 10, 20, 30);
  source_.Deliver(frame);
  d.OnAdd();
  SelectRow(d, 0);
  EXPECT_EQ(entries(), (std::vector<bool>{true, true, true, true, true}));
  d.OnItemCommand(CDialogColorComposite::kCmdExport);
  ASSERT_FALSE(posted_.empty());
  ASSERT_EQ(posted_.back().action, kCompositeOpenCopy);
  // The channel is red with an untouched tone, so the export equals the plain frame.
  EXPECT_EQ(fixtures::Pixels(posted_.back().record->result), fixtures::Pixels(frame)) << "the captured frame";
  EXPECT_EQ(posted_.back().record->lock, nullptr);
}

TEST_F(LiveComposite, ClosingTakesTheHookOffAndEndsTheOpening) {
  CDialogColorComposite d(true, services_);
  Start(d);
  DyeNew(d, kRedSwatch);
  // Remembered to compare after reopening: the lock has to be the same object in both openings, so
  // a pointer to it from an earlier record does not go stale while the dialog object lives.
  std::mutex* lock = d.LiveLock();
  d.CloseWindow();
  EXPECT_FALSE(source_.Hooked());
  EXPECT_FALSE(d.HasWindow());
  EXPECT_EQ(posted_.back().action, kCompositeClearMarks);
  Start(d);
  EXPECT_EQ(d.LiveLock(), lock) << "the lock is kept for the run";
  EXPECT_EQ(d.Record()->lock, lock);
  EXPECT_TRUE(d.Scene().channels.empty());
}

}  // namespace
}  // namespace kestrix::composite
