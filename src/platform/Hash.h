#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace morvane {

// SHA-256 from the system's own cryptography (OpenSSL's libcrypto, or CNG on
// Windows), fed piece by piece so that a file of any size is hashed as it is copied.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::span<const std::uint8_t> bytes);
    // The digest as 64 lower-case hex digits; the object is spent afterwards.
    std::string HexDigest();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digest of `bytes` as 64 lower-case hex digits.
inline std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.HexDigest();
}

}  // namespace morvane
