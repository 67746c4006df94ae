// Deployment settings: the addresses of every outside service, the vendor's contact block and
// the update-signing key. Compiled-in defaults, overridden member by member by an optional
// "deployment.json" in the application folder (read once at start; a missing or bad file means
// defaults). Tests write that file to point every service at stand-ins on 127.0.0.1.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavora {

struct TDeploymentSettings {
  std::string vendorApiBase = "https://api.tavora.example";
  std::string mspaceApiBase = "https://api.mspace.example";
  std::string africasTalkingBase = "https://api.africastalking.com";
  std::string africasTalkingSandboxBase = "https://api.sandbox.africastalking.com";
  std::string twilioBase = "https://api.twilio.com";
  std::string vonageBase = "https://rest.nexmo.com";
  std::string clickSendBase = "https://rest.clicksend.com";
  std::string resendBase = "https://api.resend.com";
  std::string sendGridBase = "https://api.sendgrid.com";
  std::string brevoBase = "https://api.brevo.com";
  std::string mailgunBase = "https://api.mailgun.net";
  std::string postmarkBase = "https://api.postmarkapp.com";
  std::string graphApiBase = "https://graph.facebook.com";
  std::string paystackApiBase = "https://api.paystack.co";
  std::string paypalLiveBase = "https://api-m.paypal.com";
  std::string paypalSandboxBase = "https://api-m.sandbox.paypal.com";
  std::string placeholderCustomerEmail = "customer@example.com";
  std::string providerRequestMailbox = "providers@tavora.example";
  std::string vendorWebsite = "https://tavora.example";
  std::string supportContact = "support@tavora.example";
  // The vendor contact block of the info payload, in its member order.
  std::vector<std::pair<std::string, std::string>> about = DefaultAbout();
  std::string updateSigningPublicKey = DefaultUpdateSigningKey();

  static std::vector<std::pair<std::string, std::string>> DefaultAbout();
  static std::string DefaultUpdateSigningKey();
};

// Defaults overridden by base_dir + "deployment.json" when it exists and is a JSON object.
TDeploymentSettings LoadDeploymentSettings(const std::string& base_dir);

// The vendor service base: TAVORA_API_BASE (trimmed, trailing slash removed) when set, else the
// configured base. Read on each call, so the environment wins over the file.
std::string VendorApiBase(const TDeploymentSettings& settings);

// The default MSpace send-text address: the MSpace base + "/smsapi/v2/sendtext".
std::string DefaultMspaceEndpoint(const TDeploymentSettings& settings);

}  // namespace tavora
