/*
 * Picks an e-mail provider from the request or the settings, reads the sender from
 * emailProviderConfig, builds one TProviderCall for that provider's API and sends it. Each builder
 * fills a JSON template (Mailgun a form body) and sets that provider's own authentication header.
 * All builders share one TSender and the deployment's base addresses. The answer is a sent reply
 * on delivery, a provider-failure reply with the HTTP status otherwise, or a not-sent refusal when
 * settings are missing or the provider is unknown.
 */
#include "suite/messaging/email_providers.h"

#include <optional>

#include "common/text.h"
#include "suite/deployment.h"
#include "suite/messaging/provider_call.h"
#include "suite/outbound_services.h"
#include "suite/shop_identity.h"
#include "suite/suite_helpers.h"

namespace tavora {
namespace {

// Sender fields read as single lines from emailProviderConfig; from_name may later be filled from
// the shop's name.
struct TSender {
  std::string api_key;
  std::string from_email;
  std::string from_name;
};

// Dropping a trailing slash lets the builders append paths such as "/emails" with exactly one
// slash between.
std::string Base(const std::string& base) {
  return TrimTrailingSlash(base);
}

TProviderCall JsonCall(std::string url, std::string body, std::string header) {
  return TProviderCall{std::move(url), std::move(body), "application/json", {std::move(header)}};
}

TProviderCall ResendCall(const TDeploymentSettings& bases, const TSender& from,
                         const TEmailMessage& email) {
  // FillJsonTemplate takes its values in %s order, so each builder's list follows its own
  // template: here sender name, then sender address, then recipient.
  return JsonCall(Base(bases.resendBase) + "/emails",
                  FillJsonTemplate(R"({"from":"%s <%s>","to":["%s"],"subject":"%s","text":"%s"})",
                                   {from.from_name, from.from_email, email.recipient, email.subject,
                                    email.text}),
                  "Authorization: Bearer " + from.api_key);
}

TProviderCall SendGridCall(const TDeploymentSettings& bases, const TSender& from,
                           const TEmailMessage& email) {
  // SendGrid's template puts the recipient first, so its value list starts with email.recipient
  // rather than the sender.
  return JsonCall(
      Base(bases.sendGridBase) + "/v3/mail/send",
      FillJsonTemplate(
          R"({"personalizations":[{"to":[{"email":"%s"}]}],"from":{"email":"%s","name":"%s"},)"
          R"("subject":"%s","content":[{"type":"text/plain","value":"%s"}]})",
          {email.recipient, from.from_email, from.from_name, email.subject, email.text}),
      "Authorization: Bearer " + from.api_key);
}

TProviderCall BrevoCall(const TDeploymentSettings& bases, const TSender& from,
                        const TEmailMessage& email) {
  return JsonCall(Base(bases.brevoBase) + "/v3/smtp/email",
                  FillJsonTemplate(R"({"sender":{"email":"%s","name":"%s"},"to":[{"email":"%s"}],)"
                                   R"("subject":"%s","textContent":"%s"})",
                                   {from.from_email, from.from_name, email.recipient, email.subject,
                                    email.text}),
                  "api-key: " + from.api_key);
}

TProviderCall MailgunCall(const TDeploymentSettings& bases, const TSender& from,
                          const std::string& domain, const TEmailMessage& email) {
  // The domain is one path segment, whatever was typed into it.
  std::string body = "from=" + UrlEncode(from.from_name + " <" + from.from_email + ">") +
                     "&to=" + UrlEncode(email.recipient) + "&subject=" + UrlEncode(email.subject) +
                     "&text=" + UrlEncode(email.text);
  // Mailgun takes a form body and basic authentication with user "api" and the key as password,
  // unlike the header used by the JSON providers.
  return TProviderCall{Base(bases.mailgunBase) + "/v3/" + UrlEncode(domain) + "/messages",
                       std::move(body),
                       "application/x-www-form-urlencoded",
                       {BasicAuthHeader("api", from.api_key)}};
}

TProviderCall PostmarkCall(const TDeploymentSettings& bases, const TSender& from,
                           const TEmailMessage& email) {
  // Postmark's template has no sender name, so from.from_name is not used here.
  return JsonCall(Base(bases.postmarkBase) + "/email",
                  FillJsonTemplate(R"({"From":"%s","To":"%s","Subject":"%s","TextBody":"%s"})",
                                   {from.from_email, email.recipient, email.subject, email.text}),
                  "X-Postmark-Server-Token: " + from.api_key);
}

}  // namespace

TApiReply SendEmailViaProvider(const TOutboundServices& messaging, const Json& request,
                               const Json& settings, const TEmailMessage& email) {
  std::string word =
      ChoiceWord(request, "provider", JsonTextOr(settings, "emailProvider", ""), "resend");
  const Json* config = ConfigObject(settings, "emailProviderConfig");
  if (!config) return NotSentRefusal("Save your Email provider settings first.");
  TSender from{SingleLineText(*config, "apiKey"), SingleLineText(*config, "fromEmail"),
               SingleLineText(*config, "fromName")};
  // A blank fromName falls back to the shop's name; the key and the address have no fallback.
  if (from.from_name.empty()) from.from_name = messaging.shop.name;
  if (from.api_key.empty() || from.from_email.empty())
    return NotSentRefusal("Save your Email Service Key and From Email first.");

  const TDeploymentSettings& bases = messaging.deployment;
  // Left empty only in the branches that return before sending.
  std::optional<TProviderCall> call;
  if (word == "resend") {
    call = ResendCall(bases, from, email);
  } else if (word == "sendgrid") {
    call = SendGridCall(bases, from, email);
  } else if (word == "brevo") {
    call = BrevoCall(bases, from, email);
  } else if (word == "mailgun") {
    // Only Mailgun needs a domain, so it is checked here rather than with the key and address.
    std::string domain = SingleLineText(*config, "domain");
    if (domain.empty()) return NotSentRefusal("Enter your Mailgun domain.");
    call = MailgunCall(bases, from, domain, email);
  } else if (word == "postmark") {
    call = PostmarkCall(bases, from, email);
  } else {
    return NotSentRefusal("Choose Resend, SendGrid, Brevo, Mailgun, or Postmark.");
  }
  THttpResult result = SendProviderCall(messaging.outbound, *call);
  if (Delivered(result)) return SentReply("Email sent cleanly!");
  // The failure text carries the provider's status, e.g. "code 401".
  return ProviderFailedReply("Could not send email (code " + std::to_string(result.status) +
                             "). Please check your email settings.");
}

}  // namespace tavora
