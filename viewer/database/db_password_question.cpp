/*
 * Asks the user where to keep the password when no keyring took it, and turns the pressed button
 * into a PasswordKeeping value.
 */
#include "db_password_question.h"

#include <QMessageBox>
#include <QPushButton>

PasswordKeeping AskHowToKeepDbPassword(QWidget* parent, const QString& file) {
  QMessageBox box(parent);
  box.setObjectName(QLatin1String(kDbPasswordQuestionName));
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(QMessageBox::tr("Database password"));
  box.setText(QMessageBox::tr("No desktop keyring is available to keep the database password."));
  box.setInformativeText(
      QMessageBox::tr("Keep it for this session only, or store it in the file\n%1\n"
                      "The file is readable only by your user account, but the password is not encrypted "
                      "there: anyone who can read your files can read it.")
          .arg(file));
  QPushButton* session = box.addButton(QMessageBox::tr("Keep for This Session"), QMessageBox::AcceptRole);
  session->setObjectName(QLatin1String(kDbPasswordSessionButton));
  QPushButton* store = box.addButton(QMessageBox::tr("Store in the File"), QMessageBox::DestructiveRole);
  store->setObjectName(QLatin1String(kDbPasswordFileButton));
  // Enter and Escape both lead to the session choice, so the unencrypted file is never picked by a
  // mere dismissal.
  box.setDefaultButton(session);
  box.setEscapeButton(session);
  box.exec();
  // Tests for the file button alone; any other way of ending the box counts as session only.
  return box.clickedButton() == store ? PasswordKeeping::kFile : PasswordKeeping::kSessionOnly;
}
