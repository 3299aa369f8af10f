/*
 * Lets the user edit how automatic astro captures are named and paced, with a sample line that
 * follows each change to the naming. The constructor fills the controls from the capture profile
 * and connects their signals afterwards, so loading does not count as an edit. Changes then run
 * through BuildSample or EnableMode and end in Modified. OnApply checks the folder, the numbers
 * and the prefix before it writes the first value, so a refused page stores nothing. The type code
 * is shared state: it must be current before a sample is built or the naming is stored.
 */
#include "capture/autoastro_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "capture/capture_profile.h"
#include "capture/still_capture.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/profile_store.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Each of the two maxima serves twice, as the top of a spin box and as the limit OnApply reads
// against, so the arrows cannot offer a number that is then refused. Both ranges start at 1.
constexpr int kIntervalMax = 86400;
constexpr int kCountMax = 99999;

}  // namespace

CAutoastroPage::CAutoastroPage(CaptureProfile& capture, int capture_format, SystemErrorBox system_error,
                               QWidget* parent)
    : QWidget(parent), capture_(capture), capture_format_(capture_format), system_error_(std::move(system_error)) {
  const AstroCaptureSettings values = capture_.GetAstroCaptureDefaults();
  folder_ = MakeFolderField(this, 1039);
  sub_ = Control<QComboBox>(this, 1501);
  format_ = Control<QComboBox>(this, 1143);
  prefix_ = Control<QLineEdit>(this, 1012);
  type_ = Control<QComboBox>(this, 1015);
  every_ = Control<QRadioButton>(this, 1197);
  slot_on_ = Control<QRadioButton>(this, 1207);
  // The group makes the two modes exclude each other. The limit check box stays outside it,
  // because an image count can be combined with either mode.
  auto* mode = new QButtonGroup(this);
  mode->addButton(every_);
  mode->addButton(slot_on_);
  slot_ = Control<QLineEdit>(this, 1027);
  slot_->setMaxLength(4);
  slot_spin_ = AttachSpin(slot_, 1149, 1, kIntervalMax);
  limit_ = Control<QCheckBox>(this, 1030);
  count_ = Control<QLineEdit>(this, 1034);
  // Five characters are enough for kCountMax, 99999.
  count_->setMaxLength(5);
  count_spin_ = AttachSpin(count_, 1167, 1, kCountMax);
  sample_ = Control<QLineEdit>(this, 1068);
  sample_->setReadOnly(true);

  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(every_, row++, 0, 1, 4);
  grid->addWidget(slot_on_, row, 0, 1, 2);
  grid->addWidget(slot_, row, 2);
  grid->addWidget(slot_spin_, row++, 3, Qt::AlignLeft);
  grid->addWidget(limit_, row, 0, 1, 2);
  grid->addWidget(count_, row, 2);
  grid->addWidget(count_spin_, row++, 3, Qt::AlignLeft);
  // Adds one labelled row and moves on: row is captured by reference, so the calls below stack in
  // the order they are written.
  const auto add = [&](const char* label, QWidget* field) {
    grid->addWidget(StaticLabel(this, label), row, 0);
    grid->addWidget(field, row++, 1, 1, 3);
  };
  add("static_base", folder_);
  add("static_sub", sub_);
  add("static_format", format_);
  add("static_prefix", prefix_);
  add("static_type", type_);
  add("static_sample", sample_);
  grid->setRowStretch(row, 1);
  xlate_dialog(this, "IDD_AUTO");
  setWindowTitle(xlate_qstring("ids_autocapture"));

  SetBrowseButtonImage(folder_);
  FillNameFormatList(format_, values.name_format);
  std::string folder;
  capture_.GetProfileFolder("Autoastro", true, &folder);
  folder_->setText(QString::fromStdString(folder));
  prefix_->setText(QString::fromStdString(values.prefix));
  FillSubFolderList(sub_, Edition::kAstronomy, values.style);
  if (capture_format_ == kCaptureRaw)
    FillRawFormatList(type_, Edition::kAstronomy);
  else
    FillImageFormatList(type_, capture_.edition(), capture_.profile());
  SelectStoredExtension(type_, values.extension);
  code_ = FileTypeCode(values.extension, capture_.edition());
  // Needs the folder, the prefix, the three lists and code_ filled in first, as it reads them all.
  // The Modified it emits reaches nobody yet, because the page is still being constructed.
  BuildSample();
  count_->setText(QString::number(values.count));
  slot_->setText(QString::number(values.interval));
  limit_->setChecked(values.limit_on);
  (values.every_frame ? every_ : slot_on_)->setChecked(true);
  // Comes after the check marks are set, since it derives the enabled fields from them.
  EnableMode();

  connect(type_, &QComboBox::currentIndexChanged, this, [this] {
    // The code is renewed before the sample is built; in the other order the sample would show the
    // extension of the type chosen before.
    code_ = FileTypeCode(type_->currentText().toStdString(), capture_.edition());
    BuildSample();
  });
  connect(format_, &QComboBox::currentIndexChanged, this, &CAutoastroPage::BuildSample);
  connect(sub_, &QComboBox::currentIndexChanged, this, &CAutoastroPage::BuildSample);
  // textChanged also fires when the text is set by code, so a folder that was not typed still
  // renews the sample. The prefix below uses textEdited and reacts to typing alone.
  connect(folder_, &QLineEdit::textChanged, this, &CAutoastroPage::BuildSample);
  connect(prefix_, &QLineEdit::textEdited, this, &CAutoastroPage::BuildSample);
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{every_, slot_on_, limit_}) {
    // A click is reported once, for the button that was pressed. The toggled signal would fire for
    // both radio buttons at each change of mode, and for setChecked as well.
    connect(button, &QAbstractButton::clicked, this, [this] {
      EnableMode();
      emit Modified();
    });
  }
  connect(slot_, &QLineEdit::textEdited, this, &CAutoastroPage::Modified);
  connect(count_, &QLineEdit::textEdited, this, &CAutoastroPage::Modified);
}

void CAutoastroPage::EnableMode() {
  const bool slot = !every_->isChecked();
  slot_->setEnabled(slot);
  slot_spin_->setEnabled(slot);
  count_->setEnabled(limit_->isChecked());
  count_spin_->setEnabled(limit_->isChecked());
}

void CAutoastroPage::BuildSample() {
  // An RGB48 camera shows "fit" whatever type is selected. In the other formats the code decides,
  // and a code without an extension falls back to "fit" too.
  std::string extension = capture_format_ == kCaptureRgb48 ? "fit" : FileTypeExtension(code_);
  if (extension.empty()) extension = "fit";
  SampleLineInput in;
  in.folder = folder_->text().toStdString();
  in.style = sub_->currentIndex();
  in.name_format = format_->currentIndex();
  in.prefix = prefix_->text().toStdString();
  in.extension = extension;
  const SampleLine line = capture_.BuildSampleLine(in);
  if (!line.ok) {
    // A failure without a key is silent. In either case the old sample stays and Modified is not
    // emitted.
    if (!line.error_key.empty()) RefuseField(this, prefix_, line.error_key.c_str());
    return;
  }
  sample_->setText(QString::fromStdString(line.text));
  emit Modified();
}

bool CAutoastroPage::OnApply() {
  const FolderCheck folder = capture_.ValidateCaptureFolder(folder_->text().toStdString());
  if (!AcceptFolderCheck(this, folder_, folder, system_error_)) return false;
  const bool every_frame = every_->isChecked();
  const bool limit_on = limit_->isChecked();
  int interval = 0;
  int count = 0;
  // A field whose mode is off is not read, so leftover text in a disabled edit cannot block the
  // page. Its number then stays 0, and the conditions further down keep that 0 out of the
  // settings.
  if (!every_frame && !ReadNumberField(this, slot_, slot_->text(), 1, kIntervalMax, &interval)) return false;
  if (limit_on && !ReadNumberField(this, count_, count_->text(), 1, kCountMax, &count)) return false;
  const int style = sub_->currentIndex();
  const std::string prefix = prefix_->text().trimmed().toStdString();
  if (!IsValidNamePart(prefix)) {
    RefuseField(this, prefix_, "ids_filenr");
    return false;
  }
  const std::string type = KeepFirstWord(type_->currentText().toStdString());

  ProfileStore& p = capture_.profile();
  // An empty path is not written, so the stored folder stays.
  if (!folder.path.empty()) p.WriteProfileString("Autoastro", "Path", folder.path);
  p.WriteProfileInt("Autoastro", "Subdir", style);
  capture_.SetAutoSaveNaming(code_, format_->currentIndex(), type, prefix);
  // The capture mode lives for this run only.
  AstroCaptureSettings astro = capture_.GetAstroCaptureDefaults();
  if (!folder.path.empty()) astro.folder = folder.path;
  astro.style = style;
  astro.every_frame = every_frame;
  astro.limit_on = limit_on;
  // The settings were read afresh above, so a count or interval whose mode is off keeps its
  // earlier value. With the limit off and a stored count of 50, the 50 is still there when the
  // limit is next turned on.
  if (limit_on) astro.count = count;
  if (!every_frame) astro.interval = interval;
  capture_.SetAstroCaptureSettings(astro);
  folder_->setText(QString::fromStdString(folder.path));
  return true;
}

void AddAutoastroPage(PageRegistry& registry, CaptureProfile& capture, std::function<int()> capture_format,
                      SystemErrorBox system_error) {
  // The registry keeps a function that builds the page on demand and asks for the camera's format
  // at that moment; with no format function it takes 0. The profile is captured by reference and
  // must outlive the registry entry.
  registry[PrefsPage::Autoastro] = [&capture, capture_format, system_error](QWidget* parent) {
    auto* page = new CAutoastroPage(capture, capture_format ? capture_format() : 0, system_error, parent);
    return HostedPage(page, [page] { return page->OnApply(); });
  };
}

}  // namespace kestrix
