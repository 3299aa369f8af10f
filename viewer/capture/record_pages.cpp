/*
 * Builds the two recording pages of the preferences and carries their answers into the profile and
 * the running program. A page first fills its controls from the stored values and then connects
 * its signals; from there on the naming controls run BuildSample, which shows the path a new
 * recording would get, and changes reach the sheet through Modified. OnApply reads the controls
 * back: the record page makes its checks before the first write, the quick page has none to make.
 * AddRecordPages registers a factory for both, with OnApply as the apply step.
 */
#include "capture/record_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "capture/capture_profile.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/profile_store.h"
#include "shell/settings_table.h"
#include "vgrab.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Seconds, so 36000 is ten hours. This bound and the next serve both the spin range and the check
// in OnApply, since the edit can hold a number the spin would not reach.
constexpr int kTimeLimitMax = 36000;
constexpr int kFrameLimitMax = 1000000;

QString Trimmed(const QLineEdit* edit) { return edit->text().trimmed(); }

}  // namespace

// The controls are filled before this page's own connects, so filling them runs none of its
// handlers; what those would do is called by hand once the values are in. BuildSample does emit
// Modified there, but nobody can be connected to a page still under construction.
CRecordPage::CRecordPage(CaptureProfile& capture, EngineRecordDialogs dialogs, SystemErrorBox system_error,
                         QWidget* parent)
    : QWidget(parent), capture_(capture), dialogs_(std::move(dialogs)), system_error_(std::move(system_error)) {
  if (!dialogs_.options) dialogs_.options = vgrab_record_options;
  const RecordSettings values = capture_.GetRecordDefaults();

  // The number also becomes the widget's object name: the frame limit's spin can be found as
  // "1114".
  folder_ = MakeFolderField(this, 1039);
  sub_ = Control<QComboBox>(this, 1501);
  format_ = Control<QComboBox>(this, 1143);
  prefix_ = Control<QLineEdit>(this, 1012);
  type_ = Control<QComboBox>(this, 1015);
  option_ = Control<QPushButton>(this, 1092);
  rename_ = Control<QCheckBox>(this, 1059);
  time_on_ = Control<QCheckBox>(this, 1066);
  time_ = Control<QLineEdit>(this, 1086);
  time_spin_ = AttachSpin(time_, 1498, 1, kTimeLimitMax);
  frame_on_ = Control<QCheckBox>(this, 1172);
  frame_ = Control<QLineEdit>(this, 1089);
  frame_spin_ = AttachSpin(frame_, 1114, 1, kFrameLimitMax);
  sample_ = Control<QLineEdit>(this, 1068);
  sample_->setReadOnly(true);

  auto* grid = new QGridLayout(this);
  // The last widget of a grid row advances the counter. Folder takes row 0, the file kind and its
  // button share row 4, the sample is row 8, and the stretch lands on the empty row 9.
  int row = 0;
  grid->addWidget(StaticLabel(this, "static_base"), row, 0);
  grid->addWidget(folder_, row++, 1, 1, 3);
  grid->addWidget(StaticLabel(this, "static_sub"), row, 0);
  grid->addWidget(sub_, row++, 1, 1, 3);
  grid->addWidget(StaticLabel(this, "static_format"), row, 0);
  grid->addWidget(format_, row++, 1, 1, 3);
  grid->addWidget(StaticLabel(this, "static_prefix"), row, 0);
  grid->addWidget(prefix_, row++, 1, 1, 3);
  grid->addWidget(StaticLabel(this, "static_type"), row, 0);
  grid->addWidget(type_, row, 1, 1, 2);
  grid->addWidget(option_, row++, 3);
  grid->addWidget(rename_, row++, 0, 1, 4);
  grid->addWidget(time_on_, row, 0, 1, 2);
  grid->addWidget(time_, row, 2);
  grid->addWidget(time_spin_, row++, 3, Qt::AlignLeft);
  grid->addWidget(frame_on_, row, 0, 1, 2);
  grid->addWidget(frame_, row, 2);
  grid->addWidget(frame_spin_, row++, 3, Qt::AlignLeft);
  grid->addWidget(StaticLabel(this, "static_sample"), row, 0);
  grid->addWidget(sample_, row++, 1, 1, 3);
  grid->setRowStretch(row, 1);
  xlate_dialog(this, "IDD_RECORD");
  setWindowTitle(xlate_qstring("ids_record"));

  // Dialog start.
  FillNameFormatList(format_, values.name_format);
  std::string folder;
  // The folder shown comes from this call and not from values.folder. With none stored it is a
  // default under the documents, which exists once the page is open.
  capture_.GetProfileFolder("Record", true, &folder);
  folder_->setText(QString::fromStdString(folder));
  prefix_->setText(QString::fromStdString(values.prefix));
  rename_->setChecked(capture_.startup().record_rename);
  FillSubFolderList(sub_, Edition::kAstronomy, values.style);
  // The list position is the stored file kind (0 SER, 1 AVI, 2 MP4), so the order must stay. A
  // stored value outside 0..2, such as 7, selects SER.
  for (const char* kind : {"SER", "AVI", "MP4"}) type_->addItem(QString::fromLatin1(kind));
  type_->setCurrentIndex(values.file_kind >= 0 && values.file_kind <= 2 ? values.file_kind : 0);
  time_on_->setChecked(values.time_limit_on);
  time_->setText(QString::number(values.time_limit));
  frame_on_->setChecked(values.frame_limit_on);
  frame_->setText(QString::number(values.frame_limit));
  EnableLimits();
  BuildSample();
  option_->setEnabled(type_->currentIndex() == 2);

  connect(type_, &QComboBox::currentIndexChanged, this, [this](int kind) {
    BuildSample();
    option_->setEnabled(kind == 2);
  });
  // BuildSample emits Modified itself, so these connects need no second one. textChanged also
  // fires when code or the browse button sets the folder; textEdited fires for typing and not for
  // setText.
  connect(format_, &QComboBox::currentIndexChanged, this, &CRecordPage::BuildSample);
  connect(sub_, &QComboBox::currentIndexChanged, this, &CRecordPage::BuildSample);
  connect(folder_, &QLineEdit::textChanged, this, &CRecordPage::BuildSample);
  connect(prefix_, &QLineEdit::textEdited, this, &CRecordPage::BuildSample);
  for (QCheckBox* box : {time_on_, frame_on_}) {
    connect(box, &QCheckBox::toggled, this, [this] {
      EnableLimits();
      emit Modified();
    });
  }
  connect(rename_, &QCheckBox::toggled, this, &CRecordPage::Modified);
  connect(time_, &QLineEdit::textEdited, this, &CRecordPage::Modified);
  connect(frame_, &QLineEdit::textEdited, this, &CRecordPage::Modified);
  connect(option_, &QPushButton::clicked, this, [this] { dialogs_.options(this); });
}

// A disabled edit keeps its text, so the number is there again when the box is checked once more.
void CRecordPage::EnableLimits() {
  time_->setEnabled(time_on_->isChecked());
  time_spin_->setEnabled(time_on_->isChecked());
  frame_->setEnabled(frame_on_->isChecked());
  frame_spin_->setEnabled(frame_on_->isChecked());
}

void CRecordPage::BuildSample() {
  // A combo without a selection reports -1, which is no valid format or file kind.
  if (format_->currentIndex() < 0 || type_->currentIndex() < 0) return;
  SampleLineInput in;
  in.folder = folder_->text().toStdString();
  in.style = sub_->currentIndex();
  in.name_format = format_->currentIndex();
  // Handed over as typed, blanks included; "  jup " still gives a sample that starts with "jup".
  in.prefix = prefix_->text().toStdString();
  in.extension = RecordExtension(type_->currentIndex());
  // The counter of a recording's sample always starts at 1.
  const SampleLine line = capture_.BuildSampleLine(in);
  // A refused line leaves the previous sample standing and emits no Modified. Without an error key
  // it is dropped silently; with one, the message is shown and the focus goes to the prefix.
  if (!line.ok) {
    if (!line.error_key.empty()) RefuseField(this, prefix_, line.error_key.c_str());
    return;
  }
  sample_->setText(QString::fromStdString(line.text));
  emit Modified();
}

// Checks run in the order folder, time limit, frame limit, prefix, and the first failure ends the
// call. No setting may be written above the last check, or a refused page would be half stored.
bool CRecordPage::OnApply() {
  const FolderCheck folder = capture_.ValidateCaptureFolder(folder_->text().toStdString());
  if (!AcceptFolderCheck(this, folder_, folder, system_error_)) return false;
  // Starting from the present settings keeps the number of a limit that is off: with 120 stored,
  // the box clear and 36001 in the edit, time_limit stays 120.
  RecordSettings r = capture_.GetRecordDefaults();
  r.time_limit_on = time_on_->isChecked();
  r.frame_limit_on = frame_on_->isChecked();
  // The number goes into the local copy, so a good time limit followed by a bad prefix changes
  // nothing outside.
  if (r.time_limit_on && !ReadNumberField(this, time_, time_->text(), 1, kTimeLimitMax, &r.time_limit)) return false;
  if (r.frame_limit_on && !ReadNumberField(this, frame_, frame_->text(), 1, kFrameLimitMax, &r.frame_limit))
    return false;
  r.style = sub_->currentIndex();
  const QString prefix = Trimmed(prefix_);
  if (!IsValidNamePart(prefix.toStdString())) {
    RefuseField(this, prefix_, "ids_filenr");
    return false;
  }
  // The checked path replaces the typed text: "night" becomes a full path below the capture base
  // folder.
  r.folder = folder.path;
  r.prefix = prefix.toStdString();
  r.name_format = format_->currentIndex();
  r.file_kind = type_->currentIndex();

  ProfileStore& p = capture_.profile();
  if (!r.folder.empty()) p.WriteProfileString("Record", "Path", r.folder);
  p.WriteProfileString("Record", "Title", r.prefix);
  p.WriteProfileInt("Record", "ShowRenameDlg", rename_->isChecked());
  p.WriteProfileInt("Record", "Format", r.name_format);
  p.WriteProfileInt("Record", "Ext", r.file_kind);
  // A limit's number is written just when its box is checked, but its switch is written either
  // way, so turning a limit off does not lose the number.
  if (r.frame_limit_on) p.WriteProfileInt("Record", "LimitFrame", r.frame_limit);
  if (r.time_limit_on) p.WriteProfileInt("Record", "LimitTime", r.time_limit);
  p.WriteProfileInt("Record", "bLimitFrame", r.frame_limit_on);
  p.WriteProfileInt("Record", "bLimitTime", r.time_limit_on);
  p.WriteProfileInt("Record", "Subdir", r.style);
  // Both pages read this flag from startup() when they open, so it has to follow the value just
  // written to the profile.
  capture_.startup().record_rename = rename_->isChecked();
  capture_.SetRecordSettings(r);
  // Shows the resolved path. If the text differs from what was typed, textChanged runs
  // BuildSample, so Modified can be emitted from inside OnApply.
  folder_->setText(QString::fromStdString(r.folder));
  return true;
}

CQuickRecordPage::CQuickRecordPage(CaptureProfile& capture, EngineRecordDialogs dialogs, QWidget* parent)
    : QWidget(parent), capture_(capture), dialogs_(std::move(dialogs)) {
  if (!dialogs_.file_options) dialogs_.file_options = vgrab_record_file_options;
  if (!dialogs_.dir_options) dialogs_.dir_options = vgrab_record_dir_options;
  enable_ = Control<QCheckBox>(this, 1066);
  rename_ = Control<QCheckBox>(this, 1059);
  file_options_ = Control<QPushButton>(this, 1478);
  dir_options_ = Control<QPushButton>(this, 1589);
  tip_ = new QLabel(this);
  // This label is created directly, so its id is set as the object name by hand.
  tip_->setObjectName(QStringLiteral("1141"));
  tip_->setWordWrap(true);
  // The tip is set before the translation, which may replace it.
  tip_->setText(QStringLiteral(
      "When Quick Record is enabled, the record wizard will not be shown. When start quick recording:\n"
      "1. The file name and directory will be auto generated according to \"File Name Options\" and "
      "\"Directory Options\";\n"
      "2. The bitrate is equal to the default bitrate (calculated based on video width, height, and frame rate) "
      "multiplied by the bitrate scaling percentage used for the last recording;\n"
      "3. The others (such as the codec, time-lapse, etc) will be the same with the last used."));

  auto* column = new QVBoxLayout(this);
  column->addWidget(enable_);
  column->addWidget(rename_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(file_options_);
  buttons->addWidget(dir_options_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addWidget(tip_);
  column->addStretch(1);
  // Its own template: its "Enable" has the id of the record page's time limit.
  xlate_dialog(this, "IDD_QUICKRECORD");
  setWindowTitle(xlate_qstring("ids_quickrecord"));

  rename_->setChecked(capture_.startup().record_rename);
  enable_->setChecked(capture_.startup().quick_record);
  rename_->setEnabled(enable_->isChecked());
  // clicked reports a click by the user or click(), not setChecked, so code that sets the box must
  // update the rename box itself.
  connect(enable_, &QCheckBox::clicked, this, [this] {
    rename_->setEnabled(enable_->isChecked());
    emit Modified();
  });
  connect(rename_, &QCheckBox::toggled, this, &CQuickRecordPage::Modified);
  connect(file_options_, &QPushButton::clicked, this, [this] { dialogs_.file_options(this); });
  connect(dir_options_, &QPushButton::clicked, this, [this] { dialogs_.dir_options(this); });
}

// The rename choice is stored even while its box is disabled, so it is kept for when quick
// recording is turned on.
bool CQuickRecordPage::OnApply() {
  StartupSettings& s = capture_.startup();
  s.record_rename = rename_->isChecked();
  s.quick_record = enable_->isChecked();
  capture_.profile().WriteProfileInt("Record", "ShowRenameDlg", s.record_rename);
  capture_.profile().WriteProfileInt("Record", "QuickRecord", s.quick_record);
  return true;
}

void AddRecordPages(PageRegistry& registry, CaptureProfile& capture, SystemErrorBox system_error,
                    EngineRecordDialogs dialogs) {
  // The factory runs when the sheet creates the page, after this function has returned. The
  // callbacks are therefore copied, while capture is held by reference and must outlive the
  // registry and its pages.
  registry[PrefsPage::Record] = [&capture, system_error, dialogs](QWidget* parent) {
    auto* page = new CRecordPage(capture, dialogs, system_error, parent);
    // The closure keeps a plain pointer to the page, so it may be called only while the page
    // exists.
    return HostedPage(page, [page] { return page->OnApply(); });
  };
  registry[PrefsPage::QuickRecord] = [&capture, dialogs](QWidget* parent) {
    auto* page = new CQuickRecordPage(capture, dialogs, parent);
    return HostedPage(page, [page] { return page->OnApply(); });
  };
}

}  // namespace kestrix
