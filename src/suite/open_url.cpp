/*
 * Opens a checked http or https address in the desktop's default browser, limited by turns shared
 * with every other opener; the address is checked before a turn is taken, so a refused address
 * uses none.
 */
#include "suite/open_url.h"

#include "common/text.h"
#include "http/refusal.h"
#include "suite/desktop_actions.h"
#include "suite/rate_window.h"

namespace tavora {

bool IsOpenableUrl(const std::string& url) {
  std::string lower = LowerAscii(url);
  if (!StartsWith(lower, "https://") && !StartsWith(lower, "http://")) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) < 32 || c == '"' || c == '$' || c == '\'' || c == '`')
      return false;
  return true;
}

TApiReply OpenExternalUrl(const TOpenUrlServices& opener, const Json& body) {
  std::string url = Trim(JsonTextOr(body, "url", ""));
  if (!IsOpenableUrl(url))
    return RefusalAnswer(
        TRefusalKind::Unprocessable,
        Json{{"ok", false}, {"opened", false}, {"error", "Invalid or unsupported browser URL."}});
  if (!opener.turns.TryTake())
    return RefusalAnswer({TRefusalKind::TooMany, "Too many links opened. Try again in a minute."});
  // The opener is started without waiting; "opened" says whether it could be started at all.
  bool started = opener.desktop.open_url && opener.desktop.open_url(url);
  return SendJsonValue(Json{{"ok", true}, {"opened", started}});
}

void AddOpenUrlRoute(TRouteTable& table, const TOpenUrlServices& opener) {
  table.push_back(
      {"POST",
       "/api/tavora/open-url",
       {TAccessNeed::Read},
       TBodyKind::Json,
       [opener](const TRouteCall& request) { return OpenExternalUrl(opener, request.body); }});
}

}  // namespace tavora
