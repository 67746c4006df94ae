/*
 * Keeps both access audit lists newest first and bounded. AddAudit and AddAnonymousAudit differ
 * only in the list name and the actor; both go through Prepend.
 */
#include "suite/access/audit.h"

#include "common/clock.h"
#include "common/text.h"

namespace tavora {

namespace {

void Prepend(Json& config, const char* list_name, std::string_view actor, std::string_view event) {
  Json& log = config[list_name];
  if (!log.is_array()) log = Json::array();
  std::string who = Trim(actor);
  Json entry{{"ts", NowTimestamp()},
             {"actor", who.empty() ? "System" : who},
             {"event", std::string(event)}};
  // The entry goes in at the front and the oldest are erased from the back. With the cap of 100,
  // the 101st entry pushes out the last one.
  log.insert(log.begin(), std::move(entry));
  while (log.size() > kAuditLogCap) log.erase(log.end() - 1);
}

}  // namespace

void AddAudit(Json& config, std::string_view actor, std::string_view event) {
  Prepend(config, "auditLog", actor, event);
}

void AddAnonymousAudit(Json& config, std::string_view event) {
  Prepend(config, "anonymousAuditLog", "anonymous", event);
}

}  // namespace tavora
