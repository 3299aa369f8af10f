// Correction-file import on random bytes: byte 0 picks the kind (dark, flat, pattern),
// byte 1 the pixel format and byte 2 the pipeline form; the rest is the file. A
// refused file leaves no table behind; an accepted one exports back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "pipeline/correction_files.h"
#include "pipeline/pipeline_test_support.h"

namespace {

using namespace ostrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

using Io = HRESULT (*)(Pipeline*, const char*, int32_t, int32_t);
constexpr Io kImport[] = {&PL_DfcImport, &PL_FfcImport, &PL_FpncImport};
constexpr Io kExport[] = {&PL_DfcExport, &PL_FfcExport, &PL_FpncExport};

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int kind = data[0] % 3;
  const uint8_t formats[] = {0, 2, 4, 6, 8, 9, 19};
  const uint8_t format = formats[data[1] % 7];
  const bool wide = (data[2] & 1) != 0 && format != 0 && format != 6 && format != 8 && format != 9;
  // Width and height come from the file itself when it has them, so headers match.
  int32_t w = 3, h = 2;
  if (size >= 3 + 24) {
    w = std::max<int32_t>(1, data[3 + 16] % 9);
    h = std::max<int32_t>(1, data[3 + 20] % 9);
  }
  testing::CallbackRecorder rec;
  ModelRecord m = testing::ColourModel();
  m.maxbitdepth = 16;
  PlCreateRecord r = testing::MakeRecord(m, rec, w, h, format == 19 ? 0 : format);
  testing::PipelinePtr p(wide ? PL_New16(r) : PL_New(r));
  if (!p) return 0;
  p->PixelFormat = format;
  const std::string path = "/tmp/correction_fuzz_" + std::to_string(getpid());
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 3, 1, size - 3, f);
    std::fclose(f);
  }
  const HRESULT hr = kImport[kind](p.get(), path.c_str(), w, h);
  Check(hr == S_OK || hr == E_INVALIDARG || hr == E_UNEXPECTED);
  PlCorrectionRun& run = kind == 0 ? p->DfcRun : kind == 1 ? p->FfcRun : p->FpncRun;
  if (hr != S_OK) {
    Check(!run.Tables);
  } else {
    const std::string out = path + ".out";
    Check(kExport[kind](p.get(), out.c_str(), w, h) == S_OK);
    const std::vector<uint8_t> back = ReadAll(out);
    Check(back.size() <= size - 3);
    Check(std::equal(back.begin(), back.end(), data + 3));
    std::remove(out.c_str());
  }
  std::remove(path.c_str());
  return 0;
}
