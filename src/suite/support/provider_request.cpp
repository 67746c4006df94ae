/*
 * Turns a provider request into an ordinary support ticket and passes it to SubmitSupportTicket.
 * Length limits, blank checks, delivery and storage are therefore those of any ticket. Only the
 * provider name is checked here, and the channel defaults to SMS.
 */
#include "suite/support/provider_request.h"

#include "common/text.h"
#include "http/refusal.h"
#include "suite/deployment.h"
#include "suite/outbound_services.h"
#include "suite/shop_identity.h"
#include "suite/support/support_tickets.h"

namespace tavora {
namespace {

// Trimmed text of the member, or the fallback when that text is blank.
std::string Member(const Json& body, const char* name, const std::string& fallback = "") {
  std::string value = Trim(JsonTextOr(body, name, ""));
  return value.empty() ? fallback : value;
}

}  // namespace

TApiReply SubmitProviderRequest(const TOutboundServices& support, const Json& body) {
  std::string provider = Member(body, "providerName");
  if (provider.empty()) return RefusalAnswer({TRefusalKind::Unprocessable, kProviderNameMissing});
  std::string channel = Member(body, "channel", "SMS");
  std::string country = Member(body, "country");
  std::string contact = Member(body, "contact");
  std::string notes = Member(body, "notes");

  std::string subject = "[PROVIDER REQUEST] " + channel + ": " + provider;
  if (!country.empty()) subject += " (" + country + ")";
  // A contact with an '@' is taken as an e-mail address; any other contact goes only into the
  // phone member, and the e-mail member gets the deployment's provider mailbox instead.
  bool contact_is_address = contact.find('@') != std::string::npos;
  Json ticket = Json::object();
  ticket["name"] = Member(body, "businessName", support.shop.name + " User");
  ticket["phone"] = contact;
  ticket["email"] = contact_is_address ? contact : support.deployment.providerRequestMailbox;
  ticket["subject"] = subject;
  // Empty parts keep their labels, e.g. "Region:  | Contact: ..." when no country was given.
  ticket["message"] = "Channel: " + channel + " | Provider: " + provider + " | Region: " + country +
                      " | Contact: " + contact + " | Notes: " + notes;
  return SubmitSupportTicket(support, ticket);
}

}  // namespace tavora
