/*
 * Shows one dye of the list at a time and writes edits back through records_, while a second small
 * dialog asks for a new dye's name. The name box holds the sorted names, and each item's data is
 * an index into records_. The shown values live in excitation_, emission_ and colour_: UpdateData
 * fills the wavelengths from the controls, StoreShownInto copies all three to a record,
 * ShowRecordOf loads them, and ShowDye puts them on screen. modified_ marks values that differ
 * from the record, and refreshing_ silences the name box and slider while code sets them.
 */
#include "dye_list_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "colour_select_dialogs.h"
#include "dialog_buttons.h"
#include "foundation/message_box_sink.h"
#include "foundation/range_check.h"
#include "xlate_qt.h"

namespace {

constexpr int kMinWavelength = 300, kMaxWavelength = 800;
constexpr int kNewExcitation = 546, kNewEmission = 647;
// Red sits in the low byte, then green, then blue, so this is pure red.
constexpr HueColour kNewColour = 0x0000FF;
// Runs parallel to kButtonTexts: the constructor pairs the two by position and uses the id as the
// button's object name, which Button() searches. An entry added to one table needs its partner in
// the other.
constexpr int kButtonIds[] = {1022, 1025, 1028, 1032, 1037, 1};
constexpr const char* kButtonTexts[] = {"New...", "Delete", "Save", "Reset", "Reload All", "Close"};

// Lives outside the dialog so that numbering goes on when the dialog is opened again; a cancelled
// or refused proposal uses up its number too.
int proposals = 0;  // "New Dye %d" numbers given so far in this run

// The pattern lets through digits or nothing, so no sign can be typed. Empty text or a number too
// big for int becomes 0 in toInt(), which the range check in UpdateData then refuses.
QLineEdit* NumberEdit(int id) {
  auto* e = new QLineEdit;
  e->setObjectName(QString::number(id));
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  return e;
}

void Warn(QWidget* parent, const char* key) { ShowMessageBox(parent, xlate_qstring(key), MessageIcon::Warning); }
bool Ask(QWidget* parent, const char* key) { return AskYesNoBox(parent, xlate_qstring(key), MessageIcon::Question); }

}  // namespace

CDialogNewDye::CDialogNewDye(const QString& name, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("New Dye"));
  edit_ = new QLineEdit(name);
  edit_->setObjectName(QStringLiteral("1031"));
  auto* buttons = OkCancelButtons(this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(buttons);
  xlate_dialog(this, "IDD_DIALOG_NEW_DYE");
  // An empty name would be written as a line whose name the readers take from the next
  // line, losing that dye.
  const auto check = [this] { ok_->setEnabled(!Name().isEmpty()); };
  connect(edit_, &QLineEdit::textChanged, this, check);
  // textChanged does not fire for the text given at construction, so the button's first state is
  // set by hand.
  check();
}

// Trimmed here so that the OK check and the caller see the same name: three blanks count as empty,
// and " Cy7 " gives "Cy7".
QString CDialogNewDye::Name() const { return edit_->text().trimmed(); }

// Builds the widgets without parents; the layouts hand them to the dialog, which then owns them.
// The signals are connected before the list is read, so reading relies on refreshing_ to keep
// SelectionChanged quiet.
CDialogDyeList::CDialogDyeList(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Edit Dye List"));
  nameBox_ = new QComboBox;
  nameBox_->setObjectName(QStringLiteral("1003"));
  excitationEdit_ = NumberEdit(1005);
  emissionEdit_ = NumberEdit(1011);
  gradient_ = new CGradient;
  gradient_->setObjectName(QStringLiteral("1118"));
  gradient_->setMinimumSize(360, 16);
  slider_ = new QSlider(Qt::Horizontal);
  slider_->setObjectName(QStringLiteral("1264"));
  // One position for each hue entry; SliderMoved clamps to the same 0..359 before it indexes the
  // spectrum.
  slider_->setRange(0, 359);
  colourButton_ = new CExtraColorButton;
  colourButton_->setObjectName(QStringLiteral("1020"));
  colourButton_->setFixedSize(40, 24);
  colourText_ = new QLineEdit;
  colourText_->setObjectName(QStringLiteral("1272"));
  colourText_->setReadOnly(true);
  colourText_->setMinimumWidth(colourText_->fontMetrics().horizontalAdvance(FormatColourComponents(0xFFFFFF)) + 16);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
  grid->addWidget(nameBox_, 0, 1, 1, 3);
  // Each wavelength edit with its up-down control (two arrows).
  const struct {
    int upDownId;
    QLineEdit* edit;
    const char* label;
  } fields[] = {{1008, excitationEdit_, "Extraction Wavelength:"}, {1013, emissionEdit_, "Emission Wavelength:"}};
  int row = 1;
  // Excitation lands in grid row 1 and emission in row 2. The gradient below has the fixed row 3,
  // so a third field would need the later rows moved.
  for (const auto& f : fields) {
    auto* upDown = new QWidget;
    upDown->setObjectName(QString::number(f.upDownId));
    auto* arrows = new QVBoxLayout(upDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (const int delta : {1, -1}) {
      auto* arrow = new QToolButton;
      arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
      arrow->setFixedSize(16, 11);
      // Copied because f refers to the constructor's local table, which is gone by the time an
      // arrow is clicked.
      const int id = f.upDownId;
      connect(arrow, &QToolButton::clicked, this, [this, id, delta] { StepWavelength(id, delta); });
      arrows->addWidget(arrow);
    }
    grid->addWidget(new QLabel(QString::fromLatin1(f.label)), row, 0);
    grid->addWidget(f.edit, row, 1);
    grid->addWidget(upDown, row, 2);
    ++row;
    // Leaving the field is what takes its value over: eventFilter sees the focus-out and calls
    // LeftField.
    f.edit->installEventFilter(this);
    // textEdited fires for typing but not for setText, so filling the fields in PutValues does not
    // enable the buttons. Typing alone leaves modified_ as it is; LeftField sets it.
    connect(f.edit, &QLineEdit::textEdited, this, [this] {
      if (initialised_) EnableSaveReset(true);
    });
  }
  grid->addWidget(gradient_, 3, 0, 1, 4);
  grid->addWidget(slider_, 4, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Color:")), 5, 0);
  auto* colourRow = new QHBoxLayout;
  colourRow->addWidget(colourButton_);
  colourRow->addWidget(colourText_, 1);
  grid->addLayout(colourRow, 5, 1, 1, 3);
  auto* buttonColumn = new QVBoxLayout;
  for (size_t i = 0; i < std::size(kButtonIds); ++i) {
    auto* b = new QPushButton(QString::fromLatin1(kButtonTexts[i]));
    b->setObjectName(QString::number(kButtonIds[i]));
    // Push buttons in a QDialog are auto-default, so without this Enter in a wavelength field
    // would click one of them.
    b->setAutoDefault(false);
    buttons_.push_back(b);
    buttonColumn->addWidget(b);
  }
  buttonColumn->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(buttonColumn);
  xlate_dialog(this, "IDD_DIALOG_DYE_LIST");

  askNewName = [this](QString& name) {
    CDialogNewDye d(name, this);
    if (d.exec() != QDialog::Accepted) return false;
    name = d.Name();
    return true;
  };
  // Whatever is neither Yes nor No, such as Escape, counts as Cancel, the answer that loses
  // nothing.
  askSaveSwitch = [this](const QString& text) {
    const auto answer = QMessageBox::question(this, windowTitle(), text,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return answer == QMessageBox::Yes ? Answer::kYes : answer == QMessageBox::No ? Answer::kNo : Answer::kCancel;
  };
  connect(nameBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (!refreshing_) SelectionChanged();
  });
  connect(slider_, &QSlider::valueChanged, this, &CDialogDyeList::SliderMoved);
  connect(colourButton_, &QPushButton::clicked, this, &CDialogDyeList::ChooseColour);
  connect(Button(1022), &QPushButton::clicked, this, &CDialogDyeList::NewDye);
  connect(Button(1025), &QPushButton::clicked, this, &CDialogDyeList::DeleteDye);
  connect(Button(1028), &QPushButton::clicked, this, &CDialogDyeList::SaveDye);
  connect(Button(1032), &QPushButton::clicked, this, &CDialogDyeList::ResetDye);
  connect(Button(1037), &QPushButton::clicked, this, &CDialogDyeList::ReloadAll);
  connect(Button(1), &QPushButton::clicked, this, &CDialogDyeList::accept);

  // Must be set before ShowDye, which otherwise leaves Save and Reset as they were built, enabled.
  initialised_ = true;
  ReadDyeList(false);
  ShowDye();
}

QLineEdit* CDialogDyeList::Field(int id) const {
  return id == 1005 ? excitationEdit_ : id == 1011 ? emissionEdit_ : id == 1272 ? colourText_ : nullptr;
}

// Gives nullptr for an id that is not in kButtonIds. EnableSaveReset uses the result unchecked, so
// 1028 and 1032 must stay in that table.
QPushButton* CDialogDyeList::Button(int id) const {
  for (QPushButton* b : buttons_)
    if (b->objectName().toInt() == id) return b;
  return nullptr;
}

int CDialogDyeList::NextProposal() { return ++proposals; }

// Inserts after all names that compare less or equal without regard to case, so equal names keep
// their reading order. Returns the box position, which NewDye uses as the selection; recordIndex
// stays independent of it.
int CDialogDyeList::AddName(const QString& name, int recordIndex) {
  int at = 0;
  while (at < nameBox_->count() && nameBox_->itemText(at).compare(name, Qt::CaseInsensitive) <= 0) ++at;
  // The first item put into an empty combo box becomes current, which would run SelectionChanged
  // in the middle of loading.
  refreshing_ = true;
  nameBox_->insertItem(at, name, recordIndex);
  refreshing_ = false;
  return at;
}

// Turns a box position into an index into records_; -1 for a position outside the box, including
// the -1 of an empty box.
int CDialogDyeList::RecordOf(int selection) const {
  return selection >= 0 && selection < nameBox_->count() ? nameBox_->itemData(selection).toInt() : -1;
}

bool CDialogDyeList::ValidRecord(int selection) const {
  const int r = RecordOf(selection);
  return r >= 0 && r < int(records_.size());
}

// Expects the members to hold the controls' values already, so the callers run UpdateData first.
// Without a valid record it does nothing.
void CDialogDyeList::StoreShownInto(int selection) {
  if (!ValidRecord(selection)) return;
  DyeRecord& r = records_[size_t(RecordOf(selection))];
  r.excitation = excitation_;
  r.emission = emission_;
  r.colour = colour_;
}

void CDialogDyeList::ShowRecordOf(int selection) {
  if (!ValidRecord(selection)) return;
  const DyeRecord& r = records_[size_t(RecordOf(selection))];
  excitation_ = r.excitation;
  emission_ = r.emission;
  colour_ = r.colour;
}

// When no file opens, the list, the shown values and modified_ stay as they were. An empty file
// that opens clears the list but also leaves the shown values, which is how a fresh dialog comes
// to show 546 and 647.
bool CDialogDyeList::ReadDyeList(bool installedOnly) {
  const DyeFile file = installedOnly ? ReadDyeListFile(DyeListInstalledFile(), DyeStopRule::kWavelengthRange)
                                     : ::ReadDyeList(DyeStopRule::kWavelengthRange);
  if (!file.opened) {
    Warn(this, "ids_extraopenfail");
    return false;
  }
  refreshing_ = true;
  nameBox_->clear();
  refreshing_ = false;
  records_.clear();
  header_ = file.header;
  for (const DyeEntry& e : file.entries) {
    records_.push_back(e.record);
    AddName(QString::fromStdString(e.name), int(records_.size()) - 1);
  }
  selection_ = -1;
  if (!records_.empty()) {
    // Position 0 is the first name in sorted order, not the first record of the file.
    selection_ = 0;
    ShowRecordOf(0);
  }
  modified_ = false;
  return true;
}

// Walks the box rather than records_, so the file comes out sorted by name. A failed write gives a
// message, and the records in memory keep the change.
void CDialogDyeList::WriteDyeList() {
  std::vector<DyeEntry> entries;
  for (int i = 0; i < nameBox_->count(); ++i)
    if (ValidRecord(i)) entries.push_back({records_[size_t(RecordOf(i))], nameBox_->itemText(i).toStdString()});
  if (!WriteDyeListFile(DyeListUserFile(), header_, entries)) Warn(this, "ids_extraopenfail");
}

void CDialogDyeList::EnableSaveReset(bool enabled) {
  Button(1028)->setEnabled(enabled);
  Button(1032)->setEnabled(enabled);
}

// Setting the box and the slider emits their change signals; under refreshing_ these neither ask
// about saving nor replace the colour.
void CDialogDyeList::PutValues() {
  refreshing_ = true;
  nameBox_->setCurrentIndex(selection_);
  excitationEdit_->setText(QString::number(excitation_));
  emissionEdit_->setText(QString::number(emission_));
  slider_->setValue(sliderPosition_);
  refreshing_ = false;
}

// Save and Reset follow modified_ here, so callers settle modified_ before calling. The slider
// position is worked out from the colour first, because PutValues then sends it to the slider.
void CDialogDyeList::ShowDye() {
  sliderPosition_ = FindNearestHue(*gradient_, colour_);
  colourButton_->SetColour(colour_);
  colourText_->setText(FormatColourComponents(colour_));
  colourText_->setCursorPosition(0);
  if (initialised_) EnableSaveReset(modified_);
  PutValues();
}

// Takes the controls' values; a wavelength outside 300..800 is refused with a message.
bool CDialogDyeList::UpdateData() {
  // Selection and slider are taken even when a wavelength is refused. The && stops at the first
  // refusal, so a bad excitation gives one message and the emission field is not read.
  selection_ = nameBox_->currentIndex();
  sliderPosition_ = slider_->value();
  return kestrix::CheckIntRange(this, false, &excitation_, excitationEdit_->text().toInt(), kMinWavelength,
                                kMaxWavelength) &&
         kestrix::CheckIntRange(this, false, &emission_, emissionEdit_->text().toInt(), kMinWavelength,
                                kMaxWavelength);
}

void CDialogDyeList::SelectionChanged() {
  // UpdateData moves selection_ to the new dye, but the wavelength fields still show the old one.
  // That is why the shown values can still be stored under old on Yes.
  const int old = selection_;
  UpdateData();
  if (selection_ != old && modified_) {
    modified_ = false;
    switch (askSaveSwitch(xlate_qstring("ids_extrasaveit"))) {
      case Answer::kCancel:
        selection_ = old;
        modified_ = true;
        // Puts the box back without a second question. Returning without ShowDye leaves the
        // unsaved values on screen.
        refreshing_ = true;
        nameBox_->setCurrentIndex(old);
        refreshing_ = false;
        return;
      case Answer::kYes:
        if (ValidRecord(old)) {
          StoreShownInto(old);
          WriteDyeList();
        }
        break;
      case Answer::kNo:
        break;
    }
  }
  // On No this is the step that drops the changes, as the newly selected record overwrites the
  // shown values.
  ShowRecordOf(selection_);
  ShowDye();
}

bool CDialogDyeList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && (watched == excitationEdit_ || watched == emissionEdit_))
    LeftField(static_cast<QLineEdit*>(watched));
  return QDialog::eventFilter(watched, event);
}

void CDialogDyeList::LeftField(QLineEdit* field) {
  // A reference to the member, so UpdateData changes it through the alias and the comparison below
  // sees the result. With 495 shown and 850 typed, the value is refused, set back to 495, and
  // counts as unchanged.
  int& value = field == excitationEdit_ ? excitation_ : emission_;
  const int old = std::clamp(value, kMinWavelength, kMaxWavelength);
  if (!UpdateData()) value = old;
  // A change made elsewhere before (the colour) stays marked: leaving an unchanged
  // field must not drop it unasked.
  modified_ = modified_ || value != old;
  ShowDye();
}

// Works on the field's text, not on the member; UpdateData takes it over later. At 800 a step up
// stays at 800, and an empty field counts as 0, so a step up gives 300. setText sends no
// textEdited, hence the explicit enabling.
void CDialogDyeList::StepWavelength(int upDownId, int delta) {
  QLineEdit* field = upDownId == 1008 ? excitationEdit_ : emissionEdit_;
  const int value = std::clamp(field->text().toInt() + delta, kMinWavelength, kMaxWavelength);
  field->setText(QString::number(value));
  modified_ = true;
  if (initialised_) EnableSaveReset(true);
}

void CDialogDyeList::SliderMoved(int position) {
  if (refreshing_) return;
  // Takes over wavelengths still only in the fields, because ShowDye rewrites both fields from the
  // members.
  UpdateData();
  colour_ = HueColour(gradient_->Spectrum()[size_t(std::clamp(position, 0, 359))]);
  modified_ = true;
  ShowDye();
}

void CDialogDyeList::ChooseColour() {
  const QColor chosen = QColorDialog::getColor(
      QColor(int(colour_ & 0xFF), int((colour_ >> 8) & 0xFF), int((colour_ >> 16) & 0xFF)), this);
  if (!chosen.isValid()) return;
  // Packs red into the low byte: red 255, green 0, blue 16 gives 0x1000FF.
  colour_ = HueColour(chosen.red()) | HueColour(chosen.green()) << 8 | HueColour(chosen.blue()) << 16;
  modified_ = true;
  ShowDye();
}

// Settles pending changes first, since the new dye takes over the shown values. Each refused name
// goes round the loop with the next proposal, until a name is accepted or the user cancels.
void CDialogDyeList::NewDye() {
  if (modified_) {
    UpdateData();
    if (!ValidRecord(selection_)) return;
    if (Ask(this, "ids_extrasaveit")) {
      StoreShownInto(selection_);
      WriteDyeList();
    } else {
      ShowRecordOf(selection_);
    }
    modified_ = false;
    ShowDye();
  }
  for (;;) {
    QString name = QStringLiteral("New Dye %1").arg(NextProposal());
    if (!askNewName(name)) return;
    // Longer names would not read back whole (the readers take 198 bytes and a line feed).
    if (name.toUtf8().size() > qsizetype(kMaxDyeNameBytes)) {
      Warn(this, "ids_nametolong");
      continue;
    }
    bool exists = false;
    for (int i = 0; i < nameBox_->count() && !exists; ++i)
      exists = nameBox_->itemText(i).compare(name, Qt::CaseInsensitive) == 0;
    if (exists) {
      Warn(this, "ids_extradyeexist");
      continue;
    }
    records_.push_back({kNewExcitation, kNewEmission, kNewColour});
    // Inserting may shift the other names, so the selection is the position AddName returns.
    selection_ = AddName(name, int(records_.size()) - 1);
    excitation_ = kNewExcitation;
    emission_ = kNewEmission;
    colour_ = kNewColour;
    WriteDyeList();
    modified_ = false;
    ShowDye();
    return;
  }
}

void CDialogDyeList::DeleteDye() {
  UpdateData();
  if (!ValidRecord(selection_) || !Ask(this, "ids_extradeleteitem")) return;
  // Read before removeItem, which takes the item's data with it.
  const int removed = RecordOf(selection_);
  records_.erase(records_.begin() + removed);
  refreshing_ = true;
  nameBox_->removeItem(selection_);
  // Erasing shifts the later records down by one, so their items must follow. With A=1, B=0, C=2,
  // deleting B leaves A=0 and C=1.
  for (int i = 0; i < nameBox_->count(); ++i)
    if (const int r = RecordOf(i); r > removed) nameBox_->setItemData(i, r - 1);
  refreshing_ = false;
  WriteDyeList();
  modified_ = false;
  if (nameBox_->count() > 0) {
    // Keeps the position, so the next name is selected, or the new last one if the end was
    // deleted. When nothing is left, the deleted dye's values stay shown.
    selection_ = std::min(selection_, nameBox_->count() - 1);
    ShowRecordOf(selection_);
  } else {
    selection_ = -1;
  }
  ShowDye();
}

void CDialogDyeList::SaveDye() {
  UpdateData();
  if (!ValidRecord(selection_) || !modified_ || !Ask(this, "ids_extrasavedata")) return;
  StoreShownInto(selection_);
  WriteDyeList();
  modified_ = false;
  ShowDye();
}

void CDialogDyeList::ResetDye() {
  UpdateData();
  if (!ValidRecord(selection_) || !modified_) return;
  // Overwrites what UpdateData has just taken from the controls with the stored record.
  ShowRecordOf(selection_);
  modified_ = false;
  ShowDye();
}

void CDialogDyeList::ReloadAll() {
  if (!Ask(this, "ids_extrareloaddata")) return;
  // Replaces the user copy with the installed list; if that does not open, neither the list nor
  // the user copy is touched.
  if (ReadDyeList(true)) WriteDyeList();
  ShowDye();
}

void CDialogDyeList::accept() {
  if (modified_ && ValidRecord(selection_)) {
    UpdateData();
    if (Ask(this, "ids_extrasaveit")) {
      StoreShownInto(selection_);
      WriteDyeList();
    }
  }
  // Runs whether or not the changes were saved: a wavelength outside the range keeps the dialog
  // open after its message.
  if (UpdateData()) QDialog::accept();
}

void RunDyeListDialog(QWidget* parent) {
  CDialogDyeList dialog(parent);
  dialog.exec();
}
