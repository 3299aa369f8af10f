/*
 * Keeps a page where one kernel is chosen from two lists and run on a picture, by convolution or
 * by a morphological operation. The chosen kind decides which list the list box mirrors and which
 * remembered index a row change writes, so the commands reach both through Shown() and
 * Remembered(). Row i of the list box stands for entry i of the shown list, so insertion and
 * removal change the two together with the list's signals blocked. The constructor binds the
 * stored values to the fields, LoadSettings corrects them, and the first activation reads the
 * lists before anything is listed.
 */
#include "kernel_page.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "image_settings.h"
#include "imaging/dib.h"
#include "imaging/dib_filters.h"
#include "imaging/dib_morphology.h"
#include "kernel_editor.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

using kestrix::Dib;
using kestrix::FilterKernel;

namespace {

constexpr CFilterPage::ButtonRow kKinds[] = {{1224, "Convolution"}, {1133, "Morphological"}};
// The order must match Operation: the checked position becomes f_.operation, which indexes
// kElementOperations, and the size of this table is its bound.
constexpr CFilterPage::ButtonRow kOperations[] = {
    {1197, "Erode"}, {1207, "Dilate"}, {1206, "Open"}, {1029, "Close"}};

// A morphological operation with a structuring element, `passes` times.
using ElementOperation = int (*)(Dib&, const FilterKernel&, int passes);
// By form (8-bit grey, 24-bit colour) and operation.
constexpr ElementOperation kElementOperations[2][4] = {
    {[](Dib& d, const FilterKernel& k, int passes) {
       // Erosion and dilation get only the points and their count; opening and closing get the
       // whole kernel.
       return kestrix::DibErodeGrey(d, k.points, k.count, passes);
     },
     [](Dib& d, const FilterKernel& k, int passes) {
       return kestrix::DibDilateGrey(d, k.points, k.count, passes);
     },
     [](Dib& d, const FilterKernel& k, int passes) { return kestrix::DibOpenGrey(d, k, passes); },
     [](Dib& d, const FilterKernel& k, int passes) { return kestrix::DibCloseGrey(d, k, passes); }},
    {[](Dib& d, const FilterKernel& k, int passes) {
       return kestrix::DibErodeColor(d, k.points, k.count, passes);
     },
     [](Dib& d, const FilterKernel& k, int passes) {
       return kestrix::DibDilateColor(d, k.points, k.count, passes);
     },
     [](Dib& d, const FilterKernel& k, int passes) { return kestrix::DibOpenColor(d, k, passes); },
     [](Dib& d, const FilterKernel& k, int passes) {
       return kestrix::DibCloseColor(d, k, passes);
     }},
};

// A strict order, as upper_bound needs: "Box" and "box" are equal here, neither before the other.
bool SortsBefore(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

}  // namespace

CKerPage::CKerPage(CFilterSheet& sheet, const Identity& identity) : CFilterPage(sheet, identity) {
  static constexpr EditRow kPasses{1296, "Passes:", 1287, 1278, 1, 10};
  static constexpr EditRow kStrength{1529, "Strength:", 1528, 1179, 1, 10};
  auto* kernelGroup = new QGroupBox(QStringLiteral("Kernels"), this);
  kernelGroup->setGeometry(8, 4, 220, 236);
  auto* kindGroup = new QGroupBox(QStringLiteral("Kind"), this);
  kindGroup->setGeometry(236, 4, 136, 72);
  auto* operationGroup = new QGroupBox(QStringLiteral("Operation"), this);
  operationGroup->setGeometry(236, 82, 136, 118);
  // The boxes are siblings of the controls inside them, so they go to the bottom of the stacking
  // order and cover none of them.
  for (QGroupBox* g : {kernelGroup, kindGroup, operationGroup}) g->lower();
  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(kListId));
  list_->setGeometry(16, 24, 204, 178);
  const auto button = [this](int id, const char* text, int left) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::number(id));
    b->setGeometry(left, 208, 64, 24);
    return b;
  };
  edit_ = button(kEditId, "Edit...", 16);
  new_ = button(kNewId, "New...", 86);
  delete_ = button(kDeleteId, "Delete", 156);
  kinds_ = MakeOptionButtons(kKinds, QRect(244, 22, 124, 22), 1);
  operations_ = MakeOptionButtons(kOperations, QRect(244, 100, 124, 22), 1);
  passes_ = MakeEditRow(kPasses, {380, 140});
  strength_ = MakeEditRow(kStrength, {380, 166});

  connect(kinds_, &QButtonGroup::idClicked, this, &CKerPage::KindClicked);
  // The row lands in the field of the kind shown at that moment, -1 included, so code that
  // rebuilds the list has to block this signal.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { Remembered() = row; });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  // A command of the page offers Apply again first.
  for (const auto& [b, run] :
       {std::pair{edit_, &CKerPage::OnEdit}, std::pair{new_, &CKerPage::OnNew},
        std::pair{delete_, &CKerPage::OnDelete}})
    connect(b, &QPushButton::clicked, this, [this, run = run] {
      SetModified();
      (this->*run)();
    });
  Bind(FilterValue::kKernelKind, &f_.kind);
  Bind(FilterValue::kKernelOperation, &f_.operation);
  Bind(FilterValue::kConvoluteStruct, &f_.convolution);
  Bind(FilterValue::kMorphologicalStruct, &f_.element);
  Bind(FilterValue::kPasses, &f_.passes);
  Bind(FilterValue::kStrength, &f_.strength);
}

// A stored kind of 7 becomes 0 and an operation of -3 becomes 0. The remembered entries cannot be
// checked yet, as the lists are read later; their users check the range.
void CKerPage::LoadSettings() {
  CFilterPage::LoadSettings();
  if (f_.kind != kConvolution && f_.kind != kMorphological) f_.kind = kConvolution;
  if (f_.operation < 0 || f_.operation >= int(std::size(kOperations))) f_.operation = kErode;
}

void CKerPage::OnSetActive() {
  CFilterPage::OnSetActive();
  // Later activations keep the lists in memory and do not read the files again.
  if (listsRead_) return;
  listsRead_ = true;
  LoadKernelFiles(Settings(), Settings().DataFolder(), lists_, this);
  // Comes after the load and before FillList, so the list box shows the lists as the first opening
  // leaves them.
  if (IsFirstKernelOpen(Settings()))
    CompleteFirstKernelOpen(Settings(), Settings().DataFolder(), lists_, this);
  FillList();
}

bool CKerPage::TakeControls() {
  // checkedId() is -1 when no button is checked; the field then keeps its value.
  if (kinds_->checkedId() >= 0) f_.kind = kinds_->checkedId();
  if (operations_->checkedId() >= 0) f_.operation = operations_->checkedId();
  // Read into a variable first, so that a refused passes value does not keep the strength from
  // being read.
  const bool taken = TakeInt(passes_, &f_.passes);
  return TakeInt(strength_, &f_.strength) && taken;
}

void CKerPage::ShowFields() {
  CheckPosition(kinds_, f_.kind);
  CheckPosition(operations_, f_.operation);
  ShowInt(passes_, f_.passes);
  ShowInt(strength_, f_.strength);
}

void CKerPage::UpdateControls() {
  const bool morphological = f_.kind == kMorphological;
  for (QAbstractButton* b : operations_->buttons()) b->setVisible(morphological);
  strength_.SetVisible(!morphological);
}

const KernelList& CKerPage::ShownList() const {
  return f_.kind == kMorphological ? lists_.elements : lists_.kernels;
}
KernelList& CKerPage::Shown() {
  return f_.kind == kMorphological ? lists_.elements : lists_.kernels;
}
// Returns a reference into f_, so assigning to it changes the bound field itself.
int& CKerPage::Remembered() {
  return f_.kind == kMorphological ? f_.element : f_.convolution;
}

void CKerPage::FillList() {
  // clear() would otherwise report row -1 and overwrite the remembered entry. The second blocker
  // in SelectRemembered restores the blocked state it found, so this one still holds afterwards.
  const QSignalBlocker quiet(list_);
  list_->clear();
  for (const KernelRecord& k : Shown()) list_->addItem(k.name);
  SelectRemembered();
}

void CKerPage::SelectRemembered() {
  if (Remembered() == -1) Remembered() = 0;
  const QSignalBlocker quiet(list_);
  // An index beyond the list selects nothing and stays remembered.
  list_->setCurrentRow(Remembered() < list_->count() ? Remembered() : -1);
}

void CKerPage::KindClicked() {
  // Must come first: it puts the new kind into f_, and the steps below choose controls and list by
  // it.
  TakeControls();
  SaveFilterSetting(Settings(), FilterValue::kKernelKind, f_.kind);
  UpdateControls();
  FillList();
}

int CKerPage::FindShown(const QString& name) const {
  return FindKernel(ShownList(), name);
}

void CKerPage::RemoveShown(int index) {
  KernelList& list = Shown();
  if (index < 0 || index >= int(list.size())) return;
  // With signals blocked the remembered index does not follow the removal; the caller sets it.
  const QSignalBlocker quiet(list_);
  delete list_->takeItem(index);
  list.erase(list.begin() + index);
}

int CKerPage::InsertShown(KernelRecord kernel) {
  KernelList& list = Shown();
  // After every name that sorts before or equal to it, as the list box places it.
  const auto at = std::upper_bound(
      list.begin(), list.end(), kernel.name,
      [](const QString& name, const KernelRecord& k) { return SortsBefore(name, k.name); });
  // Taken before the insertion, which invalidates the iterator. The name is likewise used before
  // the record is moved away.
  const int index = int(at - list.begin());
  const QSignalBlocker quiet(list_);
  list_->insertItem(index, kernel.name);
  list.insert(at, std::move(kernel));
  Remembered() = index;
  list_->setCurrentRow(index);
  return index;
}

bool CKerPage::SaveKernelFiles() {
  // The qualifier picks the free function; without it the name would find this member.
  return ::SaveKernelFiles(Settings().DataFolder(), lists_, this);
}

void CKerPage::RunEditor(const KernelRecord* edited) {
  CKerStructDlg editor(*this, edited);
  editor.exec();
}

void CKerPage::OnEdit() {
  if (Remembered() == -1) {
    ShowMessageBox(this, xlate_qstring("ids_pdmuststructure"), MessageIcon::Warning);
    return;
  }
  // After the last entry is deleted the index is 0 and the list empty, so nothing opens and no
  // message appears.
  if (Remembered() < 0 || Remembered() >= int(Shown().size())) return;
  // The editor works on a copy: the entry stays in its list until the editor replaces it.
  const KernelRecord edited = Shown()[size_t(Remembered())];
  RunEditor(&edited);
}

void CKerPage::OnNew() {
  RunEditor(nullptr);
}

void CKerPage::OnDelete() {
  if (list_->count() == 0) {
    ShowMessageBox(this, xlate_qstring("ids_pdnostructure"), MessageIcon::Warning);
    return;
  }
  // Either kind without a choice stops the command, even the one not shown.
  if (f_.convolution == -1 || f_.element == -1) {
    ShowMessageBox(this, xlate_qstring("ids_pdselectstructure"), MessageIcon::Warning);
    return;
  }
  if (Remembered() < 0 || Remembered() >= int(Shown().size())) return;
  if (!AskYesNoBox(this, xlate_qstring("ids_pddeletesure"), MessageIcon::Question)) return;
  RemoveShown(Remembered());
  // The first entry is selected next; in an emptied list 0 stays remembered and no row is current.
  Remembered() = 0;
  SelectRemembered();
  SetModified();
  SaveKernelFiles();
}

int CKerPage::RunFilter(Dib& picture) {
  if (picture.empty()) return 0;
  const int index = f_.kind == kMorphological ? f_.element : f_.convolution;
  const KernelList& list = ShownList();
  if (index < 0 || index >= int(list.size())) return 0;
  const KernelView kernel(list[size_t(index)]);
  if (f_.kind == kConvolution)
    return kestrix::DibConvolve(picture, *kernel, f_.passes, f_.strength);
  if (f_.kind != kMorphological || f_.operation < 0 || f_.operation >= int(std::size(kOperations)))
    return 0;
  const int bits = picture.bitCount();
  if (bits != 8 && bits != 24) return 0;
  // The comparison gives row 0 for 8 bits and 1 for 24, so closing a 24-bit picture takes [1][3],
  // DibCloseColor.
  return kElementOperations[bits == 24][f_.operation](picture, *kernel, f_.passes);
}
