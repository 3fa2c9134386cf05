// Prints the callback stream of parseString for every file named, for the comparison with
// python's SAX reader: "== FILE", then one line per callback, texts in hexadecimal.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "xmlscn.h"

namespace {

// Prints each byte as two lowercase hex digits. The cast to unsigned char keeps bytes above 0x7F
// as two digits instead of a sign-extended run, and a zero length prints nothing.
void hex(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) std::printf("%02x", static_cast<unsigned char>(s[i]));
}

}  // namespace

int main(int argc, char** argv) {
    SaxCallbacks cb = {};
    cb.startDocument = [](void*) { std::printf("D+\n"); };
    cb.endDocument = [](void*) { std::printf("D-\n"); };
    cb.startElement = [](void*, const char* name, const SaxAttributeList* attrs) {
        std::printf("S %s", name);
        for (int i = 0; attrs && i < attrs->count; ++i) {
            std::printf(" %s=", attrs->pairs[i]->name);
            // The attribute value's length comes from its terminating NUL, because attribute
            // values arrive as NUL-terminated copies with no length of their own.
            hex(attrs->pairs[i]->value, std::string(attrs->pairs[i]->value).size());
        }
        std::printf("\n");
        return 0;
    };
    cb.endElement = [](void*, const char* name) {
        std::printf("E %s\n", name);
        return 0;
    };
    // Text callbacks carry an explicit length, so the hex dump uses it. The element is printed as
    // "-" when the text lies outside every open element.
    cb.characters = [](void*, const char* text, int length, const char* element) {
        std::printf("T %s ", element ? element : "-");
        hex(text, static_cast<size_t>(length));
        std::printf("\n");
        return 0;
    };
    cb.error = [](void*, int code, const char* name) { std::printf("X %d %s\n", code, name); };
    // An unreadable file leaves the text empty, which parses as an empty document. Its output is
    // just "D+", "D-" and "R 0".
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("== %s\n", argv[i]);
        // No user pointer is needed, since these callbacks keep no state. The "R" line shows 0
        // when the whole document was read and -1 when the parse stopped.
        std::printf("R %d\n", parseString(text.c_str(), nullptr, &cb));
    }
    return 0;
}
