#pragma once
// Test helper: collects the message boxes a user would have been shown.
#include <QStringList>

#include "message_box_sink.h"

class RecordingMessageSink final : public MessageBoxSink {
 public:
  RecordingMessageSink() { SetMessageBoxSink(this); }
  ~RecordingMessageSink() override { SetMessageBoxSink(nullptr); }
  void Show(QWidget*, const QString& text, MessageIcon icon) override {
    texts << text;
    icons.push_back(icon);
  }
  // Records the question like a box and answers `answerYes`.
  bool AskYesNo(QWidget* parent, const QString& text, MessageIcon icon) override {
    Show(parent, text, icon);
    return answerYes;
  }
  // Records the question like a box and answers `answerOk`.
  bool AskOkCancel(QWidget* parent, const QString& text, MessageIcon icon) override {
    Show(parent, text, icon);
    return answerOk;
  }
  bool answerYes = false;
  bool answerOk = false;
  QStringList texts;
  std::vector<MessageIcon> icons;
};
