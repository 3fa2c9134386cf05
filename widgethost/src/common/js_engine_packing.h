// Script engine layer: what the layer packs into engine words (an emulated property's description, object ids).
#ifndef WIDGETHOST_JS_ENGINE_PACKING_H
#define WIDGETHOST_JS_ENGINE_PACKING_H

#include <cstdint>

namespace varnjs_engine {

// A property whose reads or writes go through 1.7 hooks is an accessor pair made by the layer; its getter
// function carries this description in one int32 reserved slot.
struct AccessorInfo {
    int8_t tinyid = 0;       // the tiny id the hooks receive (when hasTinyId)
    bool hasTinyId = false;  // else the hooks receive the property's name
    unsigned attrs = 0;      // the 1.7 attributes, all within one byte
    int pair = 0;            // index of the getter and setter hooks in the runtime's pair table
    bool shared = false;     // the getter serves this property on every object of its global that defines it

    // The int32 word: tiny id in bits 0-7, attributes in 8-15, pair index in 16-27, has-tiny-id in bit 28,
    // shared in bit 29; bits 30-31 stay clear, so the word is never negative.
    static constexpr int kAttrsShift = 8;
    static constexpr int kPairShift = 16;
    static constexpr int kPairBits = 12;
    static constexpr int kHasTinyIdShift = kPairShift + kPairBits;
    static constexpr int kSharedShift = kHasTinyIdShift + 1;
    static constexpr uint32_t kByte = 0xFF;
    static constexpr uint32_t kPairMask = (1u << kPairBits) - 1;
    // Hook pairs a runtime can name.
    static constexpr int kMaxPairs = 1 << kPairBits;

    int32_t pack() const {
        return int32_t(uint32_t(uint8_t(tinyid)) | (uint32_t(attrs) & kByte) << kAttrsShift |
                       (uint32_t(pair) & kPairMask) << kPairShift | uint32_t(hasTinyId) << kHasTinyIdShift |
                       uint32_t(shared) << kSharedShift);
    }
    static AccessorInfo unpack(int32_t word) {
        uint32_t w = uint32_t(word);
        AccessorInfo info;
        info.tinyid = int8_t(uint8_t(w & kByte));
        info.attrs = (w >> kAttrsShift) & kByte;
        info.pair = int((w >> kPairShift) & kPairMask);
        info.hasTinyId = ((w >> kHasTinyIdShift) & 1) != 0;
        info.shared = ((w >> kSharedShift) & 1) != 0;
        return info;
    }
};

// An object's id (js_get_object_id): its address with a tag in the low three bits that no property key of the
// engine carries (its keys tag strings 0, voids 2, symbols 4 and integers with an odd word). Objects stay where
// they are made and are at least 8-byte aligned, so the address comes back whole.
struct ObjectIdTag {
    static constexpr uint64_t kMask = 0x7;
    static constexpr uint64_t kTag = 0x6;

    static uint64_t make(const void* object) { return uint64_t(reinterpret_cast<uintptr_t>(object)) | kTag; }
    static bool is(uint64_t id) { return (id & kMask) == kTag; }
    static void* object(uint64_t id) { return reinterpret_cast<void*>(uintptr_t(id & ~kMask)); }
};

}  // namespace varnjs_engine

#endif
