#include "rsa_public_block.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace kestrix {
namespace {

// 64-bit digits (products in 128 bits): a quarter of the digit products 32-bit
// digits need. 17 digits: a 1024-bit modulus plus one digit of headroom.
constexpr int kDigits = 17;
constexpr int kModulusBytes = 128;
constexpr int kDigitBits = 64;
using Digit = uint64_t;
using Wide = unsigned __int128;
using Number = std::array<Digit, kDigits>;
using Product = std::array<Digit, 2 * kDigits>;

// Big-endian bytes -> digits, least significant digit first.
void Decode(Digit* a, int digits, const uint8_t* bytes, size_t len) {
  std::fill(a, a + digits, 0u);
  size_t pos = len;
  for (int i = 0; i < digits && pos > 0; ++i) {
    Digit d = 0;
    for (int shift = 0; shift < kDigitBits && pos > 0; shift += 8) d |= Digit(bytes[--pos]) << shift;
    a[i] = d;
  }
}

// Digits -> exactly `len` big-endian bytes, zeros at the front.
void Encode(uint8_t* bytes, size_t len, const Digit* a, int digits) {
  size_t pos = len;
  for (int i = 0; i < digits && pos > 0; ++i)
    for (int shift = 0; shift < kDigitBits && pos > 0; shift += 8) bytes[--pos] = uint8_t(a[i] >> shift);
  std::fill(bytes, bytes + pos, 0);
}

int SignificantDigits(const Digit* a, int digits) {
  while (digits > 0 && a[digits - 1] == 0) --digits;
  return digits;
}

int Compare(const Digit* a, const Digit* b, int digits) {
  for (int i = digits - 1; i >= 0; --i)
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  return 0;
}

// t = a * b (schoolbook); t holds 2 * digits.
void Multiply(Digit* t, const Digit* a, const Digit* b, int digits) {
  std::fill(t, t + 2 * digits, 0u);
  const int a_digits = SignificantDigits(a, digits);
  const int b_digits = SignificantDigits(b, digits);
  for (int i = 0; i < a_digits; ++i) {
    Digit carry = 0;
    for (int j = 0; j < b_digits; ++j) {
      const Wide sum = Wide(a[i]) * b[j] + t[i + j] + carry;
      t[i + j] = Digit(sum);
      carry = Digit(sum >> kDigitBits);
    }
    t[i + b_digits] = Digit(carry);
  }
}

// (hi:lo) / d with hi < d, so the quotient fits one digit.
Digit DivideDigits(Digit hi, Digit lo, Digit d, Digit* remainder) {
#if defined(__x86_64__)
  Digit q, r;
  asm("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
  *remainder = r;
  return q;
#else
  const Wide top = (Wide(hi) << kDigitBits) | lo;
  *remainder = Digit(top % d);
  return Digit(top / d);
#endif
}

// r (n_digits of m) = u mod m, u holding u_digits; m is non-zero.
// Long division with normalised divisor and corrected quotient estimates.
void Reduce(Digit* r, const Digit* u, int u_digits, const Digit* m, int m_digits) {
  const int n = SignificantDigits(m, m_digits);
  const int len = SignificantDigits(u, u_digits);
  std::fill(r, r + m_digits, 0u);
  if (len < n) {
    std::copy(u, u + len, r);
    return;
  }
  if (n == 1) {
    Wide rem = 0;
    for (int i = len - 1; i >= 0; --i) rem = ((rem << kDigitBits) | u[i]) % m[0];
    r[0] = Digit(rem);
    return;
  }
  const int s = std::countl_zero(m[n - 1]);
  std::array<Digit, kDigits> vn{};
  std::array<Digit, 2 * kDigits + 1> un{};
  for (int i = n - 1; i > 0; --i) vn[i] = (m[i] << s) | (s ? m[i - 1] >> (kDigitBits - s) : 0);
  vn[0] = m[0] << s;
  un[len] = s ? u[len - 1] >> (kDigitBits - s) : 0;
  for (int i = len - 1; i > 0; --i) un[i] = (u[i] << s) | (s ? u[i - 1] >> (kDigitBits - s) : 0);
  un[0] = u[0] << s;

  constexpr Wide kBase = Wide(1) << kDigitBits;
  for (int j = len - n; j >= 0; --j) {
    const Digit d = vn[n - 1];
    Wide qhat, rhat;
    if (un[j + n] >= d) {  // the quotient digit would not fit: start from the largest
      qhat = kBase - 1;
      rhat = ((Wide(un[j + n]) << kDigitBits) | un[j + n - 1]) - qhat * d;
    } else {
      Digit r = 0;
      qhat = DivideDigits(un[j + n], un[j + n - 1], d, &r);
      rhat = r;
    }
    while (rhat < kBase && qhat * vn[n - 2] > ((rhat << kDigitBits) | un[j + n - 2])) {
      --qhat;
      rhat += d;
    }
    // un[j..j+n] -= qhat * vn
    Digit carry = 0;
    Digit borrow = 0;
    for (int i = 0; i < n; ++i) {
      const Wide p = qhat * vn[i] + carry;
      carry = Digit(p >> kDigitBits);
      const Digit low = Digit(p);
      const Digit x = un[i + j];
      const Digit d = x - low - borrow;
      borrow = (x < low || x - low < borrow) ? 1 : 0;
      un[i + j] = d;
    }
    const Digit x = un[j + n];
    const bool negative = x < carry || x - carry < borrow;
    un[j + n] = x - carry - borrow;
    if (negative) {  // estimate one too large: add the divisor back
      Digit add_carry = 0;
      for (int i = 0; i < n; ++i) {
        const Wide sum = Wide(un[i + j]) + vn[i] + add_carry;
        un[i + j] = Digit(sum);
        add_carry = Digit(sum >> kDigitBits);
      }
      un[j + n] += add_carry;
    }
  }
  for (int i = 0; i < n - 1; ++i) r[i] = (un[i] >> s) | (s ? un[i + 1] << (kDigitBits - s) : 0);
  r[n - 1] = un[n - 1] >> s;
  std::fill(un.begin(), un.end(), 0u);
}

// a = b * c mod m.
void ModMultiply(Digit* a, const Digit* b, const Digit* c, const Digit* m, int digits) {
  Product t;
  Multiply(t.data(), b, c, digits);
  Reduce(a, t.data(), 2 * digits, m, digits);
  std::fill(t.begin(), t.end(), 0u);
}

// a = b ^ e mod m, walking the exponent two bits at a time.
void ModExp(Digit* a, const Digit* b, const Digit* e, const Digit* m, int digits) {
  std::array<Number, 3> powers{};  // b, b^2, b^3 mod m
  Reduce(powers[0].data(), b, digits, m, digits);
  ModMultiply(powers[1].data(), powers[0].data(), powers[0].data(), m, digits);
  ModMultiply(powers[2].data(), powers[1].data(), powers[0].data(), m, digits);
  Number t{};
  t[0] = 1;
  const int e_digits = SignificantDigits(e, digits);
  for (int i = e_digits - 1; i >= 0; --i) {
    Digit ei = e[i];
    int bits = kDigitBits;
    if (i == e_digits - 1) {
      while ((ei >> (kDigitBits - 2)) == 0) {
        ei <<= 2;
        bits -= 2;
      }
    }
    for (; bits > 0; bits -= 2, ei <<= 2) {
      ModMultiply(t.data(), t.data(), t.data(), m, digits);
      ModMultiply(t.data(), t.data(), t.data(), m, digits);
      if (const Digit pair = ei >> (kDigitBits - 2); pair != 0)
        ModMultiply(t.data(), t.data(), powers[pair - 1].data(), m, digits);
    }
  }
  std::copy(t.begin(), t.begin() + digits, a);
  for (auto& p : powers) p.fill(0);
  t.fill(0);
}

uint32_t KeyBits(const uint8_t* key_record) {
  return uint32_t(key_record[0]) | uint32_t(key_record[1]) << 8 | uint32_t(key_record[2]) << 16 |
         uint32_t(key_record[3]) << 24;
}

}  // namespace

int rsa_public_block(uint8_t* output, size_t* output_len, const uint8_t* input,
                     size_t input_len, const uint8_t* key_record) {
  const uint32_t bits = KeyBits(key_record);
  if (bits > kRsaMaxBits) return kRsaLengthError;
  const size_t modulus_len = (bits + 7) / 8;
  if (input_len > modulus_len) return kRsaLengthError;

  Number c, n, e, m;
  Decode(c.data(), kDigits, input, input_len);
  Decode(n.data(), kDigits, key_record + 4, kModulusBytes);
  Decode(e.data(), kDigits, key_record + 4 + kModulusBytes, kModulusBytes);
  // A zero modulus is no key; treat it as unusable data rather than dividing by it.
  if (SignificantDigits(n.data(), kDigits) == 0 || Compare(c.data(), n.data(), kDigits) >= 0)
    return kRsaDataError;
  ModExp(m.data(), c.data(), e.data(), n.data(), kDigits);

  std::array<uint8_t, kModulusBytes> block{};
  Encode(block.data(), modulus_len, m.data(), kDigits);
  c.fill(0);
  m.fill(0);

  int status = kRsaDataError;
  if (modulus_len >= 11 && block[0] == 0x00 && block[1] == 0x01) {
    size_t i = 2;
    while (i < modulus_len - 1 && block[i] == 0xFF) ++i;
    if (block[i] == 0x00) {
      const size_t length = modulus_len - (i + 1);
      if (length + 11 <= modulus_len) {
        std::memcpy(output, block.data() + i + 1, length);
        *output_len = length;
        status = 0;
      }
    }
  }
  block.fill(0);
  return status;
}

int rsa_public_decrypt(const uint8_t* input, size_t input_len, const uint8_t* key_record,
                       size_t key_record_len, uint8_t** output, size_t* output_len) {
  if (!input || !key_record || !output || !output_len) return -1;
  if (input_len == 0 || input_len % kRsaBlockBytes != 0 || key_record_len != kRsaKeyRecordBytes)
    return -1;
  auto* out = static_cast<uint8_t*>(std::malloc(input_len));
  if (!out) return -1;
  size_t total = 0;
  std::array<uint8_t, kRsaBlockBytes> local;
  for (size_t offset = 0; offset < input_len; offset += kRsaBlockBytes) {
    std::memcpy(local.data(), input + offset, kRsaBlockBytes);
    size_t piece = 0;
    if (rsa_public_block(out + total, &piece, local.data(), kRsaBlockBytes, key_record) != 0) {
      std::free(out);
      local.fill(0);
      return -1;
    }
    total += piece;
  }
  local.fill(0);
  *output = out;
  *output_len = total;
  return 0;
}

}  // namespace kestrix
