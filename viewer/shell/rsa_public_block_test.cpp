#include "rsa_public_block.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "branding_signer.h"

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

// The raw private-key operation on a whole modulus-sized block, so tests can make
// blocks that decrypt to any byte pattern (bad paddings included).
Bytes RawPrivate(EVP_PKEY* key, const Bytes& block) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key, nullptr),
                                                                  EVP_PKEY_CTX_free);
  EXPECT_TRUE(ctx && EVP_PKEY_decrypt_init(ctx.get()) == 1 &&
              EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) == 1);
  size_t len = 256;
  Bytes out(len);
  // Without padding the private-key decryption is the bare power x^d mod n.
  EXPECT_EQ(EVP_PKEY_decrypt(ctx.get(), out.data(), &len, block.data(), block.size()), 1);
  out.resize(len);
  return out;
}

// 00 01, `ff_count` x 0xFF, 00, then data (filled to 128 bytes).
Bytes Padded(size_t ff_count, const Bytes& data, uint8_t type = 0x01) {
  Bytes block{0x00, type};
  block.insert(block.end(), ff_count, 0xFF);
  block.push_back(0x00);
  block.insert(block.end(), data.begin(), data.end());
  return block;
}

struct Decrypted {
  int status;
  Bytes plain;
};

Decrypted Decrypt(const Bytes& input, const Bytes& record) {
  uint8_t* out = nullptr;
  size_t len = 0;
  const int status = rsa_public_decrypt(input.data(), input.size(), record.data(), record.size(),
                                        &out, &len);
  Decrypted d{status, {}};
  if (status == 0) d.plain.assign(out, out + len);
  std::free(out);
  return d;
}

class RsaPublicBlockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = GenerateBrandingKey(1024).release();
    ASSERT_NE(key_, nullptr);
    record_ = PublicKeyRecord(key_);
    ASSERT_EQ(record_.size(), kRsaKeyRecordBytes);
  }
  static void TearDownTestSuite() { EVP_PKEY_free(key_); }
  static EVP_PKEY* key_;
  static Bytes record_;
};
EVP_PKEY* RsaPublicBlockTest::key_ = nullptr;
Bytes RsaPublicBlockTest::record_;

TEST_F(RsaPublicBlockTest, RefusesBadArgumentsWithoutDecrypting) {
  const Bytes good = SignBlock(key_, Bytes{1, 2, 3});
  ASSERT_EQ(good.size(), 128u);
  Bytes longer = good;
  longer.push_back(0);
  const Bytes shorter(good.begin(), good.end() - 1);
  const Bytes short_record(record_.begin(), record_.begin() + 256);
  EXPECT_EQ(Decrypt(shorter, record_).status, -1);
  EXPECT_EQ(Decrypt(longer, record_).status, -1);
  EXPECT_EQ(Decrypt(good, short_record).status, -1);
  EXPECT_EQ(Decrypt(Bytes{}, record_).status, -1);
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  size_t len = 7;
  EXPECT_EQ(rsa_public_decrypt(nullptr, 128, record_.data(), 260, &out, &len), -1);
  EXPECT_EQ(rsa_public_decrypt(good.data(), 128, nullptr, 260, &out, &len), -1);
  EXPECT_EQ(rsa_public_decrypt(good.data(), 128, record_.data(), 260, nullptr, &len), -1);
  EXPECT_EQ(rsa_public_decrypt(good.data(), 128, record_.data(), 260, &out, nullptr), -1);
  EXPECT_EQ(out, reinterpret_cast<uint8_t*>(1));  // nothing handed out
  EXPECT_EQ(len, 7u);
  EXPECT_EQ(Decrypt(good, record_).plain, (Bytes{1, 2, 3}));
}

TEST_F(RsaPublicBlockTest, BlockErrors) {
  const Bytes modulus(record_.begin() + 4, record_.begin() + 132);
  Bytes above = modulus;
  above[127] += 1;  // odd modulus: no carry
  struct Case {
    const char* name;
    Bytes block;
  } cases[] = {
      {"equal to the modulus", modulus},
      {"above the modulus", above},
      {"all ones", Bytes(128, 0xFF)},
      {"encryption padding 00 02", RawPrivate(key_, Padded(124, {0x41}, 0x02))},
      {"seven 0xFF only", RawPrivate(key_, Padded(7, Bytes(118, 0x41)))},
      {"no separator", {}},
  };
  cases[5].block = RawPrivate(key_, [] {
    Bytes b{0x00, 0x01};
    b.insert(b.end(), 126, 0xFF);
    return b;
  }());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.block.size(), 128u);
    uint8_t out[128];
    size_t len = 999;
    EXPECT_EQ(rsa_public_block(out, &len, c.block.data(), c.block.size(), record_.data()),
              kRsaDataError);
    EXPECT_EQ(len, 999u);
    EXPECT_EQ(Decrypt(c.block, record_).status, -1);
  }
}

TEST_F(RsaPublicBlockTest, PaddingBoundaries) {
  // Eight 0xFF is the least padding accepted; 124 0xFF leave one data byte in 128.
  const Bytes one = RawPrivate(key_, Padded(124, {0x5A}));
  EXPECT_EQ(Decrypt(one, record_).plain, (Bytes{0x5A}));
  const Bytes eight = RawPrivate(key_, Padded(8, Bytes(117, 0x33)));
  EXPECT_EQ(Decrypt(eight, record_).plain, Bytes(117, 0x33));
  const Bytes empty = RawPrivate(key_, Padded(125, {}));
  const Decrypted d = Decrypt(empty, record_);
  EXPECT_EQ(d.status, 0);
  EXPECT_TRUE(d.plain.empty());
}

TEST_F(RsaPublicBlockTest, InputLongerThanTheModulusIsALengthError) {
  PrivateKey small = GenerateBrandingKey(512);
  ASSERT_TRUE(small);
  const Bytes record = PublicKeyRecord(small.get());
  const Bytes block = SignBlock(small.get(), Bytes{9});
  uint8_t out[128];
  size_t len = 0;
  EXPECT_EQ(rsa_public_block(out, &len, Bytes(128, 0).data(), 128, record.data()),
            kRsaLengthError);
  ASSERT_EQ(block.size(), 64u);
  ASSERT_EQ(rsa_public_block(out, &len, block.data(), block.size(), record.data()), 0);
  EXPECT_EQ(len, 1u);
  EXPECT_EQ(out[0], 9);
}

TEST_F(RsaPublicBlockTest, BlocksJoinInOrder) {
  Bytes first(100), second(50);
  for (size_t i = 0; i < first.size(); ++i) first[i] = uint8_t(i);
  for (size_t i = 0; i < second.size(); ++i) second[i] = uint8_t(200 + i);
  Bytes file = SignBlock(key_, first);
  const Bytes b2 = SignBlock(key_, second);
  file.insert(file.end(), b2.begin(), b2.end());
  Bytes expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(Decrypt(file, record_).plain, expected);
  // A damaged second block loses the whole output.
  file[200] ^= 0x10;
  EXPECT_EQ(Decrypt(file, record_).status, -1);
}

TEST_F(RsaPublicBlockTest, RandomPlaintextsSignedByOpenSslComeBack) {
  std::mt19937 rng(24);
  for (int round = 0; round < 200; ++round) {
    Bytes plain(rng() % 118);
    for (auto& b : plain) b = uint8_t(rng());
    const Bytes block = SignBlock(key_, plain);
    ASSERT_EQ(block.size(), 128u);
    const Decrypted d = Decrypt(block, record_);
    ASSERT_EQ(d.status, 0) << "round " << round;
    ASSERT_EQ(d.plain, plain) << "round " << round;
  }
}

TEST_F(RsaPublicBlockTest, OtherKeysDecryptTheirOwnBlocksOnly) {
  PrivateKey other = GenerateBrandingKey(1024);
  ASSERT_TRUE(other);
  const Bytes other_record = PublicKeyRecord(other.get());
  const Bytes plain{'k', 'x'};
  const Bytes block = SignBlock(other.get(), plain);
  EXPECT_EQ(Decrypt(block, other_record).plain, plain);
  EXPECT_EQ(Decrypt(block, record_).status, -1);
}

}  // namespace
}  // namespace kestrix
