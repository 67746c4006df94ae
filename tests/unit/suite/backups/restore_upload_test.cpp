// The restore body read as it arrives: the container decoded into a scratch file, the other
// members kept as JSON, whatever layout a JSON writer gives the body and however it is cut.
#include "suite/backups/restore_upload.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "crypto/base64.h"
#include "suite/backups/backup_files.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

// Feeds body to a fresh reader in pieces of piece_size; the reader and whether it finished.
struct TRead {
  // The reader is held by pointer so a test can keep it, and the scratch file it owns, after
  // ReadBody returns; the last test relies on this to see the file go when the reader is
  // destroyed.
  std::unique_ptr<TRestoreUpload> upload;
  bool whole = false;
};

// Feeding stops at the first piece that Add refuses, and Finish is then not called, so whole is
// false whether a piece or the end was refused. Example: a 20-byte body with piece_size 7 arrives
// as pieces of 7, 7 and 6 bytes, because substr clips the last one.
TRead ReadBody(const std::string& folder, const std::string& body, size_t piece_size) {
  TRead read{std::make_unique<TRestoreUpload>(folder)};
  bool taken = true;
  for (size_t at = 0; taken && at < body.size(); at += piece_size)
    taken = read.upload->Add(std::string_view(body).substr(at, piece_size));
  read.whole = taken && read.upload->Finish();
  return read;
}

TEST(RestoreUploadTest, TheContainerIsDecodedToAFileWhateverTheLayout) {
  TTempAppFolder folder;
  std::string container(300000, '\0');
  // A 300000-byte container of varied bytes, NULs included, becomes a 400000-character Base64
  // text, long enough to cross many reads at every piece size below.
  for (size_t i = 0; i < container.size(); ++i) container[i] = static_cast<char>(i * 7 % 251);
  const std::string text = Base64Encode(container);
  std::string escaped;  // as a writer that escapes slashes and breaks lines sends it
  for (size_t i = 0; i < text.size(); ++i) {
    // A JSON "\n" escape every 76 characters and "\/" for each slash: the reader must undo both
    // escapes and skip the line breaks before decoding, or the file would differ from the
    // container.
    if (i > 0 && i % 76 == 0) escaped += "\\n";
    escaped += text[i] == '/' ? std::string("\\/") : std::string(1, text[i]);
  }
  struct Case {
    const char* why;
    std::string body;
  } cases[] = {
      {"browser", R"({"passphrase":"pass-1234","dataBase64":")" + text + R"(","_tvrToken":"t"})"},
      {"data first, spaced",
       "{\n  \"dataBase64\" : \"" + escaped + "\" ,\n  \"passphrase\": \"pass-1234\" }\n"},
      {"unicode escape and a nested member",
       R"({"x":{"a":[1,{"b":"}"}]},"dataBase64":"\u0020)" + text + R"(","passphrase":"pass-1234"})"},
  };
  for (const Case& c : cases) {
    // One-byte pieces cut every escape, member name and quote at each possible point; 65536-byte
    // pieces put most of the data in a few reads.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{65536}}) {
      SCOPED_TRACE(std::string(c.why) + ", pieces of " + std::to_string(piece));
      TRead read = ReadBody(folder.Path() + "updates", c.body, piece);
      ASSERT_TRUE(read.whole);
      EXPECT_TRUE(read.upload->HasData());
      EXPECT_TRUE(read.upload->DataDecoded());
      // The decoded bytes go to the file only: the passphrase stays readable in Members, while
      // dataBase64 is left out of the kept JSON.
      EXPECT_EQ(ReadFileBytes(read.upload->ContainerPath()), container);
      EXPECT_EQ(JsonTextOr(read.upload->Members(), "passphrase", ""), "pass-1234");
      EXPECT_FALSE(read.upload->Members().contains("dataBase64"));
    }
  }
}

TEST(RestoreUploadTest, BodiesThatAreNotOneJsonObjectAreRefused) {
  TTempAppFolder folder;
  // A 70000-character ordinary member is refused, even though dataBase64 above carries 400000
  // characters, so only the data member may grow that large.
  const std::string big_member = R"({"notes":")" + std::string(70000, 'x') + R"("})";
  // Each body breaks one rule: empty, not an object, unclosed, trailing text, trailing comma, bare
  // NaN, non-string data, repeated data member, oversized member.
  for (const std::string& body :
       {std::string(""), std::string("[1]"), std::string(R"({"passphrase":"x")"),
        std::string(R"({"passphrase":"x"} extra)"), std::string(R"({"a":1,})"),
        std::string(R"({"passphrase":NaN})"), std::string(R"({"dataBase64":1})"),
        std::string(R"({"dataBase64":"QUJD","dataBase64":"QUJD"})"), big_member}) {
    SCOPED_TRACE(body.substr(0, 60));
    EXPECT_FALSE(ReadBody(folder.Path() + "updates", body, 3).whole);
  }
}

TEST(RestoreUploadTest, TextThatIsNotBase64IsToldApartFromNoUpload) {
  TTempAppFolder folder;
  // Whitespace-only data counts as no upload, and the other members still come through.
  TRead blank = ReadBody(folder.Path() + "updates", R"({"dataBase64":"  ","filePath":"/x"})", 5);
  ASSERT_TRUE(blank.whole);
  EXPECT_FALSE(blank.upload->HasData());
  EXPECT_EQ(JsonTextOr(blank.upload->Members(), "filePath", ""), "/x");

  // An '=' in the middle is not valid Base64: data was sent but did not decode, which callers can
  // tell apart from the blank case above.
  TRead broken = ReadBody(folder.Path() + "updates", R"({"dataBase64":"QUJD=QUJD"})", 5);
  ASSERT_TRUE(broken.whole);
  EXPECT_TRUE(broken.upload->HasData());
  EXPECT_FALSE(broken.upload->DataDecoded());
}

TEST(RestoreUploadTest, TheScratchFileGoesWithTheReader) {
  TTempAppFolder folder;
  std::string path;
  {
    // The file exists and holds the decoded "ABC" while the reader lives; once the block ends it
    // must be gone.
    TRead read = ReadBody(folder.Path() + "updates", R"({"dataBase64":"QUJD"})", 64);
    ASSERT_TRUE(read.whole);
    path = read.upload->ContainerPath();
    EXPECT_EQ(ReadFileBytes(path), "ABC");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tavora
