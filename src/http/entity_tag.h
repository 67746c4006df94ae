// Entity tags and conditional GETs: whether an If-None-Match value names the current tag, and
// the 304 answer that then replaces the body.
#pragma once

#include <string>
#include <string_view>

#include "http/http_types.h"

namespace tavora {

// True when if_none_match ("*" or a list of entity tags, RFC 9110, 13.1.2) names tag by weak
// comparison: "W/" is ignored on both sides, the quoted texts must be equal. tag is a whole
// entity tag ("\"abc\"" or "W/\"abc\""). A list that cannot be read matches nothing from the
// entry that breaks it on, so the full answer is sent.
bool IfNoneMatchNames(std::string_view if_none_match, std::string_view tag);

// 304 Not Modified with no body, carrying tag as its ETag and "Vary: Accept-Encoding" (the
// answer it stands for may go out gzip-coded; see http/content_coding.h).
TApiReply NotModified(const std::string& tag);

}  // namespace tavora
