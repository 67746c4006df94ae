// The user-interface file handler: types by extension, the named files with their fixed
// answers, ETag and 304, gzip for text, and no way out of the ui folder.
#include "http/static_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TTempAppFolder;

TApiRequest Get(const std::string& path, std::multimap<std::string, std::string> headers = {}) {
  TApiRequest request;
  request.method = "GET";
  request.path = path;
  request.headers = std::move(headers);
  return request;
}

// Returns the first value of the header, or empty when it is absent, so an empty result cannot
// tell a missing header from an empty one.
std::string Header(const TApiReply& reply, const std::string& name) {
  auto found = reply.headers.find(name);
  return found == reply.headers.end() ? "" : found->second;
}

// Decodes one gzip stream in a single inflate call. Adding 16 to 15 asks zlib for the gzip
// wrapper. The output buffer is fixed at 64 KiB, so a larger result or non-gzip input returns the
// marker text instead of partial data.
std::string Gunzip(const std::string& packed) {
  z_stream stream{};
  inflateInit2(&stream, 15 + 16);
  std::string out(1 << 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return result == Z_STREAM_END ? out : "<not gzip>";
}

// Each test gets a fresh temporary folder holding ui files of several types, a hidden script, a
// data file beside ui, and a stylesheet in common/ beside the application folder.
class StaticFilesTest : public ::testing::Test {
 protected:
  StaticFilesTest() {
    folder.WriteFile("app/ui/index.html", "<h1>Salon</h1>");
    folder.WriteFile("app/ui/fontawesome.ttf", std::string(1000, '\x01'));
    folder.WriteFile("app/ui/app-icon.png", std::string("\x89PNG\0\x01", 6));
    folder.WriteFile("app/ui/tavora-shell.js", "shell();");
    folder.WriteFile("app/ui/screens/floor.js", "export const floor = 1;");
    folder.WriteFile("app/ui/styles/site.css", "body{}");
    folder.WriteFile("app/ui/notes.unknown", "x");
    folder.WriteFile("app/ui/.hidden.js", "secret();");
    folder.WriteFile("app/data/salon_spa.js", "records");
    folder.WriteFile("common/tavora-mobile-first.css", "from common");
  }
  TTempAppFolder folder;
  // Declared after folder, so the folder already exists when the handler is built from its path,
  // and files serves from app/.
  TStaticFiles files{folder.Path() + "app/"};
};

// Named paths map to fixed files: / to index.html, /fonts/ to the ui root, /favicon.ico to
// app-icon.png, and the mobile stylesheet to common/ two levels up. Fonts are cached for a day,
// 86400 seconds, and everything else is no-cache. File answers carry an ETag, while the 404 is
// built in memory and marked plain.
TEST_F(StaticFilesTest, TypesByExtensionAndTheNamedFiles) {
  struct {
    const char* path;
    int status;
    const char* content_type;
    const char* cache_control;
    std::string body;  // of the in-memory answers; file answers name their file
    const char* file;
  } cases[] = {
      {"/", 200, "text/html; charset=utf-8", "no-cache", "", "ui/index.html"},
      {"/index.html", 200, "text/html; charset=utf-8", "no-cache", "", "ui/index.html"},
      {"/fonts/fontawesome.ttf", 200, "font/ttf", "public, max-age=86400", "",
       "ui/fontawesome.ttf"},
      {"/favicon.ico", 200, "image/png", "no-cache", "", "ui/app-icon.png"},
      {"/app-icon.png", 200, "image/png", "no-cache", "", "ui/app-icon.png"},
      {"/tavora-shell.js", 200, "application/javascript; charset=utf-8", "no-cache", "",
       "ui/tavora-shell.js"},
      {"/tavora-mobile-first.css", 200, "text/css; charset=utf-8", "no-cache", "",
       "ui/../../common/tavora-mobile-first.css"},
      {"/screens/floor.js", 200, "application/javascript; charset=utf-8", "no-cache", "",
       "ui/screens/floor.js"},
      {"/styles/site.css", 200, "text/css; charset=utf-8", "no-cache", "", "ui/styles/site.css"},
      {"/missing.js", 404, "text/html", "", "Not found", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto reply = files.Serve(Get(c.path));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->content_type, c.content_type);
    EXPECT_EQ(Header(*reply, "Cache-Control"), c.cache_control);
    if (c.file) {
      EXPECT_TRUE(std::filesystem::equivalent(reply->file_path, folder.Path() + "app/" + c.file));
      EXPECT_FALSE(Header(*reply, "ETag").empty());
    } else {
      EXPECT_EQ(reply->body, c.body);
      EXPECT_TRUE(reply->plain);
    }
  }
  // Not files: other methods, the API, names without a known type.
  TApiRequest post = Get("/index.html");
  post.method = "POST";
  EXPECT_FALSE(files.Serve(post));
  EXPECT_FALSE(files.Serve(Get("/api/state")));
  // A file that exists but has an unknown extension is not served either.
  EXPECT_FALSE(files.Serve(Get("/notes.unknown")));
  EXPECT_FALSE(files.Serve(Get("/nothing")));
}

// With nothing on disk, every named path answers 404. /favicon.ico gives an empty text/plain 404,
// while /app-icon.png is drawn as an SVG with the letter T.
TEST_F(StaticFilesTest, MissingNamedFilesAnswer404ButTheIconHasAFallback) {
  TTempAppFolder empty;
  TStaticFiles bare(empty.Path());
  for (const char* path :
       {"/", "/fonts/fontawesome.ttf", "/tavora-shell.js", "/tavora-mobile-first.css"}) {
    SCOPED_TRACE(path);
    auto reply = bare.Serve(Get(path));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    EXPECT_EQ(reply->body, "Not found");
  }
  auto favicon = bare.Serve(Get("/favicon.ico"));
  EXPECT_EQ(favicon->status, 404);
  EXPECT_EQ(favicon->content_type, "text/plain");
  EXPECT_EQ(favicon->body, "");
  auto icon = bare.Serve(Get("/app-icon.png"));
  EXPECT_EQ(icon->status, 200);
  EXPECT_EQ(icon->content_type, "image/svg+xml");
  EXPECT_EQ(icon->body.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(icon->body.find(">T</text>"), std::string::npos);
}

// The tag comparison is weak and reads a list, and a 304 still carries the same ETag.
TEST_F(StaticFilesTest, MatchingETagAnswers304) {
  auto first = files.Serve(Get("/index.html"));
  const std::string tag = Header(*first, "ETag");
  ASSERT_FALSE(tag.empty());
  struct {
    std::string if_none_match;
    int status;
  } cases[] = {{tag, 304}, {"\"other\", " + tag, 304}, {"W/" + tag, 304},
               {"*", 304}, {"\"other\"", 200},         {"", 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.if_none_match);
    auto reply = files.Serve(Get("/index.html", {{"If-None-Match", c.if_none_match}}));
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(Header(*reply, "ETag"), tag);
  }
  // A rewritten file gets a new tag.
  folder.WriteFile("app/ui/index.html", "<h1>Salon, larger</h1>");
  EXPECT_NE(Header(*files.Serve(Get("/index.html")), "ETag"), tag);
}

// Only the text types, HTML, JavaScript and CSS, are compressed. A gzipped answer holds the packed
// body in memory and has no file path, while the others stay file answers with no
// Content-Encoding.
TEST_F(StaticFilesTest, TextIsGzippedWhenTheClientAcceptsIt) {
  struct {
    const char* path;
    const char* accept_encoding;
    bool gzipped;
  } cases[] = {
      {"/index.html", "gzip, deflate, br", true},
      {"/screens/floor.js", "br;q=1.0, gzip;q=0.8", true},
      {"/styles/site.css", "*", true},
      {"/index.html", "gzip;q=0", false},
      {"/index.html", "br", false},
      {"/index.html", "", false},
      {"/fonts/fontawesome.ttf", "gzip", false},
      {"/app-icon.png", "gzip", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.accept_encoding);
    auto reply = files.Serve(Get(c.path, {{"Accept-Encoding", c.accept_encoding}}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    if (c.gzipped) {
      EXPECT_EQ(Header(*reply, "Content-Encoding"), "gzip");
      EXPECT_TRUE(reply->encoded);
      EXPECT_TRUE(reply->file_path.empty());
      EXPECT_EQ(Gunzip(reply->body).empty(), false);
    } else {
      EXPECT_EQ(Header(*reply, "Content-Encoding"), "");
      EXPECT_FALSE(reply->file_path.empty());
    }
  }
  auto page = files.Serve(Get("/index.html", {{"Accept-Encoding", "gzip"}}));
  EXPECT_EQ(Gunzip(page->body), "<h1>Salon</h1>");
  // A compressed answer names Accept-Encoding in Vary.
  EXPECT_EQ(Header(*page, "Vary"), "Accept-Encoding");
}

TEST_F(StaticFilesTest, NoWayOutOfTheUiFolder) {
  // The link sits inside ui but points to the data folder, so a path through it stays textually
  // inside ui yet reaches outside.
  std::filesystem::create_directory_symlink(folder.Path() + "app/data",
                                            folder.Path() + "app/ui/linked");
  // Passing the length 15 keeps the embedded NUL in the string.
  for (const std::string& path :
       {std::string("/../data/salon_spa.js"), std::string("/screens/../../data/salon_spa.js"),
        std::string("/..%2fdata/salon_spa.js"), std::string("/./index.html"),
        std::string("/screens//floor.js"), std::string("/.hidden.js"),
        std::string("/index.html\0.js", 15), std::string("/..\\data\\salon_spa.js"),
        std::string("/linked/salon_spa.js")}) {
    SCOPED_TRACE(path);
    auto reply = files.Serve(Get(path));
    if (!reply) continue;  // not a file path at all: the API answers "Route not found."
    EXPECT_EQ(reply->status, 404);
    EXPECT_EQ(reply->body, "Not found");
    // A refused path leaves no file path behind, so nothing from disk is sent.
    EXPECT_TRUE(reply->file_path.empty());
  }
}

// The shop's folder may lie apart from the program (TAVORA_APP_DIR): the page comes from the
// ui/ installed beside the program unless the shop's folder has a ui/ of its own.
TEST(StaticFilesFoldersTest, ProgramUiUnlessTheApplicationFolderHasOne) {
  TTempAppFolder folder;
  folder.WriteFile("program/ui/index.html", "installed");
  folder.WriteFile("program/ui/screens/floor.js", "installed();");
  folder.WriteFile("shop/data/salon_spa.sqlite3", "");
  // The shop folder is passed first and the program folder second.
  TStaticFiles files{folder.Path() + "shop/", folder.Path() + "program/"};
  auto served_from = [&](const std::string& path, const std::string& file) {
    return std::filesystem::equivalent(files.Serve(Get(path))->file_path, folder.Path() + file);
  };
  EXPECT_TRUE(served_from("/", "program/ui/index.html"));
  EXPECT_TRUE(served_from("/screens/floor.js", "program/ui/screens/floor.js"));

  // Once the shop's ui holds any file, the whole ui comes from there, so floor.js, which exists
  // only under program, now answers 404.
  folder.WriteFile("shop/ui/index.html", "the shop's own");
  EXPECT_TRUE(served_from("/", "shop/ui/index.html"));
  EXPECT_EQ(files.Serve(Get("/screens/floor.js"))->status, 404);  // replaced whole
}

}  // namespace
}  // namespace tavora
