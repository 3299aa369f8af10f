/*
 * Checks the UI styles from the number and profile value down to the pixels drawn, and after them
 * the browse edit and the themed combo box. Style tests select a look, theme a control through
 * ThemeChildControl or a dialog, and then compare colours or grab the control as an image. Helpers
 * count pixels of a colour, exactly or within a tolerance, and a template compares a themed
 * control with an untouched twin. The selected style is state of the whole application, so the
 * fixture puts it back after each test.
 */
#include "visual_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QAction>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "control_metrics.h"
#include "edit_browse_ctrl_ex.h"
#include "golden_image.h"
#include "profile_store.h"
#include "qt_test_print.h"
#include "test_language.h"
#include "test_message_sink.h"
#include "themed_proxy_style.h"
#include "visual_manager_dialog.h"

namespace {

// Counts exact matches only; antialiased edges are missed, which CountNear allows for.
int CountColour(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == colour;
  return n;
}

// The tolerance holds for each channel by itself, not for the sum of the differences.
bool Near(QRgb pixel, const QColor& colour, int tolerance) {
  return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
         std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Pixels of (nearly) `colour`; glyph edges are antialiased.
int CountNear(const QImage& image, const QColor& colour) {
  // With a tolerance of 8, the dark text RGB(235, 235, 235) and white stay apart, as they differ
  // by 20.
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += Near(image.pixel(x, y), colour, 8);
  return n;
}

// The box of the pixels that differ from the background: where text was drawn.
QRect InkBox(const QImage& image, const QColor& back) {
  // Starts empty and grows by one pixel at a time; an image without ink answers a null rectangle.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!Near(image.pixel(x, y), back, 6)) box |= QRect(x, y, 1, 1);
  return box;
}

// Goes back to style 0 after each test, so a dark style left behind cannot change the result of
// the next one.
class StyleTest : public ::testing::Test {
 protected:
  void TearDown() override { SelectUIStyle(0); }
};

TEST_F(StyleTest, NumbersAreClampedToTheElevenLooks) {
  // Numbers outside the range go to the nearest end: -3 becomes 0 and 42 becomes 10.
  const std::pair<int, int> cases[] = {{-3, 0}, {0, 0}, {4, 4}, {10, 10}, {42, 10}};
  for (auto [asked, used] : cases) {
    EXPECT_EQ(SelectUIStyle(asked), used) << asked;
    EXPECT_EQ(CurrentUIStyle(), used);
  }
}

TEST_F(StyleTest, TheProfileKeepsTheStyle) {
  MemoryProfileStore profile;
  // Nothing is stored yet, so the default 0 applies.
  EXPECT_EQ(LoadUIStyle(profile), 0);
  EXPECT_EQ(SetUIStyle(42, profile), 10);
  EXPECT_EQ(profile.GetProfileInt("Settings", "UIStyle", -1), 10);
  // Moves to another style without touching the profile, so the 10 loaded next must have come from
  // the store.
  SelectUIStyle(1);
  EXPECT_EQ(LoadUIStyle(profile), 10);
}

TEST_F(StyleTest, DarkStyleAnswersOnlyUnderStyleFour) {
  for (int style = 0; style <= 10; ++style) {
    SelectUIStyle(style);
    SCOPED_TRACE(style);
    EXPECT_EQ(IsDarkStyle(), style == 4);
    EXPECT_EQ(GetDarkStyleCode(), style == 4 ? 0 : -1);
    if (style == 4)
      EXPECT_EQ(GetDarkStyleTextColor(), GetThemeTextColor());
    else
      EXPECT_EQ(GetDarkStyleTextColor(), 0xFFFFFFFFu);
  }
}

TEST_F(StyleTest, ThemeColoursComeFromTheSchemeOrThePalette) {
  for (int style = 0; style <= 10; ++style) {
    SelectUIStyle(style);
    SCOPED_TRACE(style);
    const QPalette p = QApplication::palette();
    EXPECT_EQ(IsSchemeStyle(), style >= 3 && style <= 6);
    if (!IsSchemeStyle()) {
      // Styles without a scheme must answer just what the installed palette holds, so painted and
      // palette-driven controls match.
      EXPECT_EQ(GetThemeTextColor(), ToColorRef(p.color(QPalette::WindowText)));
      EXPECT_EQ(GetThemeBackColor(), ToColorRef(p.color(QPalette::Window)));
    }
    // Equal colours would make every caption invisible.
    EXPECT_NE(GetThemeTextColor(), GetThemeBackColor());
    EXPECT_FALSE(UIStyleName(style).isEmpty());
  }
  SelectUIStyle(4);
  EXPECT_EQ(QApplication::palette().color(QPalette::Button), QColor(16, 16, 16));
}

// Grabs `w` and a twin that was not themed; equal pictures mean the look is the system's.
template <class W>
bool PaintsItsOwnWay(std::function<void(W*)> setUp) {
  QWidget host;
  auto* themed = new W(&host);
  auto* plain = new W(&host);
  for (W* w : {themed, plain}) {
    // Both twins get the same content and size under one parent, so theming is the only difference
    // left between them.
    setUp(w);
    w->resize(120, 40);
  }
  CVisualManagerDialog::ThemeChildControl(themed, false);
  // True when the pictures differ, that is, when the themed twin was painted in its own way.
  return themed->grab().toImage() != plain->grab().toImage();
}

TEST_F(StyleTest, OnlyTheDarkStylePaintsTheThemedControls) {
  for (int style = 0; style <= 10; ++style) {
    SelectUIStyle(style);
    SCOPED_TRACE(style);
    const bool own = style == 4;
    EXPECT_EQ(PaintsItsOwnWay<QCheckBox>([](QCheckBox* b) {
                b->setText(QStringLiteral("Check"));
                b->setChecked(true);
              }),
              own);
    EXPECT_EQ(PaintsItsOwnWay<QRadioButton>([](QRadioButton* b) { b->setText(QStringLiteral("Radio")); }), own);
    EXPECT_EQ(PaintsItsOwnWay<QGroupBox>([](QGroupBox* b) { b->setTitle(QStringLiteral("Group")); }), own);
    QWidget host;
    // Marks itself in its constructor, so it is compared directly with a plain combo box instead
    // of through the helper.
    CVisualManagerComboBox themed(&host);
    QComboBox plain(&host);
    for (QComboBox* c : {static_cast<QComboBox*>(&themed), &plain}) {
      c->addItem(QStringLiteral("Item"));
      c->resize(120, 24);
    }
    EXPECT_EQ(themed.grab().toImage() != plain.grab().toImage(), own);
  }
}

TEST_F(StyleTest, SchemeLooksDrawHeaderTextsInTheThemeTextColour) {
  // The headers carry a palette of their own with black texts, as a list may.
  for (int style : {0, 3, 5}) {
    SelectUIStyle(style);
    QTreeWidget themed, plain;
    for (QTreeWidget* t : {&themed, &plain}) {
      t->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
      QPalette p = t->header()->palette();
      // Black in the header's own palette shows that the colour found below was taken from the
      // theme and not from the palette.
      p.setColor(QPalette::ButtonText, Qt::black);
      t->header()->setPalette(p);
      t->resize(160, 80);
    }
    CVisualManagerDialog::ThemeChildControl(themed.header(), false);
    const QImage a = themed.header()->grab().toImage();
    const QImage b = plain.header()->grab().toImage();
    // Style 0 has no scheme, so marking the header must change nothing there.
    EXPECT_EQ(a != b, style != 0) << style;
    int near = 0;
    // Black does not pass as the theme colour even at a tolerance of 30: the blue of style 3 is
    // 139 and the green of style 5 is 74.
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) near += Near(a.pixel(x, y), ToQColor(GetThemeTextColor()), 30);
    if (style != 0) {
      EXPECT_GT(near, 5) << style;
    }
  }
}

TEST_F(StyleTest, StatusBarProgressIsFlatGreyUnderTheDarkStyle) {
  for (int style : {0, 4}) {
    SelectUIStyle(style);
    QStatusBar status;
    auto* progress = new QProgressBar;
    progress->setTextVisible(false);
    progress->setRange(0, 100);
    // Half of a bar 100 pixels wide: x = 25 lies in the filled part and x = 75 in the empty one.
    progress->setValue(50);
    // The bar is not passed to ThemeChildControl; being in a status bar is enough for the grey
    // look.
    status.addWidget(progress);
    progress->resize(100, 16);
    const QImage image = progress->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(25, 8)) == QColor(120, 120, 120), style == 4) << style;
    if (style == 4) {
      EXPECT_NE(QColor(image.pixel(75, 8)), QColor(120, 120, 120));
    }
  }
}

TEST_F(StyleTest, ATristateCheckBoxKeepsTheSystemLook) {
  SelectUIStyle(4);
  EXPECT_FALSE(PaintsItsOwnWay<QCheckBox>([](QCheckBox* b) {
    b->setTristate(true);
    b->setText(QStringLiteral("Three"));
  }));
}

TEST_F(StyleTest, SwitchingTheStyleReThemesOpenDialogs) {
  CVisualManagerDialog dialog;
  auto* push = new QPushButton(QStringLiteral("Apply"), &dialog);
  auto* slider = new QSlider(Qt::Horizontal, &dialog);
  auto* spin = new QSpinBox(&dialog);
  int enabledChanges = 0;
  // Counts the changes of the slider's enabled state, which is how the forced repaint shows from
  // outside.
  struct Counter : QObject {
    int* count;
    explicit Counter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::EnabledChange) ++*count;
      // False lets the event go on to the slider, which still has to handle it.
      return false;
    }
  } counter(&enabledChanges);
  slider->installEventFilter(&counter);
  // Without the repaint flag the slider must not be toggled at all.
  dialog.ApplyTheme(false);
  EXPECT_EQ(enabledChanges, 0);
  EXPECT_TRUE(IsThemed(spin));

  SelectUIStyle(3);
  // One switch toggles the slider off and on again, which makes two events.
  EXPECT_EQ(enabledChanges, 2);
  EXPECT_TRUE(slider->isEnabled());
  // Style 3 has the back colour RGB(214, 226, 242) but the palette button colour RGB(201, 217,
  // 239), so the face colour must have come from the theme.
  EXPECT_EQ(push->palette().color(QPalette::Button), ToQColor(GetThemeBackColor()));
  EXPECT_EQ(push->palette().color(QPalette::ButtonText), ToQColor(GetThemeTextColor()));
  EXPECT_EQ(dialog.palette().color(QPalette::Window), ToQColor(GetThemeBackColor()));

  SelectUIStyle(0);
  // The count runs on: two from the first switch and two from this one.
  EXPECT_EQ(enabledChanges, 4);
  // Leaving the scheme styles drops the button's own colours, and it follows the application
  // palette again.
  EXPECT_EQ(push->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
}

TEST_F(StyleTest, FitButtonToTextAddsTheGlyphAndFourPixels) {
  for (int style : {0, 4}) {
    SelectUIStyle(style);
    QCheckBox box(QStringLiteral("&Show grid lines"));
    // Much too narrow at first, so the width checked below must have been set by the call.
    box.resize(10, 17);
    FitButtonToText(&box);
    // The caption is measured without its mnemonic mark. The plain 4 holds at 96 DPI, where ScaleX
    // leaves it unchanged.
    EXPECT_EQ(box.width(), box.fontMetrics().horizontalAdvance(QStringLiteral("Show grid lines")) +
                               GetCheckBoxGlyphSize(&box).width() + 4)
        << style;
    EXPECT_EQ(box.height(), 17);
  }
  SelectUIStyle(4);
  QCheckBox box;
  EXPECT_EQ(GetCheckBoxGlyphSize(&box), QSize(13, 13));
}

TEST_F(StyleTest, EnableWindowDarkAwareAnswersThePreviousState) {
  QWidget w;
  // The answer is the state before the call: the widget was enabled, so "was disabled" is false.
  // The second call finds it disabled and answers true.
  EXPECT_FALSE(EnableWindowDarkAware(&w, false));
  EXPECT_FALSE(w.isEnabled());
  EXPECT_TRUE(EnableWindowDarkAware(&w, true));
  EXPECT_TRUE(w.isEnabled());
}

TEST_F(StyleTest, DarkCaptionsUseTheThemeColoursAndEmbossWhenDisabled) {
  SelectUIStyle(4);
  const QColor text = ToQColor(GetThemeTextColor());
  const QColor back = ToQColor(GetThemeBackColor());
  for (bool radio : {false, true}) {
    SCOPED_TRACE(radio ? "radio" : "check");
    QWidget host;
    QAbstractButton* button = radio ? static_cast<QAbstractButton*>(new QRadioButton(QStringLiteral("Caption"), &host))
                                    : new QCheckBox(QStringLiteral("Caption"), &host);
    button->resize(100, 20);
    CVisualManagerDialog::ThemeChildControl(button, false);
    // Cuts off the left 20 pixels, so the glyph's own colours do not enter the counts.
    const QImage on = button->grab().toImage().copy(20, 0, 80, 20);  // the caption, right of the glyph
    // The top right corner is free of text and shows the plain background.
    EXPECT_EQ(QColor(on.pixel(on.width() - 1, 0)), back);
    EXPECT_GT(CountNear(on, text), 5);
    EXPECT_EQ(CountNear(on, Qt::white), 0);  // the text colour is not white
    button->setEnabled(false);
    const QImage off = button->grab().toImage().copy(20, 0, 80, 20);
    // Once disabled, no pixel may keep the normal text colour.
    EXPECT_EQ(CountColour(off, text), 0);
    EXPECT_GT(CountNear(off, QColor(128, 128, 128)), 15);
    // The white copy lies one pixel right of and below the grey text.
    EXPECT_GT(CountNear(off, Qt::white), 0);
    // The white copy, shifted by one pixel, makes the inked box one pixel larger to the right and
    // at the bottom, while the top left corner stays.
    EXPECT_EQ(InkBox(off, back), InkBox(on, back).adjusted(0, 0, 1, 1));
  }
  QWidget host;
  QGroupBox group(QStringLiteral("Group"), &host);
  group.resize(100, 50);
  CVisualManagerDialog::ThemeChildControl(&group, false);
  const QImage image = group.grab().toImage();
  // The frame's left edge below the caption and the caption itself in the text colour.
  EXPECT_EQ(QColor(image.pixel(0, 40)), text);
  EXPECT_GT(CountNear(image.copy(6, 0, 40, 16), text), 10);
}

// An unchecked box or radio shows on the dark background: its outline contrasts with
// the back colour (the base style's outline, a shade of that colour, did not), less
// when it is disabled.
TEST_F(StyleTest, UncheckedDarkGlyphsStandOutFromTheBackground) {
  SelectUIStyle(4);
  const QColor back = ToQColor(GetThemeBackColor());
  QWidget host;
  QCheckBox check(&host);
  QRadioButton radio(&host);
  const struct {
    QAbstractButton* button;
    bool enabled;
    int least;  // pixels differing from the back colour by more than 40 in a channel
  } cases[] = {{&check, true, 30}, {&check, false, 30}, {&radio, true, 20}, {&radio, false, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button == &check ? "check box" : "radio") + (c.enabled ? " enabled" : " disabled"));
    c.button->setEnabled(c.enabled);
    c.button->resize(20, 16);
    CVisualManagerDialog::ThemeChildControl(c.button, false);
    const QImage image = c.button->grab().toImage();
    int standing = 0, brightest = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        // The largest difference over the three channels. The back colour is about 37 in each, so
        // a difference above 40 can only mean a brighter pixel.
        const int d = std::max({std::abs(qRed(p) - back.red()), std::abs(qGreen(p) - back.green()),
                                std::abs(qBlue(p) - back.blue())});
        standing += d > 40;
        brightest = std::max(brightest, qGray(p));
      }
    EXPECT_GE(standing, c.least);
    // The limits 140 and 110 leave a gap, so an enabled glyph has a clearly brighter outline than
    // a disabled one.
    if (c.enabled) EXPECT_GE(brightest, 140);
    if (!c.enabled) EXPECT_LE(brightest, 110) << "a disabled glyph stays greyer than an enabled one";
  }
}

// Small drawn controls without text, as goldens.
TEST_F(StyleTest, DarkControlsMatchTheirGoldens) {
  SelectUIStyle(4);
  QWidget host;
  struct Shot {
    QWidget* widget;
    const char* name;
  };
  // The controls have no captions, so the goldens do not depend on the fonts installed. The host
  // owns them all and deletes them at the end.
  auto* checked = new QCheckBox(&host);
  checked->setChecked(true);
  auto* uncheckedOff = new QCheckBox(&host);
  uncheckedOff->setEnabled(false);
  auto* radio = new QRadioButton(&host);
  radio->setChecked(true);
  auto* radioOff = new QRadioButton(&host);
  radioOff->setEnabled(false);
  auto* group = new QGroupBox(&host);
  auto* combo = new CVisualManagerComboBox(&host);
  auto* comboOff = new CVisualManagerComboBox(&host);
  comboOff->setEnabled(false);
  const Shot shots[] = {{checked, "dark_check_on"}, {uncheckedOff, "dark_check_disabled"}, {radio, "dark_radio_on"},
                        {radioOff, "dark_radio_disabled"}, {group, "dark_group"}, {combo, "dark_combo"},
                        {comboOff, "dark_combo_disabled"}};
  for (const Shot& s : shots) {
    // The sizes are part of the goldens; changing one calls for a new picture.
    s.widget->resize(s.widget == group ? QSize(40, 30) : s.widget == combo || s.widget == comboOff ? QSize(60, 22)
                                                                                               : QSize(20, 16));
    // Has no effect on the combo boxes, which are none of the types it handles and were marked
    // when they were made.
    CVisualManagerDialog::ThemeChildControl(s.widget, false);
    EXPECT_TRUE(MatchesGolden(s.widget->grab().toImage(), s.name));
  }
  // The combo box frame and arrow: text colour and white enabled, grey disabled.
  const QImage on = combo->grab().toImage();
  const QImage off = comboOff->grab().toImage();
  // The corner pixel belongs to the frame, so it tells the frame's colour apart from the arrow's.
  EXPECT_EQ(QColor(on.pixel(0, 0)), ToQColor(GetThemeTextColor()));
  EXPECT_EQ(QColor(off.pixel(0, 0)), QColor(128, 128, 128));
  EXPECT_GT(CountColour(on, Qt::white), 5);
  EXPECT_EQ(CountColour(off, Qt::white), 0);
}

// Replaces the open file dialog by a function that notes the initial file and returns a prepared
// answer, so no window opens and nobody has to click.
class EditBrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMFCEditBrowseCtrlEx::SetOpenFileDialog(
        [this](QWidget*, const QString& initial, const QString&, const QString&) -> std::optional<QString> {
          opened.push_back(initial);
          return answer;
        });
  }
  // The function refers to this fixture, so it must be taken out before the fixture is destroyed.
  void TearDown() override { CMFCEditBrowseCtrlEx::SetOpenFileDialog(nullptr); }
  QStringList opened;
  // Empty stands for a cancelled dialog, and that is how each test starts.
  std::optional<QString> answer;
};

TEST_F(EditBrowseTest, TheFileNameCheckRefusesIllegalNames) {
  ScopedLanguage test("tt");
  RecordingMessageSink sink;
  CMFCEditBrowseCtrlEx edit;
  edit.SetFileNameCheck(true);
  // Each name has one illegal character in the part after the last slash, or in the whole text if
  // there is no slash.
  for (const char* bad : {"a?b.tif", "/home/u/x*.tif", "na<me", "c:d", "q\"r", "p|q"}) {
    edit.setText(QString::fromLatin1(bad));
    EXPECT_FALSE(edit.OnBrowse()) << bad;
  }
  // A refused name must stop before the dialog is asked for.
  EXPECT_TRUE(opened.isEmpty());
  // One message for each of the six names.
  ASSERT_EQ(sink.texts.size(), 6);
  EXPECT_EQ(sink.texts.front(), QStringLiteral("T-Bad file name"));
  EXPECT_EQ(sink.icons.front(), MessageIcon::Information);
}

TEST_F(EditBrowseTest, BrowsesWithTheTextAsInitialFile) {
  CMFCEditBrowseCtrlEx edit;
  edit.SetFileNameCheck(true);
  struct Case {
    const char* text;
    const char* initial;
  };
  // A folder may hold what a file name may not; an empty name drops the text.
  const Case cases[] = {{"", ""}, {"/home/u/a.tif", "/home/u/a.tif"}, {"/home/u?/a.tif", "/home/u?/a.tif"},
                        {"/home/u/", ""}, {"/home/u/ .tif", ""}};
  for (const Case& c : cases) {
    // Emptied for each case, so the comparison below also proves that the dialog was opened
    // exactly once.
    opened.clear();
    edit.setText(QString::fromLatin1(c.text));
    // The prepared answer is a cancel, yet the result is true: false is kept for a refused name.
    EXPECT_TRUE(edit.OnBrowse()) << c.text;
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.initial)}) << c.text;
  }
}

TEST_F(EditBrowseTest, AChosenPathReplacesTheTextAndMarksItModified) {
  CMFCEditBrowseCtrlEx edit;
  edit.setText(QStringLiteral("/old.tif"));
  edit.setModified(false);
  answer = QStringLiteral("/new.tif");
  int updates = 0;
  QObject::connect(&edit, &CMFCEditBrowseCtrlEx::browsedPathChanged, [&] { ++updates; });
  edit.BrowseAction()->trigger();
  EXPECT_EQ(edit.text(), QStringLiteral("/new.tif"));
  // QLineEdit::setText clears the modified flag, so true here means that the control set it after
  // putting in the new path.
  EXPECT_TRUE(edit.isModified());
  EXPECT_EQ(updates, 1);
  answer.reset();  // Cancel keeps the text
  EXPECT_TRUE(edit.OnBrowse());
  EXPECT_EQ(edit.text(), QStringLiteral("/new.tif"));
  // A cancel must not report a changed path, so the count stays at 1.
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(edit.BrowseAction()->icon().isNull());
}

TEST(VisualManagerComboBox, SelectByItemDataPicksTheFirstMatchOrFallsBackToTheFirstEntry) {
  CVisualManagerComboBox combo;
  combo.addItem(QStringLiteral("RGB24"), 0);
  combo.addItem(QStringLiteral("RAW"), 1);
  combo.addItem(QStringLiteral("RAW again"), 1);
  combo.addItem(QStringLiteral("no data"));
  combo.addItem(QStringLiteral("RGB48"), 2);
  struct Case {
    // Value 1 is held by entries 1 and 2 and must select entry 1. The values 7 and -1 are not
    // found, so they answer 0 and select entry 0, just as a search for 0 does.
    int value, answer, index;
  } const cases[] = {{1, 1, 1}, {2, 2, 4}, {0, 0, 0}, {7, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    // Entry 3 is not an expected result in any case, so a call that left the selection alone would
    // be noticed.
    combo.setCurrentIndex(3);
    EXPECT_EQ(combo.SelectByItemData(c.value), c.answer) << c.value;
    EXPECT_EQ(combo.currentIndex(), c.index) << c.value;
  }
  // A plain combo box of a dialog template, with nothing in it: nothing to select.
  QComboBox empty;
  // With no entries the index must become -1, as there is no first entry to fall back to.
  EXPECT_EQ(CVisualManagerComboBox::SelectByItemData(empty, 3), 0);
  EXPECT_EQ(empty.currentIndex(), -1);
}

}  // namespace
