#include <sys/resource.h>

#include <algorithm>

#include "platform/open_files.h"

namespace tavora {

long RaiseOpenFileLimit(long limit_wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
  const rlim_t wanted = std::min<rlim_t>(static_cast<rlim_t>(limit_wanted), limit.rlim_max);
  if (wanted > limit.rlim_cur) {
    limit.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
  }
  return static_cast<long>(limit.rlim_cur);
}

}  // namespace tavora
