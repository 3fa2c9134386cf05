// The SMS push module: listeners of notifications, the incoming and routed queues, routing and delivery.
#pragma once
#include <cstdint>
#include <vector>

#include "server_types.h"

namespace ambroker {

// Listeners one process may register; one more is refused (-17).
constexpr int kListenersPerProcess = 32;

// The module's interface record ("IAppMgr_Base.IAppMgr_ClientHandler.IAppMgr_SMSHandler"), made on first use.
const ModuleInterface* pushQueryInterface();

// The record of a raw push, with the target the aid mapping tables give; any thread.
bool pushRecordFromRaw(const uint8_t* data, int length, std::vector<uint8_t>& record);
// Queues a record into the incoming queue; any thread.
void pushQueueIncoming(std::vector<uint8_t> record);

// One routing run and one delivery run, as the periodic timers do them.
void pushRouteNow();
void pushDeliverNow();

// For tests and the log: pushes waiting to be routed, pushes being delivered, listeners.
int pushIncomingCount();
int pushRoutedCount();
int pushListenerCount();

}  // namespace ambroker
