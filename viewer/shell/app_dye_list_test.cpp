// The started program's "Edit Dye List": enabled once a dye list exists where the
// program looks, and opening the dye list dialog over the main frame on that file.
#include <QComboBox>
#include <QFile>
#include <gtest/gtest.h>

#include "app.h"
#include "dye_list.h"
#include "dye_list_dialog.h"
#include "main_frame.h"
#include "modal_helper.h"
#include "option_commands.h"
#include "startup_fixture.h"

namespace kestrix {
namespace {

TEST_F(StartupTest, EditDyeListOpensTheDialogOnceAListExists) {
  WriteBranding("");
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  CMainFrame* frame = state_.main_frame.get();
  QAction* command = frame->Action(kCmdDyeList);
  emit frame->CommandStatesDue();
  ASSERT_FALSE(DyeListInstalledFile().empty());
  EXPECT_FALSE(command->isEnabled()) << "no dye list yet";
  {
    QFile installed(QString::fromStdString(DyeListInstalledFile()));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write("Shipped\r\n461\t358\t0\t0\t255\tDAPI\r\n-1\t-1\t-1\t-1\t-1");
  }
  emit frame->CommandStatesDue();
  EXPECT_TRUE(command->isEnabled());
  QString shown;
  QWidget* parent = nullptr;
  WhenModalOpens([&](QDialog* dialog) {
    if (auto* dyes = dynamic_cast<CDialogDyeList*>(dialog)) {
      shown = dyes->NameBox()->currentText();
      parent = dyes->parentWidget();
    }
    dialog->reject();
  });
  command->trigger();
  EXPECT_EQ(shown, "DAPI");
  EXPECT_EQ(parent, frame);
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
