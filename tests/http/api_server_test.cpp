#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/temp_app_folder.h"

namespace tavora {
namespace {

using testing::TRunningServer;

TEST(ApiServerTest, ServesPageFromUiFolderWithHeaders) {
  TRunningServer server;
  server.Folder().WriteFile("ui/index.html", "<h1>Salon</h1>");
  auto client = server.Client();
  for (const char* path : {"/", "/index.html"}) {
    SCOPED_TRACE(path);
    auto res = client.Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "<h1>Salon</h1>");
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache");
    EXPECT_EQ(res->get_header_value("Connection"), "close");
  }
}

TEST(ApiServerTest, FontIsCacheableForADay) {
  TRunningServer server;
  std::string font(200000, '\x01');
  server.Folder().WriteFile("ui/fontawesome.ttf", font);
  auto res = server.Client().Get("/fonts/fontawesome.ttf");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, font);
  EXPECT_EQ(res->get_header_value("Content-Type"), "font/ttf");
  EXPECT_EQ(res->get_header_value("Cache-Control"), "public, max-age=86400");
}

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
  struct Case {
    const char* method;
    const char* path;
  } cases[] = {{"POST", "/"}, {"GET", "/api/nothing"}, {"OPTIONS", "/api/settings"},
               {"DELETE", "/api/state"}, {"PUT", "/index.html"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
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
  TSalonSpaApiThread second(first.Store(), first.Folder().Path(),
                            static_cast<uint16_t>(first.Port()));
  second.Start();
  for (int i = 0; i < 400 && !second.Listening(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(second.Listening());
  EXPECT_EQ(second.Port(), first.Port() + 1);
}

TEST(ApiServerTest, MalformedRequestLineDoesNotStopTheServer) {
  TRunningServer server;
  {
    httplib::Client raw("127.0.0.1", server.Port());
    httplib::Request req;
    req.method = "GARBAGE METHOD";
    req.path = "/\x01\x02";
    raw.send(req);
  }
  auto res = server.Client().Get("/api/nothing");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

}  // namespace
}  // namespace tavora
