// The names of report templates: their kind, the completion of a name with its
// kind's extension, the stored setting read as a file of the template folder, and the
// shipped files whose names are written as "@" and hexadecimal UTF-16 (names a
// packaging tool could not carry). Qt Core only, so the fuzz target takes it alone.
#pragma once

#include <QString>

#include <optional>

namespace kestrix {

inline constexpr char kDocumentPattern[] = "*.docx";
inline constexpr char kWorkbookPattern[] = "*.xlsx";

// A path ending in ".xlsx" (any case) is a workbook; every other one a document.
bool IsWorkbookTemplate(const QString& path);

// `name` with the kind's extension unless it already ends in it: "a" -> "a.docx",
// "a." -> "a.docx" (a full stop is not doubled), "a.DOCX" stays.
QString CompleteTemplateName(const QString& name, bool workbook);

// The template file the setting "Settings" "Report" names: only its file-name part
// counts (a report never reads outside the folder); an empty value is `product`; a
// name ending in neither ".docx" nor ".xlsx" becomes a document name.
QString TemplateSettingFileName(const QString& setting, const QString& product);

// The name a shipped file is installed under: its own, or for a name beginning with
// "@" the UTF-16LE text of the hexadecimal pairs before its last full stop, followed
// by that extension. None when such a name has no full stop, an odd or non-hexadecimal
// digit, an odd byte count, or decodes to nothing or to a name no file of the folder
// can have (a separator, a NUL, "." or "..").
std::optional<QString> InstalledTemplateName(const QString& shippedName);
// The "@" name of `name` (the generator of the shipped files writes these).
QString EncodedTemplateName(const QString& name);

}  // namespace kestrix
