/*
 * Routes message boxes through a replaceable sink. The free functions at the end forward to the
 * installed sink or, without one, to a built-in sink that opens modal boxes. The two questions
 * have default versions in the base class, so a sink that overrides just Show still opens real
 * boxes for them.
 */
#include "message_box_sink.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Indexed by the value of MessageIcon, so the order must follow that enum; Error, value 2, picks
// Critical.
constexpr QMessageBox::Icon kIcons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical,
                                        QMessageBox::Question};

class QMessageBoxSink final : public MessageBoxSink {
 public:
  void Show(QWidget* parent, const QString& text, MessageIcon icon) override {
    QMessageBox box(kIcons[int(icon)], QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
  }
};

// The installed sink must outlive its use here, or be replaced before it is destroyed.
MessageBoxSink* g_sink = nullptr;

MessageBoxSink& Sink() {
  static QMessageBoxSink standard;
  return g_sink ? *g_sink : standard;
}

}  // namespace

bool MessageBoxSink::AskYesNo(QWidget* parent, const QString& text, MessageIcon icon) {
  QMessageBox box(kIcons[int(icon)], QApplication::applicationDisplayName(), text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  // A result other than Yes counts as a refusal.
  return box.exec() == QMessageBox::Yes;
}

bool MessageBoxSink::AskOkCancel(QWidget* parent, const QString& text, MessageIcon icon) {
  QMessageBox box(kIcons[int(icon)], QApplication::applicationDisplayName(), text,
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

void SetMessageBoxSink(MessageBoxSink* sink) { g_sink = sink; }

void ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon) { Sink().Show(parent, text, icon); }

bool AskYesNoBox(QWidget* parent, const QString& text, MessageIcon icon) {
  return Sink().AskYesNo(parent, text, icon);
}

bool AskOkCancelBox(QWidget* parent, const QString& text, MessageIcon icon) {
  return Sink().AskOkCancel(parent, text, icon);
}
