/* The contents manager libDosk: queries of the installed applications, install notices, system archives. */
#ifndef VARN_DOSK_H
#define VARN_DOSK_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* Lists are NUL-terminated texts laid back to back; rows of several columns
   give each column as one such text, in column order. Results below 1 mean
   none; negative results are failures. */
int dd_query_contentsList(int kind, char* buffer, int capacity);
int dd_query_contentsInfo(const char* appId, char* record /* 520 bytes */);
int dd_query_collaborationInfo(const char* appId, char* buffer /* 4608 bytes: action, uri, mime */);
int dd_query_sdpInfo(const char* appId, char* buffer /* 2048 bytes: uri */);
int dd_query_notiInfo(const char* appId, char* buffer /* 3840 bytes: producer, channel */);
int dd_query_interfaceInfo(const char* appId, char* buffer /* 1632 bytes: interface, group, library */);
int dd_search_interfaceInfo(const char* interfaceName, const char* groupName,
                            char* buffer /* 6528 bytes: app id, interface, group, library */);
int dd_query_serviceList(char* buffer /* 1024 bytes */, int kind);
int dd_query_application_on_collaboration(const char* action, const char* uri, const char* mime, char* buffer,
                                          int capacity);
int dd_query_application_on_servicetype(const char* type, char* buffer, int capacity);
int dd_query_application_on_notification(const char* producer, const char* channel, char* buffer,
                                         int capacity);
int dd_query_application_on_sqldataproxy(const char* name, char* buffer, int capacity);

int RegNotifyInstall(uint32_t window);
int UnregNotifyInstall(uint32_t window);
int VARN_DoskUnzipSystem(const char* archivePath);

int VARN_DoskGetContentsCount(int category);
int VARN_DoskGetContentsList(char* buffer, int size, int category);

VARN_END_DECLS

#endif
