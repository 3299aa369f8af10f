/*
 * Works out the panes of the status bar for each mode: ids, widths, icons and first texts.
 * StatusLayout is the entry: image and video modes go through Weighted, which shares the width by
 * weight or measures sample texts, and the other modes come from a table of fixed shares. Text
 * measuring comes in through the callbacks in StatusMetrics, and where one is not set the pane
 * keeps its weight's share. The sample lists and WidestText give a caller the means to measure the
 * widest text of a pane.
 */
#include "status_layouts.h"

#include <algorithm>
#include <iterator>

#include "themed_icon.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Scales logical pixels from 96 dpi and rounds down: 24 becomes 36 at 144 dpi.
int Px(int n, const StatusMetrics& m) { return n * m.dpi / 96; }

// The first pane's least width (logical pixels) when it gives room to fitted panes.
constexpr int kStretchPaneLeast = 80;

// Fixed layouts: width = W x share / 1024 (share 0: `fixed` logical pixels).
struct FixedPane {
  // A non-zero share wins over `fixed`: with W = 1920, share 120 gives 225 pixels.
  int id;
  int share;
  int fixed;
  int icon;
  // The key and not the text is kept, because the table is built once; StatusLayout translates it
  // at each call.
  const char* text_key;
};
struct FixedLayout {
  int mode;
  std::vector<FixedPane> panes;
  bool first_stretches;
};

const std::vector<FixedLayout>& FixedLayouts() {
  static const std::vector<FixedLayout> layouts = {
      {kStatusIdle, {{122, 0, 200, kProgramIcon, nullptr}}, true},
      {kStatusBrowse, {{141, 120, 0, 0, nullptr}, {144, 200, 0, 0, nullptr}, {142, 180, 0, 408, nullptr}}, true},
      {kStatusThumbnail, {{169, 0, 256, 408, nullptr}}, false},
      {kStatusStitch,
       {{154, 240, 0, 0, nullptr}, {151, 40, 0, 0, "ids_quality"}, {152, 120, 0, 348, nullptr}},
       true},
      {kStatusFocusStacking, {{154, 240, 0, 0, nullptr}, {152, 120, 0, 348, nullptr}}, true},
      {kStatusCompare, {{152, 200, 0, 348, nullptr}, {154, 200, 0, 0, nullptr}}, true},
      {kStatusDatabase, {{566, 200, 0, 0, nullptr}, {563, 200, 0, 0, nullptr}}, true},
  };
  return layouts;
}

// Weighted layouts: a pane with a sample is as wide as the sample plus 24 px; the
// others get W x weight / (sum of the layout's weights).
enum class Rule { kWeight, kSample, kScale, kMagnification, kTemperature };
// A weight of 0 or less leaves the pane out of that edition: 159 has 0 and 120 and so appears only
// for astronomy, 31259 only in the standard layout.
struct WeightedPane {
  int id;
  int weight_standard;
  int weight_astronomy;  // 0: not in the astronomy layout; -1: only there
  Rule rule;
  int icon;
};

constexpr WeightedPane kImagePanes[] = {
    {149, 200, 200, Rule::kWeight, 0},   {154, 120, 120, Rule::kSample, 0},
    {283, 80, 80, Rule::kWeight, 0},     {152, 120, 120, Rule::kSample, 348},
    {156, 180, 120, Rule::kSample, 0},   {179, 140, 120, Rule::kSample, 0},
    {31259, 120, 0, Rule::kScale, 0},    {158, 240, 0, Rule::kWeight, 222},
    {159, 0, 120, Rule::kSample, 0},
};
constexpr WeightedPane kVideoPanes[] = {
    {140, 200, 300, Rule::kWeight, 0},          {31263, 200, 240, Rule::kWeight, 0},
    {173, 200, 260, Rule::kSample, 0},          {147, 80, 100, Rule::kSample, 0},
    {31262, 150, 0, Rule::kMagnification, 222}, {31259, 170, 0, Rule::kScale, 0},
    {31260, 70, 100, Rule::kTemperature, 198},
};

QString Sample(int id, const StatusMetrics& m) {
  const QString mul = xlate_qstring("ids_mul");
  switch (id) {
    case 154: return QStringLiteral("99999 %1 99999").arg(mul);
    case 152: return QStringLiteral("%1: 9999.9%").arg(xlate_qstring("ids_zoom"));
    case 156: return QStringLiteral("%1: 99999 %2 99999").arg(xlate_qstring("ids_selection"), mul);
    case 179: return QStringLiteral("XY: 9999, 9999; RGB: 65535, 65535, 65535; %1: 65535").arg(xlate_qstring("ids_gray"));
    case 159: return QStringLiteral("99999/99999");
    case 173:
      return QStringLiteral("%1: 9999/9999; %2: 999.9; %3: 99999999")
          .arg(xlate_qstring("ids_hw"), xlate_qstring("ids_framerate"), xlate_qstring("ids_frame"));
    case 147: return QStringLiteral("9999 %1 9999").arg(mul);
    case 31260:
      return QStringLiteral("-999.9%1").arg(xlate_qstring(m.celsius ? "ids_ucelsius" : "ids_ufahrenheit"));
  }
  return {};
}

std::vector<StatusPaneSpec> Weighted(std::span<const WeightedPane> panes, Edition edition,
                                     const StatusMetrics& m) {
  const bool astro = edition == Edition::kAstronomy;
  std::vector<const WeightedPane*> used;
  int sum = 0;
  for (const WeightedPane& p : panes) {
    const int weight = astro ? p.weight_astronomy : p.weight_standard;
    if (weight <= 0) continue;
    used.push_back(&p);
    // Panes sized by a sample count in the sum too. The standard image layout adds up to 1200, so
    // pane 149 with weight 200 gets 320 of 1920 pixels; for astronomy the sum is 880 and it gets
    // 436.
    sum += weight;
  }
  std::vector<StatusPaneSpec> out;
  // What the unit and magnification panes take past their weight's share to fit their
  // widest text comes out of the first pane, which stretches: the panes together
  // never ask for more than before, so the main window is not made wider.
  int grown = 0;
  for (const WeightedPane* p : used) {
    const int weight = astro ? p->weight_astronomy : p->weight_standard;
    const int share = m.maximised_width * weight / sum;
    int width = share;
    const int margin = Px(24, m);
    switch (p->rule) {
      case Rule::kWeight: break;
      case Rule::kSample:
        if (m.text_width) width = m.text_width(Sample(p->id, m)) + margin;
        break;
      case Rule::kScale:
        if (m.scale_pane_width) width = m.scale_pane_width() + margin;
        // Only growth counts; a pane narrower than its share gives nothing back to the first one.
        grown += std::max(0, width - share);
        break;
      case Rule::kMagnification:
        if (m.magnification_width) width = m.magnification_width() + Px(16, m) + margin;
        grown += std::max(0, width - share);
        break;
      case Rule::kTemperature:
        // The weight's share is dropped here: the pane has room for its icon alone, 24 pixels at
        // 96 dpi, until the camera reports a temperature.
        width = Px(16, m) + 8;
        if (m.camera_reports_temperature && m.text_width) width += m.text_width(Sample(p->id, m)) + margin;
        break;
    }
    // out.empty() is true only for the first pane kept, which makes that one stretch.
    out.push_back({p->id, width, out.empty(), p->icon, {}});
  }
  if (!out.empty() && grown > 0) {
    StatusPaneSpec& first = out.front();
    // The first pane gives what it can down to its least width. At 96 dpi a first pane of 200
    // gives all 34 when the others grew by 34 and ends at 166; for a growth of 150 it gives 120
    // and stays at 80.
    const int given = std::min(grown, std::max(0, first.width - Px(kStretchPaneLeast, m)));
    first.width -= given;
  }
  return out;
}

}  // namespace

QStringList ScalePaneSamples(std::span<const UnitEntry> units, const QString& pixel) {
  QStringList out;
  // Looks at indices 1 to 23 and skips entry 0; the pixel text is added after the loop, so the
  // list is never empty.
  for (size_t i = 1; i < units.size() && i < 24; ++i)
    if (units[i].inUse) out << units[i].name + QStringLiteral(" 1/1000000000");
  out << pixel;
  return out;
}

QStringList MagnificationPaneSamples(const MagnificationTable& table, const QString& pixel) {
  QStringList out;
  // One more than the records, for the pixel entry at the end.
  out.reserve(kMagnificationRecords + 1);
  for (int i = 0; i < kMagnificationRecords; ++i)
    out << QStringLiteral("%1: %2").arg(QString::fromStdU16String(table.Name(i)))
               .arg(table.records[size_t(i)].resolution, 0, 'f', 2);
  out << pixel + QStringLiteral(": 0");
  return out;
}

int WidestText(const QStringList& texts, const std::function<int(const QString&)>& text_width) {
  int widest = 0;
  // `text_width` has to be set, as calling an empty std::function throws; an empty list gives 0.
  for (const QString& t : texts) widest = std::max(widest, text_width(t));
  return widest;
}

int StitchStateIcon(unsigned state) {
  constexpr int kIcons[] = {0, 176, 178, 177, 178};
  // State 0 and states from 5 up have no icon. As `state` is unsigned, a negative number converted
  // to it is large and also gives 0.
  return state < std::size(kIcons) ? kIcons[state] : 0;
}

std::vector<StatusPaneSpec> StatusLayout(int mode, Edition edition, const StatusMetrics& m) {
  if (mode == kStatusImage) return Weighted(kImagePanes, edition, m);
  if (mode == kStatusVideo) return Weighted(kVideoPanes, edition, m);
  for (const FixedLayout& layout : FixedLayouts()) {
    if (layout.mode != mode) continue;
    std::vector<StatusPaneSpec> out;
    for (const FixedPane& p : layout.panes) {
      // Multiplying before dividing keeps the precision: 1920 * 180 / 1024 is 337, while 180 /
      // 1024 alone would be 0.
      const int width = p.share ? m.maximised_width * p.share / 1024 : Px(p.fixed, m);
      out.push_back({p.id, width, layout.first_stretches && out.empty(), p.icon,
                     p.text_key ? xlate_qstring(p.text_key) : QString()});
    }
    return out;
  }
  // An unknown mode gives no panes, and a status bar set from that is empty.
  return {};
}

}  // namespace kestrix
