// Exported containers and UTF-8 helpers: forwards to GLib.
#include "varn_container.h"

extern "C" {

#define VARN_DEFINE_FORWARD(result, name, target, params, args) \
  result name params { return target args; }
VARN_GLIB_FORWARDS(VARN_DEFINE_FORWARD)

int TSList_length(GSList* list) { return list ? static_cast<int>(g_slist_length(list)) : -1; }

// GLib's booleans reduced to 0 or 1.
static int lowByte(gboolean b) { return (b & 0xFF) ? 1 : 0; }

int THash_table_lookup_extended(GHashTable* table, gconstpointer key, gpointer* originalKey, gpointer* value) {
  return lowByte(g_hash_table_lookup_extended(table, key, originalKey, value));
}
int THash_table_remove(GHashTable* table, gconstpointer key) { return lowByte(g_hash_table_remove(table, key)); }
int THash_table_steal(GHashTable* table, gconstpointer key) { return lowByte(g_hash_table_steal(table, key)); }
int TDirect_equal(gconstpointer a, gconstpointer b) { return lowByte(g_direct_equal(a, b)); }
int TInt_equal(gconstpointer a, gconstpointer b) { return lowByte(g_int_equal(a, b)); }
int TStr_equal(gconstpointer a, gconstpointer b) { return lowByte(g_str_equal(a, b)); }
int TPtr_array_remove(GPtrArray* array, gpointer data) { return lowByte(g_ptr_array_remove(array, data)); }
int TPtr_array_remove_fast(GPtrArray* array, gpointer data) { return lowByte(g_ptr_array_remove_fast(array, data)); }
int TUtf8_validate(const gchar* text, gssize length, const gchar** end) {
  return lowByte(g_utf8_validate(text, length, end));
}

}  // extern "C"

namespace {

// Bytes of the first character at p by GLib's skip table; 0 when the text
// ends inside it (or at once), so that nothing behind the text is read.
size_t firstCharLength(const gchar* p) {
  size_t length = static_cast<size_t>(g_utf8_skip[static_cast<guchar>(*p)]);
  for (size_t i = 0; i < length; ++i)
    if (!p[i]) return 0;
  return length;
}

// The code of the character behind the first one, cut to 16 bits.
gunichar secondChar(const gchar* p, gssize maxLength) {
  size_t skip = firstCharLength(p);
  if (!skip || (maxLength >= 0 && skip >= static_cast<size_t>(maxLength))) return 0;
  return g_utf8_get_char(p + skip) & 0xFFFF;
}

}  // namespace

extern "C" {

gunichar TUtf8_get_char(const gchar* p) { return p ? secondChar(p, -1) : 0; }

gunichar TUtf8_get_char_validated(const gchar* p, gssize maxLength) {
  if (maxLength == 0) return 0xFFFE;
  if (!p || !g_utf8_validate(p, maxLength, nullptr)) return 0xFFFF;
  return secondChar(p, maxLength);
}

gchar* TUtf8_normalize(const gchar* text, gssize length, int mode) {
  GNormalizeMode m = mode >= 1 && mode <= 3 ? static_cast<GNormalizeMode>(mode) : G_NORMALIZE_DEFAULT;
  return g_utf8_normalize(text, length, m);
}

// An empty text gets GLib's (empty, allocated) key, released like any other.
gchar* TUtf8_collate_key(const gchar* text, gssize length) { return g_utf8_collate_key(text, length); }

}  // extern "C"
