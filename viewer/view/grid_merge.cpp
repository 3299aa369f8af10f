/*
 * Writes grid lines straight into the pixels of a picture, changing it in place. Each public
 * function rejects pictures of other forms, converts the colour once and turns its grid into
 * positions counted from the left or the top. WriteLine then decides for each position whether it
 * lies inside the picture. The result is true if at least one line was written, so false also
 * means that the picture is unchanged.
 */
#include "view/grid_merge.h"

#include <cmath>
#include <cstring>

namespace kestrix {

namespace {

// The pixel value of the grid colour (0x00BBGGRR) in the picture's form.
struct PixelColour {
  // Room for the largest pixel, three samples of 16 bits. A size of 0 marks a picture form without
  // a colour, and WriteLine refuses it.
  uint8_t bytes[6] = {};
  size_t size = 0;
};

PixelColour ColourFor(const Dib& picture, uint32_t colour) {
  const uint8_t red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
  PixelColour out;
  if (picture.bitCount() == 24) {
    // Pixels are stored blue first, while the colour value has red in its low byte, so the order
    // is turned round.
    out.bytes[0] = blue;
    out.bytes[1] = green;
    out.bytes[2] = red;
    out.size = 3;
  } else if (DibIsDeep(picture)) {
    // The 8-bit parts are moved to the top of each sample: at 36 bits a sample has 12, the shift
    // is 4 and 255 becomes 4080.
    const int shift = picture.bitCount() / 3 - 8;
    const uint16_t samples[3] = {uint16_t(blue << shift), uint16_t(green << shift), uint16_t(red << shift)};
    std::memcpy(out.bytes, samples, 6);
    out.size = 6;
  }
  return out;
}

// Needs x below the width; WriteLine checks this before calling.
void WriteColumn(Dib& picture, size_t x, const PixelColour& c) {
  uint8_t* bits = DibGetBits(picture);
  const size_t stride = DibStride(picture);
  for (size_t row = 0; row < picture.height(); ++row) std::memcpy(bits + row * stride + x * c.size, c.bytes, c.size);
}

void WriteRow(Dib& picture, size_t yFromTop, const PixelColour& c) {
  // Rows are stored bottom up: in a picture 150 high, 100 from the top is stored row 49. A
  // yFromTop at or beyond the height would wrap round in this unsigned subtraction, so WriteLine
  // must rule it out first.
  uint8_t* row = DibGetBits(picture) + (picture.height() - 1 - yFromTop) * DibStride(picture);
  for (size_t x = 0; x < picture.width(); ++x) std::memcpy(row + x * c.size, c.bytes, c.size);
}

bool WriteLine(Dib& picture, int position, bool vertical, const PixelColour& c) {
  // Negative positions have to go here, before the conversion to size_t below would turn them into
  // huge ones.
  if (c.size == 0 || position < 1) return false;
  const size_t extent = vertical ? picture.width() : picture.height();
  if (size_t(position) >= extent) return false;
  if (vertical)
    WriteColumn(picture, size_t(position), c);
  else
    WriteRow(picture, size_t(position), c);
  return true;
}

}  // namespace

bool PictureTakesGrid(const Dib& picture) {
  return !picture.empty() && (picture.bitCount() == 24 || DibIsDeep(picture));
}

bool MergeGridLineIntoPicture(Dib& picture, int position, bool vertical, uint32_t colour) {
  if (!PictureTakesGrid(picture)) return false;
  return WriteLine(picture, position, vertical, ColourFor(picture, colour));
}

bool MergeManualGridIntoPicture(Dib& picture, const std::vector<GridLine>& lines, SizeRatio sizeRatio,
                                Edition edition, double resolution, uint32_t colour, ViewPoint offset) {
  if (!PictureTakesGrid(picture)) return false;
  const PixelColour c = ColourFor(picture, colour);
  const double width = double(picture.width()), height = double(picture.height());
  // The resolution belongs to the full size and is brought to the picture's: 2e5 with a ratio of
  // 2048 to 1024 becomes 1e5. An invalid ratio gives 0, which counts as uncalibrated.
  const double scaled = sizeRatio.a > 0 ? resolution * sizeRatio.b / sizeRatio.a : 0;
  bool drawn = false;
  for (const GridLine& line : lines) {
    if (!line.Divided()) {
      // Taking off the offset can give a position below 1 or beyond the picture; WriteLine then
      // skips that line. The |= always evaluates its right side, so later lines are written even
      // after one has succeeded.
      drawn |= WriteLine(picture, line.value - (line.Vertical() ? offset.x : offset.y), line.Vertical(), c);
      continue;
    }
    const double d = DividedSpacing(line, edition, scaled);
    // With a spacing of 0 the product k * d would never reach the width and the loops would not
    // end.
    if (d <= 0) continue;
    // Position 0 is below 1 and so never written.
    for (int k = 0; k * d < width; ++k) drawn |= WriteLine(picture, int(std::lround(k * d)), true, c);
    // Multiplying by k keeps rounding errors from adding up. Rounding can still reach the height
    // itself, as 2.5 becomes 3 in a picture 3 high, and WriteLine refuses that row.
    for (int k = 0; k * d < height; ++k) drawn |= WriteLine(picture, int(std::lround(k * d)), false, c);
  }
  return drawn;
}

bool MergeOffsetsIntoPicture(Dib& picture, const GridOffsets& offsets, uint32_t colour) {
  if (!PictureTakesGrid(picture)) return false;
  const PixelColour c = ColourFor(picture, colour);
  bool drawn = false;
  for (int x : offsets.xs) drawn |= WriteLine(picture, x, true, c);
  for (int y : offsets.ys) drawn |= WriteLine(picture, y, false, c);
  return drawn;
}

bool MergeAutoGridIntoPicture(Dib& picture, ZoomRatio zoom, double resolution, const RulerUnit& unit,
                              uint32_t colour) {
  if (!PictureTakesGrid(picture)) return false;
  const GridOffsets offsets =
      AutoGridOffsets(zoom, resolution, unit, int(picture.width()), int(picture.height()));
  return MergeOffsetsIntoPicture(picture, offsets, colour);
}

bool MergeLiveAutoGridIntoPicture(Dib& picture, const LiveGeometry& g, Edition edition, const RulerUnit& unit,
                                  uint32_t colour) {
  if (!PictureTakesGrid(picture) || g.videoWidth < 1 || g.videoHeight < 1) return false;
  return MergeOffsetsIntoPicture(
      picture, LiveAutoGridOffsets(g, edition, unit, int(picture.width()), int(picture.height())), colour);
}

bool MergeGridIntoCapture(Dib& picture, int gridMode, const std::vector<GridLine>& lines, const LiveGeometry& g,
                          Edition edition, const RulerUnit& unit, uint32_t colour) {
  if (gridMode == kAutoGrid) return MergeLiveAutoGridIntoPicture(picture, g, edition, unit, colour);
  if (gridMode != kManualGrid && gridMode != kDividedGrid) return false;
  // The ratio below takes its second part from the width, so an empty picture must be turned away
  // first.
  if (picture.empty()) return false;
  // Full sensor width against picture width. Without a sensor width both parts are equal, and the
  // scale is used unchanged.
  const SizeRatio ratio{g.sensorWidth > 0 ? g.sensorWidth : int(picture.width()), int(picture.width())};
  // Manual lines are stored in sensor positions, so the region's offset is passed along to be
  // taken off.
  return MergeManualGridIntoPicture(picture, lines, ratio, edition, g.pixelScale, colour, LiveLineOffset(g));
}

}  // namespace kestrix
