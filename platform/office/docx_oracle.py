# Reads a .docx with python-docx and prints what the report tests check as JSON: the
# reader the document tests trust, written by others than the fill under test.
import json
import sys

try:
    import docx
    from docx.oxml.ns import nsmap, qn
except ImportError:
    sys.exit("python3-docx is not installed (scripts/install-deps installs it)")

document = docx.Document(sys.argv[1])
body = document.element.body


def text_of(p):
    return "".join(t.text or "" for t in p.xpath(".//w:t[not(ancestor::w:txbxContent)]"))


def image_of(blip):
    part = document.part.related_parts[blip.get(qn("r:embed"))]
    image = part.image
    return {"contentType": image.content_type, "width": image.px_width, "height": image.px_height,
            "part": str(part.partname)}


tables = []
for table in document.tables:
    rows, bold, widths = [], [], []
    for row in table.rows:
        rows.append([cell.text for cell in row.cells])
        bold.append([bool(cell.paragraphs[0].runs and cell.paragraphs[0].runs[0].bold) for cell in row.cells])
        widths.append([cell.width for cell in row.cells])
    grid = [int(c.w) for c in table._tbl.tblGrid.gridCol_lst]
    tables.append({"rows": rows, "bold": bold, "cellWidths": widths, "grid": grid})

inline = []
for shape in document.inline_shapes:
    blip = shape._inline.xpath(".//a:blip")
    entry = {"cx": shape.width, "cy": shape.height, "title": shape._inline.docPr.get("title") or "",
             "descr": shape._inline.docPr.get("descr") or ""}
    if blip:
        entry["image"] = image_of(blip[0])
    inline.append(entry)

anchors = []
for anchor in body.xpath(".//wp:anchor"):
    extent = anchor.xpath("./wp:extent", namespaces=nsmap)[0]
    docpr = anchor.xpath("./wp:docPr", namespaces=nsmap)[0]
    entry = {"cx": int(extent.get("cx")), "cy": int(extent.get("cy")), "title": docpr.get("title") or "",
             "descr": docpr.get("descr") or "",
             "x": int(anchor.xpath("./wp:positionH/wp:posOffset", namespaces=nsmap)[0].text),
             "y": int(anchor.xpath("./wp:positionV/wp:posOffset", namespaces=nsmap)[0].text)}
    blip = anchor.xpath(".//a:blip", namespaces=nsmap)
    if blip:
        entry["image"] = image_of(blip[0])
    anchors.append(entry)

runs = [[{"text": r.text, "bold": bool(r.bold), "italic": bool(r.italic)} for r in p.runs] for p in document.paragraphs]
boxes = ["".join(t.text or "" for t in p.xpath(".//w:t")) for p in body.xpath(".//w:txbxContent//w:p")]
print(json.dumps({"paragraphs": [p.text for p in document.paragraphs], "runs": runs, "tables": tables,
                  "inline": inline, "anchors": anchors, "boxes": boxes}))
