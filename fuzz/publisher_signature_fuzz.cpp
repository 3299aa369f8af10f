// The updater's publisher check on arbitrary signature and key texts: never a crash, a
// genuine signature is accepted beside any other key text, and nothing else passes.
// The input is <data> NUL <signature text> NUL <more key text>; the signature text
// "SIGN" stands for the publisher's real signature of the data.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "publisher_signature.h"
#include "test_signer.h"

using kestrix::updater::CheckPublisherSignature;
using kestrix::updater::SignatureCheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const auto* publisher = new kestrix::updater::testing::TestPublisher;
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const size_t first = input.find('\0');
  const std::string_view data = input.substr(0, first);
  std::string_view signature, keys;
  if (first != std::string_view::npos) {
    const std::string_view rest = input.substr(first + 1);
    const size_t second = rest.find('\0');
    signature = rest.substr(0, second);
    if (second != std::string_view::npos) keys = rest.substr(second + 1);
  }
  const std::vector<std::string> pems = {std::string(keys), publisher->PublicPem()};
  const bool genuine = signature == "SIGN";
  const std::string sig = genuine ? publisher->Sign(data) : std::string(signature);
  const SignatureCheck check = CheckPublisherSignature(data, sig, pems);
  if (genuine && check != SignatureCheck::kAccepted) std::abort();
  if (!genuine && check == SignatureCheck::kAccepted) std::abort();
  if (check == SignatureCheck::kNoPublisherKey) std::abort();  // the publisher's key is always there
  // Only the key text of the fuzzer: never accepted, whatever it holds.
  if (CheckPublisherSignature(data, sig, {std::string(keys)}) == SignatureCheck::kAccepted && !genuine) std::abort();
  return 0;
}
