// Gzip content coding: what the client accepts (Accept-Encoding), the compression itself, and
// the one place where JSON answers are compressed on their way out of the request pipeline.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "http/http_types.h"

namespace tavora {

// JSON answers up to this size go out as they are: a few hundred bytes gain nothing from gzip.
inline constexpr size_t kMinCompressedJsonBytes = 1024;
// Larger JSON answers (a backup sent back as Base64, already sealed) go out as they are too:
// they hardly compress, and a second copy of them would double the memory they hold.
inline constexpr size_t kMaxCompressedJsonBytes = 16 * 1024 * 1024;

// True when an Accept-Encoding value accepts gzip (RFC 9110, 12.5.3): a "gzip" (or "x-gzip")
// entry decides by its weight, q=0 refusing; without one, a "*" entry decides the same way.
// An entry whose weight cannot be read refuses. Empty or absent: no.
bool AcceptsGzip(std::string_view accept_encoding);

// The data in gzip format at the given zlib level (1 fastest .. 9 smallest); nullopt when zlib
// fails.
std::optional<std::string> Gzip(std::string_view data, int level);

// Compresses a JSON answer for the client that sent request: an answer from
// kMinCompressedJsonBytes to kMaxCompressedJsonBytes carries "Vary: Accept-Encoding" and, when
// the client accepts gzip and the packed body is smaller, goes out gzip-coded. Any other answer
// (files, encoded or plain answers, other types, 304s) is left as it is.
void CompressJsonAnswer(const TApiRequest& request, TApiReply& reply);

}  // namespace tavora
