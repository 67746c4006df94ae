/*
 * Tests the HTTP server through a TRunningServer helper, which supplies a temporary application
 * folder, a running server, its port and a client. Each test writes files under ui/, sends
 * requests and checks status, body and headers. Together they cover pages and fonts, the
 * plain-text and JSON kinds of 404, moving to the next port when the preferred one is taken, the
 * address handed to the window, and surviving a malformed request.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/port_wait.h"
#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TRunningServer;

TEST(ApiServerTest, ServesPageFromUiFolderWithHeaders) {
  TRunningServer server;
  server.Folder().WriteFile("ui/index.html", "<h1>Salon</h1>");
  auto client = server.Client();
  // Both the root path and the explicit file name must serve the same file with the same no-cache
  // headers.
  for (const char* path : {"/", "/index.html"}) {
    SCOPED_TRACE(path);
    auto res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "<h1>Salon</h1>");
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache");
  }
}

TEST(ApiServerTest, FontIsCacheableForADay) {
  TRunningServer server;
  // A 200000-byte body checks that the whole file arrives unchanged, not only a first buffer of
  // it.
  std::string font(200000, '\x01');
  server.Folder().WriteFile("ui/fontawesome.ttf", font);
  // The request goes to /fonts/ while the file sits directly in ui/, so the fonts route is served
  // from the ui folder.
  auto res = server.Client().Get("/fonts/fontawesome.ttf");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, font);
  EXPECT_EQ(res->get_header_value("Content-Type"), "font/ttf");
  EXPECT_EQ(res->get_header_value("Cache-Control"), "public, max-age=86400");
}

// With no ui/index.html the page route answers a plain-text 404, unlike the JSON 404 of routes
// that do not exist.
TEST(ApiServerTest, MissingPageIsPlainNotFound) {
  TRunningServer server;
  auto res = server.Client().Get("/index.html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  EXPECT_EQ(res->body, "Not found");
}

TEST(ApiServerTest, UnknownRoutesAnswerJson404) {
  TRunningServer server;
  server.Folder().WriteFile("ui/index.html", "x");
  auto client = server.Client();
  // Each pair is a method and path with no handler, including paths that do exist under GET, such
  // as POST on the root and PUT on the page.
  struct Case {
    const char* method;
    const char* path;
  } cases[] = {{"POST", "/"}, {"GET", "/api/nothing"}, {"OPTIONS", "/api/settings"},
               {"DELETE", "/api/state"}, {"PUT", "/index.html"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    // The request is built by hand so that send() can carry any method string.
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    auto res = client.send(req);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->body, R"({"ok":false,"error":"Route not found."})");
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
  }
}

TEST(ApiServerTest, TakenPortMovesToTheNextOne) {
  TRunningServer first;
  // The second server asks for the port the first one already holds.
  TSalonSpaApiThread second([](const TApiRequest&) { return SendJson("{}"); },
                            static_cast<uint16_t>(first.Port()));
  second.Start();
  // Start moves to the next port up, and BoundPort(), Port() and Listening() all agree on it.
  EXPECT_EQ(second.BoundPort().get(), first.Port() + 1);
  EXPECT_TRUE(second.Listening());
  EXPECT_EQ(second.Port(), first.Port() + 1);
}

// Another program that answers on the preferred port is never taken for this server: the
// address handed to the window names the port this server bound, and this server answers there.
TEST(ApiServerTest, WindowAddressNamesTheBoundPortNotAnotherProgram) {
  testing::TRunningServer other_program;
  other_program.Folder().WriteFile("ui/index.html", "other program");
  testing::TTempAppFolder folder;
  folder.WriteFile("ui/index.html", "this salon");
  TSalonSpaDB store(folder.DatabasePath());
  TSalonServer server(store, folder.Path(), static_cast<uint16_t>(other_program.Port()), {});
  server.Start();
  // Given the bound port and the preferred port, BoundServerUrl yields the address of the bound
  // one, here one above the preferred port.
  std::string url = BoundServerUrl(server.BoundPort(), other_program.Port());
  EXPECT_EQ(url, LocalUrl(other_program.Port() + 1));
  // Asking this server's own port directly shows that the page comes from this server and not from
  // the other program.
  httplib::Client client("127.0.0.1", server.Port());
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body, "this salon");
}

TEST(ApiServerTest, MalformedRequestLineDoesNotStopTheServer) {
  TRunningServer server;
  {
    // The client lives only inside this block, so its connection ends before the next request is
    // sent.
    httplib::Client raw("127.0.0.1", server.Port());
    httplib::Request req;
    // A method containing a space and control bytes in the path make a request line the server
    // cannot parse. The reply is ignored, because only the server's survival is checked.
    req.method = "GARBAGE METHOD";
    req.path = "/\x01\x02";
    raw.send(req);
  }
  // A normal request afterwards must still get the usual 404, which shows the server kept running.
  auto res = server.Client().Get("/api/nothing");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

}  // namespace
}  // namespace tavora
