// The program's cache of decoded widget images.
#include "widget_image_cache.h"

#include "t_image.h"

namespace {

// 100 buckets, growing only past 3,000 entries.
constexpr unsigned int kBuckets = 100;
constexpr int kLoadParameter = 30;

// Made by widget_get_image_cache and released by widget_destroy_image_cache.
WidgetImageCache* g_cache = nullptr;

}  // namespace

WidgetImageCache::WidgetImageCache() : m_table(new TStringObjectTable(kBuckets, kLoadParameter)) {}

WidgetImageCache::~WidgetImageCache() {
    // Releases every image before dropping the table reference.
    clear();
    m_table = nullptr;
}

TImage* WidgetImageCache::get(const TString& key) {
    if (m_table.isNull()) return nullptr;
    const TObjectRef<IObject>* found = m_table->find(key);
    // dynamic_cast gives null for an entry that is not a TImage.
    return found ? dynamic_cast<TImage*>(found->get()) : nullptr;
}

void WidgetImageCache::put(const TString& key, TImage* image) {
    if (!image || m_table.isNull()) return;
    m_table->put(key, TObjectRef<IObject>(image));
}

void WidgetImageCache::remove(const TString& key) {
    if (!m_table.isNull()) m_table->remove(key);
}

void WidgetImageCache::clear() {
    if (!m_table.isNull()) m_table->removeAll();
}

int WidgetImageCache::count() const { return m_table.isNull() ? 0 : m_table->count(); }

WidgetImageCache* widget_get_image_cache(void) {
    if (!g_cache) {
        auto* cache = new WidgetImageCache();
        // A cache whose table could not be made is deleted and not stored, so the next call tries
        // again.
        if (!cache->isReady()) {
            delete cache;
            return nullptr;
        }
        g_cache = cache;
    }
    return g_cache;
}

void widget_destroy_image_cache(void) {
    WidgetImageCache* cache = g_cache;
    g_cache = nullptr;
    delete cache;
}
