#pragma once

// Helpers for the migration tests: a session around an image, and the check
// that a conversion changed nothing outside the ranges it may write.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "image/HeaderReport.h"
#include "image/Session.h"
#include "migration/Migration.h"

namespace morvane::testing {

// A session holding the image, with the header summary the report would give it.
inline Session SessionWith(const DataImage& image) {
    Session session;
    session.image = image;
    session.header = SummarizeHeader(image);
    return session;
}

inline ::testing::AssertionResult ChangedOnlyWithin(const DataImage& before, const DataImage& after,
                                                    const std::vector<ByteRange>& ranges) {
    std::vector<bool> writable(kImageSize, false);
    for (const ByteRange& range : ranges)
        for (std::size_t at = range.offset; at < range.end(); ++at) writable.at(at) = true;
    std::ostringstream changed;
    int count = 0;
    for (std::size_t at = 0; at < kImageSize; ++at)
        if (!writable[at] && before.U8(at) != after.U8(at) && ++count <= 8) changed << std::hex << " 0x" << at;
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " bytes changed outside the written ranges:" << changed.str();
}

}  // namespace morvane::testing
