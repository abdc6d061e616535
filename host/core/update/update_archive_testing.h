// Test helpers: small update archives written with libarchive, and minisign
// signatures made in the test with a key pair of its own.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vantle::testing {

struct TarEntry {
  enum class Kind { kFile, kSymlink, kHardlink, kFolder, kDevice };
  TarEntry(std::string name, std::string data, Kind kind = Kind::kFile, std::string link = {})
      : name(std::move(name)), data(std::move(data)), kind(kind), link(std::move(link)) {}
  std::string name;
  std::string data;
  Kind kind = Kind::kFile;
  std::string link;  // target of a symbolic or hard link
};

enum class Compression { kGzip, kNone };

// The bytes of a tar archive holding `entries` in order.
inline std::string make_tar(const std::vector<TarEntry>& entries, Compression compression = Compression::kGzip) {
  std::string out;
  std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), &archive_write_free);
  archive_write_set_format_pax_restricted(writer.get());
  if (compression == Compression::kGzip) archive_write_add_filter_gzip(writer.get());
  auto append = [](archive*, void* to, const void* data, size_t size) -> la_ssize_t {
    static_cast<std::string*>(to)->append(static_cast<const char*>(data), size);
    return static_cast<la_ssize_t>(size);
  };
  if (archive_write_open(writer.get(), &out, nullptr, append, nullptr) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(writer.get()));
  for (const auto& e : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.name.c_str());
    archive_entry_set_perm(entry.get(), 0755);
    archive_entry_set_mtime(entry.get(), 1700000000, 0);
    switch (e.kind) {
      case TarEntry::Kind::kFile:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.data.size()));
        break;
      case TarEntry::Kind::kSymlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), e.link.c_str());
        break;
      case TarEntry::Kind::kHardlink:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), e.link.c_str());
        break;
      case TarEntry::Kind::kFolder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        break;
      case TarEntry::Kind::kDevice:
        archive_entry_set_filetype(entry.get(), AE_IFCHR);
        archive_entry_set_rdev(entry.get(), makedev(1, 3));
        break;
    }
    if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK)
      throw std::runtime_error(archive_error_string(writer.get()));
    if (e.kind == TarEntry::Kind::kFile && !e.data.empty() &&
        archive_write_data(writer.get(), e.data.data(), e.data.size()) < 0)
      throw std::runtime_error(archive_error_string(writer.get()));
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(writer.get()));
  return out;
}

// Bytes that do not compress, so that a cut archive ends inside an entry.
inline std::string noise(std::size_t size, std::uint32_t seed) {
  std::string out(size, '\0');
  for (auto& c : out) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return out;
}

inline std::string base64_of(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating zero
  return out;
}

// A minisign key pair made for one test.
class SigningKey {
 public:
  SigningKey() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    crypto_sign_keypair(public_.data(), secret_.data());
  }

  // Base64 text of the public-key file, as the update settings hold it.
  std::string public_key_base64() const {
    std::string line = "Ed" + std::string(reinterpret_cast<const char*>(kKeyId.data()), kKeyId.size()) +
                       std::string(reinterpret_cast<const char*>(public_.data()), public_.size());
    return base64_of("untrusted comment: minisign public key 1122334455667788\n" + base64_of(line) + "\n");
  }

  // Base64 text of a prehashed signature file over `bytes`.
  std::string sign_base64(const std::string& bytes, const std::string& trusted_comment = "vantle test") const {
    std::array<unsigned char, crypto_generichash_blake2b_BYTES_MAX> hash{};
    crypto_generichash_blake2b(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size(), nullptr, 0);
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), secret_.data());
    std::string signature_bytes(reinterpret_cast<const char*>(signature.data()), signature.size());
    std::string global_message = signature_bytes + trusted_comment;
    std::array<unsigned char, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), secret_.data());
    const std::string line =
        "ED" + std::string(reinterpret_cast<const char*>(kKeyId.data()), kKeyId.size()) + signature_bytes;
    return base64_of("untrusted comment: signature from a test key\n" + base64_of(line) +
                     "\ntrusted comment: " + trusted_comment + "\n" +
                     base64_of(std::string(reinterpret_cast<const char*>(global.data()), global.size())) + "\n");
  }

 private:
  // minisign stores the key id little-endian and prints it as hex.
  static constexpr std::array<std::uint8_t, 8> kKeyId = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_{};
};

}  // namespace vantle::testing
