#pragma once
// The question whether to save the modified windows when several have changes. Each of
// the six buttons leaves its answer in PromptSaveAnswer and closes the dialog.
#include <QDialog>

enum PromptSaveAnswerValue {
  kPromptNotAsked = 0,
  kPromptYes = 1,
  kPromptNo = 2,
  kPromptCancel = 3,
  kPromptYesToAll = 4,
  kPromptNoToAll = 5,
  kPromptBatchSave = 6,
};

// The answer for the whole run; the frames' closing code reads it.
extern int PromptSaveAnswer;

class CPromptSaveDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CPromptSaveDlg(QWidget* parent = nullptr);
  void OnInitDialog();
  // The answer, kPromptCancel when the dialog was closed another way.
  int Ask();
};
