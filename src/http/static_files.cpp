/*
 * Serves GET requests for the front end's files. A few fixed names are tried first: the index
 * page, the icon font, the app icon and the shared shell files. After them comes any file below
 * the ui folder whose extension has a known type. The ui folder is the application's own when it
 * exists, else the program's. Each file answer carries an ETag made from size and modification
 * time, becomes 304 when If-None-Match names it, and is sent gzip-coded for text types when the
 * client accepts gzip. Otherwise the file is streamed by path. Anything else yields nullopt, so
 * the next pipeline stage decides.
 */
#include "http/static_files.h"

#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text.h"
#include "http/content_coding.h"
#include "http/entity_tag.h"

namespace tavora {
namespace {

namespace fs = std::filesystem;

// Shown for "/app-icon.png" when the ui folder has no icon: the product's initial on green.
constexpr const char* kBuiltInIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">"
    "<rect width=\"64\" height=\"64\" rx=\"16\" fill=\"#047857\"/>"
    "<text x=\"32\" y=\"42\" text-anchor=\"middle\" font-family=\"sans-serif\" "
    "font-weight=\"900\" font-size=\"28\" fill=\"#fff\">T</text></svg>";

struct TTypeRow {
  const char* extension;
  const char* content_type;
};

// Matched by suffix in table order; the first row that matches wins.
constexpr TTypeRow kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "application/javascript; charset=utf-8"},
    {".mjs", "application/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json; charset=utf-8"},
    {".map", "application/json; charset=utf-8"},
    {".webmanifest", "application/manifest+json"},
    {".txt", "text/plain; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".ttf", "font/ttf"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
};

// Only these types are gzip-coded and sent with "Vary: Accept-Encoding"; SVG counts as text.
bool IsTextType(const std::string& content_type) {
  return StartsWith(content_type, "text/") ||
         content_type.find("javascript") != std::string::npos ||
         content_type.find("json") != std::string::npos || StartsWith(content_type, "image/svg");
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Binary mode keeps the bytes unchanged, which matters before they are gzip-coded.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Size and modification time: changes whenever the file is replaced or rewritten.
std::string EntityTag(const fs::path& file) {
  // Errors go into ec and never raise; the tag is built from whatever the calls return.
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  auto written = fs::last_write_time(file, ec).time_since_epoch();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(written).count();
  std::ostringstream tag;
  // std::hex stays in effect, so both numbers are hexadecimal: a 10-byte file starts its tag with
  // "a-".
  tag << '"' << std::hex << size << '-' << nanos << '"';
  return tag.str();
}

TApiReply NotFoundFile() {
  TApiReply reply;
  reply.status = 404;
  reply.content_type = "text/html";
  reply.body = "Not found";
  // Plain, so it goes out without the server's Connection and Cache-Control headers.
  reply.plain = true;
  return reply;
}

TApiReply InMemory(int status, std::string content_type, std::string body) {
  TApiReply reply;
  reply.status = status;
  reply.content_type = std::move(content_type);
  reply.body = std::move(body);
  return reply;
}

// The answer for an existing regular file: 304, gzip text or a stream from disk.
TApiReply FileAnswer(const TApiRequest& request, const fs::path& file,
                     const std::string& content_type) {
  TApiReply reply;
  reply.content_type = content_type;
  std::string tag = EntityTag(file);
  reply.headers.emplace("ETag", tag);
  // Fonts may be reused for a day (86400 seconds); every other file must be revalidated against
  // its ETag.
  reply.headers.emplace("Cache-Control",
                        StartsWith(content_type, "font/") ? "public, max-age=86400" : "no-cache");
  bool text = IsTextType(content_type);
  if (text) reply.headers.emplace("Vary", "Accept-Encoding");
  // HeaderValues joins If-None-Match lines sent separately, so a tag in any of them matches.
  if (IfNoneMatchNames(request.HeaderValues("If-None-Match"), tag)) {
    // The 304 keeps the ETag, Cache-Control and any Vary set above but has no body.
    reply.status = 304;
    return reply;
  }
  if (text && AcceptsGzip(request.HeaderValues("Accept-Encoding"))) {
    std::optional<std::string> whole = ReadWholeFile(file.string());
    // If reading or compressing fails, the code falls through to streaming the file uncompressed.
    std::optional<std::string> packed = whole ? Gzip(*whole, Z_BEST_COMPRESSION) : std::nullopt;
    if (packed) {
      reply.body = std::move(*packed);
      // Marked encoded so the server sends the compressed bytes untouched.
      reply.encoded = true;
      reply.headers.emplace("Content-Encoding", "gzip");
      return reply;
    }
  }
  reply.file_path = file.string();
  return reply;
}

bool IsRegularFile(const fs::path& file) {
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path answer false instead of throwing.
  return fs::is_regular_file(file, ec);
}

// The file below root that the request path names, when it stays inside root after every
// link is followed; nullopt for "..", hidden names, NUL, backslashes or a way out.
std::optional<fs::path> FileInside(const std::string& root, const std::string& relative) {
  if (relative.empty() || relative.find('\0') != std::string::npos ||
      relative.find('\\') != std::string::npos)
    return std::nullopt;
  std::stringstream parts(relative);
  std::string part;
  // An empty part refuses "a//b" and a leading or doubled slash. A part starting with '.' refuses
  // ".." and hidden names such as ".env".
  while (std::getline(parts, part, '/'))
    if (part.empty() || part[0] == '.') return std::nullopt;
  std::error_code ec;
  // The root must exist; canonical resolves its links so the prefix test compares real paths.
  fs::path base = fs::canonical(root, ec);
  if (ec) return std::nullopt;
  // weakly_canonical follows links in the existing part of the path, so a link pointing outside
  // the root is caught below.
  fs::path file = fs::weakly_canonical(base / relative, ec);
  if (ec) return std::nullopt;
  // The added "/" keeps a sibling such as "/srv/ui2" from passing as inside "/srv/ui", and it also
  // refuses the root itself.
  std::string base_text = base.string() + "/";
  if (file.string().compare(0, base_text.size(), base_text) != 0) return std::nullopt;
  return file;
}

}  // namespace

std::string ContentTypeFor(const std::string& file_name) {
  // Lower-casing lets "LOGO.PNG" match ".png". The result is empty when no extension is known.
  std::string lower = LowerAscii(file_name);
  for (const TTypeRow& row : kTypes)
    if (EndsWith(lower, row.extension)) return row.content_type;
  return {};
}

// Folder texts are joined with "ui/" directly, so they need a trailing '/'. An empty
// program_folder makes both ui folders the same.
TStaticFiles::TStaticFiles(std::string app_folder, std::string program_folder)
    : app_folder_(std::move(app_folder)),
      app_ui_folder_(app_folder_ + "ui/"),
      program_ui_folder_(program_folder.empty() ? app_ui_folder_ : program_folder + "ui/") {}

std::string TStaticFiles::UiFolder() const {
  std::error_code ec;
  // Checked on every call, so an application ui folder created while running is used from then on.
  return fs::is_directory(app_ui_folder_, ec) ? app_ui_folder_ : program_ui_folder_;
}

std::optional<TApiReply> TStaticFiles::Serve(const TApiRequest& request) const {
  if (request.method != "GET") return std::nullopt;
  // Fixed names take precedence over files of the same path in the ui folder.
  if (auto named = ServeNamed(request)) return named;
  return ServeUiFile(request);
}

// The files whose paths and answers are fixed by name.
std::optional<TApiReply> TStaticFiles::ServeNamed(const TApiRequest& request) const {
  // An empty path is served as "/".
  const std::string path = request.path.empty() ? "/" : request.path;
  const std::string ui_folder = UiFolder();
  auto from_ui = [&](const char* name, const std::string& type) {
    fs::path file = ui_folder + name;
    // A missing fixed file answers 404 here instead of passing the request on.
    return IsRegularFile(file) ? FileAnswer(request, file, type) : NotFoundFile();
  };
  if (path == "/" || path == "/index.html") return from_ui("index.html", kHtmlContentType);
  if (path == "/fonts/fontawesome.ttf") return from_ui("fontawesome.ttf", "font/ttf");
  if (path == "/favicon.ico" || path == "/app-icon.png") {
    fs::path icon = ui_folder + "app-icon.png";
    if (IsRegularFile(icon)) return FileAnswer(request, icon, "image/png");
    // Without an icon file, "/favicon.ico" gets an empty 404 while "/app-icon.png" gets the
    // built-in SVG.
    if (path == "/favicon.ico") return InMemory(404, "text/plain", "");
    return InMemory(200, "image/svg+xml", kBuiltInIcon);
  }
  if (path == "/tavora-mobile-first.css" || path == "/tavora-shell.js") {
    // The name without its leading slash, e.g. "tavora-shell.js".
    const std::string name = path.substr(1);
    // The shell files are shared by the suite's programs: the ui folder first, then the
    // "common" folder beside the application folder.
    for (const std::string& folder : {ui_folder, app_folder_ + "../common/"})
      if (IsRegularFile(folder + name))
        return FileAnswer(request, folder + name, ContentTypeFor(name));
    return NotFoundFile();
  }
  // Every other path is left to ServeUiFile.
  return std::nullopt;
}

std::optional<TApiReply> TStaticFiles::ServeUiFile(const TApiRequest& request) const {
  const std::string& path = request.path;
  // "/" alone and API paths are never served as files.
  if (path.size() < 2 || path[0] != '/' || StartsWith(path, "/api/")) return std::nullopt;
  std::string content_type = ContentTypeFor(path);
  bool leaves = path.find("..") != std::string::npos || path.find('\0') != std::string::npos ||
                path.find('\\') != std::string::npos;
  // A path with no known type is passed on, unless it contains "..", NUL or a backslash. Such a
  // path is handled here, and FileInside refuses the NUL, backslashes and parts starting with '.'.
  if (content_type.empty() && !leaves) return std::nullopt;
  std::optional<fs::path> file = FileInside(UiFolder(), path.substr(1));
  // Directories and missing files both answer 404.
  if (!file || !IsRegularFile(*file)) return NotFoundFile();
  return FileAnswer(request, *file, content_type);
}

}  // namespace tavora
