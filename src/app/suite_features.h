// What the suite's features give the manager at start: their stores' defaults and their
// background work. Called once per manager, before it serves requests, by the program's server
// and by the test fixtures that build a manager of their own.
#pragma once

namespace tavora {

class TTavoraManager;

// Store defaults: the integration settings (with the deployment's send-text address) and the
// access configuration (the preset roles and one administrator). Background work: the backup
// tick at every scheduler tick; then, in the cycle, support ticket delivery, the team-sync push
// and the update check, in that order.
void AddSuiteFeatures(TTavoraManager& manager);

}  // namespace tavora
