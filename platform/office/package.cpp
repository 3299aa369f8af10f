/*
 * Opens an office file as a zip archive, hands out its parts as bytes or XML trees, changes them
 * and writes the archive again. An untouched part is an index into the entries read at the start,
 * while a written one holds its own bytes, and saving tells the two apart. XML comes in through
 * `ParseXml` and goes out through `AppendXml`, both of which treat prefixed names as plain text.
 * Relationships and content types are XML parts themselves: lookups parse them afresh and changes
 * are written back at once, so no second copy has to be kept in step.
 */
#include "office/package.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "office/png_writer.h"
#include "zip/archive_writer.h"

namespace office {
namespace {

constexpr char kContentTypes[] = "[Content_Types].xml";
constexpr char kRelationshipsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
// Bounds the nesting `ParseXml` accepts: 512 open elements pass and the 513th is refused.
// `AppendXml` recurses once per level, so this also limits its stack use for parsed documents.
constexpr int kMaxDepth = 512;

// Takes off one leading slash, so "/word/document.xml" and "word/document.xml" become the same
// key. Parts are stored and looked up in this form.
QString Normal(const QString& name) { return name.startsWith(u'/') ? name.mid(1) : name; }

Error Fail(ErrorKind kind, const QString& message) { return Error{kind, message}; }

// The value is a default-made `T`, so `T` needs a default constructor and callers must test the
// error before they use the value.
template <class T>
Result<T> FailWith(ErrorKind kind, const QString& message) {
  return Result<T>{T{}, Error{kind, message}};
}

QString Quoted(const QString& name) { return u'"' + name + u'"'; }

// Children of `parent` that are elements with the local name `name`.
std::vector<QDomElement> Children(const QDomElement& parent, const QString& name) {
  std::vector<QDomElement> out;
  // The matches are collected before the caller sees them, so a caller may remove elements from
  // the tree while it walks the list. Deeper descendants are not searched.
  for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    if (LocalName(e) == name) out.push_back(e);
  return out;
}

// A child element for `parent` with the parent's prefix.
QDomElement NewChild(QDomDocument& doc, const QDomElement& parent, const QString& local) {
  const QString tag = parent.tagName();
  const qsizetype colon = tag.indexOf(u':');
  // With the parent "x:Types" the colon is at 1, `left(2)` gives "x:" and the child becomes
  // "x:Default". Without a prefix the plain name falls under the parent's default namespace.
  return doc.createElement(colon < 0 ? local : tag.left(colon + 1) + local);
}

bool IsXmlName(const QString& name) { return name.endsWith(u".xml") || name.endsWith(u".rels"); }

// The source part of a relationships part, "" for the package's; none for other parts.
std::optional<QString> SourceOfRelationships(const QString& rels) {
  if (!rels.endsWith(u".rels")) return std::nullopt;
  const qsizetype slash = rels.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QString() : rels.left(slash);  // ".../_rels"
  if (folder != u"_rels" && !folder.endsWith(u"/_rels")) return std::nullopt;
  // For "_rels/.rels" the file name is ".rels", which loses its 5 characters and leaves "", and
  // the folder "_rels" shrinks to "" as well: the source is the package itself.
  const QString file = rels.mid(slash + 1).chopped(5);
  return folder.chopped(5) + file;  // "word/_rels" -> "word/" + "document.xml"
}

}  // namespace

// The parser keeps the prefix in the tag, so names are compared by what follows the colon. Without
// a colon `indexOf` gives -1 and `mid(0)` is the whole tag.
QString LocalName(const QDomElement& element) {
  const QString tag = element.tagName();
  return tag.mid(tag.indexOf(u':') + 1);
}

// XML 1.0 allows tab, line feed, carriage return and everything from U+0020 except
// lone surrogates and U+FFFE/U+FFFF.
QString XmlSafe(const QString& text) {
  // Most texts are safe as they stand, and are answered without a copy.
  const auto unsafe = std::find_if(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || c.isSurrogate() || u >= 0xFFFE;
  });
  if (unsafe == text.end()) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += c;
      out += text[++i];
      continue;
    }
    const char16_t u = c.unicode();
    const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && !c.isSurrogate() && u < 0xFFFE);
    out += allowed ? c : QChar(0xFFFD);
  }
  return out;
}

Error ParseXml(const QByteArray& bytes, QDomDocument& doc, const QString& what) {
  const QString part = what.isEmpty() ? QStringLiteral("the XML") : QStringLiteral("the part ") + Quoted(what);
  QXmlStreamReader reader(bytes);
  // Without namespace processing, prefixes and xmlns declarations come through as plain names and
  // attributes, so the writer can put them back as they were read.
  reader.setNamespaceProcessing(false);
  doc = QDomDocument();
  // Null while at the document's level: a new document has no node to hold until its
  // first node is made.
  QDomNode current;
  const auto append = [&](const QDomNode& node) { (current.isNull() ? QDomNode(doc) : current).appendChild(node); };
  int depth = 0;
  const auto refuse = [&](const QString& why) {
    // What was built so far is dropped, so a refused part leaves an empty document and not half a
    // tree.
    doc = QDomDocument();
    return Fail(ErrorKind::kXml, QStringLiteral("%1 is not usable XML (line %2, column %3): %4")
                                     .arg(part)
                                     .arg(reader.lineNumber())
                                     .arg(reader.columnNumber())
                                     .arg(why));
  };
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartDocument:
        if (!reader.documentVersion().isEmpty()) {
          // The declaration is kept as a processing instruction, which `AppendXml` writes like the
          // others. The encoding is given as UTF-8 whatever the source had, because that is what
          // the writer produces.
          QString declaration = QStringLiteral("version=\"%1\" encoding=\"UTF-8\"").arg(reader.documentVersion());
          if (reader.isStandaloneDocument()) declaration += QStringLiteral(" standalone=\"yes\"");
          append(doc.createProcessingInstruction(QStringLiteral("xml"), declaration));
        }
        break;
      case QXmlStreamReader::DTD:
        return refuse(QStringLiteral("it has a document type declaration, which packages never use"));
      case QXmlStreamReader::EntityReference:
        return refuse(QStringLiteral("it refers to the undeclared entity ") + reader.name().toString());
      case QXmlStreamReader::StartElement: {
        if (++depth > kMaxDepth) return refuse(QStringLiteral("its elements are nested too deeply"));
        // The reader lets U+0000 through in names, which XML never allows and which the
        // fills' serialisers take as their own markers.
        const auto null_in = [](QStringView text) { return text.contains(QChar(0)); };
        if (null_in(reader.qualifiedName())) return refuse(QStringLiteral("an element name holds a null character"));
        QDomElement e = doc.createElement(reader.qualifiedName().toString());
        for (const QXmlStreamAttribute& a : reader.attributes()) {
          if (null_in(a.qualifiedName()) || null_in(a.value()))
            return refuse(QStringLiteral("an attribute holds a null character"));
          e.setAttribute(a.qualifiedName().toString(), a.value().toString());
        }
        append(e);
        // The new element is the parent of what follows until its end tag moves `current` back up.
        // An empty element gets both events too, so the depth stays balanced.
        current = e;
        break;
      }
      case QXmlStreamReader::EndElement:
        --depth;
        // After the root's end tag the parent is the document node, so comments and instructions
        // behind the root are appended at the top level.
        current = current.parentNode();
        break;
      case QXmlStreamReader::Characters:
        if (reader.text().contains(QChar(0))) return refuse(QStringLiteral("its text holds a null character"));
        // Text outside the root can only be white space, for which the document node has no place.
        // It is dropped, so line breaks around the root are not written back.
        if (current.isElement()) {
          append(reader.isCDATA() ? QDomNode(doc.createCDATASection(reader.text().toString()))
                                  : QDomNode(doc.createTextNode(reader.text().toString())));
        }
        break;
      case QXmlStreamReader::Comment:
        append(doc.createComment(reader.text().toString()));
        break;
      case QXmlStreamReader::ProcessingInstruction:
        append(doc.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                               reader.processingInstructionData().toString()));
        break;
      // The end of the document and a reader error both come here. Either one makes `atEnd()`
      // true, and the error is answered after the loop.
      default:
        break;
    }
  }
  if (reader.hasError()) return refuse(reader.errorString());
  if (doc.documentElement().isNull()) return refuse(QStringLiteral("it has no element"));
  return {};
}

// Each branch writes the leading bytes of a code point and the last line of the loop its final
// byte: U+20AC takes the middle branch for E2 and 82, then gets AC. Both halves of a surrogate
// pair must lie in the same view, or each is replaced on its own.
void AppendUtf8(std::string& out, QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    if (c < 0x80) {
      out += char(c);
      continue;
    }
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
    else if (QChar::isSurrogate(c))
      c = 0xFFFD;  // a lone half has no UTF-8 form
    if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
    }
    out += char(0x80 | (c & 0x3F));
  }
}

// Copies in runs: `from` marks the first unit not yet written, and a run is flushed when a
// character needs an escape. For "a&b" it writes "a", then the escape, then "b". Runs are cut only
// at ASCII characters, so a surrogate pair is not split between two calls.
void AppendEscaped(std::string& out, QStringView text, bool attribute) {
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const char* escaped = nullptr;
    switch (c) {
      case u'&': escaped = "&amp;"; break;
      case u'<': escaped = "&lt;"; break;
      // In text only "]]>" needs its '>' escaped; in a value every '>' is, as the
      // line ends and tabs are, which a reader would otherwise fold into spaces.
      case u'>': escaped = attribute || (i >= 2 && text[i - 1] == u']' && text[i - 2] == u']') ? "&gt;" : nullptr; break;
      case u'"': escaped = attribute ? "&quot;" : nullptr; break;
      case u'\n': escaped = attribute ? "&#xa;" : nullptr; break;
      // A reader turns a bare carriage return into a line feed, so it is escaped in text as well
      // as in values.
      case u'\r': escaped = "&#xd;"; break;
      case u'\t': escaped = attribute ? "&#x9;" : nullptr; break;
      default: break;
    }
    if (!escaped) continue;
    AppendUtf8(out, text.mid(from, i - from));
    out += escaped;
    from = i + 1;
  }
  AppendUtf8(out, text.mid(from));
}

void AppendAttribute(std::string& out, QStringView name, QStringView value) {
  out += ' ';
  AppendUtf8(out, name);
  out += "=\"";
  AppendEscaped(out, value, true);
  out += '"';
}

// The returned size is the mark `CloseElement` compares with, so content must be appended after
// this call and nothing may shorten `out` in between.
size_t OpenContent(std::string& out) {
  out += '>';
  return out.size();
}

void CloseElement(std::string& out, size_t open, std::string_view tag) {
  if (out.size() == open) {
    // Nothing was added since the start tag, so the last byte is its closing bracket. Turning that
    // into a slash and adding a new bracket gives the short form of an empty element.
    out.back() = '/';
    out += '>';
  } else {
    out += "</";
    out += tag;
    out += '>';
  }
}

size_t AppendStartTag(std::string& out, const QDomElement& e, const std::string& tag) {
  out += '<';
  out += tag;
  // The attribute map promises no order, so attributes may come out in another order than they
  // were read in. XML gives that order no meaning.
  const QDomNamedNodeMap attributes = e.attributes();
  for (int i = 0; i < attributes.count(); ++i) {
    const QDomNode a = attributes.item(i);
    AppendAttribute(out, a.nodeName(), a.nodeValue());
  }
  return OpenContent(out);
}

void AppendXml(std::string& out, const QDomNode& node, const ElementWriter& writer) {
  switch (node.nodeType()) {
    case QDomNode::DocumentNode:
    case QDomNode::DocumentFragmentNode:
      for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) AppendXml(out, child, writer);
      return;
    case QDomNode::ElementNode: {
      const QDomElement e = node.toElement();
      // A writer that answers true stands for the whole element, children included. On false the
      // element is written here and the writer is asked again for the elements below it, so it
      // must not have added anything to `out`.
      if (writer && writer(e, out)) return;
      const std::string tag = e.tagName().toStdString();
      const size_t open = AppendStartTag(out, e, tag);
      for (QDomNode child = e.firstChild(); !child.isNull(); child = child.nextSibling()) AppendXml(out, child, writer);
      CloseElement(out, open, tag);
      return;
    }
    case QDomNode::TextNode:
      AppendEscaped(out, node.nodeValue(), false);
      return;
    case QDomNode::CDATASectionNode:
      out += "<![CDATA[";
      // A CDATA section cannot hold its own end mark, so the mark is split over two sections: the
      // first ends after the two brackets and the next begins with the '>'.
      AppendUtf8(out, node.nodeValue().replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>")));
      out += "]]>";
      return;
    case QDomNode::CommentNode:
      out += "<!--";
      AppendUtf8(out, node.nodeValue());
      out += "-->";
      return;
    case QDomNode::ProcessingInstructionNode: {
      const QDomProcessingInstruction pi = node.toProcessingInstruction();
      out += "<?";
      AppendUtf8(out, pi.target());
      if (const QString data = pi.data(); !data.isEmpty()) {
        out += ' ';
        AppendUtf8(out, data);
      }
      out += "?>";
      return;
    }
    default:
      return;  // entities and document types never get into a parsed part
  }
}

// Adds no XML declaration of its own: one appears only if the tree holds it as an instruction, as
// `ParseXml` leaves it for a source that had one.
QByteArray SerializeXml(const QDomDocument& doc) {
  std::string out;
  AppendXml(out, doc);
  return QByteArray(out.data(), qsizetype(out.size()));
}

Result<Package> Package::FromBytes(const QByteArray& bytes) {
  Package package;
  const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  if (const std::string error = zip::ReadAllEntries(view, package.originals_); !error.empty())
    return FailWith<Package>(ErrorKind::kArchive, QStringLiteral("The package is damaged: ") + QString::fromStdString(error));
  package.parts_.reserve(package.originals_.size());
  // Parts keep the archive's order and refer to their entry by index, not by pointer, so a copied
  // package reads from its own entries.
  for (size_t i = 0; i < package.originals_.size(); ++i) {
    // An archive name with a leading '/' names the same part as one without; kept as
    // written it could be listed but never found again.
    const QString name = Normal(QString::fromStdString(package.originals_[i].name));
    package.parts_.push_back(Part{name, int(i), {}, name.endsWith(u'/')});
  }
  if (!package.HasPart(QString::fromLatin1(kContentTypes)))
    return FailWith<Package>(ErrorKind::kMissingPart, QStringLiteral("The file is not an office package: it has no \"%1\"")
                                                          .arg(QString::fromLatin1(kContentTypes)));
  const Result<QDomDocument> types = package.ReadXml(QString::fromLatin1(kContentTypes));
  if (!types.ok()) return FailWith<Package>(types.error.kind, types.error.message);
  return Result<Package>{std::move(package), {}};
}

Result<Package> Package::FromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return FailWith<Package>(ErrorKind::kFile, QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  // `readAll` gives what it got even when reading fails partway, so the error is asked for
  // separately; otherwise a file cut short would go on to the archive reader.
  if (file.error() != QFileDevice::NoError)
    return FailWith<Package>(ErrorKind::kFile, QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
  return FromBytes(bytes);
}

const Package::Part* Package::Find(const QString& name) const {
  const QString n = Normal(name);
  for (const Part& p : parts_)
    if (p.name == n && !p.folder) return &p;
  return nullptr;
}

QStringList Package::PartNames() const {
  QStringList out;
  for (const Part& p : parts_)
    if (!p.folder) out << p.name;
  return out;
}

bool Package::HasPart(const QString& name) const { return Find(name) != nullptr; }

Result<QByteArray> Package::ReadPart(const QString& name) const {
  const Part* p = Find(name);
  if (p == nullptr)
    return FailWith<QByteArray>(ErrorKind::kMissingPart, QStringLiteral("The package has no part ") + Quoted(Normal(name)));
  // A negative `original` means the part was written since opening and holds its own bytes;
  // otherwise they still lie in the archive's entry. The result is a copy, so later writes do not
  // touch it.
  const std::string& data = p->original < 0 ? p->data : originals_[size_t(p->original)].data;
  return {QByteArray(data.data(), qsizetype(data.size())), {}};
}

Result<QDomDocument> Package::ReadXml(const QString& name) const {
  const Result<QByteArray> bytes = ReadPart(name);
  if (!bytes.ok()) return FailWith<QDomDocument>(bytes.error.kind, bytes.error.message);
  Result<QDomDocument> out;
  out.error = ParseXml(bytes.value, out.value, Normal(name));
  return out;
}

void Package::WritePart(const QString& name, const QByteArray& bytes) { WritePartBytes(name, bytes.toStdString()); }

void Package::WritePartBytes(const QString& name, std::string bytes) {
  const QString n = Normal(name);
  for (Part& p : parts_) {
    if (p.name == n && !p.folder) {
      // The old entry stays in `originals_` though this part no longer uses it: taking it out
      // would shift the indexes the other parts hold. The part keeps its place in the order.
      p.original = -1;
      p.data = std::move(bytes);
      return;
    }
  }
  parts_.push_back(Part{n, -1, std::move(bytes)});
}

void Package::WriteXml(const QString& name, const QDomDocument& doc) { WritePart(name, SerializeXml(doc)); }

// Takes the part's own relationships with it, which `Check` would otherwise report as belonging to
// no part. Relationships of other parts that point here stay, and so do content type entries. The
// answer is also true when only the relationships part was there.
bool Package::RemovePart(const QString& name) {
  const QString n = Normal(name);
  const QString rels = RelationshipsPartOf(n);
  const auto before = parts_.size();
  std::erase_if(parts_, [&](const Part& p) { return !p.folder && (p.name == n || p.name == rels); });
  return parts_.size() != before;
}

// "word/document.xml" gives "word/_rels/document.xml.rels". For the package, whose source is "",
// the slash is at -1 and both halves are empty, which gives "_rels/.rels". `SourceOfRelationships`
// goes the other way.
QString Package::RelationshipsPartOf(const QString& source) {
  const QString s = Normal(source);
  const qsizetype slash = s.lastIndexOf(u'/');
  return s.left(slash + 1) + QStringLiteral("_rels/") + s.mid(slash + 1) + QStringLiteral(".rels");
}

// Answers a part name without a leading slash, or "" for a target that is empty, contains "://" or
// climbs above the root. From "word/document.xml" the target "../media/image1.png" starts with the
// segment "word", drops it at the two dots and becomes "media/image1.png".
QString Package::ResolveTarget(const QString& source, const QString& target) {
  const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
  if (decoded.isEmpty() || decoded.contains(QStringLiteral("://"))) return {};
  QStringList segments;
  if (!decoded.startsWith(u'/')) {
    const QString s = Normal(source);
    segments = s.left(s.lastIndexOf(u'/') + 1).split(u'/', Qt::SkipEmptyParts);
  }
  for (const QString& segment : decoded.split(u'/', Qt::SkipEmptyParts)) {
    if (segment == u".") continue;
    if (segment == u"..") {
      if (segments.isEmpty()) return {};
      segments.removeLast();
      continue;
    }
    segments << segment;
  }
  return segments.join(u'/');
}

QString Package::RelativeTarget(const QString& source, const QString& part) {
  const QString s = Normal(source);
  const QStringList from = s.left(s.lastIndexOf(u'/') + 1).split(u'/', Qt::SkipEmptyParts);
  const QStringList to = Normal(part).split(u'/', Qt::SkipEmptyParts);
  // The count stops before the last segment of `to`, so the file name is always in the answer.
  // From "word/document.xml" to "word/media/image1.png" one folder is shared, which gives
  // "media/image1.png"; from "xl/charts/chart1.xml" to "xl/media/image1.png" one folder is
  // climbed, which gives "../media/image1.png".
  qsizetype common = 0;
  while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
  QStringList out;
  for (qsizetype i = common; i < from.size(); ++i) out << QStringLiteral("..");
  for (qsizetype i = common; i < to.size(); ++i) out << to[i];
  return out.join(u'/');
}

Result<QDomDocument> Package::ReadRelationships(const QString& source) const {
  const QString rels = RelationshipsPartOf(source);
  // Having no relationships part is normal for a source without relationships, so it reads as an
  // empty list and not as an error. The new document is not stored until a caller writes it.
  if (!HasPart(rels)) {
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"")));
    QDomElement root = doc.createElement(QStringLiteral("Relationships"));
    root.setAttribute(QStringLiteral("xmlns"), QString::fromLatin1(kRelationshipsNs));
    doc.appendChild(root);
    return {doc, {}};
  }
  Result<QDomDocument> doc = ReadXml(rels);
  if (doc.ok() && LocalName(doc.value.documentElement()) != u"Relationships")
    doc.error = Fail(ErrorKind::kXml, QStringLiteral("The part %1 holds no relationships").arg(Quoted(rels)));
  return doc;
}

Result<std::vector<PartRelationship>> Package::Relationships(const QString& source) const {
  const Result<QDomDocument> doc = ReadRelationships(source);
  if (!doc.ok()) return FailWith<std::vector<PartRelationship>>(doc.error.kind, doc.error.message);
  Result<std::vector<PartRelationship>> out;
  for (const QDomElement& e : Children(doc.value.documentElement(), QStringLiteral("Relationship"))) {
    out.value.push_back(PartRelationship{e.attribute(QStringLiteral("Id")), e.attribute(QStringLiteral("Type")),
                                     e.attribute(QStringLiteral("Target")),
                                     e.attribute(QStringLiteral("TargetMode")) == u"External"});
  }
  return out;
}

Result<QString> Package::TargetPart(const QString& source, const QString& id) const {
  const Result<std::vector<PartRelationship>> all = Relationships(source);
  if (!all.ok()) return FailWith<QString>(all.error.kind, all.error.message);
  const QString from = source.isEmpty() ? QStringLiteral("the package") : Quoted(Normal(source));
  for (const PartRelationship& r : all.value) {
    if (r.id != id) continue;
    // An external target lies outside the package, so it gets the empty name and ends in the
    // missing-target error even though the id was found.
    const QString part = r.external ? QString() : ResolveTarget(source, r.target);
    if (part.isEmpty() || !HasPart(part))
      return FailWith<QString>(ErrorKind::kMissingTarget,
                               QStringLiteral("The relationship %1 of %2 points at %3, which the package does not hold")
                                   .arg(Quoted(id), from, Quoted(r.target)));
    return {part, {}};
  }
  return FailWith<QString>(ErrorKind::kMissingTarget, QStringLiteral("%1 has no relationship %2").arg(from, Quoted(id)));
}

Result<QString> Package::AddRelationship(const QString& source, const QString& type, const QString& target) {
  Result<QDomDocument> doc = ReadRelationships(source);
  if (!doc.ok()) return FailWith<QString>(doc.error.kind, doc.error.message);
  QDomElement root = doc.value.documentElement();
  QStringList ids;
  for (const QDomElement& e : Children(root, QStringLiteral("Relationship"))) ids << e.attribute(QStringLiteral("Id"));
  // Starts one past the count of ids and goes up until the id is free: with "rId1" and "rId3" it
  // starts at 3, finds that taken and settles on "rId4".
  int n = ids.size() + 1;
  while (ids.contains(QStringLiteral("rId%1").arg(n))) ++n;
  const QString id = QStringLiteral("rId%1").arg(n);
  QDomElement e = NewChild(doc.value, root, QStringLiteral("Relationship"));
  e.setAttribute(QStringLiteral("Id"), id);
  e.setAttribute(QStringLiteral("Type"), type);
  e.setAttribute(QStringLiteral("Target"), target);
  root.appendChild(e);
  WriteXml(RelationshipsPartOf(source), doc.value);
  return {id, {}};
}

Error Package::RemoveRelationship(const QString& source, const QString& id) {
  Result<QDomDocument> doc = ReadRelationships(source);
  if (!doc.ok()) return doc.error;
  QDomElement root = doc.value.documentElement();
  for (QDomElement& e : Children(root, QStringLiteral("Relationship"))) {
    if (e.attribute(QStringLiteral("Id")) != id) continue;
    // Stops at the first match and leaves the target part in place. `RemovePartIfUnreferenced`
    // counts this relationship as a reference until it is gone, so it has to be called afterwards.
    root.removeChild(e);
    WriteXml(RelationshipsPartOf(source), doc.value);
    return {};
  }
  return Fail(ErrorKind::kMissingTarget, QStringLiteral("%1 has no relationship %2")
                                             .arg(source.isEmpty() ? QStringLiteral("the package") : Quoted(Normal(source)),
                                                  Quoted(id)));
}

// An override for the exact part wins over the default for its extension. The answer is "" both
// when nothing fits and when the content types cannot be read.
QString Package::ContentType(const QString& part) const {
  const Result<QDomDocument> doc = ReadXml(QString::fromLatin1(kContentTypes));
  if (!doc.ok()) return {};
  const QString name = u'/' + Normal(part);
  const QDomElement root = doc.value.documentElement();
  for (const QDomElement& e : Children(root, QStringLiteral("Override")))
    if (e.attribute(QStringLiteral("PartName")).compare(name, Qt::CaseInsensitive) == 0)
      return e.attribute(QStringLiteral("ContentType"));
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot in a folder name starts no extension: in "/a.b/c" the dot is at 2 and the last slash at
  // 4, so the part has none.
  if (dot < 0 || dot < name.lastIndexOf(u'/')) return {};
  const QString extension = name.mid(dot + 1);
  for (const QDomElement& e : Children(root, QStringLiteral("Default")))
    if (e.attribute(QStringLiteral("Extension")).compare(extension, Qt::CaseInsensitive) == 0)
      return e.attribute(QStringLiteral("ContentType"));
  return {};
}

namespace {

// Adds an entry to the content types, or changes the one with the same key.
Error SetContentType(Package& package, const QString& element, const QString& keyName, const QString& key,
                     const QString& type) {
  Result<QDomDocument> doc = package.ReadXml(QString::fromLatin1(kContentTypes));
  if (!doc.ok()) return doc.error;
  QDomElement root = doc.value.documentElement();
  if (LocalName(root) != u"Types")
    return Fail(ErrorKind::kXml, QStringLiteral("The part \"%1\" lists no content types").arg(QString::fromLatin1(kContentTypes)));
  QDomElement entry;
  for (const QDomElement& e : Children(root, element))
    if (e.attribute(keyName).compare(key, Qt::CaseInsensitive) == 0) entry = e;
  if (entry.isNull()) {
    entry = NewChild(doc.value, root, element);
    entry.setAttribute(keyName, key);
    root.appendChild(entry);
  }
  // `entry` is a handle to the node in the tree, so this changes `doc` for a new entry and for a
  // found one alike.
  entry.setAttribute(QStringLiteral("ContentType"), type);
  package.WriteXml(QString::fromLatin1(kContentTypes), doc.value);
  return {};
}

}  // namespace

Error Package::AddDefaultContentType(const QString& extension, const QString& type) {
  return SetContentType(*this, QStringLiteral("Default"), QStringLiteral("Extension"), extension, type);
}

// PartName holds the absolute form, so the slash that `Normal` takes off is put back, as
// `ContentType` does when it looks the part up.
Error Package::AddOverrideContentType(const QString& part, const QString& type) {
  return SetContentType(*this, QStringLiteral("Override"), QStringLiteral("PartName"), u'/' + Normal(part), type);
}

Result<QString> Package::AddImage(const QString& source, const QByteArray& png) {
  const QString s = Normal(source);
  // The first slash counts, not the last, so images of parts below one top folder share its media
  // folder: "word/charts/chart1.xml" gives "word/media/image" as the stem.
  const qsizetype slash = s.indexOf(u'/');
  const QString media = (slash < 0 ? QString() : s.left(slash + 1)) + QStringLiteral("media/image");
  int n = 1;
  // Case is ignored as in the content type lookup, where "image1.PNG" and "image1.png" would share
  // one override.
  const auto taken = [&](int k) {
    const QString name = media + QString::number(k) + QStringLiteral(".png");
    for (const Part& p : parts_)
      if (p.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  while (taken(n)) ++n;
  const QString part = media + QString::number(n) + QStringLiteral(".png");
  const QString png_type = QStringLiteral("image/png");
  if (ContentType(part) != png_type) {
    // A package whose png default says otherwise gets an override for this part.
    const bool has_default = !ContentType(QStringLiteral("any.png")).isEmpty();
    const Error typed = has_default ? AddOverrideContentType(part, png_type)
                                    : AddDefaultContentType(QStringLiteral("png"), png_type);
    if (!typed.ok()) return FailWith<QString>(typed.kind, typed.message);
  }
  // Written only once its type is settled, so a failure with the content types does not leave a
  // part without a type behind.
  WritePart(part, png);
  return AddRelationship(s, QString::fromLatin1(kImageRelationship), RelativeTarget(s, part));
}

Result<bool> Package::RemovePartIfUnreferenced(const QString& part) {
  const QString n = Normal(part);
  if (!HasPart(n)) return FailWith<bool>(ErrorKind::kMissingPart, QStringLiteral("The package has no part ") + Quoted(n));
  // Relationships the part itself owns do not count, so one that points back at the part does not
  // keep it. An internal relationship of another source that resolves to its name does.
  const QString own = RelationshipsPartOf(n);
  for (const Part& p : parts_) {
    const std::optional<QString> source = SourceOfRelationships(p.name);
    if (p.folder || !source || p.name == own) continue;
    const Result<std::vector<PartRelationship>> all = Relationships(*source);
    // A relationships part that cannot be read might hold a reference, so the search ends here
    // with nothing removed.
    if (!all.ok()) return FailWith<bool>(all.error.kind, all.error.message);
    for (const PartRelationship& r : all.value)
      if (!r.external && ResolveTarget(*source, r.target) == n) return {false, {}};
  }
  RemovePart(n);
  // Its override goes with it; a package without one is fine.
  if (Result<QDomDocument> doc = ReadXml(QString::fromLatin1(kContentTypes)); doc.ok()) {
    QDomElement root = doc.value.documentElement();
    for (QDomElement& e : Children(root, QStringLiteral("Override"))) {
      if (e.attribute(QStringLiteral("PartName")).compare(u'/' + n, Qt::CaseInsensitive) == 0) {
        root.removeChild(e);
        WriteXml(QString::fromLatin1(kContentTypes), doc.value);
      }
    }
  }
  return {true, {}};
}

// Goes through the parts in order and answers with the first problem found. It changes nothing,
// but the content types are parsed anew for each part it looks up, so the cost grows with the
// number of parts times the size of that list.
Error Package::Check() const {
  for (const Part& p : parts_) {
    if (p.folder) continue;
    if (IsXmlName(p.name)) {
      if (const Result<QDomDocument> doc = ReadXml(p.name); !doc.ok()) return doc.error;
    }
    // The content types part describes the other parts and needs no entry for itself.
    if (p.name != QString::fromLatin1(kContentTypes) && ContentType(p.name).isEmpty())
      return Fail(ErrorKind::kXml, QStringLiteral("The part %1 has no content type").arg(Quoted(p.name)));
    const std::optional<QString> source = SourceOfRelationships(p.name);
    if (!source) continue;
    if (!source->isEmpty() && !HasPart(*source))
      return Fail(ErrorKind::kMissingPart, QStringLiteral("The relationships part %1 belongs to no part").arg(Quoted(p.name)));
    const Result<std::vector<PartRelationship>> all = Relationships(*source);
    if (!all.ok()) return all.error;
    for (const PartRelationship& r : all.value) {
      if (r.external) continue;
      if (const Result<QString> target = TargetPart(*source, r.id); !target.ok()) return target.error;
    }
  }
  return {};
}

Result<QByteArray> Package::Save() const {
  std::vector<zip::EntryData> entries;
  entries.reserve(parts_.size());
  for (const Part& p : parts_) {
    // The entries point at bytes in `originals_` and `parts_`, so neither may change until
    // `WriteArchive` returns. They follow the order of `parts_`, folders included, with new parts
    // at the end.
    zip::EntryData& entry = entries.emplace_back();
    entry.name = p.name.toStdString();
    if (p.original >= 0)
      entry.copy = &originals_[size_t(p.original)];
    else
      entry.borrowed = &p.data;  // the part outlives the write: no copy of it
  }
  try {
    const std::string archive = zip::WriteArchive(entries);
    return {QByteArray(archive.data(), qsizetype(archive.size())), {}};
  } catch (const std::exception& e) {
    return FailWith<QByteArray>(ErrorKind::kArchive, QStringLiteral("The package cannot be written: ") +
                                                         QString::fromUtf8(e.what()));
  }
}

Error Package::SaveAs(const QString& path) const {
  const Result<QByteArray> bytes = Save();
  if (!bytes.ok()) return bytes.error;
  QSaveFile file(path);
  // `commit()` is what replaces the file at `path`, and it is reached only after the full size was
  // written. If opening or writing fails, an existing file there stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes.value) != bytes.value.size() || !file.commit())
    return Fail(ErrorKind::kFile, QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
  return {};
}

QByteArray PngBytes(const QImage& image) { return EncodePng(image); }

// The encoder shares all the images' stripes among the machine's cores.
std::vector<QByteArray> PngBytesOfEach(const std::vector<QImage>& images) { return EncodePngs(images); }

std::map<size_t, QByteArray> EncodeAssigned(const std::vector<QImage>& images,
                                            const std::vector<std::optional<size_t>>& assigned) {
  // Collects each image once, in order of first use, however many places share it: {2, none, 0, 2}
  // gives 2 and 0. Null images are left out, so the caller finds no entry for them in the map. The
  // indexes must lie within `images`.
  std::vector<size_t> wanted;
  for (const std::optional<size_t>& image : assigned)
    if (image && !images[*image].isNull() && std::find(wanted.begin(), wanted.end(), *image) == wanted.end())
      wanted.push_back(*image);
  std::vector<QImage> chosen;
  for (const size_t image : wanted) chosen.push_back(images[image]);
  std::vector<QByteArray> pngs = PngBytesOfEach(chosen);
  std::map<size_t, QByteArray> out;
  // The results are matched by position, so `chosen` must be filled in the order of `wanted`.
  for (size_t k = 0; k < wanted.size(); ++k) out.emplace(wanted[k], std::move(pngs[k]));
  return out;
}

}  // namespace office
