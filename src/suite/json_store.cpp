/*
 * File mechanics for the data-folder JSON stores: the table of store specs, whole-file reads with
 * a root-type check, CR LF formatting, atomic replacement of a file, and sealing or opening secret
 * members in place. WriteFileAtomically writes a temporary sibling, flushes it, renames it over
 * the target and then flushes the folder, so a failure before the rename leaves the old file
 * whole. SealMembers skips texts that are already sealed and object members already held as text,
 * so sealing a document twice does not seal twice. OpenMembers turns anything it cannot open into
 * an empty value instead of failing.
 */
#include "suite/json_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/secret_box.h"

namespace tavora {
namespace {

// errno is read when the error is built, so this must be called straight after the failing call;
// the message names only the file, not its folder.
std::runtime_error WriteError(const std::string& path) {
  return std::runtime_error("Could not save " + std::filesystem::path(path).filename().string() +
                            ": " + std::strerror(errno));
}

// Loops because write may store fewer bytes than asked; an interrupted write is retried, and a
// zero-byte write is treated as failure so the loop cannot spin forever.
void WriteAll(int fd, const std::string& text, const std::string& path) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw WriteError(path);
    done += static_cast<size_t>(n);
  }
}

}  // namespace

// Function-local statics are built once, on the first call, with initialisation safe across
// threads; the Integrations store seals four text members and three whole objects.
const TStoreSpec& StoreSpec(TStore store) {
  static const TStoreSpec integrations{"tavora_integrations.json", false,
                                       {{"paystackSecretKey", false},
                                        {"paypalClientSecret", false},
                                        {"mspaceApiKey", false},
                                        {"syncPasskey", false},
                                        {"smsProviderConfig", true},
                                        {"emailProviderConfig", true},
                                        {"waProviderConfig", true}}};
  static const TStoreSpec backup_config{"tavora_backup_config.json", false, {{"passphrase", false}}};
  static const TStoreSpec notifications{"tavora_notifications.json", true, {}};
  static const TStoreSpec sms_log{"tavora_sms_log.json", true, {}};
  static const TStoreSpec tickets{"tavora_tickets.json", true, {}};
  static const TStoreSpec business{"tavora_business.json", false, {}};
  static const TStoreSpec rbac{"tavora_rbac.json", false, {}};
  switch (store) {
    case TStore::Integrations: return integrations;
    case TStore::BackupConfig: return backup_config;
    case TStore::Notifications: return notifications;
    case TStore::SmsLog: return sms_log;
    case TStore::Tickets: return tickets;
    case TStore::Business: return business;
    case TStore::Rbac: return rbac;
  }
  // Reached only for a value outside the enumeration, since every named store returns above.
  throw std::logic_error("unknown store");
}

// Binary mode keeps the CR LF line ends, which the parser treats as whitespace; a missing file, a
// read failure, a parse failure (a discarded value is neither array nor object) and a wrong root
// all give the same nullopt.
std::optional<Json> ReadJsonFile(const std::string& path, bool root_is_array) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  Json doc = ParseJsonOrDiscarded(text.str());
  if (root_is_array ? !doc.is_array() : !doc.is_object()) return std::nullopt;
  return doc;
}

std::string FormatStoreText(const Json& doc) {
  // Non-ASCII text is written as is, and invalid UTF-8 is replaced instead of raising an error.
  std::string indented = doc.dump(2, ' ', false, Json::error_handler_t::replace);
  std::string out;
  // Room for about one CR per eight characters plus the final CR LF, to limit reallocations.
  out.reserve(indented.size() + indented.size() / 8 + 2);
  // Line breaks inside strings are escaped by the writer, so every raw '\n' ends a line.
  for (char c : indented) {
    // "{\n  \"a\": 1\n}" becomes "{\r\n  \"a\": 1\r\n}" and then gains a final "\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  out += "\r\n";
  return out;
}

void WriteFileAtomically(const std::string& path, const std::string& text) {
  static std::atomic<unsigned> counter{0};
  // The process id and a counter shared across threads make each temporary name distinct, for
  // example "x.json.tmp-1234-0", so concurrent writers of one path never share a temporary file.
  std::string temp = path + ".tmp-" + std::to_string(getpid()) + "-" +
                     std::to_string(counter.fetch_add(1));
  // O_TRUNC empties a stale temporary left by an earlier run; the mode 0644 is further limited by
  // the umask.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw WriteError(path);
  try {
    WriteAll(fd, text, path);
    // The data is flushed before the rename, so after a crash the renamed file is not left empty
    // or partly written.
    if (fsync(fd) != 0) throw WriteError(path);
    if (close(fd) != 0) {
      // fd is cleared before throwing because a failed close still releases the descriptor;
      // closing it again in the handler could close a descriptor another thread has since opened.
      fd = -1;
      throw WriteError(path);
    }
    fd = -1;
    if (rename(temp.c_str(), path.c_str()) != 0) throw WriteError(path);
  } catch (...) {
    if (fd >= 0) close(fd);
    // The temporary file is removed on every failure, including a failed rename, after which it
    // still exists.
    unlink(temp.c_str());
    throw;
  }
  // Make the rename itself durable.
  std::string folder = std::filesystem::path(path).parent_path().string();
  int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Flushing the folder is best effort: once the rename has succeeded, a failure here is ignored
  // and nothing is raised.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

void SealMembers(Json& doc, const std::vector<TSealedMember>& members) {
  // A document that is not an object, or a member it lacks, is left alone.
  if (!doc.is_object()) return;
  for (const TSealedMember& m : members) {
    auto it = doc.find(m.name);
    if (it == doc.end()) continue;
    if (m.is_object && it->is_object()) {
      *it = SealSecret(it->dump());
    } else if (!m.is_object && it->is_string()) {
      std::string value = it->get<std::string>();
      // An empty text stays empty and a value already sealed is not sealed again; a member whose
      // type does not match its spec is left as it is.
      if (!value.empty() && !IsSealedSecret(value)) *it = SealSecret(value);
    }
  }
}

void OpenMembers(Json& doc, const std::vector<TSealedMember>& members) {
  if (!doc.is_object()) return;
  for (const TSealedMember& m : members) {
    auto it = doc.find(m.name);
    // Members that are absent or not text are skipped, so an object member never sealed stays an
    // object.
    if (it == doc.end() || !it->is_string()) continue;
    std::string stored = it->get<std::string>();
    // A text member that cannot be opened becomes "".
    if (!m.is_object) {
      *it = OpenSecret(stored).value_or("");
      continue;
    }
    // An object member holding a text: a sealed object, or a damaged value read as empty.
    std::optional<std::string> text = IsSealedSecret(stored) ? OpenSecret(stored) : std::nullopt;
    // An object member holding plain text that is not sealed, or sealed text that fails to open or
    // parses to something other than an object, becomes an empty object.
    Json inner = text ? ParseJsonOrDiscarded(*text) : Json();
    *it = inner.is_object() ? std::move(inner) : Json::object();
  }
}

}  // namespace tavora
