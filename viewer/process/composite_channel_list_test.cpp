// The composite's channel list: the tips as one table of cases, rows mapped to their
// channels while sources wait in the source box, the check box clicks, the background
// word.
#include "composite_channel_list.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QTest>

#include "colour_select_dialogs.h"
#include "composite_dialog.h"
#include "foundation/modal_helper.h"
#include "imaging/dib_fixtures.h"
#include "xlate_qt.h"

namespace kestrix::composite {
namespace {

// Each case sets one channel and states the whole tip, so order, separators and omissions are
// checked together. Colours are written with red in the low byte: 0x0000FF reads as 255, 0, 0.
TEST(CompositeChannelTips, FormatByModeDyeAndUsableExposure) {
  const DyeNameMap dyes{{0x00FF00, "Alexa 488"}};
  // The added unit shows that the time went through the caller's formatter and was not printed as
  // a bare number.
  const auto exposure = [](uint32_t us) { return QStringLiteral("%1 us").arg(us); };
  const struct {
    const char* name;
    bool liveExposure;
    uint32_t colour;
    const char* dye;
    uint32_t automatic, time, gain;
    const char* tip;
  } cases[] = {
      {"live, dye, no usable exposure", true, 0x0000FF, "Cy5", 0, 100, 0, "Color: 255, 0, 0; Dye: Cy5"},
      {"live, dye, auto", true, 0x0000FF, "Cy5", 1, 0, 0, "Color: 255, 0, 0; Dye: Cy5; Auto Exposure"},
      {"live, dye, manual", true, 0x0000FF, "Cy5", 0, 2500, 7,
       "Color: 255, 0, 0; Dye: Cy5; Exposure Time: 2500 us; Gain: 7"},
      {"live, dye by colour, auto", true, 0x00FF00, "", 1, 0, 0, "Color: 0, 255, 0; Dye: Alexa 488; Auto Exposure"},
      {"live, no dye, auto", true, 0xFF0000, "", 1, 0, 0, "Color: 0, 0, 255; Auto Exposure"},
      {"live, no dye, manual", true, 0xFF0000, "", 0, 40, 3, "Color: 0, 0, 255; Exposure Time: 40 us; Gain: 3"},
      {"live, no dye, no usable exposure", true, 0xFF0000, "", 1, 40, 0, ""},
      {"image, dye", false, 0x102030, "DAPI", 1, 0, 0, "Color: 48, 32, 16; Dye: DAPI"},
      {"image, no dye", false, 0x102030, "", 0, 40, 3, "Color: 48, 32, 16"},
      {"own dye before the colour's", false, 0x00FF00, "FITC", 0, 0, 0, "Color: 0, 255, 0; Dye: FITC"},
  };
  for (const auto& c : cases) {
    CompositeChannel ch;
    ch.colour = c.colour;
    ch.dyeName = c.dye;
    ch.autoExposure = c.automatic;
    ch.exposureTime = c.time;
    ch.gain = c.gain;
    // The case's name is printed on a failure, as all cases share this one line.
    EXPECT_EQ(ChannelTipText(ch, c.liveExposure, dyes, exposure), QString::fromUtf8(c.tip)) << c.name;
  }
}

TEST(CompositeChannelGlyph, CentredInTheCellRightOfAThreePixelInset) {
  // The column leaves 40 - 3 = 37 pixels, so the glyph starts at 3 + 12 = 15; vertically (20 - 13)
  // / 2 = 3 moves it from 20 to 23.
  EXPECT_EQ(CheckGlyphRect(QRect(0, 20, 40, 20), 40, QSize(13, 13)), QRect(3 + (37 - 13) / 2, 23, 13, 13));
  // Only 10 - 3 = 7 pixels of width and 10 of height remain for a 13 by 13 glyph, so the result is
  // the whole area and not a rectangle reaching beyond it.
  EXPECT_EQ(CheckGlyphRect(QRect(0, 0, 40, 10), 10, QSize(13, 13)), QRect(3, 0, 7, 10)) << "larger than the cell";
}

// Opens an image mode dialog on three small pictures and records the actions it sends out. Each
// test owns its dialog as a local, so it is destroyed before the pictures and the record of
// actions.
class ChannelRows : public ::testing::Test {
 protected:
  // Runs before any dialog opens, because the dye names are loaded during the opening.
  void SetUp() override { SetDyeListFiles("", ""); }
  void Open(CDialogColorComposite& d) {
    std::vector<CompositeSource> sources;
    for (int i = 0; i < 3; ++i) sources.push_back({nullptr, QStringLiteral("ch%1").arg(i), &pictures_[i], 0});
    // The source without a picture ends the list, as CreateWithImages stops at the first null
    // picture.
    sources.push_back({});
    ASSERT_TRUE(d.CreateWithImages(nullptr, sources));
    d.resize(600, 400);
    d.show();
  }
  // The index counts the sources still waiting in the box, not the scene's channels, so it shifts
  // as sources are added.
  static void Add(CDialogColorComposite& d, int index, int swatch) {
    qobject_cast<QComboBox*>(d.Control(CDialogColorComposite::kSources))->setCurrentIndex(index);
    // Has to be set up before OnAdd, which blocks in the modal dialog until something accepts it.
    WhenModalOpens([swatch](QDialog* dialog) {
      static_cast<CDialogAddImage*>(dialog)->Swatch(swatch)->click();
      dialog->accept();
    });
    d.OnAdd();
  }

  // Equal sizes, so that all three are accepted, and different grey values, so that a result shows
  // which picture it came from.
  Dib pictures_[3] = {fixtures::Grey8Filled(4, 4, 10), fixtures::Grey8Filled(4, 4, 20),
                      fixtures::Grey8Filled(4, 4, 40)};
  std::vector<int64_t> actions_;
  CompositeDialogServices services_{.notify = [this](std::shared_ptr<CompositeRecord>, int64_t a) {
    actions_.push_back(a);
  }};
};

// Adds the channels in reverse and leaves the first one waiting, so neither the row number nor the
// order of adding matches the channel's index by chance.
TEST_F(ChannelRows, EachRowDescribesItsOwnChannelWhileSourcesWaitBeforeIt) {
  CDialogColorComposite d(false, services_);
  Open(d);
  Add(d, 2, 1642);  // ch2 green
  Add(d, 1, 1276);  // ch1 blue; ch0 still waits in the box
  ASSERT_EQ(d.List()->topLevelItemCount(), 2);
  // Rows follow the scene's order, not the order of adding: ch1 comes first although ch2 was added
  // before it.
  EXPECT_EQ(d.List()->StateText(0), "ch1");
  EXPECT_EQ(d.GetListTooltipText(0), "Color: 0, 0, 255");
  EXPECT_EQ(d.List()->StateText(1), "ch2");
  EXPECT_EQ(d.GetListTooltipText(1), "Color: 0, 255, 0");
  EXPECT_EQ(d.GetListTooltipText(2), "") << "no such row";
  // Takes the path from a point on the list to the tip, where the lines above ask by row number.
  EXPECT_EQ(d.List()->TooltipTextAt(d.List()->visualItemRect(d.List()->topLevelItem(1)).center()),
            "Color: 0, 255, 0");
}

TEST_F(ChannelRows, OnlyAClickOnTheGlyphTogglesTheChannel) {
  CDialogColorComposite d(false, services_);
  Open(d);
  Add(d, 0, 1204);  // white
  CCompositeChannelList* list = d.List();
  const QRect row = list->visualRect(list->model()->index(0, 0));
  const QRect glyph = CheckGlyphRect(row, list->columnWidth(0), list->CheckGlyph());
  // The centres of the two other columns, and a point inside column 0 but left of the glyph's
  // inset.
  const QPoint misses[] = {list->visualRect(list->model()->index(0, 1)).center(),
                           list->visualRect(list->model()->index(0, 2)).center(),
                           QPoint(row.left() + 1, glyph.center().y())};
  // Counted here because adding the channel has already sent an action of its own.
  const size_t before = actions_.size();
  for (const QPoint& p : misses) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
    EXPECT_TRUE(d.Scene().channels[0].enabled) << p.x();
  }
  EXPECT_EQ(actions_.size(), before);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, glyph.center());
  EXPECT_FALSE(d.Scene().channels[0].enabled);
  // With its single channel off, the 4 by 4 picture of three bytes a pixel is black. The result
  // can be read at once, as image mode renders within the click.
  EXPECT_EQ(fixtures::Pixels(d.Record()->result), std::vector<uint8_t>(4 * 4 * 3, 0)) << "rendered without it";
  ASSERT_EQ(actions_.size(), before + 1);
  EXPECT_EQ(actions_.back(), kCompositeNewResult);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, glyph.center());
  EXPECT_TRUE(d.Scene().channels[0].enabled);
  // Switched on again, the white channel passes its grey value of 10 through unchanged.
  EXPECT_EQ(fixtures::Byte(d.Record()->result, 0, 0), 10);
}

// The expected widths use the plain numbers 24 and 16, so they match where ScaleX leaves its
// argument as it is. Column 1 is checked against the background's word as well as its title.
TEST_F(ChannelRows, ColumnsAreTitledAndSizedForTheMode) {
  CDialogColorComposite d(false, services_);
  Open(d);
  CCompositeChannelList* list = d.List();
  EXPECT_EQ(list->headerItem()->text(0), xlate_qstring("ids_en"));
  EXPECT_EQ(list->headerItem()->text(1), xlate_qstring("ids_dye"));
  EXPECT_EQ(list->headerItem()->text(2), xlate_qstring("ids_name"));
  const QFontMetrics m = list->fontMetrics();
  EXPECT_EQ(list->columnWidth(0), std::max(24, m.horizontalAdvance(xlate_qstring("ids_en")) + 16));
  EXPECT_EQ(list->columnWidth(1), std::max({24, m.horizontalAdvance(xlate_qstring("ids_dye")) + 16,
                                            m.horizontalAdvance(xlate_qstring("ids_background")) + 16}));
}

}  // namespace
}  // namespace kestrix::composite
