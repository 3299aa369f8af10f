/*
 * Edits a camera's exposure sequence as a table of rows, with a mode and named presets kept in the
 * profile. Exposures and delays live in vectors parallel to the rows, while gains live in their
 * cells' text. Count changes run through SetRowCount and whole sequences through ShowPreset;
 * OnApply lets CollectRows check the input, then updates the camera, the shared setup and the
 * profile. Row 0 stands for the camera's current settings and carries just a delay; a zero
 * exposure or gain further down repeats the row before. The dialogs at the end supply delays,
 * names and preset management.
 */
#include "capture/sequence_page.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "exposure_text.h"
#include "foundation/edit_with_return.h"
#include "foundation/message_box_sink.h"
#include "foundation/profile_store.h"
#include "foundation/screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Handed to the count edit and answered in CSequencePage::event; both sides must use the same
// number, which lies in Qt's range for user events.
constexpr QEvent::Type kCountReturnEvent = QEvent::Type(1125);
// The count edit takes three digits and so lets 256 to 999 be typed; the limit is therefore
// checked again wherever the text is read.
constexpr uint32_t kMaxRows = 255;
constexpr int kNameField = 256;  // characters the name edit takes, plus one

void Inform(QWidget* parent, const char* key) {
  ShowMessageBox(parent, xlate_qstring(key), MessageIcon::Information);
}

// A whole unsigned decimal number and nothing after it.
std::optional<uint32_t> WholeNumber(const QString& text) {
  // Empty text and values above 4294967295 give nullopt as well, so a caller that permits a blank
  // field has to test for it first.
  bool ok = false;
  const uint32_t v = text.toUInt(&ok, 10);
  return ok ? std::optional<uint32_t>(v) : std::nullopt;
}

// Replaces the whole stored value. Named presets go under "save", and the sequence in use goes
// under the camera's model name as a list of one.
void PutProfileBlob(ProfileStore& profile, const char* value, const std::vector<SequencerPreset>& presets) {
  const std::vector<uint8_t> bytes = SerializeSequencerPresets(presets);
  profile.WriteProfileBinary("Sequencer", value, bytes);
}

}  // namespace

// 0 gives an empty text, 250 gives "250ms", 2000 gives "2s" and 1500 gives "1s500ms".
QString FormatSequencerDelay(uint32_t ms) {
  if (ms == 0) return {};
  if (ms < 1000) return QStringLiteral("%1ms").arg(ms);
  if (ms % 1000 == 0) return QStringLiteral("%1s").arg(ms / 1000);
  return QStringLiteral("%1s%2ms").arg(ms / 1000).arg(ms % 1000);
}

// A single ampersand in a menu text marks a shortcut letter and is not shown; doubled it appears
// as itself, so "A&B" becomes "A&&B".
QString PresetMenuText(const QString& name) {
  QString text = name;
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The first test holds in each mode, because the first row's values come from the camera. This
// decides the colour alone: OnCellEdit does not ask it whether a cell may be edited.
bool SequenceCellGrey(int row, int column, int32_t mode) {
  if (row == 0 && (column == 1 || column == 2)) return true;
  if (mode == kSequencerOff) return column != 0;
  if (mode == kSequencerHardware) return column == 3;
  return false;
}

// Builds the option writes in the order OnApply sends them: the switch, the row count, then the
// values per row. Zeros are filled in here from the last non-zero value, so exposures {0, 100, 0,
// 300} are written as 100, 100 and 300 at offsets 1, 2 and 3. Offset 0 is not written, as that row
// is the camera's current setting. A mode other than hardware gives the single write that turns
// the sequencer off.
std::vector<std::pair<uint32_t, int32_t>> HardwareSequencerWrites(int32_t mode, const std::vector<SequencerStep>& rows,
                                                                  bool withGain) {
  std::vector<std::pair<uint32_t, int32_t>> writes{{kOptionSequencer, mode == kSequencerHardware ? 1 : 0}};
  if (mode != kSequencerHardware) return writes;
  writes.push_back({kOptionSequencerRows, int32_t(rows.size())});
  uint32_t exposure = 0;
  uint32_t gain = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].exposure != 0) exposure = rows[i].exposure;
    if (rows[i].gain != 0) gain = rows[i].gain;
    if (i == 0) continue;
    writes.push_back({kOptionSequencerExposure + uint32_t(i), int32_t(exposure)});
    if (withGain) writes.push_back({kOptionSequencerGain + uint32_t(i), int32_t(gain)});
  }
  return writes;
}

// badField is the object name of the edit at fault as a number, or 0 when both are fine.
// Milliseconds are checked first, so they are the ones named when both fields are bad. A blank
// field counts as 0, and two blank fields are a valid delay of 0.
DelayEntry ReadDelayFields(const QString& secondsText, const QString& msText) {
  const QString ms = msText.trimmed();
  const QString s = secondsText.trimmed();
  uint32_t milliseconds = 0;
  if (!ms.isEmpty()) {
    const std::optional<uint32_t> v = WholeNumber(ms);
    if (!v) return {0, 1480};
    milliseconds = *v;
  }
  double seconds = 0;
  if (!s.isEmpty()) {
    bool ok = false;
    seconds = s.toDouble(&ok);
    // Six characters hold at most 999999 seconds; anything else is no delay.
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 999999.0) return {0, 1434};
  }
  // Seconds may have a fraction: 1.5 and 250 give 1750, and what is left below a millisecond is
  // cut off. With six characters in each edit the largest result is 999999000 + 999999 =
  // 1000998999, which fits 32 bits.
  return {uint32_t(std::trunc(seconds * 1000.0 + milliseconds)), 0};
}

CMFCListCtrlSequence::CMFCListCtrlSequence(QWidget* parent) : QTableWidget(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Cells are not typed into; a double click goes to CSequencePage::OnCellEdit, which asks for the
  // value and stores it.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  verticalHeader()->hide();
}

QColor CMFCListCtrlSequence::GreyText() const { return palette().color(QPalette::Disabled, QPalette::Text); }

// The colour is kept in each cell, so this has to run again after the mode changes or rows are
// created. Positions without a cell are skipped.
void CMFCListCtrlSequence::Recolour(int32_t mode) {
  const QColor grey = GreyText();
  const QColor normal = palette().color(QPalette::Active, QPalette::Text);
  for (int r = 0; r < rowCount(); ++r) {
    for (int c = 0; c < columnCount(); ++c) {
      if (QTableWidgetItem* cell = item(r, c)) cell->setForeground(SequenceCellGrey(r, c, mode) ? grey : normal);
    }
  }
  viewport()->update();
}

// The camera may be null, but setup must not be: it is read and changed here and in OnApply, and
// has to outlive the page.
CSequencePage::CSequencePage(CameraCalls* camera, SequencerSetup* setup, ProfileStore& profile,
                             SequencePageServices services, QWidget* parent)
    : QWidget(parent), camera_(camera), setup_(setup), profile_(profile), services_(std::move(services)) {
  int32_t gain = 0;
  // The gain column exists when the query succeeds and also reports a non-zero value. The answer
  // is fixed here for the page's lifetime, as it decides the table's columns.
  gain_ = camera_ != nullptr && camera_->query_Capability("issupportgain", &gain) >= 0 && gain != 0;
  // Cleared in the shared setup itself, so the comparison in OnApply sees the same zeros that
  // CollectRows puts into the first row.
  if (!setup_->current.rows.empty()) {
    setup_->current.rows[0].exposure = 0;
    setup_->current.rows[0].gain = 0;
  }

  auto* typeLabel = new QLabel(QStringLiteral("Type:"), this);
  typeLabel->setObjectName(QStringLiteral("static_type"));
  mode_ = new QComboBox(this);
  mode_->setObjectName(QStringLiteral("1143"));
  auto* numberLabel = new QLabel(QStringLiteral("Number:"), this);
  numberLabel->setObjectName(QStringLiteral("static_number"));
  count_ = new CMFCEditWithReturn(kCountReturnEvent, true, this);
  count_->setObjectName(QStringLiteral("1039"));
  count_->setMaxLength(3);
  // Lets eventFilter take over a typed count when the edit loses focus, without Return being
  // pressed.
  count_->installEventFilter(this);
  spin_ = new QSpinBox(this);
  spin_->setObjectName(QStringLiteral("1149"));
  spin_->setRange(0, int(kMaxRows));
  spin_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  preset_ = new QToolButton(this);
  preset_->setObjectName(QStringLiteral("1092"));
  preset_->setText(QStringLiteral("Preset"));
  preset_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(preset_);
  preset_->setMenu(menu);
  list_ = new CMFCListCtrlSequence(this);
  list_->setObjectName(QStringLiteral("1136"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(typeLabel, 0, 0);
  grid->addWidget(mode_, 0, 1);
  grid->addWidget(numberLabel, 0, 2);
  grid->addWidget(count_, 0, 3);
  grid->addWidget(spin_, 0, 4);
  grid->addWidget(preset_, 0, 5);
  grid->addWidget(list_, 1, 0, 1, 6);
  xlate_dialog(this, "IDD_SEQUENCEPAGE");
  setWindowTitle(xlate_qstring("ids_squ"));

  // Dialog start: the stored presets, the modes, the columns, the sequence.
  LoadSequencerPresets(profile_, &presets_);
  // Each entry carries its mode as item data, which SelectedMode reads back; positions in the box
  // can't serve as modes, since the hardware entry may be left out.
  mode_->addItem(xlate_qstring("ids_dis"), int(kSequencerOff));
  mode_->addItem(xlate_qstring("ids_plan"), int(kSequencerProgram));
  if (setup_->hardware) mode_->addItem(xlate_qstring("ids_hw"), int(kSequencerHardware));
  // findData gives -1 for a mode that is not offered, such as hardware on a camera without it; the
  // box then falls back to its first entry, off.
  mode_->setCurrentIndex(std::max(0, mode_->findData(int(setup_->mode))));

  std::vector<const char*> headers{"ids_index", "ids_expti"};
  // Shares of the list's width, one per header and in the same order: 15 + 40 + 20 + 25 with gain,
  // 20 + 50 + 30 without.
  std::vector<int> percent{gain_ ? 15 : 20, gain_ ? 40 : 50};
  if (gain_) {
    headers.push_back("ids_gain");
    percent.push_back(20);
  }
  headers.push_back("ids_delay");
  percent.push_back(gain_ ? 25 : 30);
  list_->setColumnCount(int(headers.size()));
  for (int c = 0; c < int(headers.size()); ++c) {
    auto* head = new QTableWidgetItem(xlate_qstring(headers[size_t(c)]));
    head->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    list_->setHorizontalHeaderItem(c, head);
  }
  columnPercent_ = std::move(percent);
  SizeColumns();
  // Before the page is laid out the list has a placeholder width, and columns shared out
  // of it came out a few pixels wide; they are shared out again once, at the list's
  // first real size, and left to the user after that.
  list_->viewport()->installEventFilter(this);
  if (!setup_->current.rows.empty()) ShowPreset(setup_->current);
  list_->Recolour(SelectedMode());
  modified_ = false;

  // Connected after the first fill, so showing the stored sequence and mode does not mark the page
  // as modified.
  connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
    SetModified();
    list_->Recolour(SelectedMode());
  });
  connect(spin_, &QSpinBox::valueChanged, this, [this](int v) { SetRowCount(uint32_t(v)); });
  connect(list_, &QTableWidget::cellDoubleClicked, this, &CSequencePage::OnCellEdit);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { BuildPresetMenu(menu); });
  // The command number travels as the action's object name, set in BuildPresetMenu.
  connect(menu, &QMenu::triggered, this, [this](QAction* a) { OnPresetCommand(a->objectName().toInt()); });
}

int32_t CSequencePage::SelectedMode() const { return mode_->currentData().toInt(); }

// Creates missing cells and updates existing ones, so it serves new rows and changed rows alike.
// The vectors must already cover the row, because they are indexed without a check.
void CSequencePage::ShowRowTexts(int row) {
  const auto put = [&](int column, const QString& text) {
    QTableWidgetItem* cell = list_->item(row, column);
    if (cell == nullptr) {
      cell = new QTableWidgetItem;
      cell->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
      list_->setItem(row, column, cell);
    }
    cell->setText(text);
  };
  put(0, QString::number(row + 1));
  if (row == 0) {
    put(1, xlate_qstring("ids_current"));
    if (gain_) put(2, xlate_qstring("ids_current"));
  } else {
    put(1, exposures_[size_t(row)] != 0 ? FormatExposureTime(exposures_[size_t(row)]) : QString());
    // The cell's text is the one place a row's gain is kept, so an existing cell is left alone;
    // rewriting it here would lose the gain whenever the exposure or delay changes.
    if (gain_ && list_->item(row, 2) == nullptr) put(2, QString());
  }
  put(DelayColumn(), FormatSequencerDelay(delays_[size_t(row)]));
}

// Fills the page from a stored sequence without marking it modified; callers acting on a user's
// choice do that themselves. Rows beyond 255 are dropped.
void CSequencePage::ShowPreset(const SequencerPreset& preset) {
  const int rows = int(std::min<size_t>(preset.rows.size(), kMaxRows));
  {
    // Without the block the spin's signal would run SetRowCount, which resizes the old table and
    // marks the page modified.
    const QSignalBlocker block(spin_);
    spin_->setValue(rows);
  }
  count_->setText(QString::number(rows));
  exposures_.assign(size_t(rows), 0);
  delays_.assign(size_t(rows), 0);
  // Going through zero rows discards the old cells, so ShowRowTexts builds each row afresh.
  list_->setRowCount(0);
  list_->setRowCount(rows);
  for (int i = 0; i < rows; ++i) {
    const SequencerStep& step = preset.rows[size_t(i)];
    // The first row's exposure stays 0 whatever the preset holds.
    if (i > 0) exposures_[size_t(i)] = step.exposure;
    delays_[size_t(i)] = step.delay;
    ShowRowTexts(i);
    // Has to follow ShowRowTexts, which creates the gain cell this line dereferences.
    if (i > 0 && gain_) list_->item(i, 2)->setText(step.gain != 0 ? QString::number(step.gain) : QString());
  }
  list_->Recolour(SelectedMode());
}

// Rows are cut or added at the end. Shrinking from 5 to 3 forgets the last two rows, gains
// included, and growing back to 5 adds blank ones. A count above the limit changes nothing.
void CSequencePage::SetRowCount(uint32_t count) {
  if (count > kMaxRows) return;
  const int old = list_->rowCount();
  // Both vectors are resized before the rows are shown, since ShowRowTexts reads them.
  exposures_.resize(count, 0);
  delays_.resize(count, 0);
  list_->setRowCount(int(count));
  for (int i = old; i < int(count); ++i) ShowRowTexts(i);
  if (count > 0) ShowRowTexts(0);
  {
    // The spin box is itself one of the callers, so its signal is blocked to keep this from
    // running a second time.
    const QSignalBlocker block(spin_);
    spin_->setValue(int(count));
  }
  // Replaced just when it differs, because setText moves the cursor even if the text stays the
  // same.
  if (count_->text().trimmed() != QString::number(count)) count_->setText(QString::number(count));
  list_->Recolour(SelectedMode());
  SetModified();
}

// Reached from Return and from loss of focus. A valid count is taken over in both cases, but a bad
// one is reported for Return alone, so moving to another control raises no message; CollectRows
// checks the text again.
void CSequencePage::OnCountEntered(bool fromReturn) {
  const std::optional<uint32_t> count = WholeNumber(count_->text().trimmed());
  if (count && *count <= kMaxRows) {
    SetRowCount(*count);
    return;
  }
  if (!fromReturn) return;
  count_->setFocus();
  Inform(this, count ? "ids_outofrange" : "ids_integerinvalid");
}

bool CSequencePage::event(QEvent* e) {
  if (e->type() == kCountReturnEvent) {
    OnCountEntered(true);
    return true;
  }
  return QWidget::event(e);
}

void CSequencePage::SizeColumns() {
  const int w = list_->viewport()->width();
  for (int c = 0; c < int(columnPercent_.size()); ++c) {
    int width = w * columnPercent_[size_t(c)] / 100;
    // The exposure column gives up room for a scroll bar and a small margin. At a width of 400
    // with gain the shares are 60, 160, 80 and 100, and the 160 is reduced by that amount.
    if (c == 1) width -= ScaleX(8) + list_->horizontalScrollBar()->sizeHint().height();
    list_->setColumnWidth(c, std::max(width, 1));
  }
}

// Both cases only observe: the event goes on to the base class, so the watched widgets still
// handle it.
bool CSequencePage::eventFilter(QObject* watched, QEvent* e) {
  if (watched == count_ && e->type() == QEvent::FocusOut) OnCountEntered(false);
  // Resizes of a hidden list are passed over and do not use up the single re-share; after it,
  // widths set by the user stay.
  if (watched == list_->viewport() && e->type() == QEvent::Resize && !columnsSized_ && list_->isVisible()) {
    columnsSized_ = true;
    SizeColumns();
  }
  return QWidget::eventFilter(watched, e);
}

// Callers start both limits at 0 and go on without looking at the result, so with no camera
// CollectRows finds each non-zero exposure out of range.
bool CSequencePage::ExposureRange(uint32_t* minimum, uint32_t* maximum) const {
  uint32_t preset = 0;
  return camera_ != nullptr && camera_->get_ExpTimeRange(minimum, maximum, &preset) >= 0;
}

void CSequencePage::OnCellEdit(int row, int column) {
  if (row < 0 || row >= list_->rowCount()) return;
  // Delays come first because they need no camera and can be set in the first row too, unlike
  // exposure and gain below.
  if (column == DelayColumn()) {
    std::optional<uint32_t> delay;
    if (services_.askDelay) {
      delay = services_.askDelay();
    } else {
      CDelayDlg dialog(this);
      if (dialog.exec() == QDialog::Accepted) delay = dialog.delay;
    }
    // A cancelled choice leaves the row as it was and the page unmodified; the exposure and gain
    // branches do the same.
    if (!delay) return;
    delays_[size_t(row)] = *delay;
    ShowRowTexts(row);
    SetModified();
    return;
  }
  if (row == 0 || camera_ == nullptr) return;
  if (column == 1 && services_.askExposureTime) {
    uint32_t minimum = 0, maximum = 0, current = 0;
    ExposureRange(&minimum, &maximum);
    camera_->get_RealExpoTime(&current);
    const std::optional<uint32_t> chosen = services_.askExposureTime(minimum, maximum, current);
    if (!chosen) return;
    exposures_[size_t(row)] = *chosen;
    ShowRowTexts(row);
    SetModified();
  } else if (column == 2 && gain_ && services_.askGain) {
    uint16_t minimum = 0, maximum = 0, preset = 0, current = 0;
    camera_->get_ExpoAGainRange(&minimum, &maximum, &preset);
    camera_->get_ExpoAGain(&current);
    const std::optional<uint16_t> chosen = services_.askGain(minimum, maximum, current);
    if (!chosen) return;
    // Written straight to the cell, from which CollectRows later parses it.
    list_->item(row, 2)->setText(QString::number(*chosen));
    SetModified();
  }
}

// An empty list is a valid result, while nullopt means the input was refused. The checks stop at
// the first bad row, and nothing on the page or in the setup is changed.
std::optional<std::vector<SequencerStep>> CSequencePage::CollectRows(bool allowEmpty) {
  const std::optional<uint32_t> count = WholeNumber(count_->text().trimmed());
  // With allowEmpty a count that can't be read is treated like 0, so a blank field means no
  // sequence.
  if (allowEmpty && (!count || *count == 0)) return std::vector<SequencerStep>{};
  if (!count || *count == 0 || *count > kMaxRows) {
    count_->setFocus();
    Inform(this, count ? "ids_outofrange" : "ids_integerinvalid");
    return std::nullopt;
  }
  // The edit may hold a larger count than the table has taken over so far; the vectors must not be
  // read past their end. With a smaller count the surplus rows are ignored.
  if (uint32_t(list_->rowCount()) < *count || exposures_.size() < *count) return std::nullopt;

  uint32_t minimum = 0, maximum = 0;
  ExposureRange(&minimum, &maximum);
  uint16_t gainMinimum = 0, gainMaximum = 0, gainPreset = 0;
  if (gain_ && camera_ != nullptr) camera_->get_ExpoAGainRange(&gainMinimum, &gainMaximum, &gainPreset);

  std::vector<SequencerStep> rows;
  rows.reserve(*count);
  for (uint32_t i = 0; i < *count; ++i) {
    if (i == 0) {
      rows.push_back({0, 0, delays_[0]});
      continue;
    }
    const uint32_t exposure = exposures_[i];
    // Zero skips the range check because it means "as the row before".
    if (exposure != 0 && (exposure < minimum || exposure > maximum)) {
      ShowExposureRangeError(minimum, maximum, MessageIcon::Information, this);
      return std::nullopt;
    }
    // The second row has no earlier value to repeat, as the first one holds none, so it must name
    // an exposure. The same rule applies to its gain further down.
    if (exposure == 0 && i == 1) {
      Inform(this, "ids_exptimeempty");
      return std::nullopt;
    }
    uint32_t gain = 0;
    if (gain_) {
      // A blank cell becomes 0 and takes part in the same repeat rule as exposures.
      const QTableWidgetItem* cell = list_->item(int(i), 2);
      const QString text = cell != nullptr ? cell->text().trimmed() : QString();
      if (!text.isEmpty()) {
        const std::optional<uint32_t> value = WholeNumber(text);
        if (!value) {
          Inform(this, "ids_inputv");
          return std::nullopt;
        }
        gain = *value;
      }
      if (gain != 0 && (gain < gainMinimum || gain > gainMaximum)) {
        Inform(this, "ids_outofrange");
        return std::nullopt;
      }
      if (gain == 0 && i == 1) {
        Inform(this, "ids_inputv");
        return std::nullopt;
      }
    }
    rows.push_back({exposure, gain, delays_[i]});
  }
  return rows;
}

void CSequencePage::WriteNamedPresets() { PutProfileBlob(profile_, "save", presets_); }

bool CSequencePage::OnApply() {
  // Empty input is accepted at this point so that the mode can be switched off without any rows;
  // the other modes are refused below if none were collected.
  const std::optional<std::vector<SequencerStep>> rows = CollectRows(true);
  if (!rows) return false;
  const int32_t mode = SelectedMode();
  const bool modeChanged = mode != setup_->mode;
  setup_->mode = mode;
  if (mode != kSequencerOff && rows->empty()) {
    count_->setFocus();
    Inform(this, "ids_inputv");
    return false;
  }
  // The camera and the model's stored sequence are written just when mode or rows differ, so
  // applying an unchanged page does not send the options again.
  if (modeChanged || *rows != setup_->current.rows) {
    if (setup_->hardware && camera_ != nullptr) {
      for (const auto& [option, value] : HardwareSequencerWrites(mode, *rows, gain_)) {
        camera_->put_Option(option, value);
      }
    }
    // Stored without a name: this is the sequence in use, not one of the presets, even if it was
    // loaded from one.
    setup_->current = {QString(), *rows};
    const std::string model = setup_->modelName.toStdString();
    if (rows->empty()) {
      profile_.WriteProfileBinary("Sequencer", model, {});
    } else {
      PutProfileBlob(profile_, model.c_str(), {setup_->current});
    }
  }
  WriteNamedPresets();
  // Told the number of rows on each successful apply, 0 for an empty sequence.
  if (services_.updateSequenceCount) services_.updateSequenceCount(uint32_t(rows->size()));
  modified_ = false;
  return true;
}

// Run each time the menu is about to open, so it shows presets saved, renamed or removed since the
// last time.
void CSequencePage::BuildPresetMenu(QMenu* menu) const {
  menu->clear();
  const auto add = [menu](int command, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::number(command));
  };
  add(kSequenceSaveCommand, QStringLiteral("&Save..."));
  add(kSequenceManageCommand, QStringLiteral("&Management..."));
  menu->addSeparator();
  // Translated before the presets are added, so that names given by the user are left as they are.
  xlate_menu(menu);
  for (size_t i = 0; i < presets_.size(); ++i) {
    // The position is added to the base command and subtracted again in OnPresetCommand; presets_
    // must not be reordered while the menu is open.
    add(kSequencePresetCommand + int(i), PresetMenuText(presets_[i].name));
  }
}

// Stores the table as it stands, checked as for applying but with at least one row required. The
// new preset is written to the profile at once and does not wait for OnApply. At the limit nothing
// happens.
void CSequencePage::SavePreset() {
  if (presets_.size() >= kMaxSequencerPresets) return;
  const std::optional<std::vector<SequencerStep>> rows = CollectRows(false);
  if (!rows) return;
  std::optional<QString> name;
  if (services_.askName) {
    name = services_.askName(presets_);
  } else {
    CSequenceNameDlg dialog(QString(), presets_, this);
    if (dialog.DoModal() == IDOK) name = dialog.name;
  }
  if (!name) return;
  presets_.push_back({*name, *rows});
  WriteNamedPresets();
}

void CSequencePage::OnPresetCommand(int command) {
  if (command == kSequenceSaveCommand) {
    SavePreset();
  } else if (command == kSequenceManageCommand) {
    bool written = false;
    if (services_.managePresets) {
      written = services_.managePresets();
    } else {
      CSequenceManDlg dialog(profile_, this);
      written = dialog.exec() == QDialog::Accepted;
    }
    // The manager works on its own copy and stores that. The page must read it again, or its next
    // WriteNamedPresets would put the old list back.
    if (written) {
      presets_.clear();
      LoadSequencerPresets(profile_, &presets_);
    }
  } else if (command >= kSequencePresetCommand && command < kSequencePresetCommand + int(presets_.size())) {
    // Loads the preset into the table; camera, setup and profile follow with OnApply.
    ShowPreset(presets_[size_t(command - kSequencePresetCommand)]);
    SetModified();
  }
}

CDelayDlg::CDelayDlg(QWidget* parent) : QDialog(parent) {
  auto* grid = new QGridLayout(this);
  const auto field = [&](const char* editId, const char* spinId, const char* labelId, const char* label, int row) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(editId));
    edit->setMaxLength(6);
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QString::fromLatin1(spinId));
    spin->setRange(0, 999999);
    spin->setMaximumWidth(ScaleX(18));
    // The link runs one way: stepping the spin box replaces the text, while typed text, which may
    // be a fraction of a second, is not sent back.
    connect(spin, &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
    auto* caption = new QLabel(QString::fromLatin1(label), this);
    caption->setObjectName(QString::fromLatin1(labelId));
    grid->addWidget(edit, row, 0);
    grid->addWidget(spin, row, 1);
    grid->addWidget(caption, row, 2);
    return edit;
  };
  seconds_ = field("1434", "1431", "static_s", "s", 0);
  milliseconds_ = field("1480", "1436", "static_ms", "ms", 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  grid->addWidget(buttons, 2, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDelayDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDelayDlg::reject);
  xlate_dialog(this, "IDD_DELAY");
  setWindowTitle(xlate_qstring("ids_delay"));
}

// On bad input the dialog stays open with the focus in the field at fault, and delay keeps its
// earlier value; a caller reads it after Accepted.
void CDelayDlg::accept() {
  const DelayEntry entry = ReadDelayFields(seconds_->text(), milliseconds_->text());
  if (entry.badField != 0) {
    (entry.badField == 1434 ? seconds_ : milliseconds_)->setFocus();
    Inform(this, "ids_inputv");
    return;
  }
  delay = entry.delay;
  QDialog::accept();
}

CSequenceNameDlg::CSequenceNameDlg(const QString& name, const std::vector<SequencerPreset>& presets, QWidget* parent)
    : CNameDlg(name, kNameField, 1, parent), opened_(name), presets_(presets) {}

void CSequenceNameDlg::OnOK() {
  ReadTrimmedName();
  // A name left unchanged is let through, since it would otherwise clash with its own entry in the
  // list. The comparison is exact, so names differing in case are distinct.
  if (name != opened_) {
    for (const SequencerPreset& preset : presets_) {
      if (preset.name == name) {
        Inform(this, "ids_errsamename");
        return;
      }
    }
  }
  CloseWithOk();
}

// Renames and removals touch the dialog's own copy. The profile is written by accept, so Cancel
// drops them all.
CSequenceManDlg::CSequenceManDlg(ProfileStore& profile, QWidget* parent)
    : CResizableDialog(parent), profile_(profile) {
  LoadSequencerPresets(profile_, &presets_);
  list_ = new QTableWidget(this);
  list_->setObjectName(QStringLiteral("1136"));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  list_->setColumnCount(2);
  list_->setHorizontalHeaderItem(0, new QTableWidgetItem(xlate_qstring("ids_index")));
  list_->setHorizontalHeaderItem(1, new QTableWidgetItem(xlate_qstring("ids_name")));
  rename_ = new QPushButton(QStringLiteral("Rename..."), this);
  rename_->setObjectName(QStringLiteral("1340"));
  remove_ = new QPushButton(QStringLiteral("Remove"), this);
  remove_->setObjectName(QStringLiteral("1343"));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));

  const int side = ScaleX(80);
  const int gap = ScaleX(8);
  resize(ScaleX(360), ScaleY(240));
  // At a scale of 1 the client area is 360 wide: the list takes 360 - 80 - 24 = 256, and the
  // buttons start at 272, one gap to its right.
  list_->setGeometry(gap, gap, width() - side - 3 * gap, height() - 2 * gap);
  const int x = width() - side - gap;
  rename_->setGeometry(x, gap, side, ScaleY(24));
  remove_->setGeometry(x, gap + ScaleY(30), side, ScaleY(24));
  ok->setGeometry(x, height() - gap - ScaleY(54), side, ScaleY(24));
  cancel->setGeometry(x, height() - gap - ScaleY(24), side, ScaleY(24));
  AnchorControl(list_, {0, 0}, QPoint{100, 100});
  for (QWidget* w : {static_cast<QWidget*>(rename_), static_cast<QWidget*>(remove_)}) AnchorControl(w, {100, 0});
  for (QWidget* w : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)}) AnchorControl(w, {100, 100});
  FixInitialLayout();
  list_->setColumnWidth(0, ScaleX(50));
  list_->setColumnWidth(
      1, std::max(1, list_->viewport()->width() - ScaleX(50) - ScaleX(8) - list_->horizontalScrollBar()->sizeHint().height()));

  connect(rename_, &QPushButton::clicked, this, &CSequenceManDlg::OnRename);
  connect(remove_, &QPushButton::clicked, this, &CSequenceManDlg::OnRemove);
  connect(ok, &QPushButton::clicked, this, &CSequenceManDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CSequenceManDlg::reject);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &CSequenceManDlg::UpdateButtons);
  xlate_dialog(this, "IDD_SEQUENCEMAN");
  Refresh();
}

// Rebuilds the table from presets_, so row numbers and indexes agree again after a removal.
// Nothing is selected afterwards, and both buttons are disabled to match.
void CSequenceManDlg::Refresh() {
  list_->clearSelection();
  list_->setRowCount(int(presets_.size()));
  for (int i = 0; i < int(presets_.size()); ++i) {
    list_->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
    list_->setItem(i, 1, new QTableWidgetItem(presets_[size_t(i)].name));
  }
  rename_->setEnabled(false);
  remove_->setEnabled(false);
}

// Gives -1 for no selection and for several rows alike, so renaming and removing work on exactly
// one preset.
int CSequenceManDlg::SelectedRow() const {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  return rows.size() == 1 ? rows.front().row() : -1;
}

void CSequenceManDlg::UpdateButtons() {
  const bool one = SelectedRow() >= 0;
  rename_->setEnabled(one);
  remove_->setEnabled(one);
}

void CSequenceManDlg::OnRename() {
  const int row = SelectedRow();
  if (row < 0 || row >= int(presets_.size())) return;
  std::optional<QString> name;
  if (askName) {
    name = askName(presets_[size_t(row)].name, presets_);
  } else {
    // Opened with the current name, which lets CSequenceNameDlg accept it unchanged.
    CSequenceNameDlg dialog(presets_[size_t(row)].name, presets_, this);
    if (dialog.DoModal() == IDOK) name = dialog.name;
  }
  if (!name) return;
  presets_[size_t(row)].name = *name;
  Refresh();
}

void CSequenceManDlg::OnRemove() {
  const int row = SelectedRow();
  if (row < 0 || row >= int(presets_.size())) return;
  presets_.erase(presets_.begin() + row);
  Refresh();
}

void CSequenceManDlg::accept() {
  // The whole list goes back under the same value the page uses; the accepted result is what makes
  // the page reload it.
  PutProfileBlob(profile_, "save", presets_);
  QDialog::accept();
}

}  // namespace kestrix
