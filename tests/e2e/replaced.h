// Expected file contents written as edits of the contents before.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace e2e {

// The text with the first occurrence of the part replaced; a test failure when the
// part is not there, since the expected contents would then be wrong.
inline std::string replaced(std::string text, std::string_view old_part, std::string_view new_part) {
    const size_t at = text.find(old_part);
    EXPECT_NE(at, std::string::npos) << old_part;
    if (at != std::string::npos) text.replace(at, old_part.size(), new_part);
    return text;
}

}  // namespace e2e
