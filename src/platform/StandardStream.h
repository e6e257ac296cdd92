#pragma once

#include <functional>
#include <streambuf>
#include <string_view>
#include <vector>

#include "platform/Console.h"

namespace morvane {

// The buffer behind standard output or standard error: the bytes go to the
// system's write through `Writer`, and the first failed write is kept, so the
// program can tell a reader that went away from a full disk afterwards.
class StandardStreamBuffer : public std::streambuf {
public:
    // Writes from the start of `bytes`; returns how many it took. It may take
    // fewer than all without a fault (a console keeps the first bytes of a
    // character split between two calls for the next one); on a fault it
    // fills `fault`.
    using Writer = std::function<std::size_t(std::string_view bytes, OutputFault& fault)>;
    explicit StandardStreamBuffer(Writer writer, bool unbuffered = false);
    const OutputFault& Fault() const { return fault_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    Writer writer_;
    std::vector<char> buffer_;
    OutputFault fault_;
};

}  // namespace morvane
