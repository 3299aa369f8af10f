/*
 * Runs a Save As dialog around an embedded Qt file dialog and works out the path, the format and
 * the format's options. The filters must be set and then parsed by ParseFilterPatterns before a
 * type can be selected; exec then places the Option button once and applies the type. patterns_
 * and the 1-based selected_ are the state the methods share, and the format comes from the first
 * extension of the selected type. Picking a type adapts the name to it, while confirming a name
 * can switch the type to match its extension.
 */
#include "save_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "embedded_file_dialog.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "rastio/iopt.h"
#include "rastio/rastio.h"
#include "xlate_qt.h"

using kestrix::Edition;

namespace {

// The text after the '.' of each pattern of a filter's pattern text.
QStringList PatternExtensions(const QString& patterns) {
  QStringList extensions;
  for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // The cut is at the first dot, so "*.tar.gz" yields "tar.gz", and a pattern without a dot
    // yields nothing.
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    if (dot >= 0) extensions << pattern.mid(dot + 1).trimmed();
  }
  return extensions;
}

// Qt's filter text for a type: "name (*.a *.b)"; a type without patterns lists all.
QString QtFilterText(const FileFilter& filter) {
  QString patterns = filter.patterns.trimmed();
  // Patterns arrive separated by semicolons but Qt wants blanks: "*.tif;*.tiff" becomes "*.tif
  // *.tiff".
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  return QStringLiteral("%1 (%2)").arg(filter.name, patterns.isEmpty() ? QStringLiteral("*") : patterns);
}

}  // namespace

CSaveDlg::CSaveDlg(Edition edition, ProfileStore& profile, int bitsPerSample, const QString& initialName,
                   SaveFormatDialogs formatDialogs, QWidget* parent)
    : QDialog(parent),
      edition_(edition),
      profile_(profile),
      bitsPerSample_(bitsPerSample),
      initialName_(initialName),
      formatDialogs_(std::move(formatDialogs)),
      rawLayout_(formatDialogs_.currentRawLayout),
      files_(new EmbeddedFileDialog(this)),
      option_(new QPushButton(QStringLiteral("Option"), this)) {
  setWindowTitle(QStringLiteral("Save As"));
  // Each edition reads only its own settings. Stored numbers are clamped, so a ratio of 150 in the
  // profile counts as 100.
  if (edition == Edition::kStandard) {
    tftCompress_ = std::clamp(profile.GetProfileInt("Settings", "TftCompress", 1), 0, 2);
    tftRatio_ = std::clamp(profile.GetProfileInt("Settings", "TftCompressRatio", 100), 0, 100);
  } else {
    fits_.stretch = std::clamp(profile.GetProfileInt("Settings", "FitsStretch", 1), 0, 1);
  }
  files_->setAcceptMode(QFileDialog::AcceptSave);
  files_->setFileMode(QFileDialog::AnyFile);
  // The overwrite question is OnFileNameOK's.
  files_->setOption(QFileDialog::DontConfirmOverwrite);
  files_->acceptCheck = [this](const QString& path) { return OnFileNameOK(path); };
  option_->setObjectName(QStringLiteral("1010"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(files_);
  SetFileNameText(initialName_);

  connect(option_, &QPushButton::clicked, this, &CSaveDlg::OnOption);
  // Qt's dialog rewrites the name's extension whenever the user picks a type; the
  // name follows our own rule instead (OnTypeChange), so its handler is replaced.
  if (auto* types = files_->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    // The slot is private to Qt and can be reached only by its name, hence the string form of
    // disconnect. If it stayed connected, Qt's own renaming would run beside OnTypeChange.
    QObject::disconnect(types, SIGNAL(activated(int)), files_, SLOT(_q_useNameFilter(int)));
    connect(types, &QComboBox::activated, this, [this](int index) {
      // The combo counts from 0, selected_ from 1.
      selected_ = index + 1;
      ApplySelectedFilter();
      OnTypeChange();
    });
  }
  // The embedded dialog's end is passed on as this dialog's result. path_ is set before done, so
  // it is ready when exec returns, and a cancel leaves it unchanged.
  connect(files_, &QFileDialog::finished, this, [this](int result) {
    if (result == QDialog::Accepted) {
      const QStringList chosen = files_->selectedFiles();
      path_ = chosen.isEmpty() ? QString() : chosen.first();
    }
    done(result);
  });
}

void CSaveDlg::SetFilters(std::vector<FileFilter> filters) { filters_ = std::move(filters); }

void CSaveDlg::SetDirectory(const QString& folder) { files_->setDirectory(folder); }

void CSaveDlg::ParseFilterPatterns() {
  patterns_.clear();
  QStringList qtFilters;
  for (const FileFilter& filter : filters_) {
    // patterns_ stays in step with filters_ and Qt's filter list, so one number selects the same
    // type in all three.
    patterns_ << filter.patterns;
    qtFilters << QtFilterText(filter);
  }
  files_->setNameFilters(qtFilters);
  ApplySelectedFilter();
}

void CSaveDlg::ApplySelectedFilter() {
  const QStringList names = files_->nameFilters();
  // Before the filters are parsed, or with a number out of range, nothing is selected.
  if (selected_ < 1 || selected_ > names.size()) return;
  // Qt's dialog rewrites the name's extension on every filter change; choosing a
  // filter by code leaves the name alone.
  const QString keep = FileNameText();
  files_->selectNameFilter(names[selected_ - 1]);
  SetFileNameText(keep);
}

bool CSaveDlg::SelectFilterForExtension(const QString& extension) {
  if (extension.isEmpty()) return false;
  for (int i = 0; i < patterns_.size(); ++i) {
    const QString& patterns = patterns_[i];
    // A type without patterns accepts any extension, so it wins over every type listed after it.
    const bool matches = patterns.isEmpty() || PatternExtensions(patterns).contains(extension, Qt::CaseInsensitive);
    if (matches) {
      selected_ = i + 1;
      ApplySelectedFilter();
      return true;
    }
  }
  return false;
}

void CSaveDlg::UpdateDefaultName(const QString& defaultExtension) {
  // The first type stands unless a later step finds a better one: the extension of the initial
  // name, then the caller's default, then the one saved in the profile.
  selected_ = 1;
  ApplySelectedFilter();
  const QString name = initialName_.trimmed();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A dot in first place does not start an extension, so ".png" falls through to the default while
  // "shot.png" selects by "png".
  if (dot > 0 && SelectFilterForExtension(name.mid(dot + 1))) return;
  if (SelectFilterForExtension(defaultExtension)) return;
  QString preferred = QString::fromStdString(profile_.GetProfileString("titleext", "save", "")).trimmed();
  // Only the first word of the stored text is used.
  preferred = preferred.section(QLatin1Char(' '), 0, 0).toLower();
  SelectFilterForExtension(preferred);
}

QString CSaveDlg::FirstExtension(int filter) const {
  if (filter < 1 || filter > patterns_.size()) return {};
  QString text = patterns_[filter - 1];
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  text = text.mid(dot + 1);
  // "*.tif;*.tiff" gives "tif". Without a semicolon indexOf returns -1, for which left returns the
  // whole text.
  return text.left(text.indexOf(QLatin1Char(';'))).trimmed();
}

uint32_t CSaveDlg::GetSelectedFormat() const { return FormatOfFilter(selected_); }

uint32_t CSaveDlg::FormatOfFilter(int filter) const {
  const QString extension = FirstExtension(filter).toLower();
  // 0 stands for no known format, both here and when the table has no match.
  if (extension.isEmpty()) return 0;
  // These extensions are settled by edition before the table is searched, so a table entry of the
  // same name cannot override them.
  if (edition_ == Edition::kAstronomy && (extension == QLatin1String("fit") || extension == QLatin1String("fits")))
    return kSaveFormatFits;
  if (edition_ == Edition::kStandard && extension == QLatin1String("raw")) return kSaveFormatRaw;
  const QByteArray wanted = extension.toUtf8();
  // The table ends with an entry whose extension is null.
  for (const RASTIO_EXTFMT* entry = Rastio_ExtFmt(); entry->extension; ++entry) {
    if (QByteArray(entry->extension).compare(wanted, Qt::CaseInsensitive) == 0) return entry->format;
  }
  return 0;
}

QString CSaveDlg::DefaultExtension() const { return files_->defaultSuffix(); }

QString CSaveDlg::FileNameText() const {
  QLineEdit* edit = files_->FileNameEdit();
  return edit ? edit->text() : QString();
}

// Without a name edit to write to, the text goes in through the file dialog's own selection.
void CSaveDlg::SetFileNameText(const QString& text) {
  if (QLineEdit* edit = files_->FileNameEdit())
    edit->setText(text);
  else
    files_->selectFile(text);
}

void CSaveDlg::OnTypeChange() {
  format_ = GetSelectedFormat();
  option_->setEnabled(format_ == 64 || format_ == kSaveFormatFits || format_ == kSaveFormatRaw ||
                      iopt_bDlg(format_) != 0);
  // The record starts again from the new format's defaults, so options chosen for the former type
  // are dropped. fits_ and rawLayout_ are separate and survive a change of type.
  std::memcpy(options_.formatOptions, iopt_get_default(format_), sizeof options_.formatOptions);

  const QString first = FirstExtension(selected_).toLower();
  // A type listing everything ("*.*") has no extension to give a name.
  const bool usable = !first.isEmpty() && !first.contains(QLatin1Char('*'));
  QString name = FileNameText();
  // Only the part after the last slash is kept as the name.
  name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  if (!name.isEmpty() && usable) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    // With the type "*.jpg;*.jpeg", "shot.jpeg" stays, "shot.png" becomes "shot.jpg" and "shot"
    // becomes "shot.jpg".
    if (!PatternExtensions(patterns_.value(selected_ - 1)).contains(extension, Qt::CaseInsensitive))
      name = (dot < 0 ? name : name.left(dot)) + QLatin1Char('.') + first;
  }
  SetFileNameText(name);
  // Qt adds this suffix to a name typed without one; an empty suffix adds nothing.
  files_->setDefaultSuffix(usable ? first : QString());
}

void CSaveDlg::OnOption() {
  if (format_ == kSaveFormatFits) {
    // The dialog works on a copy, taken over only when it returns true, so cancelling keeps the
    // former options. The raw branch does the same.
    kestrix::FitsSaveOptions chosen = fits_;
    if (formatDialogs_.fits && formatDialogs_.fits(this, bitsPerSample_, chosen)) fits_ = chosen;
  } else if (format_ == kSaveFormatRaw) {
    RawFileLayout chosen = rawLayout_;
    if (formatDialogs_.raw && formatDialogs_.raw(this, chosen)) rawLayout_ = chosen;
  } else {
    iopt_Dlg(&options_, format_, this, 0);
  }
}

void CSaveDlg::FollowNameExtension(const QString& path) {
  // The format follows a typed extension that names one of the types: a ".png" name
  // with the TIFF type (or a type of many extensions) chosen is written as PNG.
  const QString extension = QFileInfo(path).suffix();
  if (extension.isEmpty()) return;
  for (qsizetype i = 0; i < patterns_.size(); ++i) {
    if (!PatternExtensions(patterns_[i]).contains(extension, Qt::CaseInsensitive)) continue;
    const int filter = int(i) + 1;
    const uint32_t format = FormatOfFilter(filter);
    // A type of unknown format, or of the format already selected, changes nothing, so the user's
    // choice of type and its options stay.
    if (format == 0 || format == FormatOfFilter(selected_)) return;
    selected_ = filter;
    ApplySelectedFilter();
    // Done step by step rather than through OnTypeChange, which would also cut a folder typed in
    // front of the name.
    format_ = format;
    std::memcpy(options_.formatOptions, iopt_get_default(format_), sizeof options_.formatOptions);
    files_->setDefaultSuffix(FirstExtension(selected_).toLower());
    return;
  }
}

bool CSaveDlg::OnFileNameOK(const QString& path) {
  // Comes before the overwrite question and its early return, so the format matches the name even
  // when nothing is asked. An existing folder passes without a question.
  FollowNameExtension(path);
  // Rastio's option record keeps the quality at byte 4, so it says nothing about
  // replacing a file: only the caller's own question or a new name skip ours.
  if (overwritePrompt || !QFileInfo::exists(path) || QFileInfo(path).isDir()) return true;
  // The answer is the result of the accept check: only a yes lets an existing file be chosen.
  return AskYesNoBox(this, xlate_qformat("ids_savedlgreplace", path), MessageIcon::Warning);
}

void CSaveDlg::OnInitDone() {
  initialised_ = true;
  // Option sits in the file dialog's button column, one row below Cancel, as big as
  // the accept button.
  auto* grid = qobject_cast<QGridLayout*>(files_->layout());
  auto* box = files_->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
  if (grid && box && grid->indexOf(box) >= 0) {
    grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
    // A button box in row 1 spanning 2 rows puts Option in row 3, the first row below it.
    grid->addWidget(option_, row + rowSpan, column, Qt::AlignLeft | Qt::AlignTop);
  } else {
    layout()->addWidget(option_);
  }
  // Sets the first format, options and suffix, so the type must have been selected before exec.
  OnTypeChange();
  xlate_dialog(this, "IDD_SAVEDLG");
  if (QWidget* accept = files_->AcceptButton()) option_->setFixedSize(accept->sizeHint());
}

int CSaveDlg::exec() {
  // A second exec skips the set-up, which keeps the options already chosen.
  if (!initialised_) OnInitDone();
  return QDialog::exec();
}
