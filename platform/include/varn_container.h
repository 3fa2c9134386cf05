/* Lists, hash tables, arrays and UTF-8 helpers of the platform library: forwards to GLib. */
#ifndef VARN_CONTAINER_H
#define VARN_CONTAINER_H

#include <glib.h>

#include "varn_types.h"

/* The plain forwards: X(result, name, GLib function, parameters, arguments). */
#define VARN_GLIB_FORWARDS(X)                                                                                    \
  X(GSList*, TSList_alloc, g_slist_alloc, (void), ())                                                            \
  X(GSList*, TSList_append, g_slist_append, (GSList * list, gpointer data), (list, data))                        \
  X(GSList*, TSList_prepend, g_slist_prepend, (GSList * list, gpointer data), (list, data))                      \
  X(GSList*, TSList_insert, g_slist_insert, (GSList * list, gpointer data, gint position), (list, data, position)) \
  X(GSList*, TSList_insert_before, g_slist_insert_before, (GSList * list, GSList * sibling, gpointer data),      \
    (list, sibling, data))                                                                                       \
  X(GSList*, TSList_insert_sorted, g_slist_insert_sorted, (GSList * list, gpointer data, GCompareFunc func),     \
    (list, data, func))                                                                                          \
  X(GSList*, TSList_remove, g_slist_remove, (GSList * list, gconstpointer data), (list, data))                   \
  X(GSList*, TSList_remove_link, g_slist_remove_link, (GSList * list, GSList * link), (list, link))              \
  X(GSList*, TSList_delete_link, g_slist_delete_link, (GSList * list, GSList * link), (list, link))              \
  X(GSList*, TSList_remove_all, g_slist_remove_all, (GSList * list, gconstpointer data), (list, data))           \
  X(void, TSList_free, g_slist_free, (GSList * list), (list))                                                    \
  X(GSList*, TSList_copy, g_slist_copy, (GSList * list), (list))                                                 \
  X(GSList*, TSList_reverse, g_slist_reverse, (GSList * list), (list))                                           \
  X(GSList*, TSList_insert_sorted_with_data, g_slist_insert_sorted_with_data,                                    \
    (GSList * list, gpointer data, GCompareDataFunc func, gpointer user), (list, data, func, user))              \
  X(GSList*, TSList_sort, g_slist_sort, (GSList * list, GCompareFunc func), (list, func))                        \
  X(GSList*, TSList_sort_with_data, g_slist_sort_with_data, (GSList * list, GCompareDataFunc func, gpointer user), \
    (list, func, user))                                                                                          \
  X(GSList*, TSList_concat, g_slist_concat, (GSList * list1, GSList * list2), (list1, list2))                    \
  X(void, TSList_foreach, g_slist_foreach, (GSList * list, GFunc func, gpointer user), (list, func, user))       \
  X(GSList*, TSList_last, g_slist_last, (GSList * list), (list))                                                 \
  X(GSList*, TSList_nth, g_slist_nth, (GSList * list, guint n), (list, n))                                       \
  X(gpointer, TSList_nth_data, g_slist_nth_data, (GSList * list, guint n), (list, n))                            \
  X(GSList*, TSList_find, g_slist_find, (GSList * list, gconstpointer data), (list, data))                       \
  X(GSList*, TSList_find_custom, g_slist_find_custom, (GSList * list, gconstpointer data, GCompareFunc func),    \
    (list, data, func))                                                                                          \
  X(gint, TSList_position, g_slist_position, (GSList * list, GSList * link), (list, link))                       \
  X(gint, TSList_index, g_slist_index, (GSList * list, gconstpointer data), (list, data))                        \
  X(GList*, TList_append, g_list_append, (GList * list, gpointer data), (list, data))                            \
  X(GList*, TList_prepend, g_list_prepend, (GList * list, gpointer data), (list, data))                          \
  X(GList*, TList_insert, g_list_insert, (GList * list, gpointer data, gint position), (list, data, position))   \
  X(GList*, TList_insert_before, g_list_insert_before, (GList * list, GList * sibling, gpointer data),           \
    (list, sibling, data))                                                                                       \
  X(GList*, TList_insert_sorted, g_list_insert_sorted, (GList * list, gpointer data, GCompareFunc func),         \
    (list, data, func))                                                                                          \
  X(GList*, TList_remove, g_list_remove, (GList * list, gconstpointer data), (list, data))                       \
  X(GList*, TList_remove_link, g_list_remove_link, (GList * list, GList * link), (list, link))                   \
  X(GList*, TList_delete_link, g_list_delete_link, (GList * list, GList * link), (list, link))                   \
  X(GList*, TList_remove_all, g_list_remove_all, (GList * list, gconstpointer data), (list, data))               \
  X(void, TList_free, g_list_free, (GList * list), (list))                                                       \
  X(GList*, TList_alloc, g_list_alloc, (void), ())                                                               \
  X(void, TList_free_1, g_list_free_1, (GList * list), (list))                                                   \
  X(guint, TList_length, g_list_length, (GList * list), (list))                                                  \
  X(GList*, TList_copy, g_list_copy, (GList * list), (list))                                                     \
  X(GList*, TList_reverse, g_list_reverse, (GList * list), (list))                                               \
  X(GList*, TList_sort, g_list_sort, (GList * list, GCompareFunc func), (list, func))                            \
  X(GList*, TList_insert_sorted_with_data, g_list_insert_sorted_with_data,                                       \
    (GList * list, gpointer data, GCompareDataFunc func, gpointer user), (list, data, func, user))               \
  X(GList*, TList_sort_with_data, g_list_sort_with_data, (GList * list, GCompareDataFunc func, gpointer user),   \
    (list, func, user))                                                                                          \
  X(GList*, TList_concat, g_list_concat, (GList * list1, GList * list2), (list1, list2))                         \
  X(void, TList_foreach, g_list_foreach, (GList * list, GFunc func, gpointer user), (list, func, user))          \
  X(GList*, TList_first, g_list_first, (GList * list), (list))                                                   \
  X(GList*, TList_last, g_list_last, (GList * list), (list))                                                     \
  X(GList*, TList_nth, g_list_nth, (GList * list, guint n), (list, n))                                           \
  X(gpointer, TList_nth_data, g_list_nth_data, (GList * list, guint n), (list, n))                               \
  X(GList*, TList_nth_prev, g_list_nth_prev, (GList * list, guint n), (list, n))                                 \
  X(GList*, TList_find, g_list_find, (GList * list, gconstpointer data), (list, data))                           \
  X(GList*, TList_find_custom, g_list_find_custom, (GList * list, gconstpointer data, GCompareFunc func),        \
    (list, data, func))                                                                                          \
  X(gint, TList_position, g_list_position, (GList * list, GList * link), (list, link))                           \
  X(gint, TList_index, g_list_index, (GList * list, gconstpointer data), (list, data))                           \
  X(GHashTable*, THash_table_new, g_hash_table_new, (GHashFunc hash, GEqualFunc equal), (hash, equal))           \
  X(GHashTable*, THash_table_new_full, g_hash_table_new_full,                                                    \
    (GHashFunc hash, GEqualFunc equal, GDestroyNotify keyDestroy, GDestroyNotify valueDestroy),                  \
    (hash, equal, keyDestroy, valueDestroy))                                                                     \
  X(gboolean, THash_table_insert, g_hash_table_insert, (GHashTable * table, gpointer key, gpointer value),       \
    (table, key, value))                                                                                         \
  X(gboolean, THash_table_replace, g_hash_table_replace, (GHashTable * table, gpointer key, gpointer value),     \
    (table, key, value))                                                                                         \
  X(guint, THash_table_size, g_hash_table_size, (GHashTable * table), (table))                                   \
  X(gpointer, THash_table_lookup, g_hash_table_lookup, (GHashTable * table, gconstpointer key), (table, key))    \
  X(void, THash_table_foreach, g_hash_table_foreach, (GHashTable * table, GHFunc func, gpointer user),           \
    (table, func, user))                                                                                         \
  X(gpointer, THash_table_find, g_hash_table_find, (GHashTable * table, GHRFunc func, gpointer user),            \
    (table, func, user))                                                                                         \
  X(guint, THash_table_foreach_remove, g_hash_table_foreach_remove, (GHashTable * table, GHRFunc func, gpointer user), \
    (table, func, user))                                                                                         \
  X(guint, THash_table_foreach_steal, g_hash_table_foreach_steal, (GHashTable * table, GHRFunc func, gpointer user), \
    (table, func, user))                                                                                         \
  X(void, THash_table_remove_all, g_hash_table_remove_all, (GHashTable * table), (table))                        \
  X(void, THash_table_steal_all, g_hash_table_steal_all, (GHashTable * table), (table))                          \
  X(GList*, THash_table_get_keys, g_hash_table_get_keys, (GHashTable * table), (table))                          \
  X(GList*, THash_table_get_values, g_hash_table_get_values, (GHashTable * table), (table))                      \
  X(void, THash_table_destroy, g_hash_table_destroy, (GHashTable * table), (table))                              \
  X(GHashTable*, THash_table_ref, g_hash_table_ref, (GHashTable * table), (table))                               \
  X(void, THash_table_unref, g_hash_table_unref, (GHashTable * table), (table))                                  \
  X(guint, TDirect_hash, g_direct_hash, (gconstpointer v), (v))                                                  \
  X(guint, TInt_hash, g_int_hash, (gconstpointer v), (v))                                                        \
  X(guint, TStr_hash, g_str_hash, (gconstpointer v), (v))                                                        \
  X(GArray*, TArray_new, g_array_new, (gboolean zeroTerminated, gboolean clear, guint elementSize),              \
    (zeroTerminated, clear, elementSize))                                                                        \
  X(GArray*, TArray_sized_new, g_array_sized_new,                                                                \
    (gboolean zeroTerminated, gboolean clear, guint elementSize, guint reserved),                                \
    (zeroTerminated, clear, elementSize, reserved))                                                              \
  X(GArray*, TArray_append_vals, g_array_append_vals, (GArray * array, gconstpointer data, guint len),           \
    (array, data, len))                                                                                          \
  X(GArray*, TArray_prepend_vals, g_array_prepend_vals, (GArray * array, gconstpointer data, guint len),         \
    (array, data, len))                                                                                          \
  X(GArray*, TArray_insert_vals, g_array_insert_vals, (GArray * array, guint index, gconstpointer data, guint len), \
    (array, index, data, len))                                                                                   \
  X(GArray*, TArray_remove_index, g_array_remove_index, (GArray * array, guint index), (array, index))           \
  X(GArray*, TArray_remove_index_fast, g_array_remove_index_fast, (GArray * array, guint index), (array, index)) \
  X(GArray*, TArray_remove_range, g_array_remove_range, (GArray * array, guint index, guint length),             \
    (array, index, length))                                                                                      \
  X(void, TArray_sort, g_array_sort, (GArray * array, GCompareFunc func), (array, func))                         \
  X(void, TArray_sort_with_data, g_array_sort_with_data, (GArray * array, GCompareDataFunc func, gpointer user), \
    (array, func, user))                                                                                         \
  X(GArray*, TArray_set_size, g_array_set_size, (GArray * array, guint length), (array, length))                 \
  X(gchar*, TArray_free, g_array_free, (GArray * array, gboolean freeSegment), (array, freeSegment))             \
  X(GPtrArray*, TPtr_array_new, g_ptr_array_new, (void), ())                                                     \
  X(GPtrArray*, TPtr_array_sized_new, g_ptr_array_sized_new, (guint reserved), (reserved))                       \
  X(void, TPtr_array_add, g_ptr_array_add, (GPtrArray * array, gpointer data), (array, data))                    \
  X(gpointer, TPtr_array_remove_index, g_ptr_array_remove_index, (GPtrArray * array, guint index), (array, index)) \
  X(gpointer, TPtr_array_remove_index_fast, g_ptr_array_remove_index_fast, (GPtrArray * array, guint index),     \
    (array, index))                                                                                              \
  X(GPtrArray*, TPtr_array_remove_range, g_ptr_array_remove_range, (GPtrArray * array, guint index, guint length), \
    (array, index, length))                                                                                      \
  X(void, TPtr_array_sort, g_ptr_array_sort, (GPtrArray * array, GCompareFunc func), (array, func))              \
  X(void, TPtr_array_sort_with_data, g_ptr_array_sort_with_data,                                                 \
    (GPtrArray * array, GCompareDataFunc func, gpointer user), (array, func, user))                              \
  X(void, TPtr_array_set_size, g_ptr_array_set_size, (GPtrArray * array, gint length), (array, length))          \
  X(gpointer*, TPtr_array_free, g_ptr_array_free, (GPtrArray * array, gboolean freeSegment), (array, freeSegment)) \
  X(void, TPtr_array_foreach, g_ptr_array_foreach, (GPtrArray * array, GFunc func, gpointer user),               \
    (array, func, user))                                                                                         \
  X(GByteArray*, TByte_array_new, g_byte_array_new, (void), ())                                                  \
  X(GByteArray*, TByte_array_sized_new, g_byte_array_sized_new, (guint reserved), (reserved))                    \
  X(GByteArray*, TByte_array_append, g_byte_array_append, (GByteArray * array, const guint8* data, guint len),   \
    (array, data, len))                                                                                          \
  X(GByteArray*, TByte_array_prepend, g_byte_array_prepend, (GByteArray * array, const guint8* data, guint len), \
    (array, data, len))                                                                                          \
  X(GByteArray*, TByte_array_remove_index, g_byte_array_remove_index, (GByteArray * array, guint index),         \
    (array, index))                                                                                              \
  X(GByteArray*, TByte_array_remove_index_fast, g_byte_array_remove_index_fast, (GByteArray * array, guint index), \
    (array, index))                                                                                              \
  X(GByteArray*, TByte_array_remove_range, g_byte_array_remove_range,                                            \
    (GByteArray * array, guint index, guint length), (array, index, length))                                     \
  X(void, TByte_array_sort, g_byte_array_sort, (GByteArray * array, GCompareFunc func), (array, func))           \
  X(void, TByte_array_sort_with_data, g_byte_array_sort_with_data,                                               \
    (GByteArray * array, GCompareDataFunc func, gpointer user), (array, func, user))                             \
  X(GByteArray*, TByte_array_set_size, g_byte_array_set_size, (GByteArray * array, guint length), (array, length)) \
  X(guint8*, TByte_array_free, g_byte_array_free, (GByteArray * array, gboolean freeSegment), (array, freeSegment)) \
  X(gchar*, TUtf8_offset_to_pointer, g_utf8_offset_to_pointer, (const gchar* text, glong offset), (text, offset)) \
  X(glong, TUtf8_pointer_to_offset, g_utf8_pointer_to_offset, (const gchar* text, const gchar* position),        \
    (text, position))                                                                                            \
  X(gchar*, TUtf8_prev_char, g_utf8_prev_char, (const gchar* p), (p))                                            \
  X(gchar*, TUtf8_find_next_char, g_utf8_find_next_char, (const gchar* p, const gchar* end), (p, end))           \
  X(gchar*, TUtf8_find_prev_char, g_utf8_find_prev_char, (const gchar* text, const gchar* p), (text, p))         \
  X(glong, TUtf8_strlen, g_utf8_strlen, (const gchar* text, gssize max), (text, max))                            \
  X(gchar*, TUtf8_strncpy, g_utf8_strncpy, (gchar * destination, const gchar* source, gsize n),                  \
    (destination, source, n))                                                                                    \
  X(gchar*, TUtf8_strchr, g_utf8_strchr, (const gchar* text, gssize length, gunichar c), (text, length, c))      \
  X(gchar*, TUtf8_strrchr, g_utf8_strrchr, (const gchar* text, gssize length, gunichar c), (text, length, c))    \
  X(gchar*, TUtf8_strreverse, g_utf8_strreverse, (const gchar* text, gssize length), (text, length))             \
  X(gchar*, TUtf8_strup, g_utf8_strup, (const gchar* text, gssize length), (text, length))                       \
  X(gchar*, TUtf8_strdown, g_utf8_strdown, (const gchar* text, gssize length), (text, length))                   \
  X(gchar*, TUtf8_casefold, g_utf8_casefold, (const gchar* text, gssize length), (text, length))                 \
  X(gint, TUtf8_collate, g_utf8_collate, (const gchar* text1, const gchar* text2), (text1, text2))               \
  X(gchar*, TUtf8_collate_key_for_filename, g_utf8_collate_key_for_filename, (const gchar* text, gssize length), \
    (text, length))

/* Each row of VARN_GLIB_FORWARDS expands through VARN_DECLARE_FORWARD into a prototype that keeps
   only the result, name and parameter list; the GLib target and argument list are dropped in this
   expansion. The TSList_append row, for example, becomes "GSList* TSList_append (GSList * list,
   gpointer data);". A row added to the list therefore gains a declaration here automatically. */
VARN_BEGIN_DECLS

#define VARN_DECLARE_FORWARD(result, name, target, params, args) result name params;
VARN_GLIB_FORWARDS(VARN_DECLARE_FORWARD)

/* The forwards with behaviour of their own. */
int TSList_length(GSList* list); /* -1 for an empty list */
/* Declared outside the forward list with an int result. GLib's g_hash_table_lookup_extended
   reports whether the key is present and fills both out-pointers with the stored key and value,
   which lets a caller tell a missing key from one stored with a null value, something
   THash_table_lookup cannot show. */
int THash_table_lookup_extended(GHashTable* table, gconstpointer key, gpointer* originalKey, gpointer* value);
/* Declared with an int result. GLib's g_hash_table_remove reports whether the key was found, and
   calls the destroy functions given to THash_table_new_full for the key and value it removes. */
int THash_table_remove(GHashTable* table, gconstpointer key);
/* Declared with an int result. GLib's g_hash_table_steal removes the entry the same way as remove,
   but does not call the key or value destroy functions, so the caller keeps ownership of both. */
int THash_table_steal(GHashTable* table, gconstpointer key);
/* gint is int in GLib, so this signature matches GEqualFunc and can be passed as the equal
   argument of THash_table_new. GLib's g_direct_equal compares the key pointers themselves and
   pairs with TDirect_hash from the forward list. */
int TDirect_equal(gconstpointer a, gconstpointer b);
/* Its signature matches GEqualFunc. GLib's g_int_equal compares the gint values that both key
   pointers point to, so a hash-table key must be a pointer to a gint that lives as long as its
   entry; it pairs with TInt_hash. */
int TInt_equal(gconstpointer a, gconstpointer b);
/* Its signature matches GEqualFunc. GLib's g_str_equal compares NUL-terminated strings by content;
   it pairs with TStr_hash so that equal strings at different addresses find the same entry. */
int TStr_equal(gconstpointer a, gconstpointer b);
/* Declared with an int result. GLib's g_ptr_array_remove removes the first occurrence of the
   pointer, shifts the later elements down to keep their order, and reports whether the pointer was
   found. */
int TPtr_array_remove(GPtrArray* array, gpointer data);
/* Declared with an int result. GLib's g_ptr_array_remove_fast moves the last element into the
   freed slot instead of shifting, so it is cheaper but does not keep element order. */
int TPtr_array_remove_fast(GPtrArray* array, gpointer data);
/* Declared with an int result. In GLib's g_utf8_validate, a negative length means the text runs to
   its NUL, and end, when not null, receives the first byte that is not valid UTF-8 or the end of
   the checked text. */
int TUtf8_validate(const gchar* text, gssize length, const gchar** end);
/* The character that follows the first one at p, cut to 16 bits; 0 when the
   text ends within or right after its first character. */
gunichar TUtf8_get_char(const gchar* p);
/* 0xFFFE for a maxLength of 0, 0xFFFF for a sequence that is not valid;
   otherwise as TUtf8_get_char within maxLength bytes. */
gunichar TUtf8_get_char_validated(const gchar* p, gssize maxLength);
/* Modes 1 to 3 as GLib's; any other mode is GLib's default mode. */
gchar* TUtf8_normalize(const gchar* text, gssize length, int mode);
/* GLib's g_utf8_collate_key returns a newly allocated key whose strcmp order follows the locale's
   collation. Keys made once can be compared many times more cheaply than repeated TUtf8_collate
   calls, and each key is freed with g_free. */
gchar* TUtf8_collate_key(const gchar* text, gssize length);

/* Closes the declaration block opened by VARN_BEGIN_DECLS, so every prototype between the two
   shares whatever linkage those macros give. */
VARN_END_DECLS

#endif
