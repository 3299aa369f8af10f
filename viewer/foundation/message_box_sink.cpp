#include "message_box_sink.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class QMessageBoxSink final : public MessageBoxSink {
 public:
  void Show(QWidget* parent, const QString& text, MessageIcon icon) override {
    static constexpr QMessageBox::Icon kIcons[] = {QMessageBox::Information, QMessageBox::Warning,
                                                   QMessageBox::Critical, QMessageBox::Question};
    QMessageBox box(kIcons[int(icon)], QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
  }
};

MessageBoxSink* g_sink = nullptr;

}  // namespace

void SetMessageBoxSink(MessageBoxSink* sink) { g_sink = sink; }

void ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon) {
  static QMessageBoxSink standard;
  (g_sink ? g_sink : &standard)->Show(parent, text, icon);
}
