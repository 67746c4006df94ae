/*
 * Copies each environ entry into a string, stopping at its terminating null.
 */
#include "platform/environment.h"

extern char** environ;

namespace tavora {

std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace tavora
