#pragma once
// Every message box of the viewer goes through one sink, so tests can see what a
// user would be shown without a modal loop.
#include <QString>

class QWidget;

enum class MessageIcon { Information, Warning, Error, Question };

class MessageBoxSink {
 public:
  virtual ~MessageBoxSink() = default;
  // Shows the text with an OK button; returns when the user has closed it.
  virtual void Show(QWidget* parent, const QString& text, MessageIcon icon) = 0;
  // Asks with Yes and No buttons; true when the user chose Yes.
  virtual bool AskYesNo(QWidget* parent, const QString& text, MessageIcon icon);
  // Asks with OK and Cancel buttons, Cancel the default; true when the user chose OK.
  virtual bool AskOkCancel(QWidget* parent, const QString& text, MessageIcon icon);
};

// Installs the sink (null: the QMessageBox one). Not owned.
void SetMessageBoxSink(MessageBoxSink* sink);
void ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon);
bool AskYesNoBox(QWidget* parent, const QString& text, MessageIcon icon);
bool AskOkCancelBox(QWidget* parent, const QString& text, MessageIcon icon);
