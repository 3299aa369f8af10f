/*
 * Flattens a row table into alternating register and value words, so that a whole table goes to
 * bWriteFPGAList in one call. WriteFpgaEach instead passes its rows on as tables of one row, which
 * keeps a failed row from ending the ones after it.
 */
#include "models/cmos_a/fpga_bridge_sensor.h"

#include <vector>

#include "base/usb/vendor_request.h"

namespace ostrel::models::cmos_a {

namespace {

HRESULT WriteFpgaWords(CUsb& usb, const std::vector<uint16_t>& words) {
  if (words.empty()) return S_OK;
  return bWriteFPGAList(&usb, words.data(), uint32_t(words.size()));
}

}  // namespace

HRESULT WriteFpgaRows(CUsb& usb, std::span<const FpgaRow> rows) {
  std::vector<uint16_t> words;
  words.reserve(rows.size() * 2);
  for (const FpgaRow& r : rows) words.insert(words.end(), {r.reg, r.value});
  return WriteFpgaWords(usb, words);
}

HRESULT WriteFpgaList(CUsb& usb, const HwList& list) {
  std::vector<uint16_t> words;
  words.reserve(list.triples().size() * 2);
  for (const HwTriple& t : list.triples()) words.insert(words.end(), {t.reg, t.value});
  return WriteFpgaWords(usb, words);
}

HRESULT WriteFpgaEach(CUsb& usb, const HwList& list) {
  HRESULT first = S_OK;
  for (const HwTriple& t : list.triples()) {
    const FpgaRow row{t.reg, t.value};
    const HRESULT hr = WriteFpgaRows(usb, std::span<const FpgaRow>(&row, 1));
    // Later failures do not replace the first: with results A (failed), S_OK, B (failed) the
    // answer is A.
    if (SUCCEEDED(first) && FAILED(hr)) first = hr;
  }
  return first;
}

}  // namespace ostrel::models::cmos_a
