/*
 * Drives the colour dialog, the colour button and the stand-alone pop-up through simulated clicks
 * and keys, and checks what the user sees and what the owner is told. The dialog tests compare the
 * texts of the child widgets with the translation tables. The button tests share a fixture with a
 * shown window, while the stand-alone tests record the listener's calls as strings and compare the
 * whole sequence. A closed pop-up is deleted only by a posted event, so tests that depend on its
 * destruction call FlushDeletes first.
 */
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color_bar_ex.h"
#include "color_bar_listener.h"
#include "color_button.h"
#include "color_dialog_ex.h"
#include "color_palette.h"
#include "color_popup_menu_ex.h"
#include "modal_helper.h"
#include "qt_test_print.h"
#include "test_language.h"

namespace {

// Runs the pending deleteLater() requests at once, since these tests do not return to an event
// loop that would do it.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Logs each call as one string in a single list, so that one comparison checks the order, the
// values and the absence of further calls.
class RecordingListener final : public IColorBarListener {
 public:
  void OnColorChosen(COLORREF c) override { events.push_back("chosen " + std::to_string(c)); }
  void OnColorBarDestroyed() override { events.push_back("destroyed"); }
  void OnColorDialog(bool open) override { events.push_back(open ? "dialog open" : "dialog closed"); }
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Collects label texts first and button texts after them, with their mnemonic ampersands, because
// the tables match on the full text including "&".
QStringList LabelTexts(QWidget* w) {
  QStringList texts;
  for (auto* label : w->findChildren<QLabel*>())
    if (!label->text().isEmpty()) texts << label->text();
  for (auto* button : w->findChildren<QAbstractButton*>())
    if (!button->text().isEmpty()) texts << button->text();
  return texts;
}

// A plain QColorDialog is searched because CMFCColorDialogEx has already replaced some of these
// texts in its constructor. The native dialog is switched off since it would offer no child
// widgets to search.
TEST(CMFCColorDialogEx, QtStillHasTheLabelsWeTranslate) {
  QColorDialog plain;
  plain.setOption(QColorDialog::DontUseNativeDialog);
  const QStringList found = LabelTexts(&plain);
  for (auto table : {CMFCColorDialogEx::ValueLabelTable(), CMFCColorDialogEx::FrameTextTable()})
    for (const EnglishTextKey& pair : table)
      EXPECT_TRUE(found.contains(QLatin1String(pair.english)))
          << pair.english << " not among: " << found.join(QStringLiteral(" | ")).toStdString();
}

TEST(CMFCColorDialogEx, EnglishKeepsQtTextsButLooksUpTheValueLabels) {
  CMFCColorDialogEx dialog(RGB(10, 20, 30));
  const QStringList texts = LabelTexts(&dialog);
  // The English table's texts of the value keys replace Qt's.
  for (const char* english : {"H&ue:", "&Saturation:", "&Value:", "&Red:", "&Green:", "&Blue:"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(english))) << english;
  // The old label must be gone, which shows that the text was replaced in place, not added beside
  // it.
  EXPECT_FALSE(texts.contains(QStringLiteral("Hu&e:")));
  // These stay Qt's own because OnInitDialog returns for English before it reaches the frame
  // table.
  EXPECT_TRUE(texts.contains(QStringLiteral("&Pick Screen Color")));
  EXPECT_TRUE(texts.contains(QStringLiteral("&Basic colors")));
  EXPECT_NE(dialog.windowTitle(), QStringLiteral("Color"));
  EXPECT_EQ(dialog.GetColor(), RGB(10, 20, 30));
}

TEST(CMFCColorDialogEx, AnotherLanguageReplacesEveryTextThatHasATranslation) {
  ScopedLanguage test("tt");
  CMFCColorDialogEx dialog(RGB(1, 2, 3));
  const QStringList texts = LabelTexts(&dialog);
  for (const char* translated : {"T-Hue:", "T-Value:", "T-Red:", "T-Green:", "T-Blue:", "T-Pick", "T-Basic",
                                 "T-Custom", "T-OK"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(translated))) << translated;
  // An empty translation gives the English table's text (the language tables
  // fall back to English), which still replaces Qt's own.
  EXPECT_TRUE(texts.contains(QStringLiteral("&Saturation:")));
  // Neither the empty translation nor Qt's text may show.
  EXPECT_FALSE(texts.contains(QStringLiteral("&Sat:")));
  auto* box = dialog.findChild<QDialogButtonBox*>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("T-Colour"));
}

// Gives each test a shown window with one button of known automatic colour. Exposure is awaited so
// that the clicks and the global position refer to a window that is really on screen. The window
// owns the button, and TearDown runs outstanding deletions while both still exist.
class ColourButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(200, 100);
    button = new CColorButton(RGB(1, 2, 3), &window);
    button->setGeometry(10, 10, 60, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override { FlushDeletes(); }
  QWidget window;
  CColorButton* button = nullptr;
};

TEST_F(ColourButtonTest, OpensATenColumnPopupWithTheProgramsEntries) {
  QTest::mouseClick(button, Qt::LeftButton);
  CMFCColorPopupMenuEx* popup = button->Popup();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->isVisible());
  CMFCColorBarEx* bar = popup->GetMenuBar();
  EXPECT_EQ(bar->Columns(), 10);
  EXPECT_EQ(bar->Colours().size(), kDefaultColourPalette.size());
  EXPECT_EQ(bar->AutomaticText(), QStringLiteral("Automatic"));  // "ids_default"
  EXPECT_EQ(bar->OtherText(), QStringLiteral("More Colors..."));  // "ids_colorbuttonother"
  EXPECT_EQ(bar->AutomaticColour(), RGB(1, 2, 3));
  EXPECT_FALSE(bar->AutomaticRect().isEmpty());
  EXPECT_FALSE(bar->OtherRect().isEmpty());
  // A pop-up opened by a button answers to that button, so no listener is set and listener mode is
  // off.
  EXPECT_EQ(bar->Listener(), nullptr);
  EXPECT_FALSE(bar->InListenerMode());
  // Opened at the button's lower-left corner (the platform may add a frame offset).
  const QPoint corner = button->mapToGlobal(button->rect().bottomLeft());
  EXPECT_NEAR(popup->geometry().left(), corner.x(), 2);
  EXPECT_NEAR(popup->geometry().top(), corner.y(), 2);

  QTest::mouseClick(button, Qt::LeftButton);  // clicking again closes it
  EXPECT_EQ(button->Popup(), nullptr);
  // The local pointer is still valid here because the deletion is only posted and nothing has run
  // it yet.
  EXPECT_FALSE(popup->isVisible());
}

TEST_F(ColourButtonTest, ChoosingACellOrTheAutomaticEntrySetsTheColourAndCloses) {
  QTest::mouseClick(button, Qt::LeftButton);
  CMFCColorBarEx* bar = button->Popup()->GetMenuBar();
  // Index 12 is the third cell of the second row, RGB(255, 255, 0) in the default palette.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->CellRect(12).center());
  EXPECT_EQ(button->GetColor(), kDefaultColourPalette[12]);
  // The bar closed the pop-up by itself, so the button's pointer becomes null only with the
  // deletion. Without this step the next click would find it set and take the closing branch.
  FlushDeletes();
  EXPECT_EQ(button->Popup(), nullptr);

  QTest::mouseClick(button, Qt::LeftButton);
  // The bar has to be fetched again, as the earlier one was deleted together with its pop-up.
  bar = button->Popup()->GetMenuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->AutomaticRect().center());
  EXPECT_EQ(button->GetColor(), RGB(1, 2, 3));
}

TEST_F(ColourButtonTest, OtherColoursRunsTheColourDialog) {
  QTest::mouseClick(button, Qt::LeftButton);
  CMFCColorBarEx* bar = button->Popup()->GetMenuBar();
  bool sawOurDialog = false;
  // The handler has to be in place before the click, because exec() keeps the click from returning
  // until the dialog has closed.
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = qobject_cast<CMFCColorDialogEx*>(d);
    // The cast fails for a plain QColorDialog, so this tells the program's dialog from Qt's.
    sawOurDialog = dialog != nullptr;
    if (dialog) dialog->setCurrentColor(QColor(9, 8, 7));
    d->accept();
  });
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->OtherRect().center());
  EXPECT_TRUE(sawOurDialog);
  EXPECT_EQ(button->GetColor(), RGB(9, 8, 7));
}

// A stand-alone pop-up, as a counting tool makes it.
CMFCColorPopupMenuEx* StandAlone(RecordingListener* listener) {
  // No button and no parent: three cells in one row with green selected, no automatic text, and an
  // entry for other colours. The pop-up frees itself on closing, so the caller must not delete it.
  auto* popup = new CMFCColorPopupMenuEx(nullptr, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}, RGB(0, 255, 0),
                                         QString(), QStringLiteral("Other..."), QString(), {}, 3, 0);
  popup->GetMenuBar()->SetListener(listener);
  popup->Popup(QPoint(50, 50));
  return popup;
}

TEST(StandAloneColourPopup, EscAndTheMenuKeysCloseAndOnlyReportTheDestruction) {
  // F with Alt stands for any key pressed while Alt is held; the pop-up looks at the modifier, not
  // at the letter.
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F, Qt::AltModifier}};
  for (auto [key, modifiers] : keys) {
    RecordingListener listener;
    CMFCColorPopupMenuEx* popup = StandAlone(&listener);
    ASSERT_TRUE(popup->GetMenuBar()->InListenerMode());
    QTest::keyClick(popup, key, modifiers);
    // The listener lives for one pass of the loop, so the bar must be destroyed, and report it,
    // before the pass ends.
    FlushDeletes();
    EXPECT_EQ(listener.events, Events{"destroyed"}) << key;
  }
}

TEST(StandAloneColourPopup, AClickOutsideCloses) {
  RecordingListener listener;
  CMFCColorPopupMenuEx* popup = StandAlone(&listener);
  // Negative coordinates lie above and to the left of the pop-up, hence outside it.
  QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
  FlushDeletes();
  EXPECT_EQ(listener.events, Events{"destroyed"});
}

TEST(StandAloneColourPopup, AClickOnACellReportsItsColourAndCloses) {
  RecordingListener listener;
  CMFCColorPopupMenuEx* popup = StandAlone(&listener);
  CMFCColorBarEx* bar = popup->GetMenuBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->CellRect(2).center());
  FlushDeletes();
  // Blue is 0xFF0000 in COLORREF order, so the first entry reads "chosen 16711680". The extra
  // parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(listener.events, (Events{"chosen " + std::to_string(RGB(0, 0, 255)), "destroyed"}));
}

TEST(StandAloneColourPopup, TheColourDialogIsBracketed) {
  for (bool accept : {true, false}) {
    RecordingListener listener;
    CMFCColorPopupMenuEx* popup = StandAlone(&listener);
    CMFCColorBarEx* bar = popup->GetMenuBar();
    WhenModalOpens([&](QDialog* d) {
      // Logged from inside the dialog, so the comparison also proves that "dialog open" comes
      // before it and "dialog closed" after it.
      listener.events.push_back("dialog runs");
      static_cast<QColorDialog*>(d)->setCurrentColor(QColor(1, 1, 1));
      accept ? d->accept() : d->reject();
    });
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->OtherRect().center());
    FlushDeletes();
    Events expected = {"dialog open", "dialog runs", "dialog closed"};
    // The choice is reported between the closing of the dialog and the destruction, here as
    // "chosen 65793" (0x010101). A cancelled dialog reports no choice, yet the pop-up closes all
    // the same.
    if (accept) expected.push_back("chosen " + std::to_string(RGB(1, 1, 1)));
    expected.push_back("destroyed");
    EXPECT_EQ(listener.events, expected) << (accept ? "accepted" : "cancelled");
  }
}

TEST(ColourPopupPicture, CellsShowTheirColoursAndTheSelectedOneItsFrame) {
  // Index 23 is RGB(224, 255, 192), which occurs once in the palette, so exactly one cell can be
  // the selected one.
  const COLORREF selected = kDefaultColourPalette[23];
  std::vector<COLORREF> colours(kDefaultColourPalette.begin(), kDefaultColourPalette.end());
  CMFCColorPopupMenuEx popup(nullptr, colours, selected, QStringLiteral("Automatic"), QStringLiteral("Other"),
                             QString(), {}, 10, 0);
  // This pop-up lives on the stack, so closing it must not delete it.
  popup.setAttribute(Qt::WA_DeleteOnClose, false);
  CMFCColorBarEx* bar = popup.GetMenuBar();
  // grab() renders the bar although the pop-up is never shown. Bar coordinates serve below as
  // image pixels, which needs a device pixel ratio of 1.
  const QImage image = bar->grab().toImage();
  const QColor highlight = bar->palette().color(QPalette::Highlight);
  for (int i = 0; i < int(colours.size()); ++i) {
    const QRect cell = bar->CellRect(i);
    EXPECT_EQ(QColor(image.pixel(cell.center())), ToQColor(colours[size_t(i)])) << "cell " << i;
    // The pixel diagonally outside the cell's top-left corner belongs to its frame. It must have
    // the highlight colour for cell 23 and a different one for all others.
    const QColor corner(image.pixel(cell.topLeft() - QPoint(1, 1)));
    EXPECT_EQ(corner == highlight, i == 23) << "frame of cell " << i;
  }
}

}  // namespace
