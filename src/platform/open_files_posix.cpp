/*
 * Raises the soft open-file limit, capped by the hard limit and never lowered: wanted 4096, hard
 * 2048, soft 1024 gives 2048.
 */
#include <sys/resource.h>

#include <algorithm>

#include "platform/open_files.h"

namespace tavora {

void RaiseOpenFileLimit(long limit_wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = std::min<rlim_t>(static_cast<rlim_t>(limit_wanted), limit.rlim_max);
  if (wanted <= limit.rlim_cur) return;
  limit.rlim_cur = wanted;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace tavora
