/*
 * Computes a SHA-256 digest through Windows CNG: the constructor opens a provider and one hash on
 * it, Update feeds that hash piece by piece, and HexDigest finishes it and returns hex text. A
 * failure in any of these steps throws std::runtime_error.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/Hash.h"
#include "platform/HashSupport.h"

namespace morvane {

struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Also runs when the constructor throws, since state_ is built by then; the hash goes before
    // its provider.
    ~State() {
        if (hash) BCryptDestroyHash(hash);
        if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

namespace {
bool Succeeded(NTSTATUS status) { return status >= 0; }
}  // namespace

Sha256::Sha256() : state_(std::make_unique<State>()) {
    // CNG keeps the hash object itself when no buffer is given (Windows 7 and later).
    if (!Succeeded(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !Succeeded(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0)))
        throw std::runtime_error("SHA-256 is not available");
}

// Defaulted here because unique_ptr needs the complete State to delete it.
Sha256::~Sha256() = default;

void Sha256::Update(std::span<const std::uint8_t> bytes) {
    // BCryptHashData takes at most 4 GiB at a time.
    while (!bytes.empty()) {
        // Capped before the cast, so the size fits a ULONG: 2.5 GiB goes as 1, 1 and 0.5 GiB.
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!Succeeded(BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()), chunk, 0)))
            throw std::runtime_error("SHA-256 failed");
        bytes = bytes.subspan(chunk);
    }
}

// Call once, last: the hash is not created reusable, so finishing it ends its use.
std::string Sha256::HexDigest() {
    std::array<std::uint8_t, 32> digest{};
    if (!Succeeded(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0)))
        throw std::runtime_error("SHA-256 failed");
    return platform::HexOf(digest);
}

}  // namespace morvane
