// MSpace Bulk SMS v2: one send in the saved request form (GET, POST_XML or JSON), with the
// credentials of the request overriding the saved ones for that send. Every send that reaches
// MSpace leaves one message-log entry.
#pragma once

#include <string>
#include <string_view>

#include "common/json_read.h"
#include "http/http_types.h"

namespace tavora {

struct TDeploymentSettings;
struct TOutboundServices;

// Most bytes of a non-JSON MSpace reply passed back as "raw".
inline constexpr size_t kMspaceRawBytes = 240;

// TAVORA_MSPACE_URL, else the integration settings' "mspaceEndpoint" when it is not blank, else
// the default send-text address (each without a trailing slash).
std::string MspaceEndpoint(const TDeploymentSettings& deployment, const Json& integrations);

// `overrides` may hold mspaceApiKey, mspaceUsername, mspaceSenderId and mspaceMethod; a text
// member there replaces the saved setting. `recipients` is a comma-separated list.
// Call without the message log's lock held (the log append takes it).
TApiReply MspaceSend(const TOutboundServices& messaging, const Json& overrides,
                     const Json& settings, const std::string& recipients,
                     const std::string& message);

// The first `max_bytes` bytes of text, shortened further so no UTF-8 sequence is cut.
std::string CutAtCharacter(std::string_view text, size_t max_bytes);

}  // namespace tavora
