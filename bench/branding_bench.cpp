// Opening a 1 MiB branding file (8,192 blocks): our public-key recovery next to
// OpenSSL's on the same blocks, in the same run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "branding_signer.h"
#include "rsa_public_block.h"

namespace {

using kestrix::PrivateKey;

// Member order matters: record and file are both derived from key, so key has to be initialised
// first.
struct Fixture {
  PrivateKey key = kestrix::GenerateBrandingKey(1024);
  std::vector<uint8_t> record = kestrix::PublicKeyRecord(key.get());
  std::vector<uint8_t> file;
  Fixture() {
    // Each piece becomes one RSA block when signed: 8192 blocks of 128 bytes (a 1024-bit key) give
    // the 1 MiB file.
    std::vector<uint8_t> plain(8192 * kestrix::kBrandingPieceBytes);
    std::mt19937 rng(1);
    for (auto& b : plain) b = uint8_t(rng());
    file = kestrix::SignBrandingBytes(key.get(), plain);
  }
};

// Built on the first call and shared by both benchmarks, which call it before their loops, so key
// generation and signing are not timed.
const Fixture& Data() {
  static const Fixture f;
  return f;
}

void BM_OursRsaPublicDecrypt(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    uint8_t* out = nullptr;
    size_t len = 0;
    if (kestrix::rsa_public_decrypt(f.file.data(), f.file.size(), f.record.data(), f.record.size(),
                                    &out, &len) != 0)
      state.SkipWithError("decryption failed");
    benchmark::DoNotOptimize(out);
    // The call allocates the output anew each time, so allocation and release count in our time,
    // while the peer reuses one buffer.
    std::free(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.file.size()));
}

void BM_PeerOpenSslVerifyRecover(benchmark::State& state) {
  const Fixture& f = Data();
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new(f.key.get(), nullptr), EVP_PKEY_CTX_free);
  EVP_PKEY_verify_recover_init(ctx.get());
  EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
  std::vector<uint8_t> out(f.file.size());
  for (auto _ : state) {
    size_t total = 0;
    for (size_t off = 0; off < f.file.size(); off += kestrix::kRsaBlockBytes) {
      // In and out: the room offered before the call, the recovered length after it, so it is set
      // again for each block.
      size_t len = kestrix::kRsaBlockBytes;
      if (EVP_PKEY_verify_recover(ctx.get(), out.data() + total, &len, f.file.data() + off,
                                  kestrix::kRsaBlockBytes) != 1)
        state.SkipWithError("recovery failed");
      total += len;
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Counts signed input bytes, as our benchmark does, so the two rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.file.size()));
}

BENCHMARK(BM_OursRsaPublicDecrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerOpenSslVerifyRecover)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
