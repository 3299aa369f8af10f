#pragma once
// The kernel editor of the kernel page: a kernel's name, its box, anchor and boost,
// and one edit per cell of the box. The cells are centred between the size row and the
// anchor row and sized by the dialog's width and that space, so a 9 x 9 box fits as a
// 1 x 1 does. A cell holds the value of its point; 0 is no point. OK stores the kernel
// into the page's shown list (asking before it replaces an entry of the same name)
// and writes the kernel files. The fill dialog sets every cell to one value.
#include <QDialog>
#include <array>
#include <vector>

#include "kernel_files.h"

class CKerPage;
class CNumEdit;
class CNumSpinCtrl;
class QLabel;
class QLineEdit;
class QPushButton;

class CKerStructDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 515;
  static constexpr int kNameId = 1039;
  static constexpr int kFillId = 1236;
  static constexpr int kMaxSide = 9;
  static constexpr int kMaxName = 48;
  // The numbers of the dialog, in the order of their rows.
  enum Number { kWidth, kHeight, kAnchorX, kAnchorY, kBoost, kNumberCount };

  // `edited` null: a new kernel, 3 x 3 with the anchor in the middle and boost 0.
  CKerStructDlg(CKerPage& owner, const KernelRecord* edited, QWidget* parent = nullptr);
  ~CKerStructDlg() override;

  // Replaces the cells by width x height new ones showing `fill`, row by row from the
  // top; the anchor arrows then reach the box's last column and row.
  void BuildCellGrid(int width, int height, int fill);
  // Frames the cell at (column, row) of a grid `width` cells wide.
  void SetCurrentCell(int width, int column, int row);
  // Checks the input and puts the kernel into the page's shown list; false (the
  // dialog stays, nothing changed) after telling the user why.
  bool StoreKernel();

  QLineEdit* NameEdit() const { return name_; }
  CNumEdit* NumberEdit(Number n) const;
  CNumSpinCtrl* Spin(Number n) const { return spins_[size_t(n)]; }
  QLabel* BoostLabel() const { return boostLabel_; }
  QPushButton* FillButton() const { return fill_; }
  QPushButton* OkButton() const { return ok_; }
  // The cells, row by row from the top; the grid's size.
  const std::vector<QLineEdit*>& Cells() const { return cells_; }
  int GridWidth() const { return gridWidth_; }
  int GridHeight() const { return gridHeight_; }
  QLineEdit* CurrentCell() const { return current_; }
  // The frame painted around the current cell; empty without one.
  QRect CurrentFrame() const;
  bool Modified() const { return modified_; }

  // Runs the fill dialog; on OK every cell shows its value.
  void OnFill();
  void accept() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class SpinEdit;
  int Typed(Number n) const;
  void Show(Number n, int value);
  // An arrow of `n` was pressed.
  void Stepped(Number n);
  // The width or height edit was left.
  void SizeLeft();
  // The typed value of the cell; 0 (no point) for a text that is no whole number.
  static int CellValue(const QLineEdit* cell);

  CKerPage& owner_;
  bool modified_ = false;
  QLineEdit* name_;
  std::array<SpinEdit*, kNumberCount> edits_{};
  std::array<CNumSpinCtrl*, kNumberCount> spins_{};
  QLabel* boostLabel_ = nullptr;
  QPushButton* fill_;
  QPushButton* ok_;
  QPushButton* cancel_;
  std::vector<QLineEdit*> cells_;
  int gridWidth_ = 0;
  int gridHeight_ = 0;
  QLineEdit* current_ = nullptr;
};

class CFillDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 516;
  static constexpr int kValueId = 1412;

  explicit CFillDialog(QWidget* parent = nullptr);
  CNumEdit* ValueEdit() const { return edit_; }
  int Value() const { return value_; }
  // Takes the value within 0..100, or warns and stays open.
  void accept() override;

 private:
  CNumEdit* edit_;
  int value_ = 1;
};
