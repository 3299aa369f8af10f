// kx-brand: makes signed branding files.
//   kx-brand genkey <keys.pem>                     a new key pair file (RSA-1024 for the
//       blocks, Ed25519 for the whole file), readable by its owner alone
//   kx-brand public <keys.pem>                     the public keys, as the installed key
//       file holds them
//   kx-brand sign <branding.xml> <keys.pem> <out>  the branding file <out> (blocks and the
//       final signature record) and the detached record <out>.sig
//   kx-brand build <branding.xml> <out> <header> [<branding.xml> <out>]...
//       for the build: a fresh pair signs the file (and each further one: the tests'
//       other editions), the header receives the public keys, the private halves are
//       never written
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "branding_signer.h"

namespace {

using kestrix::BrandingSigningKeys;

int Fail(const std::string& message) {
  std::fprintf(stderr, "kx-brand: %s\n", message.c_str());
  return 1;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(out.flush());
}

int Sign(const std::string& xml_path, const BrandingSigningKeys& keys, const std::string& out_path) {
  std::vector<uint8_t> xml;
  if (!ReadFile(xml_path, &xml)) return Fail("cannot read " + xml_path);
  if (xml.empty()) return Fail(xml_path + " is empty");
  const std::vector<uint8_t> file = kestrix::SignBrandingFile(keys, xml);
  if (file.empty()) return Fail("signing failed (an RSA key of at most 1024 bits and an Ed25519 key are needed)");
  const size_t blocks = file.size() - kestrix::kBrandingSignatureRecordBytes;
  if (blocks > 0xFFFFF) return Fail("the branding file would exceed 1,048,575 bytes of blocks");
  if (!WriteFile(out_path, file.data(), file.size())) return Fail("cannot write " + out_path);
  const std::span<const uint8_t> record(file.data() + blocks, kestrix::kBrandingSignatureRecordBytes);
  if (!WriteFile(out_path + ".sig", record.data(), record.size())) return Fail("cannot write " + out_path + ".sig");
  return 0;
}

BrandingSigningKeys LoadKeys(const std::string& path) {
  std::string error;
  BrandingSigningKeys keys = kestrix::LoadBrandingKeysPem(path, &error);
  if (!keys) Fail(error);
  return keys;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto usage = [] {
    return Fail("usage: kx-brand genkey KEYS | public KEYS | sign XML KEYS OUT | "
                "build XML OUT HEADER [XML OUT]...");
  };
  if (args.empty()) return usage();
  const std::string& command = args[0];
  if (command == "genkey" && args.size() == 2) {
    const BrandingSigningKeys keys = kestrix::GenerateBrandingKeys(1024);
    if (!keys || !kestrix::SaveBrandingKeysPem(keys, args[1])) return Fail("cannot make or write the keys");
    return 0;
  }
  if (command == "public" && args.size() == 2) {
    const BrandingSigningKeys keys = LoadKeys(args[1]);
    if (!keys) return 1;
    const kestrix::BrandingKeys pub = kestrix::PublicBrandingKeys(keys);
    if (pub.block_key.empty() || pub.file_key.empty()) return Fail("not an RSA key of at most 1024 bits");
    std::printf("%s", kestrix::BrandingKeysText(pub).c_str());
    return 0;
  }
  if (command == "sign" && args.size() == 4) {
    const BrandingSigningKeys keys = LoadKeys(args[2]);
    return keys ? Sign(args[1], keys, args[3]) : 1;
  }
  if (command == "build" && args.size() >= 4 && args.size() % 2 == 0) {
    const BrandingSigningKeys keys = kestrix::GenerateBrandingKeys(1024);
    if (!keys) return Fail("cannot make a key pair");
    if (const int rc = Sign(args[1], keys, args[2]); rc != 0) return rc;
    for (size_t i = 4; i + 1 < args.size(); i += 2)
      if (const int rc = Sign(args[i], keys, args[i + 1]); rc != 0) return rc;
    std::string text = kestrix::BrandingKeysText(kestrix::PublicBrandingKeys(keys));
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.replace(at, 1, "\\n");
    const std::string header =
        "// Made by kx-brand at build time: the public keys of the pair that signed the\n"
        "// default branding file.\n#pragma once\n"
        "inline constexpr char kBuildBrandingKeys[] = \"" + text + "\";\n";
    if (!WriteFile(args[3], header.data(), header.size())) return Fail("cannot write " + args[3]);
    return 0;
  }
  return usage();
}
