// Golden traces of the model drivers: what a driver sent its simulated camera, one
// line per operation, compared with a reviewed copy stored beside the tests. After a
// deliberate change, rewrite the copies with OSTREL_UPDATE_GOLDEN=1 and review the
// diff before committing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "camsim/op_trace.h"
#include "camsim/profile.h"

namespace ostrel::testing {

// Runs of register writes longer than this (start-up tables) are kept as their first
// rows and a digest of the rest, so the copies stay small and still show any change.
inline constexpr size_t kGoldenLongRun = 40;
inline constexpr size_t kGoldenRunHead = 4;

inline const char* GoldenSpaceName(camsim::Space space) {
  switch (space) {
    case camsim::Space::kRegister: return "reg";
    case camsim::Space::kFpga: return "fpga";
    case camsim::Space::kCcd32: return "ccd";
    case camsim::Space::kSensor: return "sensor";
    case camsim::Space::kSonyI2c: return "i2c";
    case camsim::Space::kAfe: return "afe";
  }
  return "?";
}

// One line per operation the camera saw.
inline std::string GoldenOpLine(const camsim::Op& op) {
  using camsim::OpKind;
  char line[128];
  switch (op.kind) {
    case OpKind::kRegisterWrite:
      std::snprintf(line, sizeof line, "W %s 0x%04X 0x%04X", GoldenSpaceName(op.space), op.address, op.value);
      break;
    case OpKind::kRegisterRead:
      std::snprintf(line, sizeof line, "R %s 0x%04X", GoldenSpaceName(op.space), op.address);
      break;
    case OpKind::kCameraWait: std::snprintf(line, sizeof line, "camera wait %u ms", op.value); break;
    case OpKind::kBulkListBegin: std::snprintf(line, sizeof line, "list %u", op.value); break;
    case OpKind::kBulkListEnd: std::snprintf(line, sizeof line, "end list"); break;
    case OpKind::kVendorRequest:
      std::snprintf(line, sizeof line, "request 0x%02X %s value 0x%04X index 0x%04X length %u", op.request,
                    op.in ? "in" : "out", op.wire_value, op.wire_index, op.length);
      break;
    case OpKind::kEepromRead: std::snprintf(line, sizeof line, "eeprom read 0x%04X %u", op.address, op.length); break;
    case OpKind::kEepromWrite: std::snprintf(line, sizeof line, "eeprom write 0x%04X %u", op.address, op.length); break;
    case OpKind::kDefectRead: std::snprintf(line, sizeof line, "defect table read %u", op.length); break;
    case OpKind::kDefectWrite: std::snprintf(line, sizeof line, "defect table write %u", op.length); break;
    case OpKind::kUnknown: std::snprintf(line, sizeof line, "UNKNOWN request 0x%02X", op.request); break;
    default: std::snprintf(line, sizeof line, "op %u", unsigned(op.kind)); break;
  }
  return line;
}

// Requests that a decoded entry already describes (register writes and reads, bulk
// lists) are left out as raw requests, as their scrambled wire fields change with
// every open.
inline bool GoldenDescribedElsewhere(const camsim::Op& op, const camsim::Op* next) {
  using camsim::OpKind;
  if (op.kind != OpKind::kVendorRequest || next == nullptr) return false;
  return next->kind == OpKind::kRegisterWrite || next->kind == OpKind::kRegisterRead ||
         next->kind == OpKind::kBulkListBegin;
}

inline uint32_t GoldenDigest(const std::string& text, uint32_t h = 2166136261u) {
  for (const char c : text) h = (h ^ uint8_t(c)) * 16777619u;
  return h;
}

// The operations as text, with the host's waits between them on the virtual clock.
inline std::string RenderGolden(const std::vector<camsim::Op>& ops) {
  using camsim::OpKind;
  std::vector<std::string> lines;
  std::vector<uint64_t> at;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].kind == OpKind::kFrame || ops[i].kind == OpKind::kFrameWithheld) continue;
    if (GoldenDescribedElsewhere(ops[i], i + 1 < ops.size() ? &ops[i + 1] : nullptr)) continue;
    lines.push_back(GoldenOpLine(ops[i]));
    at.push_back(ops[i].time_ns);
  }
  std::ostringstream out;
  uint64_t last = at.empty() ? 0 : at.front();
  for (size_t i = 0; i < lines.size();) {
    const uint64_t gap_ms = (at[i] - last) / 1000000;
    if (gap_ms != 0) out << "  +" << gap_ms << " ms\n";
    size_t run = i;
    while (run < lines.size() && lines[run][0] == 'W' && at[run] == at[i]) ++run;
    if (run - i > kGoldenLongRun) {
      uint32_t digest = 2166136261u;
      for (size_t k = i + kGoldenRunHead; k < run; ++k) digest = GoldenDigest(lines[k] + "\n", digest);
      for (size_t k = i; k < i + kGoldenRunHead; ++k) out << lines[k] << '\n';
      char tail[64];
      std::snprintf(tail, sizeof tail, "... %zu more writes, digest %08X", run - i - kGoldenRunHead, digest);
      out << tail << '\n';
      last = at[run - 1];
      i = run;
      continue;
    }
    out << lines[i] << '\n';
    last = at[i];
    ++i;
  }
  return out.str();
}

inline std::vector<std::string> GoldenLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Where two traces part: the section ("# ..." line) it falls in, a few lines of the
// reviewed copy and of the new trace around it, marked - and +, and how many lines
// differ in all.
inline std::string GoldenDifference(const std::string& want, const std::string& got) {
  const std::vector<std::string> a = GoldenLines(want), b = GoldenLines(got);
  size_t first = 0;
  while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
  if (first == a.size() && first == b.size()) return "no difference";
  // Common tail, so an inserted or removed block shows as just that block.
  size_t tail = 0;
  while (tail < a.size() - first && tail < b.size() - first && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  std::string section = "(before the first section)";
  for (size_t i = first + 1; i-- > 0;) {
    if (i < a.size() && a[i].starts_with("# ")) {
      section = a[i];
      break;
    }
  }
  constexpr size_t kContext = 3, kShown = 12;
  std::ostringstream out;
  out << "trace differs from line " << first + 1 << ", in section \"" << section << "\":\n";
  for (size_t i = first >= kContext ? first - kContext : 0; i < first; ++i) out << "  " << a[i] << '\n';
  const size_t a_end = a.size() - tail, b_end = b.size() - tail;
  for (size_t i = first; i < a_end && i < first + kShown; ++i) out << "- " << a[i] << '\n';
  if (a_end - first > kShown) out << "- ... " << a_end - first - kShown << " more\n";
  for (size_t i = first; i < b_end && i < first + kShown; ++i) out << "+ " << b[i] << '\n';
  if (b_end - first > kShown) out << "+ ... " << b_end - first - kShown << " more\n";
  for (size_t i = a_end; i < a.size() && i < a_end + kContext; ++i) out << "  " << a[i] << '\n';
  return out.str();
}

// Compares `got` with the reviewed copy `name`.trace under `dir`, or rewrites the copy
// when OSTREL_UPDATE_GOLDEN is set. A relative `dir` is taken from the top of the source
// tree, which CTest names in OSTREL_SOURCE_DIR.
inline void ExpectGolden(const std::filesystem::path& dir, const std::string& name, const std::string& got) {
  std::filesystem::path folder = dir;
  if (folder.is_relative()) {
    const char* top = std::getenv("OSTREL_SOURCE_DIR");
    ASSERT_TRUE(top != nullptr) << "OSTREL_SOURCE_DIR names no source tree: run the test through ctest";
    folder = std::filesystem::path(top) / dir;
  }
  const std::filesystem::path path = folder / (name + ".trace");
  if (std::getenv("OSTREL_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing: run with OSTREL_UPDATE_GOLDEN=1";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream want;
  want << in.rdbuf();
  EXPECT_TRUE(want.str() == got) << name << ": " << GoldenDifference(want.str(), got);
}

}  // namespace ostrel::testing
