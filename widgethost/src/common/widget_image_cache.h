// The program's cache of decoded widget images: the image loader of the script UI bindings keys each image by
// "<widget id>/<file name>" and finds it decoded the next time any widget names that file. It lives from its
// first use until the runtime shuts down. Main thread only.
#ifndef WIDGETHOST_WIDGET_IMAGE_CACHE_H
#define WIDGETHOST_WIDGET_IMAGE_CACHE_H

#include "object_hash.h"
#include "object_ref.h"
#include "t_string.h"

class TImage;

class WidgetImageCache {
public:
    WidgetImageCache();
    virtual ~WidgetImageCache();
    WidgetImageCache(const WidgetImageCache&) = delete;
    WidgetImageCache& operator=(const WidgetImageCache&) = delete;

    // The cached image, or null; the cache keeps its reference and the caller gets none.
    TImage* get(const TString& key);
    // Stores the image (the table takes a reference), replacing and releasing an earlier one; null changes nothing.
    void put(const TString& key, TImage* image);
    // Removes the key's entry and releases its image.
    void remove(const TString& key);
    void clear();
    int count() const;
    bool isReady() const { return !m_table.isNull(); }

private:
    TObjectRef<TStringObjectTable> m_table;
};

// The program's cache, made on the first call; null when it cannot be made.
WidgetImageCache* widget_get_image_cache(void);
// Destroys the program's cache (when there is one); the next widget_get_image_cache makes a new one.
void widget_destroy_image_cache(void);

#endif
