#include "office/word_fill.h"

#include <QSet>
#include <algorithm>
#include <deque>
#include <cmath>
#include <functional>
#include <map>

namespace office {
namespace {

constexpr char kWordNs[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char kDrawingNs[] = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr char kMainNs[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr char kPictureNs[] = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The namespace `prefix` ("" for the default) stands for where `at` is.
QString DeclaredNamespace(const QDomElement& at, const QString& prefix) {
  const QString declaration = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix;
  for (QDomNode n = at; n.isElement(); n = n.parentNode()) {
    const QDomElement e = n.toElement();
    if (e.hasAttribute(declaration)) return e.attribute(declaration);
  }
  return {};
}

QString PrefixOf(const QString& name) {
  const qsizetype colon = name.indexOf(u':');
  return colon < 0 ? QString() : name.left(colon);
}

bool Is(const QDomElement& e, const char* ns, QStringView local) {
  return !e.isNull() && LocalName(e) == local && DeclaredNamespace(e, PrefixOf(e.tagName())) == QLatin1StringView(ns);
}

// A prefix bound to `ns` where `at` stands, declared on `at` when there is none.
QString PrefixFor(QDomElement at, const QString& ns) {
  for (QDomNode n = at; n.isElement(); n = n.parentNode()) {
    const QDomNamedNodeMap attributes = n.toElement().attributes();
    for (int i = 0; i < attributes.count(); ++i) {
      const QDomAttr a = attributes.item(i).toAttr();
      if (a.name().startsWith(u"xmlns:") && a.value() == ns) return a.name().mid(6);
    }
  }
  QString prefix = QStringLiteral("r");
  for (int k = 1; !DeclaredNamespace(at, prefix).isEmpty(); ++k) prefix = QStringLiteral("r%1").arg(k);
  at.setAttribute(QStringLiteral("xmlns:") + prefix, ns);
  return prefix;
}

// Visits the elements below `root` in document order; `visit` answers whether to look
// inside the element.
void Walk(const QDomElement& root, const std::function<bool(const QDomElement&)>& visit) {
  for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    if (visit(e)) Walk(e, visit);
}

QDomElement FirstChild(const QDomElement& parent, const QString& tag) { return parent.firstChildElement(tag); }

std::vector<QDomElement> ChildrenNamed(const QDomElement& parent, const QString& tag) {
  std::vector<QDomElement> out;
  for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) out.push_back(e);
  return out;
}

// The WordprocessingML names of one document, with the prefix its root uses. A fill
// asks for the same few dozen names hundreds of thousands of times: each is made once.
class Names {
 public:
  explicit Names(const QString& prefix) : prefix_(prefix.isEmpty() ? QString() : prefix + u':') {}
  const QString& operator()(QStringView local) const {
    for (const auto& [name, qualified] : made_)
      if (name == local) return qualified;
    made_.emplace_back(local.toString(), prefix_ + local.toString());
    return made_.back().second;
  }

 private:
  QString prefix_;
  mutable std::deque<std::pair<QString, QString>> made_;  // (local, qualified); a deque keeps references valid
};

// One piece of a paragraph's text: a w:t element, or a tab or break, which no
// placeholder spans.
struct Segment {
  QDomElement text;  // null for a separator
  QString value;
};

class DocumentFill {
 public:
  DocumentFill(Package& package, QString part, QDomDocument& xml, const QString& prefix, const ReportValues& values)
      : package_(package), part_(std::move(part)), xml_(xml), w_(prefix), values_(values) {}

  void ReplaceEverywhere(const Replacements& replacements);
  // Whether the text of some paragraph holds `text`.
  bool Mentions(QStringView text) const;
  Error FillPictures();
  void FillTables();
  // The part as UTF-8, the rows tables added written in their places.
  std::string Serialize() const;

 private:
  // The rows a table placeholder adds past its first are not copied into the tree: an
  // empty stand-in row holds each one's place, and the part is written with the
  // emptied model row and the row's texts in its stead. A stand-in is made into a real
  // row only when a later step changes the table's columns.
  struct AddedRow {
    QDomElement standIn;  // null once made real
    size_t model = 0;     // into models_
    int column = 0;       // the first cell showing a text
    int columns = 0;      // the table's columns when the texts were written
    QStringList texts;
  };
  // An emptied model row, and what writing a row like it needs, made on first use.
  struct ModelRow {
    QDomElement empty;
    struct Piece {
      int cell = -1;  // the index of a cell, or -1 for bytes that stand as they are
      std::string bytes;
    };
    std::string tag;
    std::string start;  // the start tag
    std::vector<Piece> pieces;
    // By cell: the cell empty, and the cell with a text written between the two halves.
    std::vector<std::string> emptyCells, beforeText, afterText;
  };
  QDomElement AddStandIn(size_t model);
  AddedRow* FindAdded(const QDomElement& row);
  const AddedRow* FindAdded(const QDomElement& row) const;
  QDomElement MakeReal(QDomElement standIn);
  void PrepareModel(ModelRow& model) const;
  void WriteAdded(const AddedRow& row, std::string& out) const;

  std::vector<QDomElement> Paragraphs() const;
  std::vector<Segment> Segments(const QDomElement& paragraph) const;
  QString ParagraphText(const QDomElement& paragraph) const;
  QString CellText(const QDomElement& cell) const;
  void SetText(QDomElement t, const QString& text) const;
  QDomElement EmptyParagraph(const QDomElement& model) const;
  void EmptyCell(QDomElement cell) const;
  void SetCellText(QDomElement cell, const QString& text) const;
  void ClearMerges(const QDomElement& cell) const;
  void SplitLastColumn(QDomElement table, std::vector<QDomElement>& rows, const QDomElement& cell, int& columns);
  std::vector<QDomElement> Cells(const QDomElement& row) const { return ChildrenNamed(row, w_(u"tc")); }
  void FillTable(QDomElement table);

  Package& package_;
  const QString part_;
  QDomDocument& xml_;
  const Names w_;
  const ReportValues& values_;
  std::vector<AddedRow> added_;
  mutable std::vector<ModelRow> models_;  // prepared for writing when first written
};

// A stand-in is an empty element whose name carries its index: naming it costs far less
// than an attribute would, and no real row of the document bears such a name.
constexpr char kStandInTag[] = "ostrel-added-row.";

QDomElement DocumentFill::AddStandIn(size_t model) {
  QDomElement standIn = xml_.createElement(QLatin1StringView(kStandInTag) + QString::number(added_.size()));
  added_.push_back({standIn, model, 0, 0, {}});
  return standIn;
}

const DocumentFill::AddedRow* DocumentFill::FindAdded(const QDomElement& row) const {
  if (added_.empty()) return nullptr;
  const QString tag = row.tagName();
  const QLatin1StringView key(kStandInTag);
  if (!tag.startsWith(key)) return nullptr;
  bool ok = false;
  const qulonglong index = QStringView(tag).mid(key.size()).toULongLong(&ok);
  // The name alone could come with a template; only the stand-in itself is one.
  if (!ok || index >= added_.size() || added_[index].standIn != row) return nullptr;
  return &added_[index];
}

DocumentFill::AddedRow* DocumentFill::FindAdded(const QDomElement& row) {
  return const_cast<AddedRow*>(std::as_const(*this).FindAdded(row));
}

QDomElement DocumentFill::MakeReal(QDomElement standIn) {
  AddedRow* added = FindAdded(standIn);
  if (!added) return standIn;
  QDomElement row = models_[added->model].empty.cloneNode(true).toElement();
  const std::vector<QDomElement> cells = Cells(row);
  for (qsizetype j = 0; j < added->texts.size(); ++j) {
    const size_t column = size_t(added->column) + size_t(j);
    if (column >= size_t(added->columns) || column >= cells.size()) break;
    SetCellText(cells[column], added->texts[j]);
  }
  standIn.parentNode().replaceChild(row, standIn);
  added->standIn = QDomElement();
  return row;
}

void DocumentFill::PrepareModel(ModelRow& model) const {
  model.tag = model.empty.tagName().toStdString();
  model.start.clear();
  AppendStartTag(model.start, model.empty, model.tag);
  const QString tc = w_(u"tc");
  for (QDomNode child = model.empty.firstChild(); !child.isNull(); child = child.nextSibling()) {
    const QDomElement cell = child.toElement();
    if (cell.isNull() || cell.tagName() != tc) {
      std::string bytes;
      AppendXml(bytes, child);
      model.pieces.push_back({-1, std::move(bytes)});
      continue;
    }
    model.pieces.push_back({int(model.emptyCells.size()), {}});
    model.emptyCells.emplace_back();
    AppendXml(model.emptyCells.back(), cell);
    // The cell as SetCellText leaves it, split where its text goes.
    QDomElement scratch = cell.cloneNode(true).toElement();
    SetCellText(scratch, QString());
    const QDomElement t = FirstChild(scratch.lastChildElement(), w_(u"r")).lastChildElement();
    // A NUL, which no XML carries, stands for the w:t, so its run is not written empty.
    std::string bytes;
    AppendXml(bytes, scratch, [&](const QDomElement& e, std::string& out) {
      if (e != t) return false;
      out += '\0';
      return true;
    });
    const size_t at = bytes.find('\0');
    model.beforeText.push_back(bytes.substr(0, at));
    model.afterText.push_back(bytes.substr(at + 1));
  }
}

void DocumentFill::WriteAdded(const AddedRow& row, std::string& out) const {
  ModelRow& model = models_[row.model];
  if (model.tag.empty()) PrepareModel(model);
  const std::string t = w_(u"t").toStdString();
  out += model.start;
  for (const ModelRow::Piece& piece : model.pieces) {
    if (piece.cell < 0) {
      out += piece.bytes;
      continue;
    }
    const qsizetype j = piece.cell - row.column;
    if (piece.cell >= row.columns || j < 0 || j >= row.texts.size()) {
      out += model.emptyCells[size_t(piece.cell)];
      continue;
    }
    // As SetText writes a w:t.
    const QString safe = XmlSafe(row.texts[j]);
    out += model.beforeText[size_t(piece.cell)];
    out += '<';
    out += t;
    if (!safe.isEmpty() && (safe.front().isSpace() || safe.back().isSpace())) out += " xml:space=\"preserve\"";
    const size_t open = OpenContent(out);
    AppendEscaped(out, safe, false);
    CloseElement(out, open, t);
    out += model.afterText[size_t(piece.cell)];
  }
  out += "</";
  out += model.tag;
  out += '>';
}

std::string DocumentFill::Serialize() const {
  std::string out;
  bool sized = false;
  AppendXml(out, xml_, [&](const QDomElement& e, std::string& o) {
    const AddedRow* row = FindAdded(e);
    if (!row) return false;
    const size_t before = o.size();
    WriteAdded(*row, o);
    // The added rows are most of the part: room for all of them, sized by the first,
    // spares the part's regrowth and its copies.
    if (!sized) {
      sized = true;
      o.reserve(o.size() + (o.size() - before) * added_.size() * 5 / 4 + 65536);
    }
    return true;
  });
  return out;
}

std::vector<Segment> DocumentFill::Segments(const QDomElement& paragraph) const {
  std::vector<Segment> out;
  const QString t = w_(u"t"), p = w_(u"p");
  const QSet<QString> separators{w_(u"tab"), w_(u"br"), w_(u"cr")};
  const QSet<QString> hidden{w_(u"delText"), w_(u"instrText")};
  Walk(paragraph, [&](const QDomElement& e) {
    const QString tag = e.tagName();
    if (tag == p || hidden.contains(tag)) return false;  // a text box's own paragraph, or text not shown
    if (tag == t) {
      out.push_back({e, e.text()});
      return false;
    }
    if (separators.contains(tag)) {
      out.push_back({QDomElement(), QStringLiteral("\t")});
      return false;
    }
    return true;
  });
  return out;
}

QString DocumentFill::ParagraphText(const QDomElement& paragraph) const {
  QString text;
  for (const Segment& s : Segments(paragraph)) text += s.value;
  return text;
}

// The cell's text as the word processor reports it: paragraphs ended by carriage
// returns, which are then dropped from the end.
QString DocumentFill::CellText(const QDomElement& cell) const {
  QString text;
  const QString p = w_(u"p");
  Walk(cell, [&](const QDomElement& e) {
    if (e.tagName() != p) return true;
    text += ParagraphText(e) + u'\r';
    return false;
  });
  while (text.endsWith(u'\r') || text.endsWith(u'\a')) text.chop(1);
  return text;
}

void DocumentFill::SetText(QDomElement t, const QString& text) const {
  while (!t.firstChild().isNull()) t.removeChild(t.firstChild());
  const QString safe = XmlSafe(text);
  if (!safe.isEmpty()) t.appendChild(xml_.createTextNode(safe));
  if (!safe.isEmpty() && (safe.front().isSpace() || safe.back().isSpace()))
    t.setAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
}

std::vector<QDomElement> DocumentFill::Paragraphs() const {
  std::vector<QDomElement> paragraphs;
  const QString p = w_(u"p");
  Walk(xml_.documentElement(), [&](const QDomElement& e) {
    if (e.tagName() == p) paragraphs.push_back(e);
    return true;  // text boxes inside a paragraph have paragraphs of their own
  });
  return paragraphs;
}

bool DocumentFill::Mentions(QStringView text) const {
  for (const QDomElement& paragraph : Paragraphs())
    if (ParagraphText(paragraph).contains(text)) return true;
  return false;
}

void DocumentFill::ReplaceEverywhere(const Replacements& replacements) {
  if (replacements.empty()) return;
  for (const QDomElement& paragraph : Paragraphs()) {
    const std::vector<Segment> segments = Segments(paragraph);
    QStringList runs;
    for (const Segment& s : segments) runs << s.value;
    if (!ReplaceInRuns(runs, replacements)) continue;
    for (size_t i = 0; i < segments.size(); ++i)
      if (!segments[i].text.isNull() && runs[qsizetype(i)] != segments[i].value) SetText(segments[i].text, runs[qsizetype(i)]);
  }
}

// --- tables

// An empty paragraph with the paragraph properties of `model` and, in an empty run,
// the properties of its first run.
QDomElement DocumentFill::EmptyParagraph(const QDomElement& model) const {
  QDomElement p = xml_.createElement(w_(u"p"));
  if (model.isNull()) return p;
  if (const QDomElement pPr = FirstChild(model, w_(u"pPr")); !pPr.isNull()) p.appendChild(pPr.cloneNode(true));
  QDomElement firstRun;
  const QString r = w_(u"r"), nested = w_(u"p");
  Walk(model, [&](const QDomElement& e) {
    if (!firstRun.isNull() || e.tagName() == nested) return false;
    if (e.tagName() == r) {
      firstRun = e;
      return false;
    }
    return true;
  });
  if (!firstRun.isNull()) {
    QDomElement run = xml_.createElement(r);
    if (const QDomElement rPr = FirstChild(firstRun, w_(u"rPr")); !rPr.isNull()) run.appendChild(rPr.cloneNode(true));
    p.appendChild(run);
  }
  return p;
}

void DocumentFill::ClearMerges(const QDomElement& cell) const {
  QDomElement tcPr = FirstChild(cell, w_(u"tcPr"));
  for (const QString& merge : {w_(u"vMerge"), w_(u"hMerge")})
    for (const QDomElement& e : ChildrenNamed(tcPr, merge)) tcPr.removeChild(e);
}

// Keeps the cell's properties and, of its paragraphs, their properties only.
void DocumentFill::EmptyCell(QDomElement cell) const {
  std::vector<QDomElement> paragraphs = ChildrenNamed(cell, w_(u"p"));
  const QString tcPr = w_(u"tcPr");
  for (QDomElement e = cell.firstChildElement(); !e.isNull();) {
    const QDomElement next = e.nextSiblingElement();
    if (e.tagName() != tcPr) cell.removeChild(e);
    e = next;
  }
  if (paragraphs.empty()) paragraphs.push_back(QDomElement());  // a cell must end with a paragraph
  for (const QDomElement& p : paragraphs) cell.appendChild(EmptyParagraph(p));
}

// Replaces the cell's text by `text`, in one paragraph with the first paragraph's and
// first run's formatting.
void DocumentFill::SetCellText(QDomElement cell, const QString& text) const {
  const QDomElement first = FirstChild(cell, w_(u"p"));
  QDomElement p = EmptyParagraph(first);
  const QString tcPr = w_(u"tcPr");
  for (QDomElement e = cell.firstChildElement(); !e.isNull();) {
    const QDomElement next = e.nextSiblingElement();
    if (e.tagName() != tcPr) cell.removeChild(e);
    e = next;
  }
  QDomElement run = FirstChild(p, w_(u"r"));
  if (run.isNull()) run = p.appendChild(xml_.createElement(w_(u"r"))).toElement();
  QDomElement t = xml_.createElement(w_(u"t"));
  SetText(t, text);
  run.appendChild(t);
  cell.appendChild(p);
}

// The last column becomes K columns of equal width: the cell's width divided by K,
// K-1 grid columns appended, and in every row K-1 cells like its last one.
void DocumentFill::SplitLastColumn(QDomElement table, std::vector<QDomElement>& rows, const QDomElement& cell,
                                   int& columns) {
  const int k = int(values_.titles.size());
  if (k < 2) return;
  QDomElement grid = FirstChild(table, w_(u"tblGrid"));
  std::vector<QDomElement> gridColumns = ChildrenNamed(grid, w_(u"gridCol"));
  const QString wAttr = w_(u"w"), typeAttr = w_(u"type");
  bool ok = false;
  const QDomElement tcW = FirstChild(FirstChild(cell, w_(u"tcPr")), w_(u"tcW"));
  qint64 width = 0;
  if (!tcW.isNull() && (tcW.attribute(typeAttr).isEmpty() || tcW.attribute(typeAttr) == u"dxa"))
    width = tcW.attribute(wAttr).toLongLong(&ok);
  if ((!ok || width <= 0) && !gridColumns.empty()) width = gridColumns.back().attribute(wAttr).toLongLong(&ok);
  const bool sized = ok && width > 0;
  const QString part = QString::number(sized ? width / k : 0);
  if (!gridColumns.empty()) {
    QDomElement last = gridColumns.back();
    if (sized) last.setAttribute(wAttr, part);
    for (int i = 1; i < k; ++i) grid.appendChild(last.cloneNode(true));
  }
  for (QDomElement& standInOrRow : rows) {
    standInOrRow = MakeReal(standInOrRow);  // its cells change
    QDomElement row = standInOrRow;
    const std::vector<QDomElement> cells = Cells(row);
    if (cells.empty()) continue;
    QDomElement last = cells.back();
    const auto width_of = [&](QDomElement c) {
      if (!sized) return;
      QDomElement pr = FirstChild(c, w_(u"tcPr"));
      if (pr.isNull()) pr = c.insertBefore(xml_.createElement(w_(u"tcPr")), c.firstChild()).toElement();
      QDomElement w = FirstChild(pr, w_(u"tcW"));
      if (w.isNull()) w = pr.insertBefore(xml_.createElement(w_(u"tcW")), pr.firstChild()).toElement();
      w.setAttribute(wAttr, part);
      w.setAttribute(typeAttr, QStringLiteral("dxa"));
    };
    width_of(last);
    QDomElement after = last;
    for (int i = 1; i < k; ++i) {
      QDomElement added = last.cloneNode(true).toElement();
      ClearMerges(added);
      EmptyCell(added);
      row.insertAfter(added, after);
      after = added;
    }
  }
  columns += k - 1;
}

void DocumentFill::FillTable(QDomElement table) {
  std::vector<QDomElement> rows = ChildrenNamed(table, w_(u"tr"));
  int columns = int(ChildrenNamed(FirstChild(table, w_(u"tblGrid")), w_(u"gridCol")).size());
  if (columns == 0)
    for (const QDomElement& row : rows) columns = std::max(columns, int(Cells(row).size()));
  const std::vector<QStringList> header{values_.titles};
  for (int ri = int(rows.size()) - 1; ri >= 0; --ri) {
    // Cells this pass wrote are values, never placeholders again (a value "{{MT}}" in
    // the last column would otherwise split and fill without end).
    std::vector<bool> written;
    for (int c = 0; c < columns; ++c) {
      if (size_t(c) < written.size() && written[size_t(c)]) continue;
      const std::vector<QDomElement> cells = Cells(rows[size_t(ri)]);
      if (size_t(c) >= cells.size()) continue;
      const QString text = CellText(cells[size_t(c)]);
      if (text.isEmpty()) continue;
      const std::optional<TablePlaceholder> placeholder = RecogniseTablePlaceholder(text, values_);
      if (!placeholder) continue;
      if (c == columns - 1) SplitLastColumn(table, rows, cells[size_t(c)], columns);
      std::vector<QStringList> data;
      size_t added = 0;
      switch (placeholder->kind) {
        case TableKind::kAll:
          for (const auto& sheet : values_.sheets) data.insert(data.end(), sheet.begin(), sheet.end());
          break;
        case TableKind::kSheet:
          data = values_.sheets[size_t(placeholder->sheet)];
          break;
        case TableKind::kRow:
          data = {values_.sheets[size_t(placeholder->sheet)][size_t(placeholder->row)]};
          break;
        case TableKind::kHeader:
          data = header;
          break;
      }
      if (placeholder->kind == TableKind::kAll || placeholder->kind == TableKind::kSheet)
        added = data.empty() ? 0 : data.size() - 1;
      // Rows are added before the placeholder's row, each a clone of it, so the rows
      // written are the clones and then the placeholder's own row.
      // The model is emptied once; every added row is a copy of that.
      const QDomElement model = rows[size_t(ri)];
      if (added > 0) {
        QDomElement empty = model.cloneNode(true).toElement();
        for (const QDomElement& cell : Cells(empty)) {
          ClearMerges(cell);
          EmptyCell(cell);
        }
        std::vector<QDomElement> clones;
        clones.reserve(added);
        // The first is real: the scan goes on along its cells.
        models_.emplace_back().empty = empty;
        for (size_t i = 0; i < added; ++i) {
          QDomElement clone = i == 0 ? empty.cloneNode(true).toElement() : AddStandIn(models_.size() - 1);
          table.insertBefore(clone, model);
          clones.push_back(clone);
        }
        rows.insert(rows.begin() + ri, clones.begin(), clones.end());
      }
      written.resize(size_t(columns), false);
      for (size_t i = 0; i < data.size(); ++i) {
        if (AddedRow* row = FindAdded(rows[size_t(ri) + i])) {
          *row = {row->standIn, row->model, c, columns, data[i]};
          continue;
        }
        const std::vector<QDomElement> target = Cells(rows[size_t(ri) + i]);
        for (qsizetype j = 0; j < data[i].size(); ++j) {
          const size_t column = size_t(c) + size_t(j);
          if (column >= size_t(columns) || column >= target.size()) break;
          SetCellText(target[column], data[i][j]);
          if (i == 0) written[column] = true;
        }
      }
    }
  }
}

void DocumentFill::FillTables() {
  std::vector<QDomElement> tables;
  const QString tbl = w_(u"tbl"), box = w_(u"txbxContent");
  Walk(xml_.documentElement(), [&](const QDomElement& e) {
    if (e.tagName() == tbl) tables.push_back(e);
    return e.tagName() != tbl && e.tagName() != box;  // the document's own tables, not nested ones
  });
  for (const QDomElement& table : tables) FillTable(table);
}

// --- pictures

struct PicturePlaceholder {
  QDomElement frame;  // wp:inline or wp:anchor
  QDomElement extent, blip, shapeExtent;
  QDomElement docPr;
  QString titleAttribute;  // "title" or "descr": where the placeholder is written
  unsigned number = 0;
  qint64 cx = 0, cy = 0;
};

std::optional<PicturePlaceholder> ReadPlaceholder(const QDomElement& frame) {
  PicturePlaceholder p;
  p.frame = frame;
  QDomElement graphicData;
  for (QDomElement e = frame.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    if (Is(e, kDrawingNs, u"extent")) p.extent = e;
    if (Is(e, kDrawingNs, u"docPr")) p.docPr = e;
    if (Is(e, kMainNs, u"graphic")) graphicData = e.firstChildElement();
  }
  if (p.extent.isNull() || p.docPr.isNull() || !Is(graphicData, kMainNs, u"graphicData")) return std::nullopt;
  QDomElement pic;
  for (QDomElement e = graphicData.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    if (Is(e, kPictureNs, u"pic")) pic = e;
  if (pic.isNull()) return std::nullopt;  // a chart or a shape, not a picture
  QString text = p.docPr.attribute(QStringLiteral("title"));
  p.titleAttribute = QStringLiteral("title");
  if (text.isEmpty()) {
    text = p.docPr.attribute(QStringLiteral("descr"));
    p.titleAttribute = QStringLiteral("descr");
  }
  const std::optional<unsigned> number = PicturePlaceholderIndex(text);
  if (!number) return std::nullopt;
  p.number = *number;
  bool okX = false, okY = false;
  p.cx = p.extent.attribute(QStringLiteral("cx")).toLongLong(&okX);
  p.cy = p.extent.attribute(QStringLiteral("cy")).toLongLong(&okY);
  if (!okX || !okY || p.cx <= 0 || p.cy <= 0) return std::nullopt;
  for (QDomElement e = pic.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    if (Is(e, kPictureNs, u"blipFill")) {
      for (QDomElement b = e.firstChildElement(); !b.isNull(); b = b.nextSiblingElement())
        if (Is(b, kMainNs, u"blip")) p.blip = b;
    }
    if (Is(e, kPictureNs, u"spPr")) {
      for (QDomElement x = e.firstChildElement(); !x.isNull(); x = x.nextSiblingElement())
        if (Is(x, kMainNs, u"xfrm"))
          for (QDomElement ext = x.firstChildElement(); !ext.isNull(); ext = ext.nextSiblingElement())
            if (Is(ext, kMainNs, u"ext")) p.shapeExtent = ext;
    }
  }
  if (p.blip.isNull()) return std::nullopt;
  return p;
}

// Relationship ids the attributes of `root`'s tree name through `relPrefix`.
QSet<QString> RelationshipIdsIn(const QDomElement& root, const QString& relPrefix) {
  QSet<QString> ids;
  const QString start = relPrefix + u':';
  const auto collect = [&](const QDomElement& e) {
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
      const QDomAttr a = attributes.item(i).toAttr();
      if (a.name().startsWith(start)) ids.insert(a.value());
    }
    return true;
  };
  collect(root);
  Walk(root, collect);
  return ids;
}

Error DocumentFill::FillPictures() {
  std::vector<PicturePlaceholder> placeholders;
  for (const char* kind : {"inline", "anchor"}) {  // inline pictures first, as the word processor lists them
    Walk(xml_.documentElement(), [&](const QDomElement& e) {
      if (!Is(e, kDrawingNs, QString::fromLatin1(kind))) return true;
      if (std::optional<PicturePlaceholder> p = ReadPlaceholder(e)) placeholders.push_back(*p);
      return false;
    });
  }
  if (placeholders.empty()) return {};
  std::vector<unsigned> numbers;
  for (const PicturePlaceholder& p : placeholders) numbers.push_back(p.number);
  const std::vector<std::optional<size_t>> assigned = AssignPictures(numbers, values_.images.size());
  const std::map<size_t, QByteArray> pngs = EncodeAssigned(values_.images, assigned);
  std::map<size_t, QString> added;  // image -> its relationship, one part per image
  QSet<QString> replaced;
  const QString relNs = QString::fromLatin1(kRelNs);
  for (size_t j = 0; j < placeholders.size(); ++j) {
    if (!assigned[j]) continue;
    const QImage& image = values_.images[*assigned[j]];
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) continue;
    PicturePlaceholder& p = placeholders[j];
    auto it = added.find(*assigned[j]);
    if (it == added.end()) {
      const Result<QString> id = package_.AddImage(part_, pngs.at(*assigned[j]));
      if (!id.ok()) return id.error;
      it = added.emplace(*assigned[j], id.value).first;
    }
    // The new picture shows only the image: the old one's crop, effects and alternate
    // forms would apply to it otherwise.
    const QString relPrefix = PrefixFor(p.blip, relNs);
    replaced.unite(RelationshipIdsIn(p.blip, relPrefix));
    while (!p.blip.firstChild().isNull()) p.blip.removeChild(p.blip.firstChild());
    for (const QString& a : {QStringLiteral("embed"), QStringLiteral("link")}) p.blip.removeAttribute(relPrefix + u':' + a);
    p.blip.setAttribute(relPrefix + QStringLiteral(":embed"), it->second);
    QDomElement blipFill = p.blip.parentNode().toElement();
    for (QDomElement e = blipFill.firstChildElement(); !e.isNull();) {
      const QDomElement next = e.nextSiblingElement();
      if (Is(e, kMainNs, u"srcRect")) blipFill.removeChild(e);
      e = next;
    }
    // Fitted into the placeholder's box with its aspect kept; a floating picture keeps
    // its position, which is its top left corner.
    const auto [fittedCx, fittedCy] = FitExtent(p.cx, p.cy, image.width(), image.height());
    const QString cx = QString::number(fittedCx);
    const QString cy = QString::number(fittedCy);
    for (QDomElement e : {p.extent, p.shapeExtent}) {
      if (e.isNull()) continue;
      e.setAttribute(QStringLiteral("cx"), cx);
      e.setAttribute(QStringLiteral("cy"), cy);
    }
    p.docPr.removeAttribute(p.titleAttribute);
  }
  // The placeholders' images go when nothing else shows them.
  const QSet<QString> used = RelationshipIdsIn(xml_.documentElement(), PrefixFor(xml_.documentElement(), relNs));
  for (const QString& id : replaced) {
    if (used.contains(id)) continue;
    const Result<QString> target = package_.TargetPart(part_, id);
    if (!target.ok()) return target.error;
    if (Error e = package_.RemoveRelationship(part_, id); !e.ok()) return e;
    if (const Result<bool> removed = package_.RemovePartIfUnreferenced(target.value); !removed.ok()) return removed.error;
  }
  return {};
}

// The main document part: the package's office-document relationship.
Result<QString> MainDocument(const Package& package) {
  const Result<std::vector<PartRelationship>> rels = package.Relationships(QString());
  if (!rels.ok()) return {QString(), rels.error};
  for (const PartRelationship& r : rels.value)
    if (r.type.endsWith(u"/officeDocument")) return package.TargetPart(QString(), r.id);
  return {QString(), Error{ErrorKind::kMissingPart, QStringLiteral("The package holds no main document")}};
}

}  // namespace

Error FillDocument(Package& package, const ReportValues& values) {
  const Result<QString> part = MainDocument(package);
  if (!part.ok()) return part.error;
  // A relationship pointing at nothing means a damaged template: refused before any change.
  const Result<std::vector<PartRelationship>> rels = package.Relationships(part.value);
  if (!rels.ok()) return rels.error;
  for (const PartRelationship& r : rels.value)
    if (!r.external)
      if (const Result<QString> target = package.TargetPart(part.value, r.id); !target.ok()) return target.error;
  Result<QDomDocument> xml = package.ReadXml(part.value);
  if (!xml.ok()) return xml.error;
  const QDomElement root = xml.value.documentElement();
  if (DeclaredNamespace(root, PrefixOf(root.tagName())) != QLatin1StringView(kWordNs))
    return Error{ErrorKind::kXml, QStringLiteral("The part \"%1\" is not a word-processing document").arg(part.value)};

  Package original = package;
  DocumentFill fill(package, part.value, xml.value, PrefixOf(root.tagName()), values);
  fill.ReplaceEverywhere(values.stamps);
  if (Error e = fill.FillPictures(); !e.ok()) {
    package = std::move(original);
    return e;
  }
  if (values.TotalRows() > 0) {
    // Cell placeholders are many (two per cell of every row) and all begin alike; most
    // templates have none.
    if (fill.Mentions(u"{{MT.")) fill.ReplaceEverywhere(CellPlaceholders(values));
    fill.FillTables();
  }
  package.WritePartBytes(part.value, fill.Serialize());
  return {};
}

}  // namespace office
