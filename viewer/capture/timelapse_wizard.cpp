/*
 * Asks for the settings of a time-lapse series in a wizard of two steps: output and timing first,
 * then either the naming of image files or the AVI file. The pages share one TimeLapseSettings
 * record through the sheet, which fills it from the profile before it builds them. A page's
 * validatePage checks its fields, copies them to the record and stores them in the profile, and a
 * refused field keeps the user on the page. RunTimeLapseWizard shows the sheet and reports whether
 * it was finished.
 */
#include "capture/timelapse_wizard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <climits>
#include <filesystem>

#include "capture/still_capture.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/message_box_sink.h"
#include "foundation/profile_store.h"
#include "rastio/rastio.h"
#include "shell/auto_save_path.h"
#include "shell/settings_table.h"
#include "xlate_qt.h"

namespace kestrix {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemplate = "IDD_AUTO";
// Page 3's compression buttons have the ids of page 1's mode buttons: texts of its own.
constexpr const char* kAviTemplate = "IDD_AUTOAVI";
// One day in seconds. Both limits have five digits, which matches the length the edits accept.
constexpr int kSlotMax = 86400;
constexpr int kTimesMax = 99999;

// The data exchange of a number edit with a range: a text that is no number, or a
// number outside the range, fails with the exchange's messages.
bool ExchangeInt(QWidget* page, QLineEdit* edit, int minimum, int maximum, int* value) {
  // `value` is written only on success, so a refused field leaves the caller's number alone. The
  // text is read as 64 bits so that 3000000000 still counts as a number and gets the range
  // message.
  bool ok = false;
  const qlonglong number = edit->text().trimmed().toLongLong(&ok, 10);
  if (!ok) {
    RefuseField(page, edit, "ids_integerinvalid");
    return false;
  }
  if (number < minimum || number > maximum) {
    edit->setFocus();
    ShowMessageBox(page, xlate_qformat("ids_intminmax", minimum, maximum), MessageIcon::Warning);
    return false;
  }
  *value = int(number);
  return true;
}

// Ignores case, so "FILM.AVI" passes. The cast to unsigned char is needed because tolower is
// undefined for the negative values a plain char can hold.
bool EndsWithAvi(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".avi";
}

}  // namespace

// ----- page 1 -----

CAutoStep1Page::CAutoStep1Page(CAutoSheet& sheet) : sheet_(sheet) {
  image_ = Control<QRadioButton>(this, 1206);
  avi_ = Control<QRadioButton>(this, 1029);
  every_ = Control<QRadioButton>(this, 1197);
  slot_mode_ = Control<QRadioButton>(this, 1207);
  slot_ = Control<QLineEdit>(this, 1027);
  slot_->setMaxLength(5);
  slot_spin_ = AttachSpin(slot_, 1149, 1, kSlotMax);
  limit_ = Control<QCheckBox>(this, 1030);
  times_ = Control<QLineEdit>(this, 1034);
  times_->setMaxLength(5);
  times_spin_ = AttachSpin(times_, 1167, 1, kTimesMax);
  // Radio buttons with one parent exclude each other by default. The two groups keep the choice of
  // output apart from the choice of mode; without them, picking a mode would clear the output.
  auto* kind = new QButtonGroup(this);
  kind->addButton(image_);
  kind->addButton(avi_);
  auto* mode = new QButtonGroup(this);
  mode->addButton(every_);
  mode->addButton(slot_mode_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(StaticLabel(this, "static_output"), 0, 0);
  grid->addWidget(image_, 0, 1);
  grid->addWidget(avi_, 0, 2);
  grid->addWidget(every_, 1, 0, 1, 3);
  grid->addWidget(slot_mode_, 2, 0);
  grid->addWidget(slot_, 2, 1);
  grid->addWidget(slot_spin_, 2, 2, Qt::AlignLeft);
  grid->addWidget(limit_, 3, 0);
  grid->addWidget(times_, 3, 1);
  grid->addWidget(times_spin_, 3, 2, Qt::AlignLeft);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(4, 1);
  xlate_dialog(this, kTemplate);
  setTitle(xlate_qstring("ids_tl"));

  // The fields are filled before the signals are connected, so filling them does not run the
  // handlers.
  const TimeLapseSettings& r = sheet_.record();
  (r.avi ? avi_ : image_)->setChecked(true);
  (r.capture_all ? every_ : slot_mode_)->setChecked(true);
  slot_->setText(QString::number(r.slot));
  limit_->setChecked(r.limit);
  times_->setText(QString::number(r.times));
  EnableFields();

  connect(every_, &QRadioButton::clicked, this, [this] {
    sheet_.record().capture_all = true;
    EnableFields();
  });
  connect(slot_mode_, &QRadioButton::clicked, this, [this] {
    sheet_.record().capture_all = false;
    EnableFields();
  });
  connect(limit_, &QCheckBox::toggled, this, [this](bool on) {
    sheet_.record().limit = on;
    EnableFields();
  });
}

// Works from the buttons and not from the record, so it is correct in the constructor as well as
// in the handlers.
void CAutoStep1Page::EnableFields() {
  const bool slot = !every_->isChecked();
  slot_->setEnabled(slot);
  slot_spin_->setEnabled(slot);
  times_->setEnabled(limit_->isChecked());
  times_spin_->setEnabled(limit_->isChecked());
}

void CAutoStep1Page::initializePage() {
  // Next only.
  wizard()->setButtonLayout({QWizard::Stretch, QWizard::NextButton, QWizard::CancelButton});
}

// The wizard forks here: images go to page 2, AVI to page 3. The button is read because the record
// gets its `avi` only in validatePage.
int CAutoStep1Page::nextId() const { return avi_->isChecked() ? CAutoSheet::kStep3 : CAutoSheet::kStep2; }

bool CAutoStep1Page::validatePage() {
  TimeLapseSettings& r = sheet_.record();
  r.avi = avi_->isChecked();
  r.capture_all = every_->isChecked();
  r.limit = limit_->isChecked();
  // Both numbers go to locals first, so a bad count does not leave a new slot in the record or the
  // profile. They are checked even when their fields are disabled.
  int slot = r.slot;
  int times = r.times;
  if (!ExchangeInt(this, slot_, 1, kSlotMax, &slot) || !ExchangeInt(this, times_, 1, kTimesMax, &times)) return false;
  r.slot = slot;
  r.times = times;
  // Stored as soon as Next is accepted, so these values stay in the profile even if the user
  // cancels on the following page.
  ProfileStore& p = sheet_.capture().profile();
  p.WriteProfileInt("Auto", "Avi", r.avi);
  p.WriteProfileInt("Auto", "CaptureAll", r.capture_all);
  p.WriteProfileInt("Auto", "Limit", r.limit);
  p.WriteProfileInt("Auto", "Slot", r.slot);
  p.WriteProfileInt("Auto", "Times", r.times);
  return true;
}

// ----- page 2 -----

CAutoStep2Page::CAutoStep2Page(CAutoSheet& sheet) : sheet_(sheet), raw_(sheet.CaptureFormat() == kCaptureRaw) {
  folder_ = MakeFolderField(this, 1039);
  sub_ = Control<QComboBox>(this, 1501);
  format_ = Control<QComboBox>(this, 1143);
  prefix_ = Control<QLineEdit>(this, 1012);
  type_ = Control<QComboBox>(this, 1015);
  seq_on_ = Control<QCheckBox>(this, 1059);
  seq_start_ = Control<QLineEdit>(this, 1041);
  seq_spin_ = AttachSpin(seq_start_, 1167, 0, INT_MAX);
  sample_ = Control<QLineEdit>(this, 1068);
  sample_->setReadOnly(true);

  auto* grid = new QGridLayout(this);
  int row = 0;
  // Puts a label and its field on the current row and moves on to the next. The sequence row is
  // laid out by hand because it holds three widgets.
  const auto add = [&](const char* label, QWidget* field) {
    grid->addWidget(StaticLabel(this, label), row, 0);
    grid->addWidget(field, row++, 1, 1, 3);
  };
  add("static_base", folder_);
  add("static_sub", sub_);
  add("static_format", format_);
  add("static_prefix", prefix_);
  add("static_type", type_);
  grid->addWidget(seq_on_, row, 0, 1, 2);
  grid->addWidget(seq_start_, row, 2);
  grid->addWidget(seq_spin_, row++, 3, Qt::AlignLeft);
  add("static_sample", sample_);
  grid->setRowStretch(row, 1);
  xlate_dialog(this, kTemplate);
  setTitle(xlate_qstring("ids_tl"));
}

void CAutoStep2Page::initializePage() {
  // Set on each entry, ahead of the early return, because page 1 puts in a layout without Back and
  // Finish.
  wizard()->setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::FinishButton, QWizard::CancelButton});
  // Going Back and then Next comes here again. The second time, the fields must keep what the user
  // typed, and the signals must not be connected twice.
  if (initialised_) return;
  initialised_ = true;
  CaptureProfile& capture = sheet_.capture();
  const Edition edition = capture.edition();
  const AutoSaveSettings naming = capture.naming().settings();
  ProfileStore& p = capture.profile();
  // Read from the profile, since the sheet resets the sequence values in the record to 1 and
  // false.
  seq_start_->setText(QString::number(p.GetProfileInt("Auto", "SeqStart", 1)));
  seq_on_->setChecked(p.GetProfileInt("Auto", "SeqEnable", 0) != 0);
  FillNameFormatList(format_, naming.name_style);
  std::string folder;
  capture.GetProfileFolder("Auto", true, &folder);
  folder_->setText(QString::fromStdString(folder));
  prefix_->setText(QString::fromStdString(naming.prefix));
  if (raw_)
    FillRawFormatList(type_, edition);
  else
    FillImageFormatList(type_, edition, p);
  SelectStoredExtension(type_, raw_ ? naming.raw_ext : naming.picture_ext);
  // BuildSample takes the extension from code_, so this has to be set before the first sample is
  // built.
  code_ = kestrix::FileTypeCode(type_->currentText().toStdString(), edition);
  FillSubFolderList(sub_, edition, naming.sub_folder);
  EnableSequence();
  BuildSample();

  // Connected last: filling the lists above would otherwise build samples from a half-filled page.
  connect(format_, &QComboBox::currentIndexChanged, this, [this] {
    EnableSequence();
    BuildSample();
  });
  connect(folder_, &QLineEdit::textChanged, this, &CAutoStep2Page::BuildSample);
  connect(sub_, &QComboBox::currentIndexChanged, this, &CAutoStep2Page::BuildSample);
  // textEdited reports only the user's typing; a prefix set by code does not rebuild the sample.
  // The folder uses textChanged, which reports both.
  connect(prefix_, &QLineEdit::textEdited, this, &CAutoStep2Page::BuildSample);
  connect(seq_start_, &QLineEdit::textChanged, this, &CAutoStep2Page::BuildSample);
  connect(seq_on_, &QCheckBox::toggled, this, &CAutoStep2Page::BuildSample);
  connect(type_, &QComboBox::currentIndexChanged, this, [this] {
    code_ = kestrix::FileTypeCode(type_->currentText().toStdString(), sheet_.capture().edition());
    BuildSample();
  });
}

void CAutoStep2Page::EnableSequence() {
  // Entry 6 of the name formats is the one that uses the counter; validatePage tests for the same
  // number. The check mark is kept when another format is chosen.
  const bool counter = format_->currentIndex() == 6;
  seq_on_->setEnabled(counter);
  seq_start_->setEnabled(counter);
  seq_spin_->setEnabled(counter);
}

// Shows the path the current fields would give. It runs on each change, so it reads the widgets
// and writes nothing to the record or the profile.
void CAutoStep2Page::BuildSample() {
  CaptureProfile& capture = sheet_.capture();
  const bool astro = capture.edition() == Edition::kAstronomy;
  std::string extension;
  if (raw_) {
    // Raw frames: the astronomy edition has "fit", the others "raw" or "dng" by the chosen type.
    extension = astro ? "fit" : (code_ == kFileTypeRaw ? "raw" : "dng");
  } else {
    extension = FileTypeExtension(code_);
    if (extension.empty() && astro) extension = "fit";
  }
  if (extension.empty()) {
    // No format to name the files by: the folder alone.
    sample_->setText(QString::fromStdString(
        capture.AppendSubfolder(folder_->text().trimmed().toStdString(), sub_->currentIndex())));
    return;
  }
  SampleLineInput in;
  in.folder = folder_->text().toStdString();
  in.style = sub_->currentIndex();
  in.name_format = format_->currentIndex();
  in.prefix = prefix_->text().toStdString();
  in.extension = extension;
  if (seq_on_->isChecked()) {
    bool ok = false;
    const uint start = seq_start_->text().trimmed().toUInt(&ok);
    // A start that cannot be read shows as 1 in the sample. The refusal waits for validatePage, so
    // the user is not stopped while typing.
    in.sequence_start = ok ? int(start) : 1;
  }
  const SampleLine line = capture.BuildSampleLine(in);
  // The old sample stays on show. Only a failure that comes with a message key is reported, at the
  // prefix.
  if (!line.ok) {
    if (!line.error_key.empty()) RefuseField(this, prefix_, line.error_key.c_str());
    return;
  }
  sample_->setText(QString::fromStdString(line.text));
}

bool CAutoStep2Page::validatePage() {
  TimeLapseSettings& r = sheet_.record();
  // For AVI output the record's path is the file chosen on page 3, which a folder from this page
  // must not replace.
  if (r.avi) return true;
  CaptureProfile& capture = sheet_.capture();
  const FolderCheck folder = capture.ValidateCaptureFolder(folder_->text().toStdString());
  if (!AcceptFolderCheck(this, folder_, folder, sheet_.system_error())) return false;
  r.path = folder.path;
  const int style = sub_->currentIndex();
  const QString prefix = prefix_->text().trimmed();
  if (!IsValidNamePart(prefix.toStdString())) {
    RefuseField(this, prefix_, "ids_filenr");
    return false;
  }
  const int name_format = format_->currentIndex();
  ProfileStore& p = capture.profile();
  // With another name format, the sequence values in the record and the profile stay as they are.
  if (name_format == 6) {
    r.seq_enable = seq_on_->isChecked();
    if (r.seq_enable) {
      bool ok = false;
      const uint start = seq_start_->text().trimmed().toUInt(&ok);
      // toUInt reads up to 4294967295, but the record holds an int: 3000000000 is a valid number
      // here and still has to be refused.
      if (!ok || start > uint(INT_MAX)) {
        RefuseField(this, seq_start_, "ids_integerinvalid");
        return false;
      }
      r.seq_start = int(start);
      p.WriteProfileInt("Auto", "SeqStart", r.seq_start);
    }
    p.WriteProfileInt("Auto", "SeqEnable", r.seq_enable);
  }
  const std::string extension = KeepFirstWord(type_->currentText().toStdString());
  // The subfolder style is kept in the profile, the startup values and the naming settings. Change
  // all of them together, or the next reader gets an old style.
  p.WriteProfileInt("Auto", "Subdir", style);
  capture.startup().auto_subdir = style;
  AutoSaveSettings naming = capture.naming().settings();
  naming.sub_folder = style;
  // Automatic saves without a folder of their own go to the new base too.
  if (!r.path.empty()) naming.base_folder = r.path;
  // This puts back a whole copy read a few lines above, so a change made to the settings in
  // between would be lost. SetAutoSaveNaming therefore comes after it.
  capture.naming().SetSettings(std::move(naming));
  if (!r.path.empty()) p.WriteProfileString("Auto", "Path", r.path);
  capture.SetAutoSaveNaming(code_, name_format, extension, prefix.toStdString());
  return true;
}

// ----- page 3 -----

CAutoStep3Page::CAutoStep3Page(CAutoSheet& sheet) : sheet_(sheet) {
  file_ = Control<CMFCEditBrowseCtrlEx>(this, 1035);
  file_->setMaxLength(260);
  none_ = Control<QRadioButton>(this, 1197);
  mjpg_ = Control<QRadioButton>(this, 1207);
  quality_ = Control<QLineEdit>(this, 1039);
  quality_->setMaxLength(3);
  quality_spin_ = AttachSpin(quality_, 1149, 1, 100);
  rate_ = Control<QLineEdit>(this, 1041);
  rate_->setMaxLength(2);
  rate_spin_ = AttachSpin(rate_, 1167, 1, 30);
  auto* compression = new QButtonGroup(this);
  compression->addButton(none_);
  compression->addButton(mjpg_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(StaticLabel(this, "static_file"), 0, 0);
  grid->addWidget(file_, 0, 1, 1, 3);
  grid->addWidget(StaticLabel(this, "static_compression"), 1, 0);
  grid->addWidget(none_, 1, 1);
  grid->addWidget(mjpg_, 1, 2);
  grid->addWidget(StaticLabel(this, "static_quality"), 2, 0);
  grid->addWidget(quality_, 2, 1);
  grid->addWidget(quality_spin_, 2, 2, Qt::AlignLeft);
  grid->addWidget(StaticLabel(this, "static_framerate"), 3, 0);
  grid->addWidget(rate_, 3, 1);
  grid->addWidget(rate_spin_, 3, 2, Qt::AlignLeft);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(4, 1);
  xlate_dialog(this, kAviTemplate);
  setTitle(xlate_qstring("ids_tl"));

  file_->SetFilter(QStringLiteral("Avi Files (*.avi);;%1 (*)").arg(xlate_qstring("ids_allfiles")));
  file_->SetDefaultExtension(QStringLiteral("avi"));
  // Read at construction, so the sheet must have filled the record before it makes this page.
  const TimeLapseSettings& r = sheet_.record();
  (r.mjpg ? mjpg_ : none_)->setChecked(true);
  quality_->setText(QString::number(r.quality));
  rate_->setText(QString::number(r.frame_rate));
  EnableQuality();
  // One connection is enough: the two buttons exclude each other, so choosing either one toggles
  // none_.
  connect(none_, &QRadioButton::toggled, this, &CAutoStep3Page::EnableQuality);
}

void CAutoStep3Page::initializePage() {
  wizard()->setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::FinishButton, QWizard::CancelButton});
}

void CAutoStep3Page::EnableQuality() {
  quality_->setEnabled(mjpg_->isChecked());
  quality_spin_->setEnabled(mjpg_->isChecked());
}

bool CAutoStep3Page::validatePage() {
  TimeLapseSettings& r = sheet_.record();
  if (!r.avi) return true;
  CaptureProfile& capture = sheet_.capture();
  const FolderCheck resolved = capture.ResolveCaptureFolder(file_->text().toStdString(), "ids_stepdir");
  if (!AcceptFolderCheck(this, file_, resolved, sheet_.system_error())) return false;
  std::string path = resolved.path;
  // Done before the check for an existing file, so the question names the file that will be
  // written. "film" and "film." both become "film.avi", and "film.mp4" becomes "film.mp4.avi".
  if (!EndsWithAvi(path)) path += path.back() == '.' ? "avi" : ".avi";
  // With an error code `exists` does not throw; a path that cannot be examined counts as absent
  // and no question is asked.
  std::error_code error;
  if (fs::exists(path, error) &&
      !AskYesNoBox(this, xlate_qformat("ids_savedlgreplace", QString::fromStdString(path)), MessageIcon::Question))
    return false;
  const FolderCheck folder = CaptureProfile::EnsureWritableFolder(fs::path(path).parent_path().string());
  if (!AcceptFolderCheck(this, file_, folder, sheet_.system_error())) return false;
  // Path and field are updated before the numbers are checked. If a number is then refused, the
  // next try finds the ending in place and does not add it again.
  r.path = path;
  file_->setText(QString::fromStdString(path));
  r.mjpg = mjpg_->isChecked();
  // Both numbers must pass before the record or the profile gets either. Quality is checked even
  // when no compression is chosen.
  int quality = r.quality;
  int rate = r.frame_rate;
  if (!ReadNumberField(this, quality_, quality_->text(), 25, 100, &quality)) return false;
  if (!ReadNumberField(this, rate_, rate_->text(), 1, 30, &rate)) return false;
  r.quality = quality;
  r.frame_rate = rate;
  ProfileStore& p = capture.profile();
  p.WriteProfileInt("Auto", "Mjpg", r.mjpg);
  p.WriteProfileInt("Auto", "Quality", r.quality);
  p.WriteProfileInt("Auto", "FrameRate", r.frame_rate);
  return true;
}

// ----- the sheet -----

CAutoSheet::CAutoSheet(CaptureProfile& capture, int captureFormat, TimeLapseSettings* record,
                       SystemErrorBox system_error, QWidget* parent)
    : QWizard(parent),
      capture_(capture),
      format_(captureFormat),
      record_(record),
      system_error_(std::move(system_error)) {
  // The record must be complete before the pages are made, because pages 1 and 3 fill their fields
  // from it in their constructors.
  const TimeLapseSettings stored = ReadTimeLapseSettings(capture_.profile());
  *record_ = stored;
  // These three are not taken over from the stored settings. Page 2 sets them for images, page 3
  // sets only the path, so an AVI series keeps its sequence off.
  record_->seq_start = 1;
  record_->seq_enable = false;
  record_->path.clear();
  setWindowTitle(xlate_qstring("ids_tl"));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage);
  step1_ = new CAutoStep1Page(*this);
  step2_ = new CAutoStep2Page(*this);
  step3_ = new CAutoStep3Page(*this);
  // setPage makes each page a child of the wizard, which then deletes it; the step pointers do not
  // own anything.
  setPage(kStep1, step1_);
  setPage(kStep2, step2_);
  setPage(kStep3, step3_);
  setStartId(kStep1);
}

// Any way of closing other than Finish, such as Cancel or Escape, gives kWizardCancel.
int CAutoSheet::DoModal() { return exec() == QDialog::Accepted ? ID_WIZFINISH : kWizardCancel; }

bool RunTimeLapseWizard(QWidget* parent, CaptureProfile& capture, int captureFormat, TimeLapseSettings& settings,
                        SystemErrorBox system_error) {
  // The sheet writes straight into `settings`, starting in its constructor. After a false result
  // they no longer hold what the caller passed in, and should not be used to start a series.
  CAutoSheet sheet(capture, captureFormat, &settings, std::move(system_error), parent);
  return sheet.DoModal() == ID_WIZFINISH;
}

}  // namespace kestrix
