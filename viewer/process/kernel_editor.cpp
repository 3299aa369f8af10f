/*
 * Edits one kernel as a grid of number cells with a size, an anchor and a boost, and hands the
 * result to the owning page. The constructor spreads the record's points, which are offsets from
 * the anchor, over the cells; StoreKernel collects the non-zero cells back into points on OK. The
 * grid's real size is in gridWidth_ and gridHeight_ and can lag behind the size edits while the
 * user types. BuildCellGrid replaces the cells and drops the framed one, so its callers follow it
 * with SetCurrentCell.
 */
#include "kernel_editor.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <functional>

#include "filter_sheet.h"
#include "kernel_page.h"
#include "message_box_sink.h"
#include "num_edit.h"
#include "num_spin_ctrl.h"
#include "xlate_qt.h"

namespace {

constexpr int kDialogWidth = 400;
constexpr int kDialogHeight = 414;

// One labelled number with its edit and arrows. The rows of kNumbers are indexed by Number, so
// their order must stay width, height, anchor X, anchor Y, boost.
struct NumberRow {
  int labelId;  // 0: a label without an id
  const char* label;
  int editId;
  int spinId;
  QPoint at;               // the label's top-left corner
  int typedMin, typedMax;  // what the edit lets be typed
  int minimum, maximum;    // the arrows' and the check's range
};
// The size row above the cells, the anchor and boost rows below them.
constexpr NumberRow kNumbers[CKerStructDlg::kNumberCount] = {
    {0, "Width:", 1317, 1149, {10, 40}, 0, 99, 1, CKerStructDlg::kMaxSide},
    {0, "Height:", 1323, 1167, {150, 40}, 0, 99, 1, CKerStructDlg::kMaxSide},
    {0, "X offset:", 1243, 1353, {10, 318}, 0, 99, 0, CKerStructDlg::kMaxSide - 1},
    {0, "Y offset:", 1246, 1399, {150, 318}, 0, 99, 0, CKerStructDlg::kMaxSide - 1},
    {1533, "Boost:", 1532, 1448, {10, 348}, -999, 999, -255, 255},
};

}  // namespace

// A number edit whose arrows step within a range of their own, narrower than what may
// be typed (a typed width of 10 is refused with its own message), and that tells the
// dialog about every step.
class CKerStructDlg::SpinEdit : public CNumEdit {
 public:
  using CNumEdit::CNumEdit;
  // For the anchor edits BuildCellGrid lowers stepMax to the last column or row of the grid.
  int stepMin = 0, stepMax = 0;
  std::function<void()> stepped;

  void ChangeAmount(int steps) override {
    bool number = false;
    const int typed = text().toInt(&number);
    // Text that is no number counts as stepMin before the step is added, so an arrow up from an
    // empty width gives 2. A typed boost of 300 stepped down once becomes 299 and is then clamped
    // to 255.
    setText(QString::number(std::clamp((number ? typed : stepMin) + steps, stepMin, stepMax)));
    // Called even when clamping left the number as it was, so the receiver has to compare for
    // itself.
    if (stepped) stepped();
  }
};

CKerStructDlg::CKerStructDlg(CKerPage& owner, const KernelRecord* edited, QWidget* parent)
    : QDialog(parent ? parent : &owner), owner_(owner) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Kernel"));
  auto* nameLabel = new QLabel(QStringLiteral("Name:"), this);
  nameLabel->setGeometry(10, 13, 60, 18);
  name_ = new QLineEdit(this);
  name_->setObjectName(QString::number(kNameId));
  name_->setGeometry(80, 10, 310, 22);
  name_->setMaxLength(kMaxName);
  connect(name_, &QLineEdit::textEdited, this, [this] { modified_ = true; });
  for (int n = 0; n < kNumberCount; ++n) {
    const NumberRow& row = kNumbers[n];
    auto* label = new QLabel(QString::fromLatin1(row.label), this);
    if (row.labelId) label->setObjectName(QString::number(row.labelId));
    label->setGeometry(row.at.x(), row.at.y() + 3, 70, 18);
    auto* edit = new SpinEdit(this);
    edit->setObjectName(QString::number(row.editId));
    edit->setGeometry(row.at.x() + 70, row.at.y(), 44, 22);
    edit->stepMin = row.minimum;
    edit->stepMax = row.maximum;
    auto* spin = new CNumSpinCtrl(this);
    spin->setObjectName(QString::number(row.spinId));
    spin->setGeometry(row.at.x() + 114, row.at.y(), 16, 22);
    spin->SetBuddy(edit);
    edit->SetRange(float(row.typedMin), float(row.typedMax));
    // `n` is captured by value because the loop variable is gone when an arrow is used.
    edit->stepped = [this, n] { Stepped(Number(n)); };
    edits_[size_t(n)] = edit;
    spins_[size_t(n)] = spin;
    if (n == kBoost) boostLabel_ = label;
  }
  // editingFinished comes on Enter or when the focus leaves, so the grid is not rebuilt at each
  // keystroke of a size.
  for (Number n : {kWidth, kHeight})
    connect(edits_[n], &QLineEdit::editingFinished, this, &CKerStructDlg::SizeLeft);
  const auto button = [this](int id, const char* text, int left) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::number(id));
    b->setGeometry(left, 380, 80, 24);
    return b;
  };
  fill_ = button(kFillId, "Fill...", 10);
  ok_ = button(1, "OK", 220);
  cancel_ = button(2, "Cancel", 310);
  ok_->setDefault(true);
  connect(fill_, &QPushButton::clicked, this, &CKerStructDlg::OnFill);
  connect(ok_, &QPushButton::clicked, this, &CKerStructDlg::accept);
  connect(cancel_, &QPushButton::clicked, this, &CKerStructDlg::reject);
  setFixedSize(kDialogWidth, kDialogHeight);
  xlate_dialog(this, "IDD_KERSTRUCT");

  // A new kernel starts as a 3x3 box anchored at its middle cell, without points.
  const KernelRecord fresh{3, 3, 1, 1, 0, {}, {}, QString()};
  const KernelRecord& k = edited ? *edited : fresh;
  // setText does not emit textEdited, so loading a kernel does not mark it as modified.
  name_->setText(k.name);
  const int values[] = {k.width, k.height, k.anchorX, k.anchorY, k.boost};
  for (int n = 0; n < kNumberCount; ++n) Show(Number(n), values[n]);
  // A structuring element uses its points only: the boost is kept but not offered.
  if (owner_.Kind() == CKerPage::kMorphological)
    for (QWidget* w : std::initializer_list<QWidget*>{boostLabel_, edits_[kBoost], spins_[kBoost]})
      w->hide();
  BuildCellGrid(k.width, k.height, 0);
  SetCurrentCell(gridWidth_, k.anchorX, k.anchorY);
  // A cell shows the sum of the values of the points on it, as a convolution weighs
  // it. An element's values are unused and the built-in ones are 0, so an element's
  // point with 0 shows 1: a cell with 0 is no point.
  std::vector<long long> sums(cells_.size(), 0);
  // Kept apart from the sums because points on the same cell can cancel out: 5 and -5 sum to 0,
  // yet the cell is a point.
  std::vector<bool> points(cells_.size(), false);
  for (size_t i = 0; i < k.points.size(); ++i) {
    // dy grows upwards while rows grow downwards. With the anchor at 1,1 the point 1,1 lands in
    // column 2, row 0.
    const int column = k.anchorX + k.points[i].dx, row = k.anchorY - k.points[i].dy;
    // Points outside the grid have no cell to show them and are left out.
    if (column < 0 || column >= gridWidth_ || row < 0 || row >= gridHeight_) continue;
    const size_t cell = size_t(row * gridWidth_ + column);
    // A record may hold fewer values than points; the missing ones count as 0.
    sums[cell] += i < k.values.size() ? k.values[i] : 0;
    points[cell] = true;
  }
  for (size_t cell = 0; cell < cells_.size(); ++cell) {
    if (!points[cell]) continue;
    // The cells are read back as int, and a number beyond that range would be read as 0.
    long long shown = std::clamp<long long>(sums[cell], INT_MIN, INT_MAX);
    if (shown == 0 && owner_.Kind() == CKerPage::kMorphological) shown = 1;
    cells_[cell]->setText(QString::number(shown));
  }
}

CKerStructDlg::~CKerStructDlg() = default;

CNumEdit* CKerStructDlg::NumberEdit(Number n) const {
  return edits_[size_t(n)];
}

// Empty or unreadable text gives 0, which makes an empty size edit count as a size of 0.
int CKerStructDlg::Typed(Number n) const {
  bool number = false;
  const int value = edits_[size_t(n)]->text().trimmed().toInt(&number);
  return number ? value : 0;
}

void CKerStructDlg::Show(Number n, int value) {
  edits_[size_t(n)]->setText(QString::number(value));
}

// The validator lets unfinished input such as a lone minus sign stand; it reads as 0 here, which
// means no point.
int CKerStructDlg::CellValue(const QLineEdit* cell) {
  bool number = false;
  const int value = cell->text().trimmed().toInt(&number);
  return number ? value : 0;
}

void CKerStructDlg::BuildCellGrid(int width, int height, int fill) {
  // A size of 0 is allowed and leaves a grid without cells.
  width = std::clamp(width, 0, int(kMaxSide));
  height = std::clamp(height, 0, int(kMaxSide));
  // The lower limit of 0 keeps the step range in order for an empty grid; std::clamp needs its low
  // bound not above the high one.
  edits_[kAnchorX]->stepMax = std::max(0, width - 1);
  edits_[kAnchorY]->stepMax = std::max(0, height - 1);
  // The cells fill the dialog's width and the space between the size and anchor rows.
  const int w = this->width();
  const int b = edits_[kWidth]->geometry().top() + edits_[kWidth]->height();
  const int t = edits_[kAnchorX]->geometry().top();
  // At a width of 400 a cell is 1200 / 32 = 37 wide and a gap 1200 / 192 = 6. Three columns then
  // start at (400 - 12 - 111) / 2 = 138, which centres them.
  const int cellWidth = w * 3 / 32, gap = w * 3 / 192;
  const int v = 2 * (t - b);
  const int cellHeight = v / 23, rowGap = v / 92;
  const int left = (w - (width - 1) * gap - width * cellWidth) / 2;
  const int top = b + (t - b - (height - 1) * rowGap - height * cellHeight) / 2;
  // Reset before the cells are deleted, so no paint can follow a dangling pointer.
  current_ = nullptr;
  qDeleteAll(cells_);
  cells_.clear();
  gridWidth_ = width;
  gridHeight_ = height;
  const QString text = QString::number(fill);
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      auto* cell = new QLineEdit(text, this);
      // The cell is the validator's parent, so the two are deleted together.
      cell->setValidator(new QIntValidator(cell));
      cell->setGeometry(left + column * (cellWidth + gap), top + row * (cellHeight + rowGap),
                        cellWidth, cellHeight);
      connect(cell, &QLineEdit::textEdited, this, [this] { modified_ = true; });
      // Children added to a dialog that is already visible stay hidden until shown.
      cell->show();
      // Cells are stored row by row; the lookups by row * width + column depend on it.
      cells_.push_back(cell);
    }
  update();
}

void CKerStructDlg::SetCurrentCell(int width, int column, int row) {
  const int index = row * width + column;
  // The column is tested by itself, since column 3 of a 3-wide grid would otherwise name the first
  // cell of the next row. The row is bounded by the index: row 3, column 1 in a 3x3 grid gives 10,
  // beyond the 9 cells. A position off the grid leaves no cell framed.
  current_ = column >= 0 && column < width && row >= 0 && index < int(cells_.size())
                 ? cells_[size_t(index)]
                 : nullptr;
  update();
}

QRect CKerStructDlg::CurrentFrame() const {
  return current_ ? current_->geometry().adjusted(-3, -2, 3, 2) : QRect();
}

void CKerStructDlg::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!current_) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  // drawRect with a one-pixel pen reaches one pixel past the width and height, hence the smaller
  // rectangle.
  painter.drawRect(CurrentFrame().adjusted(0, 0, -1, -1));
}

void CKerStructDlg::Stepped(Number n) {
  modified_ = true;
  if (n == kWidth || n == kHeight) {
    const int width = Typed(kWidth), height = Typed(kHeight);
    // Arrows at the end of their range leave the box, and so its cells, as they are.
    if (width != gridWidth_ || height != gridHeight_) {
      // The anchor is read before its edits are overwritten below.
      const int anchorX = Typed(kAnchorX), anchorY = Typed(kAnchorY);
      BuildCellGrid(width, height, 0);
      // An anchor inside the new size moves to the middle and one outside goes to 0: going from 4
      // to 5 with anchor 1 gives 2, going from 3 to 2 with anchor 2 gives 0. Show only sets text,
      // so it does not trigger another step.
      Show(kAnchorX, anchorX < width ? (width - 1) / 2 : 0);
      Show(kAnchorY, anchorY < height ? (height - 1) / 2 : 0);
    }
  }
  // Runs for anchor steps too, which is how the frame follows the arrows.
  SetCurrentCell(gridWidth_, Typed(kAnchorX), Typed(kAnchorY));
}

void CKerStructDlg::SizeLeft() {
  const int width = Typed(kWidth), height = Typed(kHeight);
  if (width > kMaxSide || height > kMaxSide) {
    ShowMessageBox(this, xlate_qstring("ids_pdexceed"), MessageIcon::Warning);
    // The grid keeps its old size after the warning, and the edit keeps what was typed.
    return;
  }
  // Passing through a size edit keeps what the cells hold; only a new size clears them.
  if (width == gridWidth_ && height == gridHeight_) return;
  BuildCellGrid(width, height, 0);
  // For a size of 0 the division -1 / 2 truncates to 0, so the anchor never turns negative.
  Show(kAnchorX, (width - 1) / 2);
  Show(kAnchorY, (height - 1) / 2);
  SetCurrentCell(width, (width - 1) / 2, (height - 1) / 2);
}

void CKerStructDlg::OnFill() {
  CFillDialog fill(this);
  if (fill.exec() != QDialog::Accepted) return;
  // Rebuilds the grid even at an unchanged size, so the fill value replaces what the cells held.
  // Cells given their text by the program emit no textEdited, so modified_ has to be set by hand.
  BuildCellGrid(Typed(kWidth), Typed(kHeight), fill.Value());
  SetCurrentCell(gridWidth_, Typed(kAnchorX), Typed(kAnchorY));
  modified_ = true;
}

// Works through the name, the size, the cells and the number ranges before it touches the page's
// list, so a refused kernel leaves that list as it was.
bool CKerStructDlg::StoreKernel() {
  const QString name = name_->text();
  if (name.isEmpty()) {
    ShowMessageBox(this, xlate_qstring("ids_pdmustname"), MessageIcon::Warning);
    return false;
  }
  if (Typed(kWidth) * Typed(kHeight) == 0) {
    ShowMessageBox(this, xlate_qstring("ids_pdkernelsize"), MessageIcon::Warning);
    return false;
  }
  const auto points = std::count_if(cells_.begin(), cells_.end(),
                                    [](const QLineEdit* c) { return CellValue(c) != 0; });
  if (points == 0) {
    ShowMessageBox(this, xlate_qstring("ids_pdinputvalue"), MessageIcon::Warning);
    return false;
  }
  // Width and height are parsed ahead of the anchor because they set its upper limits, width - 1
  // and height - 1.
  KernelRecord k;
  k.name = name;
  // The anchor must lie in the box: a kernel anchored outside it is refused by the
  // filters and by the next reading of the kernel files.
  if (!TakeIntText(this, edits_[kWidth]->text(), &k.width, 1, kMaxSide) ||
      !TakeIntText(this, edits_[kHeight]->text(), &k.height, 1, kMaxSide) ||
      !TakeIntText(this, edits_[kAnchorX]->text(), &k.anchorX, 0, k.width - 1) ||
      !TakeIntText(this, edits_[kAnchorY]->text(), &k.anchorY, 0, k.height - 1) ||
      !TakeIntText(this, edits_[kBoost]->text(), &k.boost, -255, 255))
    return false;
  // The cells must be of the size the kernel gets; a size typed but not yet taken
  // gives its cells now, to be filled first.
  if (k.width != gridWidth_ || k.height != gridHeight_) {
    // Both sizes passed the range check above, so SizeLeft goes on to the rebuild without its
    // warning. Returning false keeps the dialog open.
    SizeLeft();
    return false;
  }
  if (const int found = owner_.FindShown(name); found >= 0) {
    if (!modified_) return true;
    if (!AskYesNoBox(this, xlate_qstring("ids_pdoverwrite"), MessageIcon::Information))
      return false;
    // The old kernel goes only after the last question that can stop the storing; answering no
    // leaves it in the list.
    owner_.RemoveShown(found);
  }
  // The reverse of the constructor's mapping: column 2, row 0 with the anchor at 1,1 gives dx 1,
  // dy 1. Cells with 0 give no point, and points and values grow together, so equal indices belong
  // together.
  for (int row = 0; row < gridHeight_; ++row)
    for (int column = 0; column < gridWidth_; ++column)
      if (const int value = CellValue(cells_[size_t(row * gridWidth_ + column)])) {
        k.points.push_back({column - k.anchorX, k.anchorY - row});
        k.values.push_back(value);
      }
  owner_.InsertShown(std::move(k));
  return true;
}

// A refused kernel returns before QDialog::accept(), so the dialog stays open with its input. The
// kernel files are saved before it closes.
void CKerStructDlg::accept() {
  if (!StoreKernel()) return;
  owner_.SaveKernelFiles();
  QDialog::accept();
}

// ---- CFillDialog ----

CFillDialog::CFillDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Fill"));
  auto* label = new QLabel(QStringLiteral("Value:"), this);
  label->setGeometry(10, 13, 60, 18);
  edit_ = new CNumEdit(this);
  edit_->setObjectName(QString::number(kValueId));
  edit_->setGeometry(80, 10, 50, 22);
  auto* spin = new CNumSpinCtrl(this);
  spin->setObjectName(QStringLiteral("1149"));
  spin->setGeometry(130, 10, 16, 22);
  spin->SetBuddy(edit_);
  // The arrows cover the same 0 to 100 that accept() checks for typed text.
  spin->SetRange(0.0f, 100.0f);
  edit_->SetValue(float(value_));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setGeometry(10, 44, 64, 24);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setGeometry(82, 44, 64, 24);
  connect(ok, &QPushButton::clicked, this, &CFillDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &CFillDialog::reject);
  setFixedSize(156, 78);
  xlate_dialog(this, "IDD_FILLDIALOG");
}

void CFillDialog::accept() {
  // Text that is not taken leaves the dialog open. OnFill reads the value only after an accepted
  // close, so Cancel changes no cell.
  if (TakeIntText(this, edit_->text(), &value_, 0, 100)) QDialog::accept();
}
