/* Small utilities the downloader's parts share: files and folders, the font
   face, shortened titles and the handset's vendor and model text. */
#ifndef DLUI_UTIL_H
#define DLUI_UTIL_H

#ifdef __cplusplus
extern "C" {
#endif

#define DLUI_FACE_SIZE 64  /* a face name and its terminator */
#define DLUI_TITLE_SIZE 32 /* a shortened title and its terminator */

int Util_WriteFile(const char* path, const char* mode, const void* data, int length);
int Util_RemoveFile(const char* path);
int Util_Mkdir(const char* path);
int Util_IsDir(const char* path);
/* Chooses the face to draw with from the platform's font list into out
   (DLUI_FACE_SIZE bytes): 0 or more, -1 when no face fits. The upgrader's
   build prefers only "고딕" and "gothic" and answers the list's count. */
int Util_GetAvailFont(char* out);
/* The same choice from a given comma-separated list. */
int Util_PickFont(const char* list, char* out);
/* A title of at most 31 bytes, shortened with "..." at a CP949 character
   boundary; out holds DLUI_TITLE_SIZE bytes. 1, or -1 for a null argument. */
int _modifyTitle(const char* title, char* out);
#ifndef DLUI_SELFRENEW
/* The vendor code followed by the model code; out holds 33 bytes. 1, or 0.
   (The upgrader's request filler of that name is its own.) */
int porting_SetRequestData(char* out);
int Util_IsModel(const char* text);
#endif

#ifdef __cplusplus
}
#endif

#endif
