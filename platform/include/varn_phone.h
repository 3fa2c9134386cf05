/* Telephony: the phone state, voice calls, short messages, and the SIM card's phone book and message store. */
#ifndef VARN_PHONE_H
#define VARN_PHONE_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* Phone states. */
#define TTAPI_STATE_RINGING 50
#define TTAPI_STATE_TALKING 64
#define TTAPI_STATE_IDLE 31

/* Call kinds: only voice calls are placed. */
#define TTAPI_CALL_VOICE 1

int TTAPI_GetPhoneState(void);
/* number: narrow text (Korean code page). */
int TTAPI_CallPlace(const char* number, int kind);

/* Hands the message to the handset's message-sending window: 0 when it was
   taken, -1 when it could not be handed over. The number keeps at most 49
   bytes and the text at most 159 (never half a double-byte character). */
int TSMS_Send(intptr_t unused1, intptr_t unused2, const char* number, const char* text, intptr_t unused3,
              intptr_t unused4);

/* Phone-book field kinds. */
#define TSIM_FIELD_NUMBER 1
#define TSIM_FIELD_SECOND_TEXT 8
#define TSIM_FIELD_THIRD_TEXT 16
#define TSIM_FIELD_MORE_NUMBER 0x400
#define TSIM_FIELD_EMAIL 0x1000

/* One field of a phone-book record to write. */
typedef struct TSIM_PBField {
  uint32_t kind;
  uint32_t addressType; /* kinds 1 and 0x400 */
  uint32_t numberingPlan;
  uint32_t unused;
  const char* text; /* narrow text */
} TSIM_PBField;

/* A phone-book group's name: size is set to 128, length to the name's
   characters; the name is written as narrow text into the buffer (at most
   capacity bytes with its zero). */
typedef struct TSIM_PBGroup {
  uint32_t size;
  uint32_t reserved1;
  uint32_t reserved2;
  uint32_t length;
  char* name;
  uint32_t capacity;
} TSIM_PBGroup;

/* Write modes. */
#define TSIM_PB_WRITE_AT_INDEX 2

int TSIM_PBGetStorageList(uint8_t* storages);
int TSIM_PBGetStorageCount(void);
/* entry: the SIM manager's phone-book entry record (simmgr.h SIMPHONEBOOKENTRY). */
int TSIM_PBGetEntry(uint32_t storage, uint32_t index, void* entry);
int TSIM_PBWriteRecord(int mode, uint8_t storage, uint32_t index, int count, const TSIM_PBField* fields);
int TSIM_PBDeleteRecord(uint32_t storage, uint32_t index);
int TSIM_PBGetGroupList(uint32_t group, TSIM_PBGroup* record);

int TSIM_SMSGetCapacity(uint32_t* total, uint32_t* used);
/* time: 14 digits YYYYMMDDhhmmss (fields past the text's end are 0). */
int TSIM_SMSWriteMessage(const char* number, intptr_t unused1, const char* text, intptr_t unused2, intptr_t unused3,
                         const char* time);
int TSIM_SMSDeleteMessage(uint32_t index);
int TSIM_SMSUpdateReadStatus(uint32_t index, uint8_t status, intptr_t unused1, intptr_t unused2);

VARN_END_DECLS

#endif
