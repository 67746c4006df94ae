/*
 * Writes and starts the shell script that replaces the program after it ends. ScriptText builds
 * the commands, WriteApplyScript saves them atomically and lets only the owner use the file, and
 * StartApplyScript runs it detached. The returned path is what the update state keeps until
 * TakePendingUpdateScript empties it.
 */
#include "suite/updates/apply_script.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/process.h"
#include "suite/json_store.h"
#include "suite/update_state.h"

namespace tavora {
namespace {

// One shell word whatever the text holds: inside single quotes only the quote itself needs
// care.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // Each quote becomes '\'' (close, escaped quote, reopen): it's gives 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ScriptText(const std::string& downloaded, const TUpdateTarget& target) {
  std::string program = ShellQuote(target.program_file);
  std::string start = program;
  for (const std::string& arg : target.program_args) start += " " + ShellQuote(arg);
  // The sleep lets the running program end before its file is moved; move errors are silenced,
  // nohup with & detaches the new program, and "$0" makes the script delete itself.
  return "#!/bin/sh\n"
         "sleep " + std::to_string(target.pause_seconds) + "\n"
         "mv -f " + program + " " + ShellQuote(target.program_file + ".bak") + " >/dev/null 2>&1\n"
         "mv -f " + ShellQuote(downloaded) + " " + program + " >/dev/null 2>&1\n"
         "chmod +x " + program + "\n"
         "nohup " + start + " </dev/null >/dev/null 2>&1 &\n"
         "rm -f \"$0\"\n";
}

}  // namespace

std::string WriteApplyScript(const std::string& updates_folder, const std::string& downloaded,
                             const TUpdateTarget& target) {
  std::string path = updates_folder + "apply_update.sh";
  WriteFileAtomically(path, ScriptText(downloaded, target));
  // Mode 0700: only the owner may read, write or run it.
  chmod(path.c_str(), 0700);
  return path;
}

std::string TakePendingUpdateScript(TUpdateState& updates) {
  return updates.TakePendingScript();
}

bool StartApplyScript(const std::string& script_path) {
  std::error_code ec;
  // An empty path (nothing waiting) or one that is not a regular file starts nothing; ec keeps the
  // check from raising.
  if (script_path.empty() || !std::filesystem::is_regular_file(script_path, ec)) return false;
  return StartDetachedProcess("/bin/sh", {script_path});
}

}  // namespace tavora
