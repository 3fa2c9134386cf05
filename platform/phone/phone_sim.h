// The SIM card through the SIM manager: phone book, groups and the card's message store, opened for each call.
#pragma once
#include <cstdint>

#include "varn_phone.h"

namespace varn {

// The storages as one byte each (at most 5): their count, or -60 when the SIM cannot be asked.
int simPhoneBookStorages(uint8_t* out);
int simReadEntry(uint32_t storage, uint32_t index, void* entry);
int simWriteRecord(uint32_t storage, uint32_t index, int count, const TSIM_PBField* fields);
int simDeleteRecord(uint32_t storage, uint32_t index);
int simGroupName(uint32_t group, TSIM_PBGroup* record);
int simMessageCapacity(uint32_t* total, uint32_t* used);
int simWriteMessage(const char* number, const char* text, const char* time);
int simDeleteMessage(uint32_t index);
int simUpdateReadStatus(uint32_t index, uint8_t status);

}  // namespace varn
