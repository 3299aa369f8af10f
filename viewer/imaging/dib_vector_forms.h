#pragma once
// Which compiled form the row kernels use: AVX2 where the processor has it, else
// the baseline. Chosen once at start-up; tests switch it to run both forms.
// Internal to the library.

#define KX_AVX2 __attribute__((target("avx2")))

// Defines `name` as a dispatcher between an AVX2 and a baseline compilation of
// the same body `Body` (an always-inline function taking the same arguments).
#define KX_VECTOR_FORMS(name, Body, Params, Args) \
  KX_AVX2 static void name##Avx2 Params { Body Args; } \
  static void name##Base Params { Body Args; }       \
  static void name Params { (::kestrix::vector_forms::UseAvx2() ? name##Avx2 : name##Base) Args; }

namespace kestrix::vector_forms {

bool UseAvx2() noexcept;
// For tests: false forces the baseline form; true restores the processor's choice.
void AllowAvx2(bool allow) noexcept;

}  // namespace kestrix::vector_forms
