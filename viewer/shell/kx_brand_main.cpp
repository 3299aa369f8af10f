// kx-brand: makes signed branding files.
//   kx-brand genkey <key.pem>                      a new 1024-bit private key
//   kx-brand public <key.pem>                      hex of the 260-byte public record
//   kx-brand sign <branding.xml> <key.pem> <out>   the branding file
//   kx-brand build <branding.xml> <out> <header>   for the build: a fresh key signs the
//       file, the header receives the public record, the private half is never written
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "branding_signer.h"

namespace {

using kestrix::PrivateKey;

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

int Sign(const std::string& xml_path, EVP_PKEY* key, const std::string& out_path) {
  std::vector<uint8_t> xml;
  if (!ReadFile(xml_path, &xml)) return Fail("cannot read " + xml_path);
  if (xml.empty()) return Fail(xml_path + " is empty");
  const std::vector<uint8_t> file = kestrix::SignBrandingBytes(key, xml);
  if (file.empty()) return Fail("signing failed (an RSA key of at most 1024 bits is needed)");
  if (file.size() > 0xFFFFF) return Fail("the branding file would exceed 1,048,575 bytes");
  if (!WriteFile(out_path, file.data(), file.size())) return Fail("cannot write " + out_path);
  return 0;
}

PrivateKey LoadKey(const std::string& path) {
  std::string error;
  PrivateKey key = kestrix::LoadPrivateKeyPem(path, &error);
  if (!key) Fail(error);
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto usage = [] {
    return Fail("usage: kx-brand genkey KEY | public KEY | sign XML KEY OUT | build XML OUT HEADER");
  };
  if (args.empty()) return usage();
  const std::string& command = args[0];
  if (command == "genkey" && args.size() == 2) {
    PrivateKey key = kestrix::GenerateBrandingKey(1024);
    if (!key || !kestrix::SavePrivateKeyPem(key.get(), args[1]))
      return Fail("cannot make or write the key");
    return 0;
  }
  if (command == "public" && args.size() == 2) {
    PrivateKey key = LoadKey(args[1]);
    if (!key) return 1;
    const std::vector<uint8_t> record = kestrix::PublicKeyRecord(key.get());
    if (record.empty()) return Fail("not an RSA key of at most 1024 bits");
    std::printf("%s\n", kestrix::ToHex(record).c_str());
    return 0;
  }
  if (command == "sign" && args.size() == 4) {
    PrivateKey key = LoadKey(args[2]);
    return key ? Sign(args[1], key.get(), args[3]) : 1;
  }
  if (command == "build" && args.size() == 4) {
    PrivateKey key = kestrix::GenerateBrandingKey(1024);
    if (!key) return Fail("cannot make a key");
    if (const int rc = Sign(args[1], key.get(), args[2]); rc != 0) return rc;
    const std::string header =
        "// Made by kx-brand at build time: the public half of the key that signed the\n"
        "// default branding file.\n#pragma once\n"
        "inline constexpr char kBuildBrandingPublicKey[] = \"" +
        kestrix::ToHex(kestrix::PublicKeyRecord(key.get())) + "\";\n";
    if (!WriteFile(args[3], header.data(), header.size())) return Fail("cannot write " + args[3]);
    return 0;
  }
  return usage();
}
