#include "office/workbook_fill.h"

#include <QDomNamedNodeMap>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "office/worksheet_xml.h"

namespace office {
namespace {

// The table scan covers A1:Z128, as far as the spreadsheet program's own report ever
// looked; placeholders beyond it stay text.
constexpr int kScanRows = 128;
constexpr int kScanColumns = 26;

bool IsType(const PartRelationship& r, const char* kind) { return r.type.endsWith(QLatin1Char('/') + QLatin1String(kind)); }

// The relationship id attribute ("r:id", "r:embed") whatever the prefix the part gives
// the relationships namespace.
QString RelationshipAttribute(const QDomElement& e, const char* localName) {
  const QDomNamedNodeMap attributes = e.attributes();
  for (int i = 0; i < attributes.count(); ++i) {
    const QString name = attributes.item(i).nodeName();
    if (name.endsWith(QLatin1Char(':') + QLatin1String(localName))) return name;
  }
  return {};
}

// One worksheet part being edited.
struct SheetPart {
  QString name;
  QDomDocument document;
  bool changed = false;
};

// Replaces placeholders in the sheet's text cells; a shared string that other cells
// show too is copied for the cell first.
bool ReplaceInCellTexts(WorksheetXml& sheet, SharedStrings& strings, const Replacements& replacements) {
  bool changed = false;
  for (SheetCell* cell : sheet.Cells()) {
    // Cells the fill wrote hold values, never placeholders.
    if (cell->element.isNull() || !sheet.Text(*cell, strings)) continue;
    const int shared = WorksheetXml::SharedIndex(*cell);
    QDomElement item = shared >= 0 ? strings.Item(shared) : FirstElement(cell->element, QStringLiteral("is"));
    QStringList runs = RunTexts(item);
    if (!ReplaceInRuns(runs, replacements)) continue;
    if (shared >= 0) {
      const int own = strings.Own(shared);
      if (own != shared) {
        QDomElement v = FirstElement(cell->element, QStringLiteral("v"));
        while (!v.firstChild().isNull()) v.removeChild(v.firstChild());
        v.appendChild(v.ownerDocument().createTextNode(QString::number(own)));
        item = strings.Item(own);
      }
    }
    SetRunTexts(item, runs);
    changed = true;
  }
  return changed;
}

bool MentionsCellPlaceholders(const WorksheetXml& sheet, const SharedStrings& strings) {
  for (const SheetCell* cell : sheet.Cells())
    if (const std::optional<QString> text = sheet.Text(*cell, strings); text && text->contains(u"{{MT.")) return true;
  return false;
}

// Writes texts rightwards from a cell; what would pass column Z is dropped, as names of
// one letter could not reach it.
void WriteRow(WorksheetXml& sheet, SharedStrings& strings, CellPlace at, const QStringList& texts) {
  for (qsizetype i = 0; i < texts.size() && at.column + i <= kScanColumns; ++i) {
    const int before = sheet.SetValue({at.row, at.column + int(i)}, XmlSafe(texts[i]));
    if (before >= 0) strings.Release(before);
  }
}

// Rows of sheets written downwards from a cell after making room for them.
bool WriteRows(WorksheetXml& sheet, SharedStrings& strings, CellPlace at,
               const std::vector<const QStringList*>& rows) {
  if (!sheet.InsertFormattedRows(at.row, int(rows.size()))) return false;
  for (size_t i = 0; i < rows.size(); ++i) WriteRow(sheet, strings, {at.row + int(i), at.column}, *rows[i]);
  return true;
}

// The table placeholders of A1:Z128, bottom row first so inserted rows never move a row
// still to be visited. A row placeholder or one sheet's rows end the worksheet row; the
// header and all rows go on with the next column, as the program's own scan did.
bool ExpandTables(WorksheetXml& sheet, SharedStrings& strings, const ReportValues& values) {
  bool changed = false;
  std::vector<const QStringList*> all;
  for (const auto& rows : values.sheets)
    for (const QStringList& row : rows) all.push_back(&row);
  for (int row = kScanRows; row >= 1; --row) {
    for (int column = 1; column <= kScanColumns; ++column) {
      const SheetCell* cell = sheet.FindCell({row, column});
      if (!cell) continue;
      const std::optional<QString> text = sheet.Text(*cell, strings);
      if (!text || text->isEmpty()) continue;
      const std::optional<TablePlaceholder> table = RecogniseTablePlaceholder(*text, values);
      if (!table) continue;
      const CellPlace at{row, column};
      bool nextRow = false;
      switch (table->kind) {
        case TableKind::kHeader:
          WriteRow(sheet, strings, at, values.titles);
          changed = true;
          break;
        case TableKind::kRow:
          WriteRow(sheet, strings, at, values.sheets[size_t(table->sheet)][size_t(table->row)]);
          changed = nextRow = true;
          break;
        case TableKind::kSheet: {
          std::vector<const QStringList*> rows;
          for (const QStringList& r : values.sheets[size_t(table->sheet)]) rows.push_back(&r);
          changed = WriteRows(sheet, strings, at, rows) || changed;
          nextRow = true;
          break;
        }
        case TableKind::kAll:
          changed = WriteRows(sheet, strings, at, all) || changed;
          break;
      }
      if (nextRow) break;
    }
  }
  return changed;
}

// A picture placeholder of the drawing: its anchor, its size in EMU and the number its
// title asks for.
struct PicturePlace {
  QDomElement anchor;
  QDomElement picture;
  qint64 cx = 0, cy = 0;
  unsigned number = 0;
};

QDomElement Extent(const QDomElement& anchor, const QDomElement& picture) {
  const QDomElement own = FirstElement(FirstElement(FirstElement(picture, QStringLiteral("spPr")), QStringLiteral("xfrm")),
                                     QStringLiteral("ext"));
  return own.isNull() ? FirstElement(anchor, QStringLiteral("ext")) : own;
}

std::vector<PicturePlace> CollectPictures(const QDomDocument& drawing) {
  std::vector<PicturePlace> places;
  for (QDomElement anchor = drawing.documentElement().firstChildElement(); !anchor.isNull();
       anchor = anchor.nextSiblingElement()) {
    const QDomElement picture = FirstElement(anchor, QStringLiteral("pic"));
    const QDomElement properties = FirstElement(FirstElement(picture, QStringLiteral("nvPicPr")), QStringLiteral("cNvPr"));
    if (properties.isNull()) continue;
    QString title = properties.attribute(QStringLiteral("title"));
    if (title.isEmpty()) title = properties.attribute(QStringLiteral("descr"));
    const std::optional<unsigned> number = PicturePlaceholderIndex(title);
    const QDomElement extent = Extent(anchor, picture);
    const qint64 cx = extent.attribute(QStringLiteral("cx")).toLongLong();
    const qint64 cy = extent.attribute(QStringLiteral("cy")).toLongLong();
    if (!number || cx <= 0 || cy <= 0) continue;
    places.push_back({anchor, picture, cx, cy, *number});
  }
  return places;
}

void SetExtent(QDomElement extent, qint64 cx, qint64 cy) {
  extent.setAttribute(QStringLiteral("cx"), QString::number(cx));
  extent.setAttribute(QStringLiteral("cy"), QString::number(cy));
}

// The picture keeps its top left corner and takes the largest size of the image's
// aspect that fits the placeholder. A picture spanning two cells becomes one sized by
// its extent, since the cells' sizes are the spreadsheet program's to compute.
void FitPicture(PicturePlace& place, const QImage& image) {
  const auto [cx, cy] = FitExtent(place.cx, place.cy, image.width(), image.height());
  QDomElement xfrmExtent =
      FirstElement(FirstElement(FirstElement(place.picture, QStringLiteral("spPr")), QStringLiteral("xfrm")), QStringLiteral("ext"));
  if (!xfrmExtent.isNull()) SetExtent(xfrmExtent, cx, cy);
  if (LocalName(place.anchor) == QLatin1String("twoCellAnchor")) {
    QDomElement to = FirstElement(place.anchor, QStringLiteral("to"));
    const QDomElement from = FirstElement(place.anchor, QStringLiteral("from"));
    QDomElement extent = NewElementLike(place.anchor, QStringLiteral("ext"));
    place.anchor.insertAfter(extent, from);
    if (!to.isNull()) place.anchor.removeChild(to);
    place.anchor.removeAttribute(QStringLiteral("editAs"));
    place.anchor.setTagName(NewElementLike(place.anchor, QStringLiteral("oneCellAnchor")).tagName());
  }
  if (QDomElement extent = FirstElement(place.anchor, QStringLiteral("ext")); !extent.isNull()) SetExtent(extent, cx, cy);
}

// Places the images into the drawing's placeholders; answers the relationship ids the
// pictures no longer use.
Result<std::set<QString>> PlacePictures(Package& package, const QString& drawingPart, QDomDocument& drawing,
                                        const std::vector<QImage>& images) {
  std::vector<PicturePlace> places = CollectPictures(drawing);
  std::vector<unsigned> numbers;
  for (const PicturePlace& p : places) numbers.push_back(p.number);
  const std::vector<std::optional<size_t>> assigned = AssignPictures(numbers, images.size());
  const std::map<size_t, QByteArray> pngs = EncodeAssigned(images, assigned);
  std::set<QString> replaced;
  for (size_t j = 0; j < places.size(); ++j) {
    if (!assigned[j] || images[*assigned[j]].isNull()) continue;
    const QImage& image = images[*assigned[j]];
    const QByteArray& png = pngs.at(*assigned[j]);
    if (png.isEmpty()) continue;
    QDomElement blipFill = FirstElement(places[j].picture, QStringLiteral("blipFill"));
    QDomElement blip = FirstElement(blipFill, QStringLiteral("blip"));
    if (blip.isNull()) continue;
    const Result<QString> id = package.AddImage(drawingPart, png);
    if (!id.ok()) return {{}, id.error};
    const QString embed = RelationshipAttribute(blip, "embed");
    if (!embed.isEmpty()) replaced.insert(blip.attribute(embed));
    blip.setAttribute(embed.isEmpty() ? QStringLiteral("r:embed") : embed, id.value);
    // The placeholder's crop, vector twin and other extensions belong to its old image.
    for (QDomElement e : Elements(blip, QStringLiteral("extLst"))) blip.removeChild(e);
    for (QDomElement e : Elements(blipFill, QStringLiteral("srcRect"))) blipFill.removeChild(e);
    QDomElement properties = FirstElement(FirstElement(places[j].picture, QStringLiteral("nvPicPr")), QStringLiteral("cNvPr"));
    properties.removeAttribute(QStringLiteral("title"));
    properties.removeAttribute(QStringLiteral("descr"));
    FitPicture(places[j], image);
  }
  // An old image another picture of the drawing still shows keeps its relationship.
  const std::function<void(const QDomElement&)> stillUsed = [&](const QDomElement& parent) {
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
      if (const QString attribute = RelationshipAttribute(e, "embed"); !attribute.isEmpty())
        replaced.erase(e.attribute(attribute));
      if (const QString attribute = RelationshipAttribute(e, "link"); !attribute.isEmpty())
        replaced.erase(e.attribute(attribute));
      stillUsed(e);
    }
  };
  stillUsed(drawing.documentElement());
  return {replaced, {}};
}

Error Refuse(ErrorKind kind, const QString& message) { return {kind, message}; }


Error FillInto(Package& package, const ReportValues& values) {
  const Result<std::vector<PartRelationship>> packageRels = package.Relationships(QString());
  if (!packageRels.ok()) return packageRels.error;
  QString workbookPart;
  for (const PartRelationship& r : packageRels.value)
    if (IsType(r, "officeDocument") && !r.external) workbookPart = Package::ResolveTarget(QString(), r.target);
  if (workbookPart.isEmpty() || !package.HasPart(workbookPart))
    return Refuse(ErrorKind::kMissingPart, QStringLiteral("the package holds no workbook"));
  const Result<QDomDocument> workbook = package.ReadXml(workbookPart);
  if (!workbook.ok()) return workbook.error;
  const Result<std::vector<PartRelationship>> workbookRels = package.Relationships(workbookPart);
  if (!workbookRels.ok()) return workbookRels.error;

  // The sheets in tab order, worksheets only (a chart sheet has no cells).
  std::vector<SheetPart> sheets;
  int firstWorksheet = -1, activeWorksheet = -1;
  const std::vector<QDomElement> sheetEntries =
      Elements(FirstElement(workbook.value.documentElement(), QStringLiteral("sheets")), QStringLiteral("sheet"));
  const int activeTab =
      FirstElement(FirstElement(workbook.value.documentElement(), QStringLiteral("bookViews")), QStringLiteral("workbookView"))
          .attribute(QStringLiteral("activeTab"), QStringLiteral("0"))
          .toInt();
  for (size_t tab = 0; tab < sheetEntries.size(); ++tab) {
    const QString id = sheetEntries[tab].attribute(RelationshipAttribute(sheetEntries[tab], "id"));
    const auto rel = std::find_if(workbookRels.value.begin(), workbookRels.value.end(),
                                  [&](const PartRelationship& r) { return r.id == id; });
    if (rel == workbookRels.value.end() || !IsType(*rel, "worksheet")) continue;
    const Result<QString> part = package.TargetPart(workbookPart, id);
    if (!part.ok()) return part.error;
    Result<QDomDocument> document = package.ReadXml(part.value);
    if (!document.ok()) return document.error;
    if (firstWorksheet < 0) firstWorksheet = int(sheets.size());
    if (int(tab) == activeTab) activeWorksheet = int(sheets.size());
    sheets.push_back({part.value, std::move(document.value)});
  }
  if (firstWorksheet < 0) return Refuse(ErrorKind::kMissingPart, QStringLiteral("the workbook holds no worksheet"));

  QString stringsPart;
  for (const PartRelationship& r : workbookRels.value)
    if (IsType(r, "sharedStrings") && !r.external) stringsPart = Package::ResolveTarget(workbookPart, r.target);
  std::optional<QDomDocument> stringsDocument;
  if (!stringsPart.isEmpty() && package.HasPart(stringsPart)) {
    Result<QDomDocument> document = package.ReadXml(stringsPart);
    if (!document.ok()) return document.error;
    stringsDocument = std::move(document.value);
  }

  SheetPart& first = sheets[size_t(firstWorksheet)];
  QString drawingPart;
  std::optional<QDomDocument> drawing;
  const QDomElement drawingEntry = FirstElement(first.document.documentElement(), QStringLiteral("drawing"));
  if (!drawingEntry.isNull()) {
    const Result<QString> part =
        package.TargetPart(first.name, drawingEntry.attribute(RelationshipAttribute(drawingEntry, "id")));
    if (!part.ok()) return part.error;
    Result<QDomDocument> document = package.ReadXml(part.value);
    if (!document.ok()) return document.error;
    drawingPart = part.value;
    drawing = std::move(document.value);
  }

  SharedStrings strings(stringsDocument ? &*stringsDocument : nullptr);
  std::vector<std::unique_ptr<WorksheetXml>> edits;
  for (SheetPart& sheet : sheets) {
    edits.push_back(std::make_unique<WorksheetXml>(sheet.document, &sheet == &first && drawing ? &*drawing : nullptr));
    for (const SheetCell* cell : std::as_const(*edits.back()).Cells())
      if (const int index = WorksheetXml::SharedIndex(*cell); index >= 0) strings.CountUse(index);
  }

  const bool rows = values.TotalRows() > 0;
  if (activeWorksheet >= 0) {
    Replacements replacements = values.stamps;
    // Cell placeholders are many (two per cell of every row); most templates have none.
    if (rows && MentionsCellPlaceholders(*edits[size_t(activeWorksheet)], strings)) {
      const Replacements cells = CellPlaceholders(values);
      replacements.insert(replacements.end(), cells.begin(), cells.end());
    }
    for (auto& [placeholder, value] : replacements) value = XmlSafe(value);
    sheets[size_t(activeWorksheet)].changed =
        ReplaceInCellTexts(*edits[size_t(activeWorksheet)], strings, replacements);
  }

  std::set<QString> oldImages;
  if (drawing) {
    Result<std::set<QString>> placed = PlacePictures(package, drawingPart, *drawing, values.images);
    if (!placed.ok()) return placed.error;
    oldImages = std::move(placed.value);
  }
  if (rows && ExpandTables(*edits[size_t(firstWorksheet)], strings, values)) first.changed = true;

  for (size_t i = 0; i < sheets.size(); ++i) {
    if (!sheets[i].changed) continue;
    edits[i]->Finish();
    package.WritePart(sheets[i].name, edits[i]->Serialize());
  }
  if (strings.Changed()) {
    strings.Finish();
    package.WriteXml(stringsPart, *stringsDocument);
  }
  if (drawing && (first.changed || !oldImages.empty())) package.WriteXml(drawingPart, *drawing);
  for (const QString& id : oldImages) {
    const Result<QString> target = package.TargetPart(drawingPart, id);
    if (const Error e = package.RemoveRelationship(drawingPart, id); !e.ok()) return e;
    if (target.ok()) package.RemovePartIfUnreferenced(target.value);
  }
  // The calculation chain lists formula cells by place; the spreadsheet program
  // rebuilds it, but calls a stale one damage.
  if (std::any_of(sheets.begin(), sheets.end(), [](const SheetPart& s) { return s.changed; })) {
    for (const PartRelationship& r : workbookRels.value) {
      if (!IsType(r, "calcChain") || r.external) continue;
      const QString part = Package::ResolveTarget(workbookPart, r.target);
      if (const Error e = package.RemoveRelationship(workbookPart, r.id); !e.ok()) return e;
      package.RemovePartIfUnreferenced(part);
    }
  }
  return {};
}

}  // namespace

// Some faults show only once parts are written (an old image's relationship that is
// not there, an image that cannot be added): the fill works on a copy, so a refusal
// leaves the caller's package as it was. Parts are shared until written; the copy
// costs the stored entries once.
Error FillWorkbook(Package& package, const ReportValues& values) {
  Package work = package;
  if (const Error error = FillInto(work, values); !error.ok()) return error;
  package = std::move(work);
  return {};
}

}  // namespace office
