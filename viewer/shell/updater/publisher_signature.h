// The description of available versions is used only when a detached Ed25519
// signature over its exact bytes (base64, fetched beside it with ".sig" appended to
// its URL) was made by one of the accepted publishers, whose public keys (PEM) are a
// system-scope setting. Without a configured key nothing is accepted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrix::updater {

enum class SignatureCheck {
  kAccepted,
  kNoPublisherKey,  // no usable key configured
  kMalformed,       // the signature text is not base64 of 64 bytes
  kRejected,        // no accepted publisher made it
};

// `publisher_pems` may hold several PEM public keys, in one text or several.
// Keys that are not Ed25519 are ignored.
SignatureCheck CheckPublisherSignature(std::string_view data, std::string_view signature_base64,
                                       const std::vector<std::string>& publisher_pems);

const char* SignatureCheckText(SignatureCheck c);

}  // namespace kestrix::updater
