// A message sink for tests: keeps what a user would have been shown.
#pragma once

#include <QString>

#include <vector>

#include "message_box_sink.h"

namespace kestrix {

class RecordingMessageSink : public MessageBoxSink {
 public:
  struct Shown {
    QWidget* parent;
    QString text;
    MessageIcon icon;
  };
  RecordingMessageSink() { SetMessageBoxSink(this); }
  ~RecordingMessageSink() override { SetMessageBoxSink(nullptr); }
  void Show(QWidget* parent, const QString& text, MessageIcon icon) override {
    shown.push_back({parent, text, icon});
  }
  bool AskYesNo(QWidget* parent, const QString& text, MessageIcon icon) override {
    asked.push_back({parent, text, icon});
    return answer;
  }
  std::vector<Shown> shown;
  std::vector<Shown> asked;  // the yes/no questions, each answered with `answer`
  bool answer = false;
};

}  // namespace kestrix
