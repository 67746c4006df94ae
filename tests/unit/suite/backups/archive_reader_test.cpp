// The archive read as it is deciphered: any JSON layout another installation may write, large
// entry data kept in a scratch file, and exactly the texts the JSON reader takes as an object.
#include "suite/backups/archive_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "crypto/base64.h"
#include "crypto/random.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;

// Feeds the text to Add in pieces of piece_size bytes, where the last piece may be shorter, and
// stops at the first rejected piece; Finish then decides whether the whole text was a complete
// object.
bool ReadInPieces(TArchiveReader& reader, std::string_view text, size_t piece_size) {
  for (size_t at = 0; at < text.size(); at += piece_size)
    if (!reader.Add(text.substr(at, piece_size))) return false;
  return reader.Finish();
}

// Base64 written the way other JSON writers may: "/" escaped, a letter as \u escape, lines.
std::string OtherWritersBase64(std::string_view bytes) {
  // The escapes change only the JSON text: once unescaped, the value is still plain base64 of the
  // bytes.
  std::string plain = Base64Encode(bytes), out;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i == 0 && plain[i] == 'A')
      out += "\\u0041";
    else if (plain[i] == '/')
      out += "\\/";
    else
      out += plain[i];
    // An escaped CR LF follows every 76 characters, so the reader must skip line breaks inside the
    // value.
    if (i % 76 == 75) out += "\\r\\n";
  }
  return out;
}

TEST(ArchiveReaderTest, TakesAnotherLayoutAndKeepsLargeDataInAScratchFile) {
  testing::TTempAppFolder folder;
  std::string scratch = folder.Path() + "updates";
  // 3 << 20 is 3 MiB of random bytes, plus the leading "A".
  std::string image = "A" + RandomBytes(3 << 20);  // beyond what stays in memory
  std::string store = R"({"name":"Amina é"})";
  // The text starts with a UTF-8 byte order mark and whitespace, puts a number before the entries
  // in files, pads colons with spaces, orders members differently and places magic after files.
  std::string text =
      "\xEF\xBB\xBF {\n  \"files\" : [ 7,\n    { \"dataBase64\" : \"" + OtherWritersBase64(image) +
      "\", \"sha256\": \"x\", \"kind\": \"sqlite\"," +
      " \"name\": \"salon_spa.sqlite3\" },\n    {\"name\":\"clients.json\"," + "\"dataBase64\":\"" +
      Base64Encode(store) + "\"} ],\n" +
      "  \"magic\" : \"TAVORA_BACKUP_ARCHIVE_V1\" , \"createdAt\":\"2026-01-02\"\n}\n";
  // Piece sizes of 7 bytes, 64 KiB and the whole text, so tokens and escapes are split across Add
  // calls in different places.
  for (size_t piece_size : {size_t{7}, size_t{1} << 16, text.size()}) {
    SCOPED_TRACE(piece_size);
    {
      TArchiveReader reader(scratch);
      ASSERT_TRUE(ReadInPieces(reader, text, piece_size));
      TReadArchive& archive = reader.Archive();
      // top holds only the top-level members other than files.
      EXPECT_EQ(archive.top,
                Json({{"magic", "TAVORA_BACKUP_ARCHIVE_V1"}, {"createdAt", "2026-01-02"}}));
      ASSERT_TRUE(archive.files_is_array);
      ASSERT_EQ(archive.files.size(), 3u);
      // The number 7 is kept as an entry but marked as not an object.
      EXPECT_FALSE(archive.files[0].is_object);
      const TEntryData& big = archive.files[1].data;
      // members holds the entry's other keys, while dataBase64 is decoded into data.
      EXPECT_EQ(archive.files[1].members,
                Json({{"sha256", "x"}, {"kind", "sqlite"}, {"name", "salon_spa.sqlite3"}}));
      EXPECT_TRUE(big.decoded);
      EXPECT_EQ(big.size, image.size());
      EXPECT_EQ(big.sha256_hex, Sha256Hex(image));
      // head holds the first bytes of the decoded data; the reader chooses how many.
      EXPECT_EQ(big.head, image.substr(0, big.head.size()));
      ASSERT_FALSE(big.file.Path().empty());
      EXPECT_TRUE(*ReadFileBytes(big.file.Path()) == image);
      // The small entry stays in memory as bytes and gets no scratch file.
      EXPECT_EQ(archive.files[2].data.bytes, store);
      EXPECT_TRUE(archive.files[2].data.file.Path().empty());
    }
    EXPECT_TRUE(fs::is_empty(scratch));  // the scratch file leaves with the reader
  }
}

TEST(ArchiveReaderTest, TakesExactlyTheTextsTheJsonReaderTakesAsAnObject) {
  testing::TTempAppFolder folder;
  // The texts cover valid and broken escapes and UTF-8 byte sequences, text after the object,
  // missing and trailing commas, unclosed and extra brackets, a bad literal, non-object top values
  // and empty input.
  const char* texts[] = {
      "{}",
      " {\"files\":[]} \n",
      R"({"files":[{"dataBase64":"QUJD\u00e9\ud83d\ude00"}],"n":[1,{"a":null}],"x":-1.5e3})",
      "{\"files\":[{\"dataBase64\":\"QUJD\xc3\xa9\"}]}",
      "{\"files\":[]} x",
      "{\"files\":[] \"magic\":\"x\"}",
      "{\"files\":[1,]}",
      "{\"files\":[{\"dataBase64\":\"QUJD\x01\"}]}",
      "{\"files\":[{\"dataBase64\":\"QUJD\xc3\x28\"}]}",
      "{\"files\":[{\"dataBase64\":\"QUJD\xed\xa0\x80\"}]}",
      R"({"files":[{"dataBase64":"QUJD\udc00"}]})",
      R"({"files":[{"dataBase64":"QUJD\ud83dA"}]})",
      R"({"files":[{"dataBase64":"QUJD\q"}]})",
      R"({"files":[{"dataBase64":"QUJD"}])",
      R"({"a":tru})",
      R"({"a":1}})",
      R"([1,2])",
      R"("text")",
      "",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // The expected answer comes from the JSON reader: a text counts as accepted only if it parses
    // and is an object.
    Json parsed = ParseJsonOrDiscarded(text);
    bool expected = !parsed.is_discarded() && parsed.is_object();
    // One-byte pieces split every token and escape, while 1000 sends each of these texts in a
    // single piece.
    for (size_t piece_size : {size_t{1}, size_t{1000}}) {
      // Each run gets a fresh reader, so a failed text leaves no state behind for the next.
      TArchiveReader reader(folder.Path() + "updates");
      EXPECT_EQ(ReadInPieces(reader, text, piece_size), expected);
    }
  }
}

}  // namespace
}  // namespace tavora
