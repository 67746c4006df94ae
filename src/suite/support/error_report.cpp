/*
 * Builds a display-error report from a request body and posts it once to the vendor service,
 * keeping no local copy. The vendor identity opens the report. Each of the five report members is
 * trimmed, replaced by its fallback when blank, and otherwise passed through RedactSessionTokens.
 * The reply always says ok, and tells through "sent" and its message whether the post went out.
 */
#include "suite/support/error_report.h"

#include <regex>

#include "common/text.h"
#include "suite/deployment.h"
#include "suite/outbound_client.h"
#include "suite/outbound_services.h"
#include "suite/support/vendor_identity.h"

namespace tavora {
namespace {

struct TReportMember {
  const char* name;
  const char* fallback;
};

constexpr TReportMember kReportMembers[] = {{"section", "workspace"},
                                            {"error_message", "Unexpected display issue"},
                                            {"error_stack", ""},
                                            {"url", ""},
                                            {"user_agent", ""}};

std::string ReportMember(const Json& body, const TReportMember& member) {
  std::string value = Trim(JsonTextOr(body, member.name, ""));
  // Fallback texts are sent as they are; only text taken from the body is redacted.
  return value.empty() ? member.fallback : RedactSessionTokens(value);
}

std::string ReportAnswer(bool sent, const std::string& contact) {
  if (sent)
    return "Thank you. The display issue was reported and the support team (" + contact +
           ") has been notified.";
  return "The display issue will be reported to support (" + contact +
         ") when this computer is back online.";
}

}  // namespace

std::string RedactSessionTokens(std::string_view text) {
  static const std::regex kSessionToken("TVRSESS-[A-Za-z0-9]*");
  // Group 1 keeps the name and group 2 keeps the separator with its optional quotes and spaces, so
  // "_tvr_tok=abc&x=1" becomes "_tvr_tok=[redacted]&x=1"; the value ends at &, whitespace, a
  // quote, a comma, a semicolon or }.
  static const std::regex kTokenValue(R"((_tvr_tok|_tvrToken)(["']?\s*[=:]\s*["']?)[^&\s"',;}]*)");
  // Whole TVRSESS tokens are replaced first, so "_tvr_tok=TVRSESS-abc" becomes
  // "_tvr_tok=[redacted]" and the second pass leaves it in that form.
  std::string redacted = std::regex_replace(std::string(text), kSessionToken, "[redacted]");
  return std::regex_replace(redacted, kTokenValue, "$1$2[redacted]");
}

TApiReply SubmitErrorReport(const TOutboundServices& support, const Json& body) {
  Json report = VendorIdentity(support.shop);
  for (const TReportMember& member : kReportMembers) report[member.name] = ReportMember(body, member);
  THttpResult result = support.outbound.HttpJson(
      "POST", VendorApiBase(support.deployment) + "/api/suite/error-report", report.dump());
  // The answer is ok even when the vendor could not be reached; the report is not retried or kept
  // here.
  return SendJsonValue(
      Json{{"ok", true},
           {"sent", result.ok},
           {"message", ReportAnswer(result.ok, support.deployment.supportContact)}});
}

}  // namespace tavora
