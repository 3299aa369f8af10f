/*
 * Edits the naming of quick saves, with a live sample line, and registers the page with the
 * preferences sheet. The constructor fills the controls from the automatic-save naming and the
 * "QuickSave" folder, then connects the signals; changes that affect the name rebuild the sample,
 * and all changes emit Modified. code_ follows the image type list and supplies the extension for
 * the sample. OnApply checks folder and prefix before it stores anything. Sub-folder, format,
 * prefix and extensions go to the naming shared with automatic saves, while the folder is kept for
 * quick saves alone.
 */
#include "capture/quick_save_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "capture/capture_profile.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/profile_store.h"
#include "shell/auto_save_path.h"
#include "shell/settings_table.h"
#include "xlate_qt.h"

namespace kestrix {

CQuickSavePage::CQuickSavePage(CaptureProfile& capture, SystemErrorBox system_error, QWidget* parent)
    : QWidget(parent), capture_(capture), system_error_(std::move(system_error)) {
  const AutoSaveSettings naming = capture_.naming().settings();
  folder_ = MakeFolderField(this, 1039);
  sub_ = Control<QComboBox>(this, 1501);
  format_ = Control<QComboBox>(this, 1143);
  prefix_ = Control<QLineEdit>(this, 1012);
  type_ = Control<QComboBox>(this, 1015);
  raw_ = Control<QComboBox>(this, 1733);
  rename_ = Control<QCheckBox>(this, 1059);
  sample_ = Control<QLineEdit>(this, 1068);
  sample_->setReadOnly(true);
  tip_ = Control<QLabel>(this, 1104);
  tip_->setWordWrap(true);
  // Set before the translation, which may replace it.
  tip_->setText(QStringLiteral(
      "1. The above settings will be applied to \"Quick Save\" menu and the corresponding button in the toolbar. "
      "When calling \"Quick Save\", images will be saved quickly according to the above settings in the specified "
      "directory.\n"
      "2. If RGB48 is selected, the image will always be saved as a tif or png file because only tif and png support "
      "RGB48."));

  auto* grid = new QGridLayout(this);
  int row = 0;
  // A field of span 1 leaves the row open, so that another can join it: the image type takes
  // column 1 and the RAW type column 2 of the same row.
  const auto add = [&](const char* label, QWidget* field, int span = 2) {
    grid->addWidget(StaticLabel(this, label), row, 0);
    grid->addWidget(field, row, 1, 1, span);
    if (span == 2) ++row;
  };
  add("static_base", folder_);
  add("static_sub", sub_);
  add("static_format", format_);
  add("static_prefix", prefix_);
  add("static_type", type_, 1);
  grid->addWidget(raw_, row++, 2);
  grid->addWidget(rename_, row++, 0, 1, 3);
  add("static_sample", sample_);
  grid->addWidget(tip_, row++, 0, 1, 3);
  grid->setRowStretch(row, 1);
  // Its own template: the batch-save dialog's 1059 is its counter switch.
  xlate_dialog(this, "IDD_QUICKSAVE");
  setWindowTitle(xlate_qstring("ids_quicksave"));

  SetBrowseButtonImage(folder_);
  FillNameFormatList(format_, naming.name_style);
  std::string folder;
  // A folder that cannot be made is shown as typed; Apply reports it.
  capture_.GetProfileFolder("QuickSave", true, &folder);
  folder_->setText(QString::fromStdString(folder));
  prefix_->setText(QString::fromStdString(naming.prefix));
  rename_->setChecked(capture_.startup().quick_save_rename);
  FillImageFormatList(type_, capture_.edition(), capture_.profile());
  SelectStoredExtension(type_, naming.picture_ext);
  FillRawFormatList(raw_, capture_.edition());
  SelectStoredExtension(raw_, naming.raw_ext);
  // The standard list is used whatever the edition, because this page edits the automatic-save
  // sub-folder style, not the astronomy one.
  FillSubFolderList(sub_, Edition::kStandard, naming.sub_folder);
  code_ = FileTypeCode(naming.picture_ext, capture_.edition());
  // Needs code_ and the filled controls, and runs before the signals are connected so that opening
  // the page does not emit Modified.
  BuildSample();

  connect(type_, &QComboBox::currentIndexChanged, this, [this] {
    code_ = FileTypeCode(type_->currentText().toStdString(), capture_.edition());
    BuildSample();
    emit Modified();
  });
  for (QComboBox* list : {format_, sub_}) {
    connect(list, &QComboBox::currentIndexChanged, this, [this] {
      BuildSample();
      emit Modified();
    });
  }
  // A browsed folder changes the text as typing does.
  connect(folder_, &QLineEdit::textChanged, this, [this] {
    BuildSample();
    emit Modified();
  });
  connect(prefix_, &QLineEdit::textEdited, this, [this] {
    BuildSample();
    emit Modified();
  });
  // The RAW type and the rename switch do not appear in the sample, so they only report a change.
  connect(raw_, &QComboBox::currentIndexChanged, this, &CQuickSavePage::Modified);
  connect(rename_, &QCheckBox::toggled, this, &CQuickSavePage::Modified);
}

// Works from the image type alone. A code without an extension, or a name that cannot be built,
// leaves the previous sample in place.
void CQuickSavePage::BuildSample() {
  const std::string extension = FileTypeExtension(code_);
  if (extension.empty()) return;
  SampleLineInput in;
  in.folder = folder_->text().toStdString();
  in.style = sub_->currentIndex();
  in.name_format = format_->currentIndex();
  in.prefix = prefix_->text().toStdString();
  in.extension = extension;
  const SampleLine line = capture_.BuildSampleLine(in);
  if (!line.ok) {
    if (!line.error_key.empty()) RefuseField(this, prefix_, line.error_key.c_str());
    return;
  }
  sample_->setText(QString::fromStdString(line.text));
}

bool CQuickSavePage::OnApply() {
  const FolderCheck folder = capture_.ValidateCaptureFolder(folder_->text().toStdString());
  if (!AcceptFolderCheck(this, folder_, folder, system_error_)) return false;
  const int style = sub_->currentIndex();
  // The prefix is trimmed before the check, so " a " is tested and stored as "a".
  const std::string prefix = prefix_->text().trimmed().toStdString();
  if (!IsValidNamePart(prefix)) {
    RefuseField(this, prefix_, "ids_filenr");
    return false;
  }
  const std::string image_type = KeepFirstWord(type_->currentText().toStdString());
  const std::string raw_type = KeepFirstWord(raw_->currentText().toStdString());

  ProfileStore& p = capture_.profile();
  // An empty path keeps the stored folder. The path goes only to the "QuickSave" section; the
  // naming's base folder is not changed.
  if (!folder.path.empty()) p.WriteProfileString("QuickSave", "Path", folder.path);
  // The style is shared with automatic saves, so it is written under "Auto" and copied to both the
  // startup settings and the naming.
  p.WriteProfileInt("Auto", "Subdir", style);
  capture_.startup().auto_subdir = style;
  AutoSaveSettings naming = capture_.naming().settings();
  naming.sub_folder = style;
  // The whole settings block is replaced here, so this has to come before SetAutoSaveNaming; an
  // older copy written afterwards would undo the new names.
  capture_.naming().SetSettings(std::move(naming));
  capture_.startup().quick_save_rename = rename_->isChecked();
  p.WriteProfileInt("QuickSave", "ShowRenameDlg", rename_->isChecked());

  capture_.SetAutoSaveNaming(code_, format_->currentIndex(), image_type, prefix);
  // The RAW extension goes in a second call with the same name format. The prefix is left out
  // because the first call has already passed it.
  if (!raw_type.empty()) capture_.SetAutoSaveNaming(kFileTypeRaw, format_->currentIndex(), raw_type, std::nullopt);
  // Shows the path as the check returned it. If that differs from the text, textChanged fires and
  // the sample follows.
  folder_->setText(QString::fromStdString(folder.path));
  return true;
}

// The page is built only when the registered function runs. It holds the capture profile by
// reference, so the profile must outlive the registry entry and its pages; the error box is
// copied. The callback passes OnApply's result on, so a failed check reaches the host.
void AddQuickSavePage(PageRegistry& registry, CaptureProfile& capture, SystemErrorBox system_error) {
  registry[PrefsPage::QuickSave] = [&capture, system_error](QWidget* parent) {
    auto* page = new CQuickSavePage(capture, system_error, parent);
    return HostedPage(page, [page] { return page->OnApply(); });
  };
}

}  // namespace kestrix
