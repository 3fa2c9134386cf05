/* The store's XML answers read into the downloader's records: a descriptor
   address, or the list of products waiting to be fetched. */
#ifndef DL_STORE_ANSWER_H
#define DL_STORE_ANSWER_H

#ifdef __cplusplus
extern "C" {
#endif

#define DL_PRODUCT_MAX 500

typedef struct ProductEntry {
  char* prchsId;
  char* prodId;
  char* charge;
} ProductEntry;

/* count counts the completed "pending_info" elements; entries[count] is the
   one being read while a "pending_info" is open. At most DL_PRODUCT_MAX
   entries are kept: further elements are read past and dropped. */
typedef struct ProductList {
  int code;
  char* ip;
  char* port;
  int count;
  ProductEntry* entries[DL_PRODUCT_MAX];
  int bOpen; /* a kept "pending_info" is open */
} ProductList;

/* The reader's result (0: the whole answer was read); -1 for invalid
   arguments or a missing reader. *out gets the last "dd_url" text, or null. */
int ParseDDUrl(const char* text, int length, char** out);
int ParseProductList(const char* text, int length, ProductList* list);
/* Frees every entry and text of the list and the list itself. */
void DL_FreeProductList(ProductList* list);

#ifdef __cplusplus
}
#endif

#endif
