/* The handset's input-method resource library "rotelImeRes.dll" in "\Windows". The toolkit loads it at its start
   and frees it at its last stop; the dialog template and the bitmaps that the text-entry dialog takes from it come
   with that dialog. */
int rotelImeResVersion(void) { return 1; }
