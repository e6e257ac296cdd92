#include "platform/StandardStream.h"

#include <cstring>

namespace morvane {

namespace {
// A few dozen files' reports: few calls to the system, and a run learns
// soon that its reader went away (it stops after the file in hand).
constexpr std::size_t kBufferSize = 8 * 1024;
}  // namespace

StandardStreamBuffer::StandardStreamBuffer(Writer writer, bool unbuffered)
    : writer_(std::move(writer)), buffer_(unbuffered ? 256 : kBufferSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool StandardStreamBuffer::Drain() {
    if (fault_.failed) return false;
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t taken = size == 0 ? 0 : writer_(std::string_view(pbase(), size), fault_);
    if (fault_.failed) return false;
    // What the writer left (a part of a character) starts the next round.
    std::memmove(buffer_.data(), pbase() + taken, size - taken);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    pbump(static_cast<int>(size - taken));
    return true;
}

StandardStreamBuffer::int_type StandardStreamBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (pptr() == epptr()) return traits_type::eof();  // a writer that takes nothing of a full buffer
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int StandardStreamBuffer::sync() { return Drain() ? 0 : -1; }

}  // namespace morvane
