/*
 * Wraps salon handlers into route rows. Read makes GET rows that run on the store's read
 * connection. Write and Remove make POST and DELETE rows that run one at a time under the stage's
 * mutex on the write store. Each row's closure captures this, so the stage must outlive the table.
 */
#include "api/salon_stage.h"

#include "store/salon_db.h"

namespace tavora {

TSalonStage::TSalonStage(TSalonSpaDB& store, std::string app_folder)
    : store_(store), app_folder_(std::move(app_folder)) {}

TRoute TSalonStage::Read(std::string path, TRouteDecl decl, TSalonHandler handler) {
  return {"GET", std::move(path), std::move(decl), TBodyKind::None,
          [this, handler = std::move(handler)](const TRouteCall& call) {
            return ServeRead(handler, call);
          }};
}

TRoute TSalonStage::Write(std::string path, TRouteDecl decl, TSalonHandler handler) {
  return {"POST", std::move(path), std::move(decl), TBodyKind::Json,
          [this, handler = std::move(handler)](const TRouteCall& call) {
            return ServeWrite(handler, call);
          }};
}

TRoute TSalonStage::Remove(std::string path, TRouteDecl decl, TSalonHandler handler) {
  return {"DELETE", std::move(path), std::move(decl), TBodyKind::None,
          [this, handler = std::move(handler)](const TRouteCall& call) {
            return ServeWrite(handler, call);
          }};
}

// Reads change nothing, so they run on the read connection and never wait for a sale.
TApiReply TSalonStage::ServeRead(const TSalonHandler& handler, const TRouteCall& call) {
  TApiReply reply;
  // The reply is filled inside the WithReader callback and returned after it, so the handler's
  // whole run uses the reader it was given.
  store_.WithReader([&](TSalonSpaDB& reader) {
    TSalonRouteContext context{reader, app_folder_};
    reply = handler(context, call);
  });
  return reply;
}

TApiReply TSalonStage::ServeWrite(const TSalonHandler& handler, const TRouteCall& call) {
  // Every write row and WithStore share this one mutex, so no two writes overlap. It is held until
  // the handler returns.
  std::lock_guard<std::mutex> guard(lock_);
  TSalonRouteContext context{store_, app_folder_};
  return handler(context, call);
}

void TSalonStage::WithStore(const std::function<void(TSalonSpaDB&)>& work) {
  std::lock_guard<std::mutex> guard(lock_);
  work(store_);
}

}  // namespace tavora
