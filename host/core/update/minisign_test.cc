/*
 * Tests parsing and verification against fixture files: two keys, a payload, and its signatures in
 * both hashing forms and by the second key. verify_bytes takes the same parse, create, update,
 * finish path as a download. error_of turns a result into the text that is compared, "verified" on
 * success, so failures are told apart by their messages.
 */
#include "core/update/minisign.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace vantle::minisign {
namespace {

std::string read(const std::string& name) {
  // VANTLE_FIXTURES is a path given at build time; a file that cannot be opened reads as empty
  // text.
  std::ifstream in(std::string(VANTLE_FIXTURES "/update/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Result<Unit> verify_bytes(const std::string& key_file, const std::string& signature_text, const std::string& data) {
  auto key = parse_public_key(read(key_file));
  if (!key.ok()) return key.error();
  auto signature = parse_signature(signature_text);
  if (!signature.ok()) return signature.error();
  auto verifier = Verifier::create(key.value(), signature.value());
  if (!verifier.ok()) return verifier.error();
  // In uneven pieces, as a download delivers them.
  for (std::size_t at = 0; at < data.size(); at += 777)
    verifier->update(reinterpret_cast<const std::uint8_t*>(data.data()) + at,
                     std::min<std::size_t>(777, data.size() - at));
  // With the 777-byte pieces above, 2000 bytes arrive as 777, 777 and 446, so the hash or legacy
  // buffer must join pieces across calls. Empty data makes no update call at all.
  return verifier->finish();
}

std::string error_of(const Result<Unit>& r) {
  return r.ok() ? "verified" : r.error().message();
}

TEST(Minisign, signatures_made_by_minisign_verify_in_both_forms) {
  for (const char* sig : {"payload.prehashed.minisig", "payload.legacy.minisig"})
    EXPECT_EQ(error_of(verify_bytes("key_a.pub", read(sig), read("payload.bin"))), "verified") << sig;
  // Both fixtures verify, and the tag inside each one picks its path, not the file name.
  EXPECT_EQ(parse_signature(read("payload.prehashed.minisig"))->hashing, Hashing::kPrehashed);
  EXPECT_EQ(parse_signature(read("payload.legacy.minisig"))->hashing, Hashing::kLegacy);
}

TEST(Minisign, the_whole_file_path_verifies_and_reads_the_trusted_comment) {
  auto key = parse_public_key(read("key_a.pub"));
  auto sig = parse_signature(read("payload.prehashed.minisig"));
  ASSERT_TRUE(key.ok() && sig.ok());
  EXPECT_EQ(sig->trusted_comment, "vantle 0.1.31 linux-x86_64 vantle-0.1.31");
  // verify_file reads the fixture itself in 64 KiB chunks, which splits it differently from
  // verify_bytes.
  EXPECT_TRUE(verify_file(key.value(), sig.value(), VANTLE_FIXTURES "/update/payload.bin").ok());
  // A missing file fails at open, after the key id check has passed, with the OS error text.
  EXPECT_EQ(error_of(verify_file(key.value(), sig.value(), VANTLE_FIXTURES "/update/missing.bin")),
            "No such file or directory (os error 2)");
}

TEST(Minisign, altered_data_is_refused) {
  const std::string payload = read("payload.bin");
  std::string flipped = payload;
  // Offset 1500 and the 2000-byte prefix below both need a payload longer than 2000 bytes.
  flipped[1500] ^= 0x01;
  const std::string truncated = payload.substr(0, 2000);
  for (const char* sig : {"payload.prehashed.minisig", "payload.legacy.minisig"}) {
    EXPECT_EQ(error_of(verify_bytes("key_a.pub", read(sig), flipped)),
              "the update's signature does not match the downloaded file");
    EXPECT_EQ(error_of(verify_bytes("key_a.pub", read(sig), truncated)),
              "the update's signature does not match the downloaded file");
    // Empty data still reaches finish, which checks the signature over an empty message or over
    // the digest of nothing.
    EXPECT_EQ(error_of(verify_bytes("key_a.pub", read(sig), "")),
              "the update's signature does not match the downloaded file");
  }
}

TEST(Minisign, a_signature_by_another_key_is_refused) {
  // Refused both ways round: key b's signature against key a, and key a's signature against key b,
  // each at Verifier::create.
  EXPECT_NE(error_of(verify_bytes("key_a.pub", read("payload.key_b.minisig"), read("payload.bin"))).find("another key"),
            std::string::npos);
  EXPECT_NE(
      error_of(verify_bytes("key_b.pub", read("payload.prehashed.minisig"), read("payload.bin"))).find("another key"),
      std::string::npos);
}

TEST(Minisign, a_forged_key_id_does_not_help_another_key) {
  // Key b's signature relabelled with key a's id still fails the Ed25519 check.
  auto key_a = parse_public_key(read("key_a.pub"));
  auto sig = parse_signature(read("payload.key_b.minisig"));
  ASSERT_TRUE(key_a.ok() && sig.ok());
  // Once the id is copied, create passes, and the Ed25519 check in finish is the only thing left
  // to refuse it.
  sig->key_id = key_a->key_id;
  auto verifier = Verifier::create(key_a.value(), sig.value());
  ASSERT_TRUE(verifier.ok());
  const std::string payload = read("payload.bin");
  verifier->update(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
  EXPECT_FALSE(verifier->finish().ok());
}

TEST(Minisign, a_changed_trusted_comment_is_refused) {
  std::string sig = read("payload.prehashed.minisig");
  const std::string from = "vantle 0.1.31", to = "vantle 9.9.99";
  // Only the comment line changes, so the file signature still holds and the failure comes from
  // the global signature.
  sig.replace(sig.find(from), from.size(), to);
  EXPECT_EQ(error_of(verify_bytes("key_a.pub", sig, read("payload.bin"))),
            "the update signature's trusted comment does not verify");
}

TEST(Minisign, malformed_keys_and_signatures_are_refused_with_a_reason) {
  const std::string good_sig = read("payload.prehashed.minisig");
  // No lines, one line, a cut file, a signature line that is not Base64, and a Base64 line whose
  // four characters give at most three bytes, not 74.
  const std::string cases[] = {
      "",
      "untrusted comment: x\n",
      good_sig.substr(0, good_sig.size() / 2),
      "untrusted comment: x\nnot base64!\ntrusted comment: y\nAAAA\n",
      "untrusted comment: x\nRUTK\ntrusted comment: y\nAAAA\n",
  };
  for (const auto& text : cases) EXPECT_FALSE(parse_signature(text).ok()) << text;
  // Key cases: no lines, a key line of at most two bytes, a lone comment line that is not Base64,
  // and three lines where at most two are allowed.
  for (const char* key : {"", "RWQ=", "untrusted comment: x\n", "untrusted comment: a\nRWTK\nextra\n"})
    EXPECT_FALSE(parse_public_key(key).ok()) << key;
}

TEST(Minisign, keys_and_signatures_travel_as_base64_of_their_files) {
  const std::string key_file = read("key_a.pub");
  // The length from libsodium counts a terminating NUL, which is removed below.
  std::string encoded(sodium_base64_encoded_len(key_file.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(key_file.data()),
                    key_file.size(), sodium_base64_VARIANT_ORIGINAL);
  encoded.pop_back();  // the terminating NUL
  // 152 characters are 38 groups of four, so the key file is 112 to 114 bytes long.
  EXPECT_EQ(encoded.size(), 152u);
  auto key = parse_public_key_base64(encoded);
  ASSERT_TRUE(key.ok()) << key.error().message();
  EXPECT_EQ(key->key, parse_public_key(key_file)->key);
  // '*' is outside the standard alphabet, so decoding fails before any parsing.
  EXPECT_FALSE(parse_public_key_base64("not*base64").ok());
}

}  // namespace
}  // namespace vantle::minisign
