#include "suite/backups/container_file.h"

#include <stdexcept>

#include "common/ordered_worker.h"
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

TSavedContainer SaveBackupContainer(const TShopIdentity& shop, const std::string& path,
                                    const std::string& password, const std::string& created_at) {
  TSavedContainer saved;
  TAtomicFileWriter file(path);
  try {
    Check(file.Open());
    TContainerSealer sealer(password, SecureRandomBytes(kBackupSaltBytes),
                            SecureRandomBytes(kBackupIvBytes));
    Check(file.Write(sealer.Header()));
    // Packing, sealing and writing run side by side, each on the pieces the one before it
    // finished; two pieces wait at most between stages, so memory stays a few pieces.
    TOrderedWorker<std::string> writing(2, [&](std::string& text) { Check(file.Write(text)); });
    TOrderedWorker<std::string> sealing(2, [&](std::string& piece) {
      std::string text;
      sealer.Add(piece.data(), piece.size(), text);
      writing.Push(std::move(text));
    });
    saved.packed_files = PackBackupArchive(
        shop, created_at, [&](std::string& piece) { sealing.Push(std::move(piece)); });
    sealing.Finish();
    std::string text;
    std::string mac = sealer.Finish(text);
    writing.Push(std::move(text));
    writing.Finish();
    Check(file.WriteAt(kContainerMacOffset, mac));
    saved.size_bytes = file.Size();
    Check(file.Commit());
  } catch (const std::runtime_error& failure) {
    saved.error = failure.what();
  }
  return saved;
}

}  // namespace tavora
