// Exported SIM card phone book and message store.
#include "phone_sim.h"
#include "varn_phone.h"

extern "C" {

int TSIM_PBGetStorageList(uint8_t* storages) {
  // The caller's array needs room for up to five bytes. Only success or the negative error comes
  // back, not the count.
  if (!storages) return VARN_ERR_INVALID;
  int count = varn::simPhoneBookStorages(storages);
  return count < 0 ? count : VARN_SUCCESS;
}

// A null array makes the lookup only count the storages.
int TSIM_PBGetStorageCount(void) { return varn::simPhoneBookStorages(nullptr); }

int TSIM_PBGetEntry(uint32_t storage, uint32_t index, void* entry) {
  if (!entry) return VARN_FAILURE;
  return varn::simReadEntry(storage, index, entry);
}

int TSIM_PBWriteRecord(int mode, uint8_t storage, uint32_t index, int count, const TSIM_PBField* fields) {
  if (count < 0 || (count > 0 && !fields)) return VARN_ERR_INVALID;
  // Any mode other than write-at-index passes 0xFFFFFFFF to the SIM manager instead of the given
  // index. A zero count with null fields is accepted and writes an entry with no fields set.
  return varn::simWriteRecord(storage, mode == TSIM_PB_WRITE_AT_INDEX ? index : 0xFFFFFFFFu, count, fields);
}

int TSIM_PBDeleteRecord(uint32_t storage, uint32_t index) { return varn::simDeleteRecord(storage, index); }

int TSIM_PBGetGroupList(uint32_t group, TSIM_PBGroup* record) {
  // Both the record and its name buffer must be present before the SIM is opened.
  if (!record || !record->name) return VARN_FAILURE;
  return varn::simGroupName(group, record);
}

int TSIM_SMSGetCapacity(uint32_t* total, uint32_t* used) {
  if (!total || !used) return VARN_FAILURE;
  return varn::simMessageCapacity(total, used);
}

// The three unnamed arguments are ignored; the time text goes through as given.
int TSIM_SMSWriteMessage(const char* number, intptr_t, const char* text, intptr_t, intptr_t, const char* time) {
  return varn::simWriteMessage(number, text, time);
}

int TSIM_SMSDeleteMessage(uint32_t index) { return varn::simDeleteMessage(index); }

int TSIM_SMSUpdateReadStatus(uint32_t index, uint8_t status, intptr_t, intptr_t) {
  return varn::simUpdateReadStatus(index, status);
}

}  // extern "C"
