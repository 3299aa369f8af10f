/*
 * Asks where and under what names a batch of images is saved, and stores the answer as the new
 * automatic-save naming. The caller fills the dialog's public fields first; exec() then calls
 * Open(), which carries them into the controls and connects the signals, and the sample line
 * follows each later change. OnOK checks the whole input before it changes a field or the profile,
 * so a refusal or a cancel leaves both as they were. After OK the caller reads the same public
 * fields back.
 */
#include "capture/batch_save_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

#include "capture/capture_profile.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/profile_store.h"
#include "shell/auto_save_path.h"
#include "shell/save_prompts.h"
#include "shell/settings_table.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// The position in the name format list that numbers the files. It is compared with the list's
// current index, so it must move along if the list is reordered.
constexpr int kCounterFormat = 6;

// The type text as the caller gave it, without a leading dot.
std::string WithoutDot(const std::string& text) {
  // Drops a single dot: ".png" becomes "png", while "png" and an empty text pass unchanged. The
  // test for empty comes first because front() on an empty string is undefined.
  return !text.empty() && text.front() == '.' ? text.substr(1) : text;
}

}  // namespace

// Only builds and lays out the controls. Their values wait for Open(), as the caller sets the
// public fields after construction.
CBatchSaveDlg::CBatchSaveDlg(CaptureProfile& capture, SystemErrorBox system_error, QWidget* parent)
    : QDialog(parent), capture_(capture), system_error_(std::move(system_error)) {
  setObjectName(QStringLiteral("IDD_BATCHSAVE"));
  folder_ = MakeFolderField(this, 1039);
  sub_ = Control<QComboBox>(this, 1501);
  format_ = Control<QComboBox>(this, 1143);
  prefix_ = Control<QLineEdit>(this, 1012);
  type_ = Control<QComboBox>(this, 1015);
  counter_ = Control<QCheckBox>(this, 1059);
  start_ = Control<QLineEdit>(this, 1041);
  spin_ = AttachSpin(start_, 1149, 0, INT_MAX);
  sample_ = Control<QLineEdit>(this, 1068);
  sample_->setReadOnly(true);

  auto* ok = Control<QPushButton>(this, 1);
  ok->setText(QStringLiteral("OK"));
  ok->setDefault(true);
  auto* cancel = Control<QPushButton>(this, 2);
  cancel->setText(QStringLiteral("Cancel"));
  auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
  buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel, QDialogButtonBox::RejectRole);
  // Both buttons go through the dialog's own slots, so OK reaches the checks in accept() before
  // anything closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &CBatchSaveDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CBatchSaveDlg::reject);

  auto* grid = new QGridLayout(this);
  int row = 0;
  const auto add = [&](const char* label, QWidget* field) {
    grid->addWidget(StaticLabel(this, label), row, 0);
    grid->addWidget(field, row++, 1, 1, 3);
  };
  add("static_base", folder_);
  add("static_sub", sub_);
  add("static_format", format_);
  add("static_prefix", prefix_);
  add("static_type", type_);
  grid->addWidget(counter_, row, 0, 1, 2);
  grid->addWidget(start_, row, 2);
  grid->addWidget(spin_, row++, 3, Qt::AlignLeft);
  add("static_sample", sample_);
  grid->addWidget(buttons, row++, 0, 1, 4);
  setMinimumWidth(420);
  xlate_dialog(this, "IDD_BATCHSAVE");
}

void CBatchSaveDlg::Open() {
  // A second exec() would otherwise add each file type again and connect each signal twice.
  if (opened_) return;
  opened_ = true;
  const Edition edition = capture_.edition();
  ProfileStore& p = capture_.profile();
  start_->setText(QString::number(p.GetProfileInt("Auto", "SeqStart", 1)));
  counter_->setChecked(p.GetProfileInt("Auto", "SeqEnable", 0) != 0);
  SetBrowseButtonImage(folder_);
  FillNameFormatList(format_, nameFormat);
  folder_->setText(QString::fromStdString(folder));
  prefix_->setText(QString::fromStdString(prefix));
  // The entry shown and the code looked up both read the text without its dot, so the
  // list never shows another type than the one the files get.
  const QString wanted = QString::fromStdString(WithoutDot(fileTypeText));
  int selected = -1;
  for (const std::string& entry : fileTypes) {
    type_->addItem(QString::fromStdString(entry));
    // The first entry that begins with the wanted text wins, whatever its case, so ".PNG" finds an
    // entry starting with "png". An empty text is excluded because every string starts with it.
    if (selected < 0 && !wanted.isEmpty() && type_->itemText(type_->count() - 1).startsWith(wanted, Qt::CaseInsensitive))
      selected = type_->count() - 1;
  }
  if (selected < 0) selected = 0;
  // An empty list has no entry 0 to select, so it gets -1, which means no selection.
  type_->setCurrentIndex(type_->count() > 0 ? selected : -1);
  fileTypeCode = FileTypeCode(fileTypeText, edition);
  if (type_->count() > 0) fileTypeText = type_->currentText().toStdString();
  FillSubFolderList(sub_, edition, subfolderStyle);
  EnableCounter();
  BuildSample();

  // The signals are connected only after filling. The first addItem already moves the index from
  // -1 to 0 and would have built a sample from controls that were still half empty.
  connect(type_, &QComboBox::currentIndexChanged, this, [this] {
    fileTypeCode = FileTypeCode(type_->currentText().toStdString(), capture_.edition());
    BuildSample();
  });
  connect(format_, &QComboBox::currentIndexChanged, this, [this] {
    // The format decides whether numbering applies, so the counter fields are switched along with
    // the sample.
    EnableCounter();
    BuildSample();
  });
  connect(sub_, &QComboBox::currentIndexChanged, this, &CBatchSaveDlg::BuildSample);
  connect(prefix_, &QLineEdit::textEdited, this, &CBatchSaveDlg::BuildSample);
  connect(folder_, &QLineEdit::textChanged, this, &CBatchSaveDlg::BuildSample);
  connect(start_, &QLineEdit::textChanged, this, &CBatchSaveDlg::BuildSample);
  connect(counter_, &QCheckBox::toggled, this, &CBatchSaveDlg::BuildSample);
}

void CBatchSaveDlg::EnableCounter() {
  const bool counter = format_->currentIndex() == kCounterFormat;
  spin_->setEnabled(counter);
  start_->setEnabled(counter);
  counter_->setEnabled(counter);
}

void CBatchSaveDlg::BuildSample() {
  const std::string extension = FileTypeExtension(fileTypeCode);
  // Without an extension there is no file name to show, and the previous sample stays.
  if (extension.empty()) return;
  SampleLineInput in;
  in.folder = folder_->text().toStdString();
  in.style = sub_->currentIndex();
  in.name_format = format_->currentIndex();
  in.prefix = prefix_->text().toStdString();
  in.extension = extension;
  if (counter_->isChecked()) {
    const std::optional<int64_t> start = ParseWholeNumber(start_->text());
    // The preview is lenient where OnOK is strict: a start that is empty, not a number or out of
    // range is shown as 1. For example, 3000000000 parses but exceeds INT_MAX, so the sample uses
    // 1 until the text is corrected.
    in.sequence_start = start && *start >= 0 && *start <= INT_MAX ? int(*start) : 1;
  }
  const SampleLine line = capture_.BuildSampleLine(in);
  if (!line.ok) {
    if (!line.error_key.empty()) RefuseField(this, prefix_, line.error_key.c_str());
    return;
  }
  sample_->setText(QString::fromStdString(line.text));
}

bool CBatchSaveDlg::OnOK() {
  const FolderCheck checked = capture_.ValidateCaptureFolder(folder_->text().toStdString());
  if (!AcceptFolderCheck(this, folder_, checked, system_error_)) return false;
  const QString typed_prefix = prefix_->text().trimmed();
  if (!IsValidNamePart(typed_prefix.toStdString())) {
    RefuseField(this, prefix_, "ids_filenr");
    return false;
  }
  const int name_format = format_->currentIndex();
  // The checks work on copies, so a refused start number leaves counterOn and counterStart
  // untouched.
  bool counter_on = counterOn;
  uint32_t counter_start = counterStart;
  if (name_format == kCounterFormat) {
    counter_on = counter_->isChecked();
    // With the counter switched off the start text is not read, and whatever it holds cannot block
    // OK.
    if (counter_on) {
      // Read whole and within the spin's range before anything is stored.
      const std::optional<int64_t> start = ParseWholeNumber(start_->text());
      if (!start || *start < 0 || *start > INT_MAX) {
        RefuseField(this, start_, "ids_integerinvalid");
        return false;
      }
      counter_start = uint32_t(*start);
    }
  }

  ProfileStore& p = capture_.profile();
  folder = checked.path;
  subfolderStyle = sub_->currentIndex();
  prefix = typed_prefix.toStdString();
  nameFormat = name_format;
  // Under another name format the stored counter settings stay as they are. With this format and
  // the counter off, SeqEnable becomes 0 but SeqStart keeps its last number for the next time.
  if (name_format == kCounterFormat) {
    counterOn = counter_on;
    if (counterOn) {
      counterStart = counter_start;
      p.WriteProfileInt("Auto", "SeqStart", int(counterStart));
    }
    p.WriteProfileInt("Auto", "SeqEnable", counterOn);
  }
  fileTypeText = KeepFirstWord(type_->currentText().toStdString());
  p.WriteProfileInt("Auto", "Subdir", subfolderStyle);
  p.WriteProfileString("Auto", "Path", folder);

  capture_.SetAutoSaveNaming(fileTypeCode, nameFormat, fileTypeText, prefix);
  if (capture_.edition() == Edition::kAstronomy) {
    // The settings are read, changed in two places and written back whole, so the capture mode and
    // its numbers survive. An empty folder does not replace the one already there.
    AstroCaptureSettings astro = capture_.GetAstroCaptureDefaults();
    if (!folder.empty()) astro.folder = folder;
    astro.style = subfolderStyle;
    capture_.SetAstroCaptureSettings(astro);
  } else {
    capture_.startup().auto_subdir = subfolderStyle;
  }
  // The saves are named by the naming's sub-folder style in both editions: it takes
  // the style chosen here, so the files land where the sample showed.
  AutoSaveSettings naming = capture_.naming().settings();
  naming.sub_folder = subfolderStyle;
  capture_.naming().SetSettings(std::move(naming));
  return true;
}

void CBatchSaveDlg::accept() {
  // When OnOK refuses, the base accept() is skipped and the dialog stays open with the typed
  // values.
  if (OnOK()) QDialog::accept();
}

int CBatchSaveDlg::exec() {
  // Has to run before the dialog shows and after the caller has filled the fields; filling them
  // later would have no effect on the controls.
  Open();
  return QDialog::exec();
}

std::optional<BatchSaveChoice> RunBatchSaveDialog(QWidget* parent, CaptureProfile& capture,
                                                  SystemErrorBox system_error) {
  CBatchSaveDlg dialog(capture, std::move(system_error), parent);
  const AutoSaveSettings naming = capture.naming().settings();
  // The starting values come from the stored naming and the "Auto" folder. They must all be in
  // place before exec(), which reads them once.
  capture.GetProfileFolder("Auto", true, &dialog.folder);
  dialog.prefix = naming.prefix;
  dialog.fileTypeText = naming.picture_ext;
  dialog.nameFormat = naming.name_style;
  dialog.subfolderStyle = naming.sub_folder;
  for (const QString& entry : ImageFormatEntries(capture.edition(), capture.profile()))
    dialog.fileTypes.push_back(entry.toStdString());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  BatchSaveChoice choice;
  choice.folder = dialog.folder;
  // Both conditions are needed: OnOK leaves counterOn alone under other name formats, so the flag
  // by itself does not tell whether this batch is numbered.
  choice.sequence = dialog.nameFormat == kCounterFormat && dialog.counterOn;
  choice.sequence_start = dialog.counterStart;
  return choice;
}

}  // namespace kestrix
