#pragma once
// The choice of images to compare with the current one, and the logic of the
// image view's "Compare" command around it.
#include <QString>
#include <functional>
#include <vector>

#include "resizable_dialog.h"

class QLabel;
class QListWidget;
class QPushButton;

// An image that can be compared with the current one, as the image view hands it out.
struct CompareCandidate {
  void* view = nullptr;
  QString path;
  void* image = nullptr;
};

class CCompareDlg : public CResizableDialog {
  Q_OBJECT
 public:
  // Templates of the list: the list grows once there are more candidates.
  static constexpr int kTemplateRows = 12;

  CCompareDlg(const std::vector<CompareCandidate>& candidates, const QString& currentPath, QWidget* parent = nullptr);

  void OnInitDialog();
  // OK is enabled with one or three checked entries (two or four images).
  void OnCheckChange();
  void OnOK();

  const std::vector<CompareCandidate>& Checked() const { return checked_; }
  QListWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }
  const QString& Hint() const { return hint_; }
  int exec() override;

 private:
  QString hint_;
  std::vector<CompareCandidate> entries_;
  std::vector<CompareCandidate> checked_;
  QLabel* hintLabel_;
  QListWidget* list_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// The "Compare" command: enabled when there is a candidate.
bool CompareCommandEnabled(const std::vector<CompareCandidate>& candidates);
// Runs the dialog (through `choose`) and hands the current image followed by
// the chosen ones to a new comparison frame (`makeFrame`). False when nothing was chosen.
bool RunCompareCommand(const std::vector<CompareCandidate>& candidates, const CompareCandidate& current,
                       const std::function<std::vector<CompareCandidate>(const std::vector<CompareCandidate>&)>& choose,
                       const std::function<void(const std::vector<CompareCandidate>&)>& makeFrame);
