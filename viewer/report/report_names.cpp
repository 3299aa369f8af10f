/*
 * Works on template names as text alone, without touching the disk. TemplateSettingFileName builds
 * on CompleteTemplateName, while InstalledTemplateName reads what EncodedTemplateName writes, so
 * their byte order and digit layout must change together.
 */
#include "report/report_names.h"

#include <QByteArray>

namespace kestrix {

namespace {

const QString kDocx = QStringLiteral(".docx");
const QString kXlsx = QStringLiteral(".xlsx");

bool EndsWith(const QString& text, const QString& suffix) { return text.endsWith(suffix, Qt::CaseInsensitive); }

// Gives 0 to 15, or -1 for other characters, digits of other scripts included.
int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

bool IsWorkbookTemplate(const QString& path) { return EndsWith(path, kXlsx); }

QString CompleteTemplateName(const QString& name, bool workbook) {
  const QString& extension = workbook ? kXlsx : kDocx;
  if (EndsWith(name, extension)) return name;
  // `mid(1)` drops the extension's own full stop. Another extension is kept: "a.b" becomes
  // "a.b.docx".
  return name.endsWith(QLatin1Char('.')) ? name + extension.mid(1) : name + extension;
}

QString TemplateSettingFileName(const QString& setting, const QString& product) {
  // Stored values may come from another system's profile: both separators end a folder.
  const qsizetype cut = std::max(setting.lastIndexOf(QLatin1Char('/')), setting.lastIndexOf(QLatin1Char('\\')));
  // Without a separator `cut` is -1 and the whole text stays; "sub/" leaves nothing and falls to
  // `product`.
  QString name = setting.mid(cut + 1);
  if (name.isEmpty()) name = product;
  if (EndsWith(name, kDocx) || EndsWith(name, kXlsx)) return name;
  return CompleteTemplateName(name, false);
}

std::optional<QString> InstalledTemplateName(const QString& shippedName) {
  if (!shippedName.startsWith(QLatin1Char('@'))) return shippedName;
  const qsizetype dot = shippedName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return std::nullopt;
  // The "@" is not counted: in "@4d00e400.docx" the full stop is at 9, giving 8 digits or two code
  // units.
  const qsizetype digits = dot - 1;
  if (digits % 4 != 0) return std::nullopt;  // whole UTF-16 code units only
  QByteArray bytes;
  bytes.reserve(digits / 2);
  for (qsizetype i = 1; i < dot; i += 2) {
    const int high = HexDigit(shippedName[i]), low = HexDigit(shippedName[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.append(char(high << 4 | low));
  }
  QString name(bytes.size() / 2, Qt::Uninitialized);
  // Low byte first: 4d 00 gives U+004D. The casts keep a signed char from filling the high byte
  // with sign bits.
  for (qsizetype i = 0; i < name.size(); ++i)
    name[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
  // A decoded separator or NUL would name another folder or no file at all, and so
  // would a whole name of full stops only ("." and "..").
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QChar(0))) return std::nullopt;
  // Checked again once joined: "@2e00." decodes to "." and only becomes ".." here.
  const QString installed = name + shippedName.mid(dot);
  if (installed == QLatin1String(".") || installed == QLatin1String("..")) return std::nullopt;
  return installed;
}

QString EncodedTemplateName(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString base = dot < 0 ? name : name.left(dot);
  QString out = QStringLiteral("@");
  // Each code unit is padded to four digits, low byte first: U+00E4 becomes "e400".
  for (const QChar c : base) out += QStringLiteral("%1%2").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0'))
                                         .arg(c.unicode() >> 8, 2, 16, QLatin1Char('0'));
  return out + (dot < 0 ? QString() : name.mid(dot));
}

}  // namespace kestrix
