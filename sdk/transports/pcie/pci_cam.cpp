/*
 * Turns an open card into a camera entry using the description stored on the card itself. readxml
 * follows the manifest to a zipped archive, reads it in chunks and unpacks it; the constructor
 * parses the text, finds or adds the model record and fills in the entry. A failed step ends
 * construction early and leaves the later members unfilled, so the model pointer has to be checked
 * before use. Construction reads registers, so the card must already be held.
 */
#include "pcie/pci_cam.h"

#include <cinttypes>
#include <cstring>

#include "base/log/trace_log.h"
#include "device/camera/text_field.h"
#include "pcie/protocol_constants.h"

namespace ostrel {
namespace {

constexpr uint32_t kChunk = 1024;
constexpr uint64_t kMaxDescription = 0xFFFFF;

uint64_t Be64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

// Reads `length` bytes at `address` in one request; false (traced) on failure or a
// short answer.
bool ReadExactly(PciBase& base, uint32_t address, uint8_t* out, size_t length) {
  // waitres caps a request at 65535 bytes, so a larger length would come back short and fail.
  size_t got = length;
  const int32_t hr = base.waitres(address, out, got);
  if (hr < 0) {
    OSTREL_TRACE_ERROR("%s: hr = 0x%08x", "readxml", unsigned(hr));
    return false;
  }
  if (got != length) {
    OSTREL_TRACE_ERROR("%s: bad length", "readxml");
    return false;
  }
  return true;
}

}  // namespace

PortRead PciPortRead(PciBase& base) {
  // The card is captured by reference and must outlive the returned function, and with it a
  // description built on that function.
  return [&base](uint32_t address, void* buffer, size_t& length) -> HRESULT {
    return base.waitres(address, buffer, length);
  };
}

PortWrite PciPortWrite(PciBase& base) {
  return [&base](uint32_t address, const void* data, size_t& length) -> HRESULT {
    return base.writemem(address, {static_cast<const uint8_t*>(data), length});
  };
}

std::string readxml(PciBase& base) {
  uint8_t manifest_at[8];
  if (!ReadExactly(base, pcie::kManifestRegister, manifest_at, 8)) return {};
  const uint64_t manifest = Be64(manifest_at);
  OSTREL_TRACE_ERROR("%s: manifest = 0x%llx", "readxml", static_cast<unsigned long long>(manifest));
  uint8_t entry[64];
  if (manifest + 8 > UINT32_MAX || !ReadExactly(base, uint32_t(manifest + 8), entry, 64)) return {};
  // The entry begins 8 bytes past the manifest address; within it the archive's address is at 8
  // and its size at 16, both most significant byte first.
  const uint64_t address = Be64(entry + 8);
  const uint64_t size = Be64(entry + 16);
  OSTREL_TRACE_ERROR("%s: addr = 0x%llx, size = %llu", "readxml", static_cast<unsigned long long>(address),
                     static_cast<unsigned long long>(size));
  // Chunk addresses must not wrap past the 32-bit register space.
  if (size == 0 || size > kMaxDescription || address > UINT32_MAX || address + size > uint64_t(UINT32_MAX) + 1)
    return {};
  std::vector<uint8_t> archive(static_cast<size_t>(size));
  for (size_t done = 0; done < archive.size();) {
    // A 2500-byte archive is read as 1024, 1024 and 452 bytes; one failed or short chunk discards
    // the whole.
    const size_t n = std::min<size_t>(kChunk, archive.size() - done);
    if (!ReadExactly(base, uint32_t(address + done), archive.data() + done, n)) return {};
    done += n;
  }
  std::string text;
  if (!unzip(archive, text)) return {};
  return text;
}

PciCam::PciCam(std::shared_ptr<PciBase> card, ModelTable& models) : base(std::move(card)) {
  OSTREL_TRACE("%s: id = %s", "PciCam", base->id().c_str());
  // The entry's identifier is '|' and the id: a longer id could not be opened from it.
  if (base->id().size() + 2 > sizeof entry.id) {
    OSTREL_TRACE_ERROR("%s: id too long, %s", "PciCam", base->id().c_str());
    return;
  }
  std::snprintf(entry.id, sizeof entry.id, "|%s", base->id().c_str());
  const std::string text = readxml(*base);
  if (text.empty()) return;
  auto xml = std::make_shared<TLDevXml>(text, PciPortRead(*base));
  if (xml->status() < 0) return;
  const ModelRecord* record = models.FindByClass(xml->model().cls);
  // Only a class missing from the table adds a record; a known class reuses the one found.
  if (record == nullptr) record = models.AppendRuntimeModel(xml->model(), xml->HasHdrFormat());
  // Set before the null check, so a description can exist without a model.
  description = std::move(xml);
  if (record == nullptr) return;
  // This points into the table's record, which must stay in place while the pointer is in use.
  model = &record->info;
  entry.model = model;
  CopyTextField(entry.displayname, model->name);
  OSTREL_TRACE("%s: ok, id = %s", "PciCam", base->id().c_str());
}

PciCam::~PciCam() { OSTREL_TRACE("%s: id = %s", "~PciCam", base->id().c_str()); }

}  // namespace ostrel
