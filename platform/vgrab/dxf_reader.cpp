/*
 * Turns the text of a drawing file into shapes and their bounds in one forward pass. ParseDxf
 * pulls code and value pairs from PairReader, tracks the section it is in and hands the pairs of
 * ENTITIES to Builder. Builder gathers groups into one pending entity and makes a shape of it only
 * when the next code 0 arrives, so the last entity needs an explicit close. A refusal at any stage
 * gives an empty optional, not a partial drawing. The views passed between the parts point into
 * the caller's text; what must outlive the pass is copied.
 */
#include "dxf_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace vgrab {
namespace {

// Dropping the trailing carriage return lets both line endings read alike. The numbers depend on
// the trimming: from_chars does not skip blanks.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The group-code and value lines of the file, in pairs.
class PairReader {
 public:
  explicit PairReader(std::string_view text) : text_(text) {}
  // False at the end; `bad` is set for a malformed pair.
  bool Next(int& code, std::string_view& value, bool& bad) {
    std::string_view code_line;
    if (!Line(code_line)) return false;
    // A code without a value line is malformed, not a normal end. The eight characters are counted
    // on the raw line, blanks and carriage return included.
    if (!Line(value) || code_line.size() > 8) {
      bad = true;
      return false;
    }
    code_line = Trim(code_line);
    const auto [end, ec] = std::from_chars(code_line.data(), code_line.data() + code_line.size(), code);
    if (ec != std::errc() || end != code_line.data() + code_line.size() || code < 0 || code > 1071) {
      bad = true;
      return false;
    }
    value = Trim(value);
    return true;
  }
  bool too_long() const { return too_long_; }

 private:
  bool Line(std::string_view& line) {
    // After a last line without a newline pos_ stands one past the size, hence >=. A final newline
    // gives no extra empty line.
    if (pos_ >= text_.size()) return false;
    const size_t nl = text_.find('\n', pos_);
    const size_t end = nl == std::string_view::npos ? text_.size() : nl;
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (line.size() > kDxfMaxLine + 1) {  // +1: a carriage return
      too_long_ = true;
      return false;
    }
    return true;
  }
  std::string_view text_;
  size_t pos_ = 0;
  bool too_long_ = false;
};

// One entity's groups as they arrive.
struct Pending {
  std::string type;
  DxfPoint p, q;
  double radius = 0, a50 = 0, a51 = 0;
  int flags = 0;
  std::string text;
  std::vector<DxfPoint> vertices;  // LWPOLYLINE
  bool non_finite = false;
};

class Builder {
 public:
  // False refuses the whole file. Values are parsed whatever the entity's type, so a malformed
  // number in an entity that is not drawn refuses the file too.
  bool Group(int code, std::string_view value) {
    if (code == 0) {
      Finish();
      e_ = Pending{};
      e_.type = std::string(value);
      // Every code 0 counts, so vertices and skipped entities use up the limit as well.
      return ++entities_ <= kDxfMaxEntities;
    }
    double* target = nullptr;
    switch (code) {
      case 10:
        if (e_.type == "LWPOLYLINE") {
          // Each 10 opens a vertex, and the 20 that follows fills in its y.
          e_.vertices.push_back({});
          target = &e_.vertices.back().x;
        } else {
          target = &e_.p.x;
        }
        break;
      case 20: target = e_.type == "LWPOLYLINE" ? (e_.vertices.empty() ? nullptr : &e_.vertices.back().y) : &e_.p.y; break;
      case 11: target = &e_.q.x; break;
      case 21: target = &e_.q.y; break;
      case 40: target = &e_.radius; break;
      case 50: target = &e_.a50; break;
      case 51: target = &e_.a51; break;
      case 70: {
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), e_.flags);
        return ec == std::errc() && end == value.data() + value.size();
      }
      case 1: e_.text = std::string(value); return true;
      default: return true;
    }
    if (target == nullptr) return code != 20;  // a y before its vertex's x
    return Number(value, *target);
  }
  DxfDrawing Done() {
    Finish();
    // Finish leaves the polyline open when the pending entity is a VERTEX, as in a text that stops
    // without an end marker; this call keeps that polyline.
    EndPolyline();
    return std::move(out_);
  }

 private:
  bool Number(std::string_view value, double& out) {
    // from_chars takes "inf" and "nan" too: those, and overflows, drop the entity.
    double v = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec == std::errc::result_out_of_range) {
      e_.non_finite = true;
      return true;
    }
    if (ec != std::errc() || end != value.data() + value.size()) return false;
    if (!std::isfinite(v)) e_.non_finite = true;
    out = v;
    return true;
  }
  void Add(DxfShape shape) { out_.shapes.push_back(std::move(shape)); }
  void EndPolyline() {
    if (polyline_) {
      if (polyline_->points.size() >= 2) Add(std::move(*polyline_));
      polyline_.reset();
    }
  }
  void Finish() {
    const Pending& e = e_;
    // A vertex returns before EndPolyline so that its polyline stays open; any other type, SEQEND
    // included, closes it first, which keeps the shapes in file order.
    if (e.type == "VERTEX") {
      if (polyline_ && !e.non_finite) polyline_->points.push_back(e.p);
      return;
    }
    EndPolyline();
    // A dropped POLYLINE never sets polyline_, so the vertices after it are ignored too, while a
    // non-finite VERTEX costs its polyline only that point.
    if (e.non_finite) return;
    DxfShape s;
    if (e.type == "LINE") {
      s.points = {e.p, e.q};
    } else if (e.type == "LWPOLYLINE") {
      if (e.vertices.size() < 2) return;
      s.points = e.vertices;
      s.closed = (e.flags & 1) != 0;
    } else if (e.type == "POLYLINE") {
      polyline_ = DxfShape{};
      polyline_->closed = (e.flags & 1) != 0;
      return;
    } else if (e.type == "CIRCLE" || e.type == "ARC") {
      if (!(e.radius > 0)) return;
      s.kind = e.type == "CIRCLE" ? DxfShape::Kind::kCircle : DxfShape::Kind::kArc;
      s.points = {e.p};
      s.radius = e.radius;
      s.start_angle = e.a50;
      s.end_angle = e.a51;
    } else if (e.type == "POINT") {
      s.kind = DxfShape::Kind::kPoint;
      s.points = {e.p};
    } else if (e.type == "TEXT") {
      if (e.text.empty() || !(e.radius > 0)) return;
      s.kind = DxfShape::Kind::kText;
      s.points = {e.p};
      s.radius = e.radius;
      s.start_angle = e.a50;
      s.text = e.text;
    } else {
      return;  // not drawn
    }
    Add(std::move(s));
  }

  Pending e_;
  std::optional<DxfShape> polyline_;
  size_t entities_ = 0;
  DxfDrawing out_;
};

// Approximate for two kinds: an arc takes the box of its full circle (radius 1 about the origin
// gives -1 to 1 both ways, whatever its angles), and a text's rotation is not counted.
void Bound(DxfDrawing& d) {
  bool first = true;
  const auto take = [&](double x0, double y0, double x1, double y1) {
    // The first box replaces the zeros; merging with them would pull the origin into every
    // drawing's bounds.
    if (first) {
      d.min_x = x0, d.min_y = y0, d.max_x = x1, d.max_y = y1;
      first = false;
      return;
    }
    d.min_x = std::min(d.min_x, x0), d.min_y = std::min(d.min_y, y0);
    d.max_x = std::max(d.max_x, x1), d.max_y = std::max(d.max_y, y1);
  };
  for (const DxfShape& s : d.shapes) {
    switch (s.kind) {
      case DxfShape::Kind::kCircle:
      case DxfShape::Kind::kArc:
        take(s.points[0].x - s.radius, s.points[0].y - s.radius, s.points[0].x + s.radius, s.points[0].y + s.radius);
        break;
      case DxfShape::Kind::kText:
        // The glyphs' extent is known only when drawn: about 0.6 of the height a letter.
        take(s.points[0].x, s.points[0].y, s.points[0].x + s.radius * 0.6 * double(s.text.size()),
             s.points[0].y + s.radius);
        break;
      default:
        for (const DxfPoint& p : s.points) take(p.x, p.y, p.x, p.y);
    }
  }
}

}  // namespace

std::optional<DxfDrawing> ParseDxf(std::string_view text) {
  if (text.size() > kDxfMaxBytes) return std::nullopt;
  PairReader reader(text);
  Builder builder;
  bool in_entities = false, bad = false, want_name = false, ended = false;
  int code = 0;
  std::string_view value;
  while (!ended && reader.Next(code, value, bad)) {
    // Only the pair right after SECTION can name it. With another code there, the section stays
    // unnamed and is skipped.
    if (want_name) {
      want_name = false;
      if (code == 2) {
        in_entities = value == "ENTITIES";
        continue;
      }
    }
    if (code == 0 && (value == "SECTION" || value == "ENDSEC" || value == "EOF")) {
      // The empty type closes the pending entity and is itself dropped. The result is ignored
      // because no entity is added: a section holding exactly kDxfMaxEntities still passes.
      if (in_entities) builder.Group(0, "");
      in_entities = false;
      want_name = value == "SECTION";
      ended = value == "EOF";
      continue;
    }
    if (in_entities && !builder.Group(code, value)) return std::nullopt;
  }
  // Next also returns false at a normal end, so the reasons are told apart here. An overlong code
  // line sets only too_long.
  if (bad || reader.too_long()) return std::nullopt;
  DxfDrawing drawing = builder.Done();
  if (drawing.shapes.empty()) return std::nullopt;
  Bound(drawing);
  return drawing;
}

std::optional<DxfDrawing> ReadDxfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Checked before the buffer is allocated; tellg gives -1 on failure.
  if (size < 0 || uint64_t(size) > kDxfMaxBytes) return std::nullopt;
  in.seekg(0);
  std::string text(size_t(size), '\0');
  if (!in.read(text.data(), size)) return std::nullopt;
  return ParseDxf(text);
}

}  // namespace vgrab
