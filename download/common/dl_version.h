/* Version texts "major.minor.patch": the downloader's three-field comparison
   and the upgrader's two-field one. Results: 1 the new version is newer, 0
   the same or older, -1 a version missing or malformed. */
#ifndef DL_VERSION_H
#define DL_VERSION_H

#ifdef __cplusplus
extern "C" {
#endif

/* -1 for null; otherwise the dots counted from the start, at most 2. */
int CheckVersionFormat(const char* version);
/* Three fields; a two-field new version counts as "<new>.00" (the caller's
   text is not changed). */
int CheckContentsVersion(const char* oldVersion, const char* newVersion);

/* -1 for null or without a dot, else 2. */
int Util_CheckVersionFormat(const char* version);
/* Two fields: the third is never looked at. */
int Util_CheckContentsVersion(const char* oldVersion, const char* newVersion);

#ifdef __cplusplus
}
#endif

#endif
