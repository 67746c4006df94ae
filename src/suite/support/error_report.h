// Display errors that the user interface reports: passed to the vendor service once, never
// stored here. Session tokens in the report are blanked before it leaves the machine.
#pragma once

#include <string>
#include <string_view>

#include "http/http_types.h"

namespace tavora {

struct TOutboundServices;

// Replaces "TVRSESS-..." tokens and the values of "_tvr_tok" / "_tvrToken" by "[redacted]".
std::string RedactSessionTokens(std::string_view text);

// Sends the report built from body; answers {"ok":true,"sent":...,"message":"..."}.
TApiReply SubmitErrorReport(const TOutboundServices& support, const Json& body);

}  // namespace tavora
