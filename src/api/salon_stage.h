// The salon's rows of the route table run through this stage: rows that change records run one
// at a time under the salon lock, on the store's write connection; GET rows run on its read
// connection without the salon lock, so a snapshot never holds up a checkout.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "http/route_table.h"

namespace tavora {

class TSalonSpaDB;

// What a salon handler may use: for a read the read-only connection (inside one read
// transaction), for a write the write store with the salon lock held.
struct TSalonRouteContext {
  TSalonSpaDB& store;
  const std::string& root_folder;  // application folder, ends with '/'
};

using TSalonHandler = std::function<TApiReply(TSalonRouteContext&, const TRouteCall&)>;

class TSalonStage {
 public:
  // store is not owned and must outlive this object and every row it made; app_folder ends
  // with '/'.
  TSalonStage(TSalonSpaDB& store, std::string app_folder);

  // A GET row whose handler runs on the read connection.
  TRoute Read(std::string path, TRouteDecl decl, TSalonHandler handler);
  // A POST row, its body a JSON object, whose handler runs under the salon lock.
  TRoute Write(std::string path, TRouteDecl decl, TSalonHandler handler);
  // A DELETE row, its body never read, whose handler runs under the salon lock.
  TRoute Remove(std::string path, TRouteDecl decl, TSalonHandler handler);

  // Runs work with the store under the salon lock, for suite features that touch the records.
  // Lock order: a caller may hold a suite lock, never the other way round.
  void WithStore(const std::function<void(TSalonSpaDB&)>& work);

 private:
  TApiReply ServeRead(const TSalonHandler& handler, const TRouteCall& call);
  TApiReply ServeWrite(const TSalonHandler& handler, const TRouteCall& call);

  TSalonSpaDB& store_;
  std::string app_folder_;
  std::mutex lock_;
};

}  // namespace tavora
