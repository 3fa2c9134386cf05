// The callback stream of one parse as lines: "start NAME k=v ...", "end NAME",
// "text ELEMENT|TEXT|" (ELEMENT "-" when none is open), "error CODE NAME", "doc+", "doc-".
#ifndef XMLSCN_RECORDER_H
#define XMLSCN_RECORDER_H

#include <string>
#include <vector>

#include "xmlscn.h"

namespace xmlscn_test {

// The Recorder is handed to parseString as the user pointer. The captureless lambdas below reach
// it through that pointer, so one callback table serves every Recorder.
struct Recorder {
    std::vector<std::string> lines;
    int stopAt = -1;  // the callback (counted from 0) that answers 1

    int answer() { return static_cast<int>(lines.size()) - 1 == stopAt ? 1 : 0; }

    static Recorder& of(void* user) { return *static_cast<Recorder*>(user); }
    static SaxCallbacks callbacks() {
        SaxCallbacks cb = {};
        cb.startDocument = [](void* u) { of(u).lines.push_back("doc+"); };
        cb.endDocument = [](void* u) { of(u).lines.push_back("doc-"); };
        cb.startElement = [](void* u, const char* name, const SaxAttributeList* attrs) {
            std::string line = std::string("start ") + name;
            for (int i = 0; attrs && i < attrs->count; ++i)
                line += std::string(" ") + attrs->pairs[i]->name + "=" + attrs->pairs[i]->value;
            // " (null)" marks a null attribute list, which the parser passes for a tag with no
            // attributes. This keeps it distinct from an empty list.
            of(u).lines.push_back(line + (attrs ? "" : " (null)"));
            return of(u).answer();
        };
        cb.endElement = [](void* u, const char* name) {
            of(u).lines.push_back(std::string("end ") + name);
            return of(u).answer();
        };
        cb.characters = [](void* u, const char* text, int length, const char* element) {
            of(u).lines.push_back(std::string("text ") + (element ? element : "-") + "|" +
                                  std::string(text, static_cast<size_t>(length)) + "|");
            return of(u).answer();
        };
        // Error callbacks return nothing, so they can never stop the parse. They only record the
        // line.
        cb.error = [](void* u, int code, const char* name) {
            of(u).lines.push_back("error " + std::to_string(code) + " " + name);
        };
        return cb;
    }
};

}  // namespace xmlscn_test

#endif
