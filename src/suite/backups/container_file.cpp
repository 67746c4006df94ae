#include "suite/backups/container_file.h"

#include <stdexcept>

#include "crypto/backup_cipher.h"
#include "crypto/container_stream.h"
#include "suite/backups/backup_archive.h"
#include "suite/backups/backup_files.h"

namespace tavora {
namespace {

void Check(const std::string& error) {
  if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace

TSavedContainer SaveBackupContainer(const TTavoraManager& manager, const std::string& path,
                                    const std::string& password, const std::string& created_at) {
  TSavedContainer saved;
  TAtomicFileWriter file(path);
  try {
    Check(file.Open());
    TContainerSealer sealer(password, SecureRandomBytes(kBackupSaltBytes),
                            SecureRandomBytes(kBackupIvBytes));
    Check(file.Write(sealer.Header()));
    std::string text;
    saved.packed_files = PackBackupArchive(manager, created_at, [&](std::string& piece) {
      text.clear();
      sealer.Add(piece.data(), piece.size(), text);
      Check(file.Write(text));
    });
    text.clear();
    std::string mac = sealer.Finish(text);
    Check(file.Write(text));
    Check(file.WriteAt(kContainerMacOffset, mac));
    saved.size_bytes = file.Size();
    Check(file.Commit());
  } catch (const std::runtime_error& failure) {
    saved.error = failure.what();
  }
  return saved;
}

}  // namespace tavora
