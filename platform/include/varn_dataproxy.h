/* Data proxies: a requester queries and changes data that a provider application keeps, through the application manager. */
#ifndef VARN_DATAPROXY_H
#define VARN_DATAPROXY_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* Events to a requester. */
#define TSDP_EV_CURSOR_READY 0x10001
#define TSDP_EV_UPDATE_DONE 0x10002
#define TSDP_EV_INSERT_DONE 0x10003
#define TSDP_EV_DELETE_DONE 0x10004
#define TSDP_EV_PROVIDER_READY 0x10005
#define TSDP_EV_REQUESTER_6 0x10006
/* Events to a provider. */
#define TSDP_EV_INSTANCE_WANTED 0x20001
#define TSDP_EV_CLOSE 0x20002
#define TSDP_EV_SELECT 0x20003
#define TSDP_EV_UPDATE 0x20004
#define TSDP_EV_INSERT 0x20005
#define TSDP_EV_DELETE 0x20006
#define TSDP_EV_PROVIDER_7 0x20007

/* A requester's callback: the instance, the event, the caller's handle and,
   for the completion events, a block {value, 0} (null for provider ready). */
typedef int (*TSDP_RequesterCallback)(int instanceId, int event, int* handle, const int* block);

/* A provider's callback: its provider id, the event, the requester's
   instance, and the query's three texts (null where the event has none).
   For TSDP_EV_INSTANCE_WANTED, non-zero accepts the instance. */
typedef int (*TSDP_ProviderCallback)(int providerId, int event, int instanceId, const char* text1,
                                     const char* text2, const char* text3);

/* Requester. The handle (a pointer to an int holding the instance id) is
   stored through `handle`, the first of the three reserved values; it stays
   valid until TSDP_CloseInstance. The manager's answer: 1, -1, -63 when no
   application provides the name; -17 without memory. */
int TSDP_GetInstance(const char* name, int** handle, void* reserved2, void* reserved3,
                     TSDP_RequesterCallback providerReady, int value, TSDP_RequesterCallback callback6,
                     void* reserved);
int TSDP_Select(int* handle, const char* text1, const char* text2, TSDP_RequesterCallback callback, void* reserved,
                const char* text3);
int TSDP_Update(int* handle, const char* text1, const char* text2, TSDP_RequesterCallback callback, void* reserved,
                const char* text3);
int TSDP_Insert(int* handle, const char* text1, const char* text2, TSDP_RequesterCallback callback, void* reserved,
                const char* text3);
int TSDP_Delete(int* handle, const char* text2, TSDP_RequesterCallback callback, void* reserved, const char* text3);
int TSDP_CloseInstance(int* handle);

/* Cursors (the manager's answer; -1 when the exchange fails). */
int TSDP_CursorCount(int cursor);
int TSDP_CursorGoto(int cursor, int row);
int TSDP_CursorNext(int cursor);
int TSDP_CursorPrev(int cursor);
int TSDP_CursorTell(int cursor);
int TSDP_CursorGetColumnName(int cursor, int column, char* buffer, int size);
int TSDP_CursorGetColumnDataType(int cursor, int column);
int TSDP_CursorGetIntValue(int cursor, int column);
int TSDP_CursorGetFloatValue(int cursor, int column, double* value);
int TSDP_CursorGetStrValue(int cursor, int column, char* buffer, int size);
int TSDP_CursorGetColumnCount(int cursor);
int TSDP_CursorClose(int cursor);

/* Provider. The callbacks in event order: instance wanted, close, select,
   insert, update, delete, and the seventh event. */
int TSDP_RegisterDataProxy(const char* name, TSDP_ProviderCallback instanceWanted, TSDP_ProviderCallback close,
                           TSDP_ProviderCallback select, TSDP_ProviderCallback insert, TSDP_ProviderCallback update,
                           TSDP_ProviderCallback remove, TSDP_ProviderCallback seventh);
int TSDP_DeregisterDataProxy(int providerId);
/* The cursor of a select: created for the requester's handle, described and filled, then sent. */
int TSDP_CreateCursor(int handle);
int TSDP_AddColumn(int cursor, const char* name, int type);
int TSDP_PutIntResult(int cursor, int row, int column, int value);
int TSDP_PutFloatResult(int cursor, int row, int column, double value);
int TSDP_PutCharResult(int cursor, int row, int column, const char* text);
int TSDP_SendCursor(int providerId);
int TSDP_SetColumn(int cursor, int column, int type);
int TSDP_SearchDataProxy(const char* name);
int TSDP_NotifyDataChange(const char* name);

VARN_END_DECLS

#endif
