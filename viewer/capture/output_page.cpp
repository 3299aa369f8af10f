/*
 * Fills the page from the capture profile, keeps a sample file name in step with the fields, and
 * stores the choices on Apply. The constructor takes a TriggerOutputSettings snapshot, fills the
 * controls from it, and only then connects their signals. After that, most edits run BuildSample
 * and emit Modified, while a click on a mode button goes through SetMode and Enable. The snapshot
 * holds the mode and the file-type code between signals; the other values are read from the
 * controls when needed. OnApply runs its checks first, then writes the profile store, the startup
 * settings and the naming that automatic saves also use.
 */
#include "capture/output_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <climits>

#include "capture/capture_profile.h"
#include "capture/still_capture.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/profile_store.h"
#include "shell/auto_save_path.h"
#include "shell/settings_table.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Zero-based index in the name-format list: the six time-stamp styles take 0 to 5, so the
// four-digit counter is 6.
constexpr int kCounterFormat = 6;

}  // namespace

// The output mode comes from the startup settings in both editions; the naming comes from the
// astronomy capture block in one and from the automatic-save naming in the other.
TriggerOutputSettings::TriggerOutputSettings(CaptureProfile& capture, int capture_format)
    : captureFormat(capture_format), outputMode(capture.startup().seq_mode) {
  if (capture.edition() == Edition::kAstronomy) {
    const AstroCaptureSettings astro = capture.GetAstroCaptureDefaults();
    folder = astro.folder;
    prefix = astro.prefix;
    nameFormat = astro.name_format;
    typeText = astro.extension;
    style = astro.style;
  } else {
    const AutoSaveSettings naming = capture.naming().settings();
    prefix = naming.prefix;
    nameFormat = naming.name_style;
    style = naming.sub_folder;
    // RAW and ordinary pictures keep separate extensions. With raw_ext "dng" and picture_ext
    // "png", a RAW page starts on dng and any other on png.
    typeText = capture_format == kCaptureRaw ? naming.raw_ext : naming.picture_ext;
    capture.GetProfileFolder("Auto", true, &folder);
  }
}

// The order matters: settings_ is ready before any control is filled, the controls are filled
// before the first BuildSample and Enable, and the signals are connected last.
COutputPage::COutputPage(CaptureProfile& capture, int capture_format, SystemErrorBox system_error, QWidget* parent)
    : QWidget(parent), capture_(capture), system_error_(std::move(system_error)),
      settings_(capture, capture_format) {
  const Edition edition = capture_.edition();
  ProfileStore& p = capture_.profile();
  video_ = Control<QRadioButton>(this, 1638);
  window_ = Control<QRadioButton>(this, 1492);
  disk_ = Control<QRadioButton>(this, 1495);
  auto* modes = new QButtonGroup(this);
  for (QRadioButton* r : {video_, window_, disk_}) modes->addButton(r);
  folder_ = MakeFolderField(this, 1039);
  sub_ = Control<QComboBox>(this, 1501);
  format_ = Control<QComboBox>(this, 1143);
  prefix_ = Control<QLineEdit>(this, 1012);
  type_ = Control<QComboBox>(this, 1015);
  counter_ = Control<QCheckBox>(this, 1059);
  start_ = Control<QLineEdit>(this, 1041);
  // The spin steps within 0 to INT_MAX, but the edit still accepts any typed text, so OnApply
  // checks the number again.
  spin_ = AttachSpin(start_, 1149, 0, INT_MAX);
  sample_ = Control<QLineEdit>(this, 1068);
  sample_->setReadOnly(true);

  auto* grid = new QGridLayout(this);
  int row = 0;
  for (QRadioButton* r : {video_, window_, disk_}) grid->addWidget(r, row++, 0, 1, 4);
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
  grid->setRowStretch(row, 1);
  // Comes after the grid is filled, when the named controls and labels all exist.
  xlate_dialog(this, "IDD_AUTO");
  setWindowTitle(xlate_qstring("ids_ioctrlop"));

  // Dialog start.
  start_->setText(QString::number(p.GetProfileInt("Sequence", "SeqStart", 1)));
  counter_->setChecked(p.GetProfileInt("Sequence", "SeqEnable", 0) != 0);
  SetBrowseButtonImage(folder_);
  // For RAW the disk button is checked for show only: settings_.outputMode keeps the stored mode,
  // and OnApply writes that same mode back.
  if (Raw()) {
    disk_->setChecked(true);
    for (QRadioButton* r : {video_, window_, disk_}) r->setEnabled(false);
  } else {
    // Without the new-window mode its button is not offered (a stored 1 reads as 0).
    if (capture_.startup().trigger_seq_new_negated) window_->hide();
    const int mode = std::clamp(settings_.outputMode, 0, 2);
    (mode == kTriggerSaveToDisk ? disk_ : mode == kTriggerShowInNewWindow ? window_ : video_)->setChecked(true);
  }
  FillNameFormatList(format_, settings_.nameFormat);
  folder_->setText(QString::fromStdString(settings_.folder));
  prefix_->setText(QString::fromStdString(settings_.prefix));
  if (Raw())
    FillRawFormatList(type_, edition);
  else
    FillImageFormatList(type_, edition, p);
  SelectStoredExtension(type_, settings_.typeText);
  FillSubFolderList(sub_, edition, settings_.style);
  settings_.typeCode = FileTypeCode(settings_.typeText, edition);
  // BuildSample returns at once until this is set, so it must come after the fields are filled and
  // before the call below.
  settings_.initialised = true;
  BuildSample();
  Enable();

  // Connected only now, so that filling the controls above neither emits Modified nor rebuilds the
  // sample.
  const auto changed = [this] {
    BuildSample();
    emit Modified();
  };
  // The type code is updated before the sample is rebuilt, because BuildSample takes the extension
  // from the code and not from the list.
  connect(type_, &QComboBox::currentIndexChanged, this, [this, changed] {
    settings_.typeCode = FileTypeCode(type_->currentText().toStdString(), capture_.edition());
    changed();
  });
  // The counter controls depend on the chosen format, so Enable has to run again here.
  connect(format_, &QComboBox::currentIndexChanged, this, [this, changed] {
    changed();
    Enable();
  });
  connect(sub_, &QComboBox::currentIndexChanged, this, changed);
  // textEdited fires for typing only, not for setText; a prefix set from code leaves the sample as
  // it was. The folder and the counter start use textChanged, which also catches changes made by
  // the browse button or the spin.
  connect(prefix_, &QLineEdit::textEdited, this, changed);
  connect(folder_, &QLineEdit::textChanged, this, changed);
  connect(start_, &QLineEdit::textChanged, this, changed);
  connect(counter_, &QCheckBox::toggled, this, changed);
  // clicked is not emitted by setChecked, so the initial selection in the constructor never passes
  // through SetMode.
  connect(video_, &QRadioButton::clicked, this, [this] { SetMode(kTriggerShowInVideo); });
  connect(window_, &QRadioButton::clicked, this, [this] { SetMode(kTriggerShowInNewWindow); });
  connect(disk_, &QRadioButton::clicked, this, [this] { SetMode(kTriggerSaveToDisk); });
}

bool COutputPage::Raw() const { return settings_.captureFormat == kCaptureRaw; }

void COutputPage::SetMode(int mode) {
  if (Raw()) return;
  settings_.outputMode = mode;
  Enable();
  emit Modified();
}

// Derives the enabled state from the mode and the format. Disk with format 6 enables everything,
// disk with format 3 leaves only the counter controls off, and the two window modes turn off all
// the naming.
void COutputPage::Enable() {
  // RAW goes to disk: every naming control stays usable.
  if (Raw()) return;
  const bool disk = settings_.outputMode == kTriggerSaveToDisk;
  for (QWidget* w : std::initializer_list<QWidget*>{format_, folder_, type_, prefix_, sub_}) w->setEnabled(disk);
  const bool counter = disk && format_->currentIndex() == kCounterFormat;
  for (QWidget* w : std::initializer_list<QWidget*>{spin_, start_, counter_}) w->setEnabled(counter);
}

// Shows the name a save would get from the values now in the controls, applied or not. When no
// name can be built, the last sample stays.
void COutputPage::BuildSample() {
  if (!settings_.initialised) return;
  const bool astro = capture_.edition() == Edition::kAstronomy;
  std::string extension;
  if (Raw()) {
    // The astronomy edition writes RAW as fit; otherwise the type code decides between raw and
    // dng.
    extension = astro ? "fit" : settings_.typeCode == kFileTypeRaw ? "raw" : "dng";
  } else {
    extension = FileTypeExtension(settings_.typeCode);
    if (extension.empty() && astro) extension = "fit";
  }
  if (extension.empty()) return;
  SampleLineInput in;
  in.folder = folder_->text().toStdString();
  in.style = sub_->currentIndex();
  in.name_format = format_->currentIndex();
  in.prefix = prefix_->text().toStdString();
  in.extension = extension;
  // Half-typed input must not raise a message on each keystroke, so an empty, negative or too
  // large start is shown as 1. OnApply is where it is refused.
  if (counter_->isChecked()) {
    const std::optional<int64_t> start = ParseWholeNumber(start_->text());
    in.sequence_start = start && *start >= 0 && *start <= INT_MAX ? int(*start) : 1;
  }
  const SampleLine line = capture_.BuildSampleLine(in);
  if (!line.ok) {
    // A failure without a key leaves the old sample without a message; one with a key also moves
    // the focus to the prefix.
    if (!line.error_key.empty()) RefuseField(this, prefix_, line.error_key.c_str());
    return;
  }
  sample_->setText(QString::fromStdString(line.text));
}

// Returns false at the first failed check, before the first write to the profile or the settings.
// Folder and prefix are checked in every output mode, even when their controls are disabled.
bool COutputPage::OnApply() {
  const FolderCheck folder = capture_.ValidateCaptureFolder(folder_->text().toStdString());
  if (!AcceptFolderCheck(this, folder_, folder, system_error_)) return false;
  const int style = sub_->currentIndex();
  const std::string prefix = prefix_->text().trimmed().toStdString();
  if (!IsValidNamePart(prefix)) {
    RefuseField(this, prefix_, "ids_filenr");
    return false;
  }
  const int name_format = format_->currentIndex();
  StartupSettings& startup = capture_.startup();
  // Start from the current values, so they hold unless the counter format is chosen. The start
  // text is read only when the counter is ticked; unticked, bad text there does not block Apply
  // and the stored start stays.
  bool seq_enable = startup.seq_enable;
  int seq_start = startup.seq_start;
  if (name_format == kCounterFormat) {
    seq_enable = counter_->isChecked();
    if (seq_enable) {
      // Read whole and within the counter's range, never wrapped.
      const std::optional<int64_t> start = ParseWholeNumber(start_->text());
      // ParseWholeNumber accepts up to 64 bits, so 4294967297 parses; cut to 32 bits it would
      // become 1. The comparison with INT_MAX must therefore come before the cast.
      if (!start || *start < 0 || *start > INT_MAX) {
        RefuseField(this, start_, "ids_integerinvalid");
        return false;
      }
      seq_start = int(*start);
    }
  }

  ProfileStore& p = capture_.profile();
  if (name_format == kCounterFormat) {
    startup.seq_enable = seq_enable;
    if (seq_enable) {
      startup.seq_start = seq_start;
      p.WriteProfileInt("Sequence", "SeqStart", seq_start);
    }
    p.WriteProfileInt("Sequence", "SeqEnable", seq_enable);
  }
  // List entries carry a description: "dng (DNG)" is stored as "dng".
  settings_.typeText = KeepFirstWord(type_->currentText().toStdString());
  startup.seq_mode = settings_.outputMode;
  p.WriteProfileInt("Auto", "seqmode", settings_.outputMode);
  settings_.nameFormat = name_format;
  settings_.prefix = prefix;
  settings_.style = style;
  // In the two window modes the naming stays in this page's settings_ and is not passed on to the
  // automatic saves.
  if (Raw() || settings_.outputMode == kTriggerSaveToDisk) {
    const bool astro = capture_.edition() == Edition::kAstronomy;
    const char* section = astro ? "Autoastro" : "Auto";
    p.WriteProfileInt(section, "Subdir", style);
    // An empty path never overwrites a stored folder, here or in the two blocks below.
    if (!folder.path.empty()) p.WriteProfileString(section, "Path", folder.path);
    settings_.folder = folder.path;
    capture_.SetAutoSaveNaming(settings_.typeCode, name_format, settings_.typeText, prefix);
    if (astro) {
      // Read after SetAutoSaveNaming and changed only in folder and style, so that writing the
      // whole block back keeps the naming just set. The standard branch follows the same order.
      AstroCaptureSettings a = capture_.GetAstroCaptureDefaults();
      if (!folder.path.empty()) a.folder = folder.path;
      a.style = style;
      capture_.SetAstroCaptureSettings(a);
    } else {
      startup.auto_subdir = style;
      AutoSaveSettings naming = capture_.naming().settings();
      naming.sub_folder = style;
      // The triggered frames are saved by the automatic naming: they go to the folder typed.
      if (!folder.path.empty()) naming.base_folder = folder.path;
      capture_.naming().SetSettings(std::move(naming));
    }
  }
  StoreTriggerSheetPage(this, p);
  return true;
}

}  // namespace kestrix
