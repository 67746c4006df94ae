#include "suite/backups/cloud_copy.h"

namespace tavora {

TCloudCopyOutcome CloudUpload(TTavoraManager&, const std::string&, const std::string&,
                              const std::string&, const std::string&) {
  return {};
}

}  // namespace tavora
