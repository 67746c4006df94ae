#include "app/salon_server.h"

#include "app/request_pipeline.h"
#include "platform/network_address.h"

namespace tavora {

TSalonServer::TSalonServer(TSalonSpaDB& store, const std::string& app_folder,
                           uint16_t preferred_port, TDesktopActions desktop, TManagerTiming timing)
    : manager_(kAppSlug, kAppName, app_folder, preferred_port, std::move(desktop), timing),
      salon_(store, manager_.BaseDir()),
      files_(manager_.BaseDir()),
      pipeline_(BuildRequestPipeline(LocalHostName(), files_, manager_, salon_)),
      server_([this](const TApiRequest& request) { return pipeline_.Serve(request); },
              preferred_port, [this](uint16_t port) { manager_.SetPort(port); },
              TBodyLimits{DeclaredBodyLimit, LargestBodyLimit()}) {}

TSalonServer::~TSalonServer() {
  Stop();
}

void TSalonServer::Start() {
  manager_.StartBackgroundCheck();
  server_.Start();
}

void TSalonServer::Stop() {
  server_.StopServer();
  server_.WaitFor();
}

}  // namespace tavora
