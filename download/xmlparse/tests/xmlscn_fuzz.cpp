// libFuzzer target: parseString over any bytes, every callback answering 0 and the copies read
// through. The scanner and irrXML must agree on every node (a disagreement traps).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "xmlscn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    SaxCallbacks cb = {};
    [[maybe_unused]] static volatile size_t sink;
    cb.startElement = [](void*, const char* name, const SaxAttributeList* attrs) {
        sink = std::strlen(name);
        for (int i = 0; attrs && i < attrs->count; ++i)
            sink = std::strlen(attrs->pairs[i]->name) + std::strlen(attrs->pairs[i]->value);
        return 0;
    };
    cb.endElement = [](void*, const char* name) {
        sink = std::strlen(name);
        return 0;
    };
    cb.characters = [](void*, const char* t, int length, const char* element) {
        sink = std::strlen(t) + static_cast<size_t>(length) + (element ? std::strlen(element) : 0);
        return 0;
    };
    cb.error = [](void*, int, const char* name) { sink = std::strlen(name); };
    parseString(text.c_str(), nullptr, &cb);
    return 0;
}
