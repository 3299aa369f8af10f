// The started astronomy program's target page: exported and imported again through
// the shell's target files, a file with one changed byte refused, and OK refilling the
// main toolbar's target box with the current target kept or "NA" chosen.
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <queue>

#include "app.h"
#include "image_frames.h"
#include "main_frame.h"
#include "main_toolbar.h"
#include "startup_fixture.h"
#include "target_pages.h"
#include "view/target_page.h"

namespace kestrix {
namespace {

QStringList ComboItems(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

TEST_F(StartupTest, TheTargetPageRoundTripsItsFilesAndOkRefillsTheTargetBox) {
  QTemporaryDir files;
  ASSERT_TRUE(files.isValid());
  WriteBranding("ascom=\"1\"");
  env_.child_frames = ImageFrameFactory(&state_);
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  MainToolbar* toolbar = state_.main_frame->Toolbar();
  ASSERT_NE(toolbar, nullptr);
  QComboBox* box = toolbar->Combo(kCmdTargetCombo);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(state_.more_pages.count(PrefsPage::Target), 1u);

  HostedPage hosted = state_.more_pages[PrefsPage::Target](nullptr);
  auto* page = qobject_cast<CTargetPage*>(hosted.widget);
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->Names().isEmpty()) << "a copy of the program's list";
  const QStringList listed = page->Names();
  // The box shows the first target; it stays current while listed.
  box->setCurrentIndex(0);
  toolbar->ChooseTargetItem(0);
  const QString current = listed.front();

  // Export then import gives the same list in order.
  const QString path = files.filePath(QStringLiteral("list.tgt"));
  const QString changed = files.filePath(QStringLiteral("changed.tgt"));
  // The page's own dialogs are replaced by the paths the test chooses, nothing else.
  TargetPageServices services = ProgramTargetPageServices(state_.targets, [toolbar] { return toolbar; });
  QString chosen = path;
  services.chooseFile = [&chosen](QWidget*, bool) { return chosen; };
  std::queue<QString> typed;
  services.askName = [&typed](QWidget*) -> std::optional<QString> {
    QString n = typed.front();
    typed.pop();
    return n;
  };
  delete hosted.widget;
  CTargetPage own(listed, services);
  typed.push(QStringLiteral("Orion Nebula"));
  own.OnAdd();
  own.OnExport();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  file.close();
  bytes[20] = char(bytes[20] ^ 1);  // inside the first name's length or text
  QFile bad(changed);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(bytes);
  bad.close();

  CTargetPage other({QStringLiteral("Kept")}, services);
  chosen = changed;
  other.OnImport();
  EXPECT_EQ(other.Names(), QStringList{QStringLiteral("Kept")}) << "a changed byte is refused";
  chosen = path;
  other.OnImport();
  EXPECT_EQ(other.Names(), QStringList(listed) << QStringLiteral("Orion Nebula"));

  // OK: the program's list and the box follow; the current target is still listed.
  EXPECT_TRUE(other.OnApply());
  EXPECT_EQ(TargetNamesAsText(state_.targets.names()), other.Names());
  EXPECT_EQ(ComboItems(box), QStringList(other.Names()) << QStringLiteral("NA"));
  EXPECT_EQ(box->currentText(), current);
  // A list without it selects "NA".
  CTargetPage shorter({QStringLiteral("Orion Nebula")}, services);
  shorter.OnApply();
  EXPECT_EQ(ComboItems(box), (QStringList{QStringLiteral("Orion Nebula"), QStringLiteral("NA")}));
  EXPECT_EQ(box->currentIndex(), 1);
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
