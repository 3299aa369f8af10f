// Test helper: acts on the record insert dialog once it runs modally.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "db_insert_dialog.h"

// Presses the dialog's button `id` (1 OK, 2 Cancel).
inline void PressInsertDialogButton(CDbInserDlg& dialog, int id) {
  QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(id)), Qt::LeftButton);
}

// Runs `act` on the next insert dialog that opens; `act` closes it. A dialog it leaves
// open is cancelled (and the test fails), so a test never hangs in the modal loop.
inline void WhenInsertDialogOpens(std::function<void(CDbInserDlg&)> act) {
  QTimer::singleShot(0, [act = std::move(act)] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<CDbInserDlg*>(w); dialog && dialog->isVisible()) {
        act(*dialog);
        if (dialog->isVisible()) {
          ADD_FAILURE() << "the insert dialog was left open";
          dialog->reject();
        }
        return;
      }
    ADD_FAILURE() << "no insert dialog open";
  });
}
