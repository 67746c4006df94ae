// Inflates a gzip body, for tests of answers the server sends gzip-coded.
#pragma once

#include <optional>
#include <string>

namespace tavora::testing {

// The data inside a whole gzip stream; nullopt when packed is not one.
std::optional<std::string> Gunzip(const std::string& packed);

}  // namespace tavora::testing
