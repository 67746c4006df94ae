/*
 * Builds a suite manager on the fixture's folder. Its desktop actions record each call into
 * opened_urls or shown_notifications and return desktop_answer. The suite's routes are then
 * indexed over that manager. Request passes a TApiRequest through ServeRoute, so tests reach
 * handlers without a network server.
 */
#include "support/suite_fixture.h"

#include <fstream>
#include <sstream>

#include "app/request_pipeline.h"
#include "app/suite_features.h"
#include "suite/suite_routes.h"

namespace tavora::testing {

TSuiteFixture::TSuiteFixture(TManagerTiming timing)
    : config_home_("XDG_CONFIG_HOME", folder_.Path() + "config") {
  Restart(timing);
}

void TSuiteFixture::Restart(TManagerTiming timing) {
  // The routes go before the manager because AddSuiteRoutes built them against that manager.
  routes_.reset();
  manager_.reset();
  TDesktopActions desktop;
  desktop.open_url = [this](const std::string& url) {
    opened_urls.push_back(url);
    return desktop_answer;
  };
  desktop.show_notification = [this](const std::string& title, const std::string& body) {
    shown_notifications.emplace_back(title, body);
    return desktop_answer;
  };
  manager_ = std::make_unique<TTavoraManager>("tavora-salon-spa", "Tavora Salon: Barber & Spa",
                                              folder_.Path(), 19022, std::move(desktop), timing);
  TRouteTable rows;
  AddSuiteRoutes(rows, *manager_);
  routes_ = std::make_unique<TRouteIndex>(std::move(rows));
  AddSuiteFeatures(*manager_);
}

std::string TSuiteFixture::ReadDataFile(const std::string& name) const {
  std::ifstream file(folder_.Path() + "data/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::optional<TApiReply> TSuiteFixture::Request(const std::string& method, const std::string& path,
                                                const std::string& body,
                                                const std::string& query) {
  TApiRequest request;
  request.method = method;
  request.path = path;
  request.body = body;
  request.query = query;
  return ServeRoute(*routes_, manager_->Access(), request);
}

}  // namespace tavora::testing
