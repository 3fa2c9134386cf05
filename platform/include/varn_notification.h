/* Notifications: subscribing to pushed messages of a producer and channel, and reading what the application manager delivers. */
#ifndef VARN_NOTIFICATION_H
#define VARN_NOTIFICATION_H

#include "varn_fs.h"
#include "varn_types.h"

VARN_BEGIN_DECLS

/* A delivered notification; it belongs to the callback's owner, who releases it with TNTF_ReleaseNoti. */
typedef struct TNTF_Noti TNTF_Noti;

/* Called on the main thread with each notification for the listener. */
typedef void (*TNTF_Callback)(TNTF_Noti* noti, int reserved1, int reserved2, int listenerId);

/* The listener id (above 0), or a negative result: -9 without callback. */
int TNTF_Subscribe(const char* producer, const char* channel, TNTF_Callback callback);
int TNTF_Unsubscribe(int listenerId);

const char* TNTF_GetProducer(TNTF_Noti* noti);
const char* TNTF_GetChannel(TNTF_Noti* noti);
/* The body's length; -1 without data, -9 for null. */
int TNTF_GetDataSize(TNTF_Noti* noti);
/* "ORG_PHONE_NUMBER", "VOICE_COUNT" or "TIME" into `buffer`: 1; -18 when
   `capacity` cannot hold the text and its NUL; -9 for another key or null. */
int TNTF_GetDataInfo(TNTF_Noti* noti, const char* key, char* buffer, int capacity);
/* The body in a data file "/system/<n>.txt", open and positioned after the data; null without data. */
TfsFileHandle* TNTF_GetDataStream(TNTF_Noti* noti);
/* Closes and deletes the data file, frees the notification: 1, -1 when closing or deleting failed, -9 for null. */
int TNTF_ReleaseNoti(TNTF_Noti* noti);

VARN_END_DECLS

#endif
