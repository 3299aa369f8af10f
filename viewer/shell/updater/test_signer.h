// Publisher keys made for a test run, signing as a publisher would.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>

namespace kestrix::updater::testing {

class TestPublisher {
 public:
  TestPublisher();
  // PEM of the public key, as the "PublisherKeys" setting holds it.
  std::string PublicPem() const;
  // Base64 detached signature of `data`, as the ".sig" file beside a description.
  std::string Sign(std::string_view data) const;

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

}  // namespace kestrix::updater::testing
