// An office package (.docx, .xlsx) opened for editing: its parts, their relationships
// and content types, read and changed in memory and saved as a new archive in which
// every part left alone is copied exactly as it was stored. Packages are users' files:
// every refusal is an `Error` that says what is wrong, never a crash.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zip/archive_entries.h"

namespace office {

enum class ErrorKind : uint8_t {
  kNone,
  kArchive,        // not a zip archive, or a damaged one
  kMissingPart,    // a part the operation needs is not in the package
  kMissingTarget,  // a relationship that is not there or points at no part
  kXml,            // a part that is not well-formed XML, or lacks what it must hold
  kFile,           // the file cannot be read or written
};

struct Error {
  ErrorKind kind = ErrorKind::kNone;
  QString message;  // English, naming the part or entry
  bool ok() const { return kind == ErrorKind::kNone; }
};

template <class T>
struct Result {
  T value{};
  Error error;
  bool ok() const { return error.ok(); }
};

struct PartRelationship {
  QString id, type, target;
  bool external = false;  // TargetMode="External": a URL, not a part of the package
};

inline constexpr char kImageRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Parses `bytes` keeping everything a rewrite must keep: prefixes and namespace
// declarations as written (no namespace processing), text made of blanks, comments and
// the XML declaration. Refuses document type declarations, entity references and
// nesting deeper than 512.
Error ParseXml(const QByteArray& bytes, QDomDocument& doc, const QString& what = QString());
// The document as UTF-8, without added indentation.
QByteArray SerializeXml(const QDomDocument& doc);
// Writes an element itself and answers true, or answers false to leave it to AppendXml.
using ElementWriter = std::function<bool(const QDomElement&, std::string&)>;
// Appends `node` and everything below it as UTF-8, once, straight into `out`: no text
// stream. `writer`, when given, is asked first for every element: a part whose bulk is
// kept outside its tree (a worksheet's rows, a table's added rows) writes that itself.
void AppendXml(std::string& out, const QDomNode& node, const ElementWriter& writer = {});
// Appends an element's start tag with its attributes; answers where its content begins.
size_t AppendStartTag(std::string& out, const QDomElement& e, const std::string& tag);
// Appends `text` as UTF-8, unescaped.
void AppendUtf8(std::string& out, QStringView text);
// Appends `text` escaped for an attribute value in double quotes, or for element text.
void AppendEscaped(std::string& out, QStringView text, bool attribute);
// Appends ` name="value"`.
void AppendAttribute(std::string& out, QStringView name, QStringView value);
// Ends a start tag; answers where the element's content begins.
size_t OpenContent(std::string& out);
// Closes the element whose content began at `open`: "/>" when it has none.
void CloseElement(std::string& out, size_t open, std::string_view tag);
// `text` with the characters XML 1.0 cannot carry replaced by U+FFFD.
QString XmlSafe(const QString& text);
// The part of an element's tag name after its prefix.
QString LocalName(const QDomElement& element);

class Package {
 public:
  Package() = default;  // an empty package; use FromBytes or FromFile

  // Reads every entry and the content types; a zip archive without
  // "[Content_Types].xml" is not a package.
  static Result<Package> FromBytes(const QByteArray& bytes);
  static Result<Package> FromFile(const QString& path);

  // Part names are the archive's entry names ("word/document.xml"); a leading "/" is
  // accepted and ignored everywhere.
  QStringList PartNames() const;  // in archive order, folder entries left out
  bool HasPart(const QString& name) const;
  Result<QByteArray> ReadPart(const QString& name) const;
  Result<QDomDocument> ReadXml(const QString& name) const;
  // Replaces a part or adds it at the end.
  void WritePart(const QString& name, const QByteArray& bytes);
  // The same, taking the bytes over: a written part of megabytes is not copied again.
  void WritePartBytes(const QString& name, std::string bytes);
  void WriteXml(const QString& name, const QDomDocument& doc);
  // Removes a part and its relationships part; false when there was none.
  bool RemovePart(const QString& name);

  // Relationships of a part; "" is the package itself ("_rels/.rels"). A part without a
  // relationships part has none.
  Result<std::vector<PartRelationship>> Relationships(const QString& source) const;
  // The part an internal relationship points at: kMissingTarget for an unknown id, an
  // external target or a part the package does not hold.
  Result<QString> TargetPart(const QString& source, const QString& id) const;
  // Adds a relationship (an internal target relative to the source's folder) and
  // answers its new id.
  Result<QString> AddRelationship(const QString& source, const QString& type, const QString& target);
  Error RemoveRelationship(const QString& source, const QString& id);

  // The part's content type: its override, else the default of its extension, else "".
  QString ContentType(const QString& part) const;
  Error AddDefaultContentType(const QString& extension, const QString& type);
  Error AddOverrideContentType(const QString& part, const QString& type);

  // Adds `png` as a new part in the media folder beside the source's folder tree
  // ("word/media/image3.png" for "word/document.xml"), with its content type and an
  // image relationship from `source`; answers the relationship's id.
  Result<QString> AddImage(const QString& source, const QByteArray& png);
  // Removes the part (with its relationships part and its content type override) when
  // no relationship of any other part points at it any longer; answers whether it did.
  Result<bool> RemovePartIfUnreferenced(const QString& part);

  // What a reader needs of a package: every XML part parses, every part has a content
  // type and every internal relationship target exists.
  Error Check() const;

  Result<QByteArray> Save() const;
  // Saves through a temporary file renamed over `path`, so a failure leaves the old file.
  Error SaveAs(const QString& path) const;

  // The part a relationship target of `source` names, "" when it leaves the package.
  static QString ResolveTarget(const QString& source, const QString& target);
  // The target that names `part` from `source`.
  static QString RelativeTarget(const QString& source, const QString& part);
  // "word/_rels/document.xml.rels" for "word/document.xml", "_rels/.rels" for "".
  static QString RelationshipsPartOf(const QString& source);

 private:
  struct Part {
    QString name;
    int original = -1;  // index into originals_ while untouched
    std::string data;   // the contents once written, as the archive takes them
    bool folder = false;  // a folder entry of the archive: kept, never a part
  };
  const Part* Find(const QString& name) const;
  Result<QDomDocument> ReadRelationships(const QString& source) const;

  std::vector<zip::StoredEntry> originals_;
  std::vector<Part> parts_;
};

// `image` as PNG bytes, the form pictures are added in; empty when it cannot be encoded.
QByteArray PngBytes(const QImage& image);
// PngBytes of each image of `images`, in their order. They are encoded side by side on
// up to as many threads as the machine has cores, since encoding is most of a report's
// time; the call returns when all are done.
std::vector<QByteArray> PngBytesOfEach(const std::vector<QImage>& images);
// The PNG bytes of every image that `assigned` (AssignPictures) gives a placeholder and
// that is not null, each encoded once, by image index.
std::map<size_t, QByteArray> EncodeAssigned(const std::vector<QImage>& images,
                                            const std::vector<std::optional<size_t>>& assigned);

}  // namespace office
