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
  QStringList texts;
  std::vector<MessageIcon> icons;
};
