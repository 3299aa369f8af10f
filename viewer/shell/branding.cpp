/*
 * Reads the branding file and fills a Branding from it. ReadBrandingFile checks the size, splits
 * off the signature record, verifies it, decrypts the body and hands the XML to ParseBrandingXml,
 * which builds a small tree and passes each child of the root to its handler.
 * ApplyBrandingDefaults and ApplyAstroEditionRules are separate steps that work on the parsed
 * result, so they belong after the reading.
 */
#include "branding.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "rsa_public_block.h"

namespace kestrix {
namespace {

// Limit for the body alone, 1048575 bytes; a signature record at the end of the file comes on top.
constexpr qint64 kMaxBrandingBytes = 0xFFFFF;

struct NamedNumber {
  std::string_view name;
  int number;
};

// Names must match exactly, in lower case; the number is what ui_style holds.
constexpr NamedNumber kStyleNames[] = {
    {"windows", 0}, {"windows7", 1}, {"vs2008", 2}, {"lunablue", 3}, {"obsidianblack", 4},
    {"aqua", 5}, {"silver", 6}, {"vs2005", 7}, {"office2003", 8}, {"officexp", 9},
    {"vs97", 10},
};

// The numbers have gaps (33 and 35 to 38), so a row's position cannot stand in for its number.
constexpr NamedNumber kCameraSections[] = {
    {"bitdepth", 2}, {"whitebalance", 3}, {"coloradjust", 4}, {"power", 5},
    {"framerate", 6}, {"color", 7}, {"flip", 8}, {"rotate", 9}, {"sample", 10},
    {"roi", 11}, {"digitalbin", 12}, {"histogram", 13}, {"dfc", 14}, {"bl", 15},
    {"livestack", 16}, {"cool", 17}, {"misc", 18}, {"preset", 19}, {"bps", 20},
    {"format", 21}, {"cg", 22}, {"blackbalance", 23}, {"pixelformat", 24}, {"ffc", 25},
    {"usm", 26}, {"focus", 27}, {"nr", 28}, {"heat", 29}, {"codec", 30},
    {"lightsource", 31}, {"dynamicdefect", 32}, {"overclock", 34}, {"cds", 39},
    {"shutter", 40}, {"readout", 41}, {"hardwarebin", 42},
};

// Returns -1 for an unknown name. Zero is a valid number ("windows"), so callers test for >= 0.
int FindNumber(std::span<const NamedNumber> table, const QString& name) {
  const std::string utf8 = name.toStdString();
  for (const NamedNumber& row : table)
    if (row.name == utf8) return row.number;
  return -1;
}

// The document as a small tree; only the three levels the file uses are kept.
struct Node {
  QString name;
  QXmlStreamAttributes attributes;
  std::vector<Node> children;
  // Gives empty text both for a missing and for an empty attribute; Has tells the two apart.
  QString Attr(const char* key) const { return attributes.value(QLatin1String(key)).toString(); }
  bool Has(const char* key) const { return attributes.hasAttribute(QLatin1String(key)); }
};

// The root, its children and their children; deeper elements are read past but not stored.
constexpr int kKeptDepth = 3;

bool ParseTree(const QByteArray& xml, Node* root) {
  QXmlStreamReader reader(xml);
  // The chain of open elements. Pointers into `children` stay valid because a sibling is added,
  // which may move the vector's items, only after the previous one has been popped.
  std::vector<Node*> path;
  int depth = 0;
  bool have_root = false;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 1) {
        have_root = true;
        root->name = reader.name().toString();
        root->attributes = reader.attributes();
        path.push_back(root);
      } else if (depth <= kKeptDepth) {
        Node& parent = *path.back();
        parent.children.push_back(Node{reader.name().toString(), reader.attributes(), {}});
        path.push_back(&parent.children.back());
      }
    } else if (token == QXmlStreamReader::EndElement) {
      // Must run before the decrement: closing an element at depth 4 pops nothing, as it was never
      // pushed, while closing one at depth 3 does.
      if (depth <= kKeptDepth) path.pop_back();
      --depth;
    }
  }
  // A document that is cut off or malformed sets the reader's error; the tree may then be partly
  // filled and is not to be used.
  return !reader.hasError() && have_root;
}

bool FlagText(const QString& text) {
  // Any other text, such as "yes", counts as false.
  return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

void ReadFlag(const Node& root, const char* key, bool* flag) {
  // Only ever switches a flag on: "false" or a missing attribute leaves the value it already had.
  if (FlagText(root.Attr(key))) *flag = true;
}

void SetText(const Node& node, const char* key, QString* field) {
  const QString text = node.Attr(key);
  // An empty attribute keeps the present value, so it cannot be used to clear a field.
  if (!text.isEmpty()) *field = text;
}

// The first text for a language wins; later ones and empty ones are dropped without an error.
void AddTitle(LanguageTexts* titles, const QString& language, const QString& text) {
  if (language.isEmpty() || text.isEmpty()) return;
  for (const auto& [lang, existing] : *titles)
    if (lang == language) return;
  titles->emplace_back(language, text);
}

void HandleOem(const Node& node, Branding* b) {
  SetText(node, "app", &b->product);
  SetText(node, "appdisplay", &b->product_display);
  SetText(node, "company", &b->company);
  SetText(node, "url", &b->url);
  SetText(node, "display", &b->url_display);
  // An address without a display text is shown as itself. This also replaces a display text set by
  // an earlier oem element.
  if (!node.Attr("url").isEmpty() && node.Attr("display").isEmpty()) b->url_display = b->url;
  SetText(node, "ver", &b->version);
  SetText(node, "ostrel", &b->ostrel_file);
  SetText(node, "varnix", &b->varnix_file);
  SetText(node, "tel", &b->telephone);
  SetText(node, "email", &b->email);
  SetText(node, "apptmr", &b->product_trademark);
  SetText(node, "companytmr", &b->company_trademark);
  SetText(node, "camerasidebar", &b->camera_sidebar);
  // An unknown or missing style name leaves ui_style as it was.
  if (const int style = FindNumber(kStyleNames, node.Attr("uistyle")); style >= 0)
    b->ui_style = style;
  if (node.Has("uvcsam")) {
    bool ok = false;
    // Read as hexadecimal, so "1f" gives 31. Text that is not a number or exceeds 32 bits leaves
    // uvc_sam unset by this element.
    const uint32_t value = node.Attr("uvcsam").toUInt(&ok, 16);
    if (ok) b->uvc_sam = value;
  }
  if (FlagText(node.Attr("showcompanyonmainwindow"))) b->show_company_on_main_window = true;
  if (FlagText(node.Attr("showappdisplayonmainwindow"))) b->show_display_on_main_window = true;
}

void HandleNose(const Node& node, Branding* b) {
  // The last nose element replaces the whole list, and one without vendors leaves it empty.
  b->nose_vendors.clear();
  const QByteArray text = node.Attr("vendor").toLocal8Bit();
  std::string piece;
  for (char c : text) {
    // Commas and spaces both separate, and runs of them add no empty piece: "ab, cd" gives "ab"
    // and "cd".
    if (c == ',' || c == ' ') {
      if (!piece.empty()) b->nose_vendors.push_back(std::move(piece));
      // A moved-from string has no specified content, so it is cleared before the next piece is
      // collected.
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) b->nose_vendors.push_back(std::move(piece));
}

void HandleExtra(const Node& node, Branding* b) {
  HelpDocument doc{node.Attr("x86"), node.Attr("x64"), {}};
  const QString title = node.Attr("title");
  // A document needs a title and at least one path; otherwise the element and its translations are
  // ignored.
  if (title.isEmpty() || (doc.x86_path.isEmpty() && doc.x64_path.isEmpty())) return;
  // Entered first, so a child with lang "en" cannot replace it: AddTitle keeps the first text for
  // a language.
  doc.titles.emplace_back(QStringLiteral("en"), title);
  for (const Node& child : node.children)
    AddTitle(&doc.titles, child.Attr("lang"), DecodeHexTitle(child.Attr("val")));
  b->documents.push_back(std::move(doc));
}

// Elements with other names are skipped without an error.
void HandleChild(const Node& node, Branding* b) {
  const QString& name = node.name;
  if (name == QLatin1String("oem")) {
    HandleOem(node, b);
  } else if (name == QLatin1String("nose")) {
    HandleNose(node, b);
  } else if (name == QLatin1String("title")) {
    for (const Node& child : node.children)
      AddTitle(&b->window_titles, child.Attr("lang"), DecodeHexTitle(child.Attr("val")));
  } else if (name == QLatin1String("extra")) {
    HandleExtra(node, b);
  } else if (name == QLatin1String("camerapane")) {
    // Sections keep the order of the file, and repeated names are added again; unknown names are
    // left out.
    for (const Node& child : node.children)
      if (const int section = FindNumber(kCameraSections, child.Attr("e")); section >= 0)
        b->camera_sections.push_back(section);
  } else if (name == QLatin1String("uvc")) {
    // Relies on the root's flags having been read before its children are handled.
    if (b->astro_edition) return;
    for (const Node& child : node.children) {
      const QString pidvid = child.Attr("pidvid");
      // The name may be empty but must be present; an entry without pidvid is skipped.
      if (!pidvid.isEmpty() && child.Has("name"))
        b->device_names.emplace_back(pidvid, child.Attr("name"));
    }
  }
}

// A name without a dot gets the suffix: "abc" becomes "abc.so", while "abc.so.2" stays as it is.
QString LibraryFileName(const QString& given, const char* fallback) {
  if (given.isEmpty()) return QString::fromLatin1(fallback);
  return given.contains(QLatin1Char('.')) ? given : given + QLatin1String(".so");
}

// The signature record of the file: its final record, else the detached one beside it.
std::optional<QByteArray> SignatureRecord(const QString& path, QByteArray* bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes->constData());
  if (HasFinalSignatureRecord({data, size_t(bytes->size())})) {
    // Taken before chop() cuts it off. The caller's `bytes` then holds only the body, which is
    // what gets verified and decrypted.
    QByteArray record = bytes->right(qsizetype(kBrandingSignatureRecordBytes));
    bytes->chop(qsizetype(kBrandingSignatureRecordBytes));
    return record;
  }
  QFile detached(path + QStringLiteral(".sig"));
  if (!detached.open(QIODevice::ReadOnly)) return std::nullopt;
  // Asks for one byte more than a record, so a file that is too long fails the size test just as a
  // short one does.
  QByteArray record = detached.read(qsizetype(kBrandingSignatureRecordBytes) + 1);
  if (record.size() != qsizetype(kBrandingSignatureRecordBytes)) return std::nullopt;
  return record;
}

}  // namespace

QString BrandingErrorText(BrandingError error) {
  switch (error) {
    case BrandingError::kNone: return {};
    case BrandingError::kMissing: return QStringLiteral("The exml file is missing.");
    case BrandingError::kCorrupted: return QStringLiteral("The exml file is corrupted.");
    case BrandingError::kReadFailed: return QStringLiteral("Failed to read the exml file.");
    case BrandingError::kParseFailed:
      return QStringLiteral("Failed to parse the exml file, loadXML error.");
    case BrandingError::kBadSyntax: return QStringLiteral("Bad syntax in the exml file.");
    case BrandingError::kBadVersion: return QStringLiteral("Bad version of the exml file.");
  }
  return {};
}

// Each group of four hex digits is one UTF-16 unit: "4100" is read in the order 0, 0, 4, 1 and
// gives 0x0041, the letter A. Characters beyond 16 bits take two groups, a surrogate pair. A
// single bad digit or an incomplete group makes the whole result empty, which AddTitle then drops.
QString DecodeHexTitle(const QString& hex) {
  if (hex.isEmpty() || hex.size() % 4 != 0) return {};
  const auto digit = [](QChar c) -> int {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
  };
  QString text;
  text.reserve(hex.size() / 4);
  for (qsizetype i = 0; i < hex.size(); i += 4) {
    int unit = 0;
    // Two bytes, low byte first, each written high nibble first.
    for (const qsizetype k : {i + 2, i + 3, i, i + 1}) {
      const int d = digit(hex[k]);
      if (d < 0) return {};
      unit = unit << 4 | d;
    }
    text.append(QChar(char16_t(unit)));
  }
  return text;
}

QString TextForLanguage(const LanguageTexts& titles, const QString& language) {
  // The language must match exactly; with no match the result is empty and no other language is
  // tried.
  for (const auto& [lang, text] : titles)
    if (lang == language) return text;
  return {};
}

// Accepts a bare file name only. Two dots in a row are refused anywhere, so "a..b" fails too,
// while "a.b" passes.
bool IsPlainName(const QString& name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String(".."))) return false;
  for (const QChar c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

// On an error `out` may already be partly filled, for instance when the name check at the end
// fails, so callers should use it only after kNone.
BrandingError ParseBrandingXml(const QByteArray& xml, Branding* out) {
  Node root;
  if (!ParseTree(xml, &root)) return BrandingError::kParseFailed;
  if (root.name != QLatin1String("kestrix")) return BrandingError::kBadSyntax;
  if (root.Attr("version") != QLatin1String("2")) return BrandingError::kBadVersion;
  // The flags come before the children because the uvc handler depends on astro_edition.
  ReadFlag(root, "ascom", &out->astro_edition);
  ReadFlag(root, "gige", &out->gige);
  ReadFlag(root, "gentl", &out->gentl);
  ReadFlag(root, "varnix", &out->varnix);
  ReadFlag(root, "rtpoverrtsp", &out->rtp_over_rtsp);
  ReadFlag(root, "uvc", &out->uvc);
  ReadFlag(root, "enumname", &out->enum_name);
  // Assigned without a test, unlike the flags: a missing attribute makes it empty.
  out->update_source = root.Attr("patchwell");
  for (const Node& child : root.children) HandleChild(child, out);
  // Empty names pass here; ApplyBrandingDefaults fills them in later.
  for (const QString* name : {&out->product, &out->company, &out->ostrel_file, &out->varnix_file})
    if (!name->isEmpty() && !IsPlainName(*name)) return BrandingError::kBadSyntax;
  return BrandingError::kNone;
}

BrandingError ReadBrandingFile(const QString& path, const BrandingKeys& keys, Branding* out) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return BrandingError::kMissing;
  const qint64 size = file.size();
  // Allows for a record at the end of the file. With a detached record the body could still be too
  // large, so its own size is checked again below.
  if (size < 1 || size > kMaxBrandingBytes + qint64(kBrandingSignatureRecordBytes))
    return BrandingError::kCorrupted;
  QByteArray bytes = file.read(size);
  if (bytes.size() != size) return BrandingError::kReadFailed;
  const std::optional<QByteArray> record = SignatureRecord(path, &bytes);
  // The signature covers the body as stored, still encrypted, so it is verified before decryption
  // and parsing. A missing record, an empty or oversized body and a failed check all give the same
  // error.
  if (!record || bytes.isEmpty() || bytes.size() > kMaxBrandingBytes ||
      !VerifyBrandingSignature({reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())},
                               {reinterpret_cast<const uint8_t*>(record->constData()), size_t(record->size())},
                               keys.file_key))
    return BrandingError::kCorrupted;
  uint8_t* plain = nullptr;
  size_t plain_len = 0;
  if (rsa_public_decrypt(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                         keys.block_key.data(), keys.block_key.size(), &plain, &plain_len) != 0)
    return BrandingError::kCorrupted;
  // The block is released with free() on every return from here on; the QByteArray passed to the
  // parser holds its own copy.
  const std::unique_ptr<uint8_t, decltype(&std::free)> owner(plain, &std::free);
  if (plain_len == 0) return BrandingError::kCorrupted;
  return ParseBrandingXml(QByteArray(reinterpret_cast<const char*>(plain), qsizetype(plain_len)),
                          out);
}

// To be called once per Branding: the build number is appended to the version each time, so "5.1"
// would get it twice on a second call. It also needs astro_edition already set, as that selects
// the default product name.
void ApplyBrandingDefaults(Branding* b) {
  if (b->product.isEmpty())
    b->product = b->astro_edition ? QStringLiteral("Nightdeck") : QStringLiteral("Kestrix");
  b->version = b->version.isEmpty()
                   ? QStringLiteral("4.12.") + QLatin1String(kBuildNumberAndDate)
                   : b->version + QLatin1Char('.') + QLatin1String(kBuildNumberAndDate);
  if (b->company.isEmpty()) b->company = QStringLiteral("Halvane");
  // No built-in web address: an empty one is shown as nothing.
  b->ostrel_file = LibraryFileName(b->ostrel_file, "libostrel.so");
  b->varnix_file = LibraryFileName(b->varnix_file, "libvarnix.so");
}

// Overrides what the file asked for, so it has to run after parsing. Style 4 is "obsidianblack" in
// kStyleNames; gentl and enum_name keep their values.
void ApplyAstroEditionRules(Branding* b) {
  if (!b->astro_edition) return;
  b->ui_style = 4;
  b->rtp_over_rtsp = false;
  b->uvc = false;
  b->varnix = false;
  b->gige = false;
}

}  // namespace kestrix
