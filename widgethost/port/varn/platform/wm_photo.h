// The photo store beneath the device services' "PHOTO" store: every JPEG file below the camera's two picture
// folders is a photo whose id is its ANSI path without the ".jpg". Main thread only; the folders are chosen
// once per process.
#pragma once

// Fills the folder table on the first call of the process.
void wm_photo_init_folders(void);
// Photos of folder 1 plus those of folder 2.
int wm_photo_count(void);
// An id list (null-terminated heap array of heap texts, freed with wp_store_free_ids) of n photos, folder 1's
// first; null when n exceeds the count or on failure.
char** wm_photo_list(int n);
// The file size, or -9 when there is no such file.
int wm_photo_size(const char* id);
// 0 after reading up to size bytes; -23 when the file cannot be opened.
int wm_photo_read(const char* id, void* buffer, int size);
// 0 with the new id in the output; -18 the id does not fit; -9 a display name that leaves folder 1 (".."
// parts, a drive or an absolute path) or is empty; -1 the file cannot be created or fully written (nothing
// stays).
int wm_photo_write(char* idOut, int idSize, const char* displayName, const void* data, int size);
// 1 when the model code can be read and is none of "ZT", "Z0", "LU"; else 0.
int wm_photo_uses_camera_registry(void);
// The photos in the folder and its subfolders.
int wm_photo_count_in(const char16_t* folder);
// Appends the folder's ids to the list until count reaches max; 0, or -1 when an id cannot be allocated.
int wm_photo_list_in(const char16_t* folder, char** list, int max, int* count);
// Forgets the folder table, so the next call chooses the folders again (for tests of several models).
void wm_photo_reset_folders(void);
