/*
 * Computes a SHA-256 digest with OpenSSL: the constructor starts it, Update feeds bytes in order,
 * HexDigest ends it, and failures throw.
 */
#include <openssl/evp.h>

#include <stdexcept>

#include "platform/Hash.h"
#include "platform/HashSupport.h"

namespace morvane {

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
    // Also runs when the constructor throws, as state_ is complete by then; freeing a null context
    // does nothing.
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->context = EVP_MD_CTX_new();
    if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() = default;

void Sha256::Update(std::span<const std::uint8_t> bytes) {
    if (EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("SHA-256 failed");
}

std::string Sha256::HexDigest() {
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // Finalizing ends the context, so Update must not follow, and HexDigest works once per object.
    if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != 32)
        throw std::runtime_error("SHA-256 failed");
    return platform::HexOf(std::span(digest).first(length));
}

}  // namespace morvane
