// HandleRequest: the shell files and icon, the request gate, then the suite route table.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text.h"
#include "suite/suite_routes.h"
#include "suite/tavora_manager.h"

namespace tavora {
namespace {

// Shown for "/app-icon.png" when the ui folder has no icon: the product's initial on green.
constexpr const char* kBuiltInIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">"
    "<rect width=\"64\" height=\"64\" rx=\"16\" fill=\"#047857\"/>"
    "<text x=\"32\" y=\"42\" text-anchor=\"middle\" font-family=\"sans-serif\" "
    "font-weight=\"900\" font-size=\"28\" fill=\"#fff\">T</text></svg>";

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TApiReply Reply(int status, std::string content_type, std::string body) {
  TApiReply reply;
  reply.status = status;
  reply.content_type = std::move(content_type);
  reply.body = std::move(body);
  return reply;
}

// A shared shell file from the ui folder, else from the "common" folder beside the program.
TApiReply ShellFile(const std::string& base_dir, const std::string& name,
                    const std::string& content_type, const std::string& missing_text) {
  for (const std::string& folder : {base_dir + "ui/", base_dir + "../common/"})
    if (auto text = ReadWholeFile(folder + name)) return Reply(200, content_type, *text);
  return Reply(200, content_type, missing_text);
}

std::optional<TApiReply> ServeShellFiles(const std::string& base_dir, const std::string& path) {
  if (path == "/favicon.ico" || path == "/app-icon.png") {
    if (auto icon = ReadWholeFile(base_dir + "ui/app-icon.png"))
      return Reply(200, "image/png", *icon);
    if (path == "/favicon.ico") return Reply(404, "text/plain", "");
    return Reply(200, "image/svg+xml", kBuiltInIcon);
  }
  if (path == "/tavora-mobile-first.css")
    return ShellFile(base_dir, "tavora-mobile-first.css", "text/css; charset=utf-8",
                     "/* tavora-mobile-first.css not found */");
  if (path == "/tavora-shell.js")
    return ShellFile(base_dir, "tavora-shell.js", "application/javascript; charset=utf-8",
                     "/* tavora-shell not found */");
  return std::nullopt;
}

}  // namespace

std::optional<TApiReply> TTavoraManager::HandleRequest(const TApiRequest& request) {
  if (request.method == "GET")
    if (auto shell = ServeShellFiles(base_dir_, request.path)) return shell;

  TGateResult gate = CheckRequestAccess(request.method, request.path, request.query, request.body);
  if (gate.blocked) return SendJson(gate.body, gate.status);

  if (!StartsWith(request.path, "/api/tavora/")) return std::nullopt;
  const TSuiteRoute* route = FindSuiteRoute(request.method, request.path);
  if (!route) return SendError("Requested action is not available.", 404);
  TSuiteRequest suite_request{request};
  if (route->reads_body) suite_request.body = ParseSuiteBody(request.body);
  return route->handler(*this, suite_request);
}

}  // namespace tavora
