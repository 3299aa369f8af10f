// The status-bar layouts of the main frame, one per kind of active child frame, as
// data: pane ids, width rules and icons. Widths follow the width of a maximised
// window (W), the screen's DPI and, for panes with a text sample, the status font.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <vector>

#include "magnification_table.h"
#include "measure/settings/units_table.h"
#include "settings_table.h"

namespace kestrix {

enum StatusMode {
  kStatusIdle = 0, kStatusImage = 1, kStatusVideo = 2, kStatusBrowse = 3, kStatusThumbnail = 4,
  kStatusStitch = 5, kStatusFocusStacking = 6, kStatusCompare = 7, kStatusDatabase = 8,
};

struct StatusPaneSpec {
  int id;
  int width;
  bool stretch;
  int icon;      // icon resource number, 0: none
  QString text;  // the start text
};

// What the widths depend on beyond W and the DPI. Functions not given (their
// owners have not come yet) leave those panes to their weight.
struct StatusMetrics {
  int maximised_width = 1024;  // W
  int dpi = 96;
  std::function<int(const QString&)> text_width;  // in the status-bar font
  std::function<int()> scale_pane_width;          // the length-unit pane's widest text
  std::function<int()> magnification_width;       // the widest magnification text
  bool camera_reports_temperature = false;
  bool celsius = true;
};

// The pane that shows the live-stitch state, and the icon of a state (0..4; 4 shows
// the icon of 2; 0 and others none: 0).
inline constexpr int kStitchStatePane = 151;
int StitchStateIcon(unsigned state);

// The texts the unit pane (31259) must hold without cutting: each unit in use past
// pixels (entries 1 to 23) with the finest scale it shows, and the pixel unit alone.
QStringList ScalePaneSamples(std::span<const UnitEntry> units, const QString& pixel);
// The magnification pane's (31262): "name: value" of every record, the free ones
// included (a record may be named later without a new layout), and "pixel: 0".
QStringList MagnificationPaneSamples(const MagnificationTable& table, const QString& pixel);
// The widest of `texts` by `text_width` (0 for none).
int WidestText(const QStringList& texts, const std::function<int(const QString&)>& text_width);

// The panes of a layout for the edition.
std::vector<StatusPaneSpec> StatusLayout(int mode, Edition edition, const StatusMetrics& metrics);

}  // namespace kestrix
