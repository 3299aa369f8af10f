// The about box as the user sees it: texts per branding, link and contact lines,
// the shortened dialog, Ctrl+C and the install button.
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "about_box.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Fixes the language, the version and the build date and time, so the expected texts do not change
// with the build. The updater callbacks stay unset, which is the case without an updater; a test
// that wants the install button sets them itself.
AboutInputs Inputs(AboutBranding b) {
  AboutInputs in;
  in.branding = std::move(b);
  in.version = "4.12.27893.20250304";
  in.language = "en";
  in.rightsNotice = RightsNotice("Halvane", 2026);
  in.buildDate = QStringLiteral("Dec 17 2026");
  in.buildTime = QStringLiteral("09:00:00");
  return in;
}

// A brand with its link and contact values filled but no display name, no marks and both caption
// flags off, so the product line is "Halvane Kestrix" and the caption "About Kestrix". Tests start
// from it and overwrite the fields they are about.
AboutBranding Brand() {
  AboutBranding b;
  b.app = "Kestrix";
  b.company = "Halvane";
  b.url = "https://example.org/";
  b.display = "example.org";
  b.tel = "+1 555 0100";
  b.email = "help@example.org";
  return b;
}

TEST(CAboutDlg, FixedLinesFromVersionBuildAndSystem) {
  CAboutDlg dlg(Inputs(Brand()));
  EXPECT_EQ(dlg.ControlText(1192), QStringLiteral("Version: x86-64, 4.12.27893.20250304"));
  EXPECT_EQ(dlg.ControlText(1202), QStringLiteral("Compatible with: Debian 12"));
  EXPECT_EQ(dlg.ControlText(1177), QStringLiteral("Built: Dec 17 2026 09:00:00"));
  EXPECT_EQ(dlg.ControlText(1182), QStringLiteral("Copyright © 2011-2026 Halvane. All rights reserved."));
  EXPECT_EQ(dlg.ControlText(1055), QStringLiteral("Telephone: +1 555 0100"));
  EXPECT_EQ(dlg.ControlText(1327), QStringLiteral("E-mail: help@example.org"));
  EXPECT_EQ(dlg.ControlText(1), QStringLiteral("OK"));
}

TEST(CAboutDlg, RightsYearFromTheBuildDate) {
  struct Case {
    const char* date;
    int year;
  };
  // The two blanks in "Jan  1 2024" are how the standard __DATE__ pads a day below 10, so that
  // form must parse too. Empty, unreadable and null dates give the fallback year, and so does
  // 1990, which can be read but is not accepted.
  const Case cases[] = {{"Dec 17 2031", 2031}, {"Jan  1 2024", 2024}, {"", kRightsLastYear},
                        {"garbage", kRightsLastYear}, {"Jan 1 1990", kRightsLastYear}, {nullptr, kRightsLastYear}};
  for (const Case& c : cases) EXPECT_EQ(RightsLastYear(c.date), c.year) << (c.date ? c.date : "null");
  EXPECT_GE(RightsLastYear(ProgramBuildDate()), kRightsFirstYear);
}

TEST(CAboutDlg, ProductLineAndCaptionPerBranding) {
  struct Case {
    const char* appdisplay;
    const char* app;
    const char* company;
    const char* apptmr;
    const char* companytmr;
    bool showDisplay, showCompany;
    const char* language;
    const char* product;
    const char* caption;
  };
  // Caption and product line follow different rules. In the third row the program name already
  // holds the company, so the product line says it once, while the caption joins both names
  // unchecked and reads "Halvane" twice. Marks reach the product line but not the caption, and an
  // unknown mark such as "x" adds nothing.
  const Case cases[] = {
      {"Scope Suite", "Kestrix", "Halvane", "r", "", true, false, "en", "Scope Suite", "About Scope Suite"},
      {"", "Kestrix", "Kestrix", "r", "tm", false, false, "en", "Kestrix®", "About Kestrix"},
      {"", "Halvane Kestrix", "Halvane", "tm", "r", false, true, "en", "Halvane Kestrix™",
       "About Halvane Halvane Kestrix"},
      {"", "Kestrix", "Halvane", "x", "r", false, false, "en", "Halvane® Kestrix", "About Kestrix"},
      {"", "Kestrix", "Halvane", "", "", false, true, "ja", "Halvane Kestrix", "Halvane Kestrix About"},
      {"Scope", "Kestrix", "Halvane", "", "", true, false, "ja", "Scope", "Scope About"},
  };
  for (const Case& c : cases) {
    AboutBranding b = Brand();
    b.appdisplay = c.appdisplay;
    b.app = c.app;
    b.company = c.company;
    b.apptmr = c.apptmr;
    b.companytmr = c.companytmr;
    b.show_app_display = c.showDisplay;
    b.show_company = c.showCompany;
    AboutInputs in = Inputs(b);
    in.language = c.language;
    CAboutDlg dlg(in);
    EXPECT_EQ(dlg.ControlText(1141).toStdString(), c.product);
    EXPECT_EQ(dlg.windowTitle().toStdString(), c.caption);
  }
}

TEST(CAboutDlg, LinkStates) {
  struct Case {
    const char* url;
    const char* display;
    bool shown;
    const char* text;  // null: the template's text
    const char* target;
  };
  // "0" in either field hides the button, while an empty field drops only its own half: no url
  // leaves a text without a target, and no display text leaves the target under the template's
  // text.
  const Case cases[] = {
      {"0", "example.org", false, nullptr, ""},
      {"https://example.org/", "0", false, nullptr, ""},
      {"", "Our site", true, "Our site", ""},
      {"https://example.org/", "example.org", true, "example.org", "https://example.org/"},
      {"https://example.org/", "", true, nullptr, "https://example.org/"},
  };
  for (const Case& c : cases) {
    AboutBranding b = Brand();
    b.url = c.url;
    b.display = c.display;
    CAboutDlg dlg(Inputs(b));
    QWidget* link = dlg.Control(1138);
    // The dialog is not shown here, and isVisible() is false for the children of an unshown
    // window; isHidden() still tells the control's own state.
    EXPECT_EQ(!link->isHidden(), c.shown) << c.url << "|" << c.display;
    if (!c.shown) continue;
    const QString text = c.text ? QString::fromUtf8(c.text) : QString::fromUtf8(xlate_dialog_text("IDD_ABOUTBOX", "1138"));
    EXPECT_EQ(dlg.ControlText(1138), text);
    // An unset property also reads as an empty string, so the text-only row passes with the
    // property empty or missing.
    EXPECT_EQ(link->property("url").toString().toStdString(), c.target);
  }
}

TEST(CAboutDlg, ContactLinesNeedBothAndTheirHeightGoesWithThem) {
  CAboutDlg full(Inputs(Brand()));
  const QWidget* tel = full.Control(1055);
  const QWidget* email = full.Control(1327);
  // bottom() is the last row inside the rectangle, hence the + 1. With the telephone line's top at
  // 100 and the e-mail line's bottom() at 139 the gap is 40: both lines and the space between
  // them.
  const int gap = email->geometry().bottom() + 1 - tel->geometry().top();
  ASSERT_GT(gap, 0);
  struct Case {
    const char* tel;
    const char* email;
    bool shown;
  };
  for (const Case& c : {Case{"+1 555 0100", "", false}, Case{"", "help@example.org", false}, Case{"", "", false},
                        Case{"+1", "a@b", true}}) {
    AboutBranding b = Brand();
    b.tel = c.tel;
    b.email = c.email;
    CAboutDlg dlg(Inputs(b));
    EXPECT_EQ(!dlg.Control(1055)->isHidden(), c.shown);
    EXPECT_EQ(!dlg.Control(1327)->isHidden(), c.shown);
    const int shift = c.shown ? 0 : gap;
    EXPECT_EQ(dlg.height(), full.height() - shift);
    EXPECT_EQ(dlg.Control(1138)->y(), full.Control(1138)->y() - shift);
    EXPECT_EQ(dlg.Control(1138)->x(), full.Control(1138)->x());
    // Every button stays inside the dialog.
    for (int id : {1, 1092}) EXPECT_LE(dlg.Control(id)->geometry().bottom(), dlg.height()) << id;
  }
}

TEST(CAboutDlg, CtrlCCopiesTheTextsEachEndingALine) {
  struct Case {
    const char* rights;
    int lines;
  };
  // An empty rights notice adds no blank line: product, version, build and link make four lines,
  // and the notice makes five.
  for (const Case& c : {Case{"", 4}, Case{"Copyright Halvane", 5}}) {
    AboutInputs in = Inputs(Brand());
    in.rightsNotice = QString::fromUtf8(c.rights);
    CAboutDlg dlg(in);
    // The clipboard is shared by the whole application; clearing it keeps the text of the round
    // before from passing for this one's.
    QApplication::clipboard()->clear();
    QTest::keyClick(dlg.Control(1), Qt::Key_C, Qt::ControlModifier);  // on a child window
    const QString copied = QApplication::clipboard()->text();
    // The notice comes second, between product and version. The compatibility, telephone and
    // e-mail lines are not copied.
    QString expected = dlg.ControlText(1141) + "\n";
    if (*c.rights) expected += QString::fromUtf8(c.rights) + "\n";
    expected += dlg.ControlText(1192) + "\n" + dlg.ControlText(1177) + "\n" + dlg.ControlText(1138) + "\n";
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(copied.count('\n'), c.lines);
  }
  // A plain C is not the copy shortcut.
  CAboutDlg dlg(Inputs(Brand()));
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  QTest::keyClick(&dlg, Qt::Key_C);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(CAboutDlg, InstallButtonOnlyWithAReadyUpdate) {
  for (const std::string ready : {"", "4.13.1.0"}) {
    AboutInputs in = Inputs(Brand());
    // Declared before the dialog, whose callback holds a reference to it, so the counter outlives
    // the dialog.
    int installs = 0;
    in.readyUpdateVersion = [ready] { return ready; };
    in.installUpdate = [&installs](QWidget*) { ++installs; };
    CAboutDlg dlg(in);
    auto* install = qobject_cast<QPushButton*>(dlg.Control(1092));
    EXPECT_EQ(install->isHidden(), ready.empty());
    EXPECT_EQ(install->text(), QStringLiteral("Install Update"));
    if (!ready.empty()) {
      install->click();
      EXPECT_EQ(installs, 1);
    }
  }
  CAboutDlg none(Inputs(Brand()));  // no updater at all
  EXPECT_TRUE(none.Control(1092)->isHidden());
}

}  // namespace
}  // namespace kestrix
