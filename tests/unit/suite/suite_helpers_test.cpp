/*
 * Table-driven checks of the suite's text helpers: secret masking, phone numbers in +254 form, URL
 * and XML escaping, and query lookup. They also cover SHA-256 of text and of files, the machine
 * id, the vendor base URL with its environment override, and deployment settings loading. Every
 * table case runs under SCOPED_TRACE, so a failure names its input.
 */
#include "suite/suite_helpers.h"

#include <gtest/gtest.h>

#include "suite/deployment.h"
#include "support/scoped_env.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TScopedEnv;

struct TTextCase {
  const char* input;
  const char* expected;
};

// The input is trimmed first, and a blank one gives an empty string. Eight characters or fewer
// always give eight asterisks, so the length is hidden. Longer input keeps its first five and last
// four characters around "...", so "123456789" becomes "12345...6789".
TEST(SuiteHelpersTest, MaskSecretShowsOnlyTheEnds) {
  const TTextCase cases[] = {{"", ""},
                             {"     ", ""},
                             {"abc", "********"},
                             {"12345678", "********"},
                             {"123456789", "12345...6789"},
                             {"  sk_live_abcdefghijklmn  ", "sk_li...klmn"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(MaskSecret(c.input), c.expected);
  }
}

// Non-digits are dropped. A leading 0 or a bare nine-digit number starting with 7 or 1 gains 254,
// and 254 numbers gain "+". "612345678" only gains "+", and no digits give an empty string.
TEST(SuiteHelpersTest, NormalizePhone254) {
  const TTextCase cases[] = {{"0712 345 678", "+254712345678"},
                             {"254712345678", "+254712345678"},
                             {"712345678", "+254712345678"},
                             {"+254-712-345-678", "+254712345678"},
                             {"110345678", "+254110345678"},
                             {"612345678", "+612345678"},
                             {"no digits", ""},
                             {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(NormalizePhone254(c.input), c.expected);
  }
}

TEST(SuiteHelpersTest, UrlEncodeAndXmlEscape) {
  // Letters, digits and ~ - . _ stay as they are. '/' and each byte of a multi-byte UTF-8
  // character are percent-encoded in upper-case hex.
  EXPECT_EQ(UrlEncode("a b&c~d-e.f_g/\xC3\xA9"), "a%20b%26c~d-e.f_g%2F%C3%A9");
  EXPECT_EQ(XmlEscape("<a href=\"x\">Tom & Jerry's</a>"),
            "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&apos;s&lt;/a&gt;");
  // Existing entities are not recognised, so their '&' is escaped again.
  EXPECT_EQ(XmlEscape("&amp;"), "&amp;amp;");
  EXPECT_EQ(DigitsOnly("35-209 90/1x"), "35209901");
}

// The name matches without regard to case and the first match wins. The value keeps its
// percent-encoding and is split only at its first '='. A name with no '=' gives an empty string,
// as does ';' used as a separator.
TEST(SuiteHelpersTest, QueryParamTakesTheFirstMatchIgnoringCaseAndKeepsEncoding) {
  struct {
    const char* query;
    const char* name;
    const char* expected;
  } cases[] = {{"Reference=ABC%20D&reference=second", "reference", "ABC%20D"},
               {"a=1&b=2", "b", "2"},
               {"a=1&b", "b", ""},
               {"a=1;b=2", "b", ""},  // only '&' separates
               {"x=a=b", "x", "a=b"},
               {"", "a", ""},
               {"a=1", "missing", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(QueryParam(c.query, c.name), c.expected);
  }
}

// The file digests must equal the text digests of the same bytes, which shows the file is hashed
// by content alone. A missing file gives an empty string.
TEST(SuiteHelpersTest, Sha256OfTextAndFile) {
  const char* empty_digest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  EXPECT_EQ(Sha256Hex(""), empty_digest);
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  testing::TTempAppFolder folder;
  folder.WriteFile("empty.bin", "");
  folder.WriteFile("abc.bin", "abc");
  EXPECT_EQ(FileSha256(folder.Path() + "empty.bin"), empty_digest);
  EXPECT_EQ(FileSha256(folder.Path() + "abc.bin"), Sha256Hex("abc"));
  EXPECT_EQ(FileSha256(folder.Path() + "missing.bin"), "");
}

// The id is "TVM-" plus twelve upper-case hex digits, 16 characters in all. It is stable for one
// folder and differs between folders.
TEST(SuiteHelpersTest, MachineIdDependsOnTheProgramFolder) {
  std::string first = ComputeMachineId("/opt/salon-a/");
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first.substr(0, 4), "TVM-");
  EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF", 4), std::string::npos);
  EXPECT_EQ(first, ComputeMachineId("/opt/salon-a/"));
  EXPECT_NE(first, ComputeMachineId("/opt/salon-b/"));
}

// With the variable unset, the settings value is used without its trailing slash. Once the
// variable is set, its value wins, with surrounding spaces and the trailing slash removed.
TEST(SuiteHelpersTest, VendorBaseFromEnvironmentWinsWithoutTrailingSlash) {
  TDeploymentSettings settings;
  settings.vendorApiBase = "https://vendor.example/";
  {
    TScopedEnv env("TAVORA_API_BASE", std::nullopt);
    EXPECT_EQ(VendorApiBase(settings), "https://vendor.example");
  }
  TScopedEnv env("TAVORA_API_BASE", "  http://127.0.0.1:9000/  ");
  EXPECT_EQ(VendorApiBase(settings) + "/api/suite/x", "http://127.0.0.1:9000/api/suite/x");
}

// String members replace the defaults, while a number given for a text member is ignored and the
// default stays. The "company" entry is the first of about and "phone" sits at index 7. An
// unparsable file falls back to defaults throughout.
TEST(SuiteHelpersTest, DeploymentFileOverridesOnlyTextMembers) {
  testing::TTempAppFolder folder;
  folder.WriteFile("deployment.json",
                   R"({"mspaceApiBase":"http://127.0.0.1:7001","twilioBase":42,
                       "about":{"company":"Acme","phone":7}})");
  TDeploymentSettings settings = LoadDeploymentSettings(folder.Path());
  EXPECT_EQ(DefaultMspaceEndpoint(settings), "http://127.0.0.1:7001/smsapi/v2/sendtext");
  EXPECT_EQ(settings.twilioBase, "https://api.twilio.com");
  EXPECT_EQ(settings.about.front().second, "Acme");
  EXPECT_EQ(settings.about[7].first, "phone");
  EXPECT_EQ(settings.about[7].second, TDeploymentSettings::DefaultAbout()[7].second);

  folder.WriteFile("deployment.json", "{not json");
  EXPECT_EQ(LoadDeploymentSettings(folder.Path()).mspaceApiBase, "https://api.mspace.example");
}

}  // namespace
}  // namespace tavora
