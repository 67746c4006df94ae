// The walk-in queue: clients who came without an appointment wait first come first served, for
// a named stylist or for whoever is free soonest, and are seated as an "IN_CHAIR" booking.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace tavora {

class TSalonSpaDB;

struct TWalkInInput {
  std::string name;  // blank: the saved customer's name
  std::string phone;
  std::string customer_id;
  std::vector<int> service_ids;
  int stylist_id = 0;  // 0: any stylist
};

// A waiting client and the minutes until a chair is expected to be free for them.
struct TQueuedClient {
  TWalkInRecord walk_in;
  int expected_wait_mins = 0;
};

// Adds the client to the queue; the answer is their place with its expected wait.
TStoreResult<TQueuedClient> JoinQueue(TSalonSpaDB& store, const TWalkInInput& input);

// Everyone still waiting, first come first, each with the expected wait.
std::vector<TQueuedClient> LoadQueue(TSalonSpaDB& store);

// Seats the first client waiting for the stylist (or for any stylist) as an "IN_CHAIR" booking
// of today, now; stylist_id 0 takes the first client in the queue. The record is the walk-in,
// with its booking number.
TStoreResult<TWalkInRecord> SeatNextWalkIn(TSalonSpaDB& store, int stylist_id);

}  // namespace tavora
