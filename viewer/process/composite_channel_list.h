#pragma once
// The composite's channel list (control 1185): one owner-drawn row per listed channel
// with a check box for its enabled flag, its colour (or the background's word) and
// its name (image mode) or capture state (live mode); a tip per row with the colour,
// the dye and the camera settings; in live mode a captured channel drags out of the
// list as a picture (copy only). The rows are filled by the composite dialog, which
// maps each row to its channel.
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

#include "browse/drag_data.h"
#include "composite_render.h"
#include "dye_list.h"
#include "foundation/list_ctrl_ex.h"

class QDrag;
class QMimeData;

namespace kestrix::composite {

// What the list asks of the composite dialog.
class IChannelListOwner {
 public:
  virtual bool LiveMode() const = 0;
  // The channel drawn in a row (live mode row i is channel i; image mode the channel
  // holding the row's picture); null: none.
  virtual const CompositeChannel* ChannelOfRow(int row) const = 0;
  // The row's check box was clicked.
  virtual void ToggleChannelEnabled(int row) = 0;

 protected:
  ~IChannelListOwner() = default;
};

// The tip of a channel's row; empty: no tip. `liveExposure`: a live composite whose
// source reports and takes exposure and gain. The dye is the channel's own name, else
// the name of the first dye of exactly its colour. `exposureText` formats an exposure
// time in microseconds.
QString ChannelTipText(const CompositeChannel& channel, bool liveExposure, const DyeNameMap& dyes,
                       const std::function<QString(uint32_t)>& exposureText);

// Where a row's check box glyph is drawn and clicked: an area from 3 pixels right of
// the row's left edge, column 0's width minus 3 wide and as high as the row, with the
// glyph centred in it where it is smaller.
QRect CheckGlyphRect(const QRect& row, int column0Width, QSize glyph);

class CCompositeChannelList : public CListCtrlEx {
  Q_OBJECT
 public:
  static constexpr int kId = 1185;
  CCompositeChannelList(IChannelListOwner* owner, IListCtrlEx* tips, QWidget* parent = nullptr);

  // The three columns, titled for the mode and sized to the dialog's font.
  void SetUpColumns();
  // The glyph size, fetched at the first row drawn and kept.
  QSize CheckGlyph() const;
  // The word column 1 shows for a background row in place of the colour swatch
  // (empty: a swatch), and the text column 2 shows (image mode the name, live mode the
  // capture state); drawn on one line with end ellipsis, without mnemonics.
  QString ColourText(int row) const;
  QString StateText(int row) const;
  // The drag's data for a row: a captured live channel's picture, else null.
  QMimeData* DragData(int row) const;
  // Runs a drag (tests record it in place of the system's drag loop; empty: that loop).
  DragRunner runDrag;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  IChannelListOwner* owner_;
  mutable QSize glyph_;
};

}  // namespace kestrix::composite
