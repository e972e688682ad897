/*
 * Seals and opens page secrets with AES-256-GCM through OpenSSL, and draws random keys.
 * seal_secret builds a box of format byte, random nonce, cipher text and tag, and returns it as
 * Base64. The format byte goes in as authenticated additional data. open_secret decodes the box
 * and checks its length and format byte, then hands it to try_open once per key until one
 * authenticates. Both sides must agree on the layout constants and on feeding the format byte
 * before the cipher text.
 */
#include "secret_seal.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "secret_base64.hpp"

namespace vintrel {
namespace {

constexpr std::uint8_t format_version = 1;
constexpr std::size_t nonce_size = 12;
constexpr std::size_t tag_size = 16;
// 29 bytes, so an empty secret seals to a 29-byte box, which is 40 Base64 characters.
constexpr std::size_t overhead = 1 + nonce_size + tag_size;

using cipher_context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

cipher_context new_context() { return {EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free}; }

const unsigned char* bytes_of(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Runs one GCM open; false when the tag does not match.
bool try_open(const SecretKey& key, std::span<const std::uint8_t> box, std::string& plain) {
    // open_secret has already checked that the size is at least `overhead`, so these subspans stay
    // in range; the cipher text may be empty.
    const auto nonce = box.subspan(1, nonce_size);
    const auto cipher = box.subspan(1 + nonce_size, box.size() - overhead);
    const auto tag = box.last(tag_size);
    auto context = new_context();
    if (!context) return false;
    int length = 0;
    // GCM output is as long as its input, so the text is sized up front and written in place.
    plain.assign(cipher.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // A writable copy, because the tag control takes a non-const pointer.
    std::vector<std::uint8_t> tag_copy(tag.begin(), tag.end());
    // The format byte goes in with a null output as additional data, and the tag is set before the
    // final call, where a mismatch makes it fail.
    const bool ok =
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonce_size, nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data()) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, box.data(), 1) == 1 &&
        EVP_DecryptUpdate(context.get(), out, &length, cipher.data(),
                          static_cast<int>(cipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tag_size, tag_copy.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), out + length, &length) == 1;
    // Bytes decrypted before a failed check are not authenticated and are dropped.
    if (!ok) plain.clear();
    return ok;
}

}  // namespace

Result<SecretKey> random_secret_key() {
    SecretKey key{};
    // RAND_bytes returns 1 only when it could fill the buffer.
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        return Failure{"the system's random number generator is not available"};
    }
    return key;
}

Result<std::string> seal_secret(const SecretKey& key, std::string_view plain) {
    // For example, a 5-byte secret gives a 34-byte box with the tag at offset 18.
    std::vector<std::uint8_t> box(overhead + plain.size());
    box[0] = format_version;
    auto* nonce = box.data() + 1;
    auto* cipher = nonce + nonce_size;
    auto* tag = cipher + plain.size();
    // Each seal draws its own nonce, so sealing the same text twice gives different texts.
    if (RAND_bytes(nonce, nonce_size) != 1) {
        return Failure{"the system's random number generator is not available"};
    }
    auto context = new_context();
    int length = 0;
    // `context` is tested inside the chain, so a failed allocation reports as a cipher failure.
    const bool ok =
        context &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonce_size, nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, box.data(), 1) == 1 &&
        EVP_EncryptUpdate(context.get(), cipher, &length, bytes_of(plain),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), cipher + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tag_size, tag) == 1;
    if (!ok) return Failure{"the cipher could not be run"};
    return base64_encode(box);
}

Result<std::string> open_secret(std::span<const SecretKey> keys, std::string_view sealed) {
    const auto box = base64_decode(sealed);
    if (!box) return Failure{"the text is not valid Base64"};
    if (box->size() < overhead) return Failure{"the text is too short to be a protected secret"};
    if ((*box)[0] != format_version) {
        return Failure{"unknown format version " + std::to_string((*box)[0])};
    }
    std::string plain;
    // Keys are tried in order, the sealing key first as the keyring lists it, and the first that
    // authenticates wins.
    for (const auto& key : keys) {
        if (try_open(key, *box, plain)) return plain;
    }
    // A wrong key and an altered text fail the same tag check, so the two cannot be told apart.
    return Failure{"it was protected with another key or has been altered"};
}

}  // namespace vintrel
