/*
 * Fills the lists, fields and spin arrows of the naming controls and checks what the user typed or
 * chose. The Fill functions clear a list before adding entries, so they can be run again. Number
 * input goes through ParseWholeNumber and ReadNumberField, which refuse bad text through
 * RefuseField: the field gets the focus and a message appears. Widgets made here get a Qt parent,
 * which deletes them.
 */
#include "capture/naming_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWidget>

#include <charconv>
#include <cstring>

#include "capture/capture_profile.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/message_box_sink.h"
#include "foundation/profile_store.h"
#include "rastio/rastio.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

QString Key(const char* key) { return xlate_qstring(key); }

}  // namespace

QLabel* StaticLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

void FillNameFormatList(QComboBox* list, int selected) {
  list->clear();
  for (const char* entry : {"yymmddHHMMSS", "yyyymmddHHMMSS", "yy-mm-dd-HH-MM-SS", "yyyy-mm-dd-HH-MM-SS",
                            "yyyymmddHHMMSSsss", "yyyy-mm-dd-HH-MM-SS-sss"})
    list->addItem(QString::fromLatin1(entry));
  list->addItem(Key("ids_nameformatnnnn"));
  // An index outside the list selects nothing here, whereas FillSubFolderList falls back to its
  // first entry.
  list->setCurrentIndex(selected >= 0 && selected < list->count() ? selected : -1);
}

// The same index means different things per edition: 1 is the target in the astronomy list and the
// date in the other. The order of entries must therefore stay as it is wherever indices are kept.
void FillSubFolderList(QComboBox* list, Edition edition, int selected) {
  list->clear();
  const QString date = QStringLiteral("%1(YYYYMMDD)").arg(Key("ids_date"));
  const QString ymd =
      QStringLiteral("%1(YYYY)/%2(MM)/%3(DD)").arg(Key("ids_year"), Key("ids_month"), Key("ids_day"));
  list->addItem(Key("ids_none"));
  if (edition == Edition::kAstronomy) {
    const QString target = Key("ids_target");
    list->addItem(target);
    list->addItem(date);
    list->addItem(ymd);
    list->addItem(QStringLiteral("%1/%2").arg(target, date));
    list->addItem(QStringLiteral("%1/%2(YYYY)/%3(MM)/%4(DD)").arg(target, Key("ids_year"), Key("ids_month"),
                                                               Key("ids_day")));
    list->addItem(QStringLiteral("%1/%2").arg(date, target));
    list->addItem(QStringLiteral("%1/%2").arg(ymd, target));
  } else {
    list->addItem(date);
    list->addItem(ymd);
  }
  // The astronomy list has 8 entries and the other 3, so index 5 is valid in the first and becomes
  // 0 in the second.
  list->setCurrentIndex(selected >= 0 && selected < list->count() ? selected : 0);
}

QStringList ImageFormatEntries(Edition edition, const ProfileStore& profile) {
  QStringList entries;
  // The table ends at its RASTIO_FMT_NONE entry; a null table gives no entries from this loop.
  for (const RASTIO_FMTINFO* f = Rastio_FmtInfo(); f && f->format != RASTIO_FMT_NONE; ++f) {
    // Formats offered for saving stills; in the standard edition only those that keep
    // the capture's metadata.
    if (f->saveRank < 128) continue;
    if (edition == Edition::kStandard && !Rastio_SupportExif(f->format)) continue;
    // The extension stands first because SelectStoredExtension compares the start of an entry's
    // text.
    entries << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(f->extension), QString::fromUtf8(f->displayName));
  }
  if (edition == Edition::kAstronomy)
    entries << QStringLiteral("fit (FITS)");
  else if (profile.GetProfileInt("Auto", "BMP", 0) != 0)
    entries << QStringLiteral("bmp (BMP)");
  return entries;
}

void FillImageFormatList(QComboBox* list, Edition edition, const ProfileStore& profile) {
  list->clear();
  list->addItems(ImageFormatEntries(edition, profile));
}

std::string FileTypeExtension(int code) {
  if (code == kFileTypeFits) return "fit";
  if (code == kFileTypeRaw) return "raw";
  // The two special codes are settled above. Any other code of 0 or below skips the lookup, so it
  // is never cast to a large unsigned value, and gives an empty extension.
  const RASTIO_FMTINFO* info = code > 0 ? Rastio_GetFmtInfo(uint32_t(code)) : nullptr;
  return info && info->extension ? info->extension : "";
}

void FillRawFormatList(QComboBox* list, Edition edition) {
  list->clear();
  if (edition == Edition::kAstronomy) {
    list->addItem(QStringLiteral("fit (FITS)"));
  } else {
    list->addItem(QStringLiteral("dng (DNG)"));
    list->addItem(QStringLiteral("raw (RAW)"));
  }
}

void SelectStoredExtension(QComboBox* list, const std::string& extension) {
  int selected = 0;
  const QString stored = QString::fromStdString(extension);
  // Every text starts with the empty string, so without this test an empty extension would select
  // the last entry instead of the first. The loop does not stop at a match, so the last of several
  // wins.
  if (!stored.isEmpty()) {
    for (int i = 0; i < list->count(); ++i)
      if (list->itemText(i).startsWith(stored, Qt::CaseInsensitive)) selected = i;
  }
  // Without a match the first entry is chosen; an empty list has none to choose.
  list->setCurrentIndex(list->count() > 0 ? selected : -1);
}

CMFCEditBrowseCtrlEx* MakeFolderField(QWidget* parent, int id) {
  auto* field = new CMFCEditBrowseCtrlEx(parent);
  field->setObjectName(QString::number(id));
  field->EnableFolderBrowseButton();
  field->setMaxLength(260);
  return field;
}

void RefuseField(QWidget* page, QWidget* field, const char* key) {
  if (field) field->setFocus();
  ShowMessageBox(page, Key(key), MessageIcon::Information);
}

// Returns true without touching the page when the check passed. Otherwise the message comes from
// the first source available: the check's own text key, the caller's system error box, or the C
// library's text for the error number.
bool AcceptFolderCheck(QWidget* page, QWidget* field, const FolderCheck& check, const SystemErrorBox& system_error) {
  if (check.ok) return true;
  if (field) field->setFocus();
  if (!check.error_key.empty()) {
    ShowMessageBox(page, Key(check.error_key.c_str()), MessageIcon::Warning);
  } else if (system_error) {
    system_error(check.system_error);
  } else {
    ShowMessageBox(page, QString::fromLocal8Bit(std::strerror(check.system_error)), MessageIcon::Warning);
  }
  return false;
}

// Pairs an edit with a spin box reduced to its arrows, and keeps the two in step in both
// directions. The range binds the arrows only, so typed text still needs ReadNumberField.
QSpinBox* AttachSpin(QLineEdit* edit, int id, int minimum, int maximum) {
  auto* spin = new QSpinBox(edit->parentWidget());
  spin->setObjectName(QString::number(id));
  spin->setRange(minimum, maximum);
  spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // Only the arrows show: the number is the edit's.
  QStyleOptionSpinBox option;
  option.initFrom(spin);
  option.rect = QRect(QPoint(0, 0), spin->sizeHint());
  const QRect arrows =
      spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
  // The width runs from the arrows' left edge to the right edge of the hinted box: with a hint of
  // 60 and arrows from 44, it is 17.
  spin->setFixedWidth(option.rect.width() - arrows.left() + 1);
  if (QLineEdit* text = spin->findChild<QLineEdit*>()) text->hide();
  // Focus given to the spin box goes to the edit, where the number is.
  spin->setFocusProxy(edit);
  // The edit is the context object, so the connection ends when either widget is destroyed.
  QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit](int value) {
    if (edit->text().trimmed() != QString::number(value)) edit->setText(QString::number(value));
  });
  QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Text that is empty or half typed, such as a lone minus, leaves the spin box at its last
    // value.
    if (!ok) return;
    // Without the block, a clamped value would overwrite the typing. With a range of 1 to 100,
    // typing 500 sets the spin box to 100 while the edit keeps 500.
    const QSignalBlocker block(spin);
    spin->setValue(value);
  });
  return spin;
}

std::optional<int64_t> ParseWholeNumber(const QString& text) {
  const std::string digits = text.trimmed().toStdString();
  int64_t number = 0;
  const char* end = digits.data() + digits.size();
  // from_chars takes a leading minus but no plus sign or blanks, hence the trimming above; "+5" is
  // refused.
  const auto [stop, error] = std::from_chars(digits.data(), end, number, 10);
  // A stop before the end refuses trailing characters, as in "12a". A number too large for 64 bits
  // is reported as an error, so it counts as invalid and not as out of range.
  if (digits.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

bool ReadNumberField(QWidget* page, QWidget* edit, const QString& text, int minimum, int maximum, int* value) {
  const std::optional<int64_t> parsed = ParseWholeNumber(text);
  if (!parsed) {
    RefuseField(page, edit, "ids_integerinvalid");
    return false;
  }
  const int64_t number = *parsed;
  // The range is compared in 64 bits, before narrowing: 4294967297 cut to 32 bits would be 1 and
  // could pass. `value` is written only after this test, so a refusal leaves it unchanged.
  if (number < minimum || number > maximum) {
    RefuseField(page, edit, "ids_outofrange");
    return false;
  }
  *value = int(number);
  return true;
}

}  // namespace kestrix
