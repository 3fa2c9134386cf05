// The SAX-style loop over irrXML's pull reader.
//
// irrXML walks a text it trusts: its scans run on until they meet the character they look for,
// past the end of the text when it is missing. So a scanner of our own, following irrXML's own
// reading rules, walks the same text first; the reader is given only the part before the first
// construct that does not end (the document then simply ends there). The same scanner then
// walks along with the reader, node by node, and gives each element start its raw tag text for
// the malformed-value check, the white-space runs irrXML drops whole, and the raw texts whose
// entities we replace ourselves (irrXML loses the character that follows the last entity).
#include "xmlscn.h"

#include <irrXML.h>

#include <cstring>
#include <string>
#include <vector>

#include "varn_memory.h"

namespace {

constexpr size_t kNameCapacity = 32;  // 31 characters and the terminator
constexpr size_t kShortWhiteRun = 3;  // white-space runs shorter than this are dropped

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Span {
    size_t begin = 0, end = 0;
};

struct Token {
    enum Kind { End, Text, Open, Close, CData, Skipped } kind = End;
    size_t start = 0;  // where the construct begins
    Span data;         // text, CDATA content
    bool malformed = false;
    std::vector<Span> values;  // raw attribute values, in tag order
};

// Follows irrXML's reading of a NUL-terminated text; `cut` is set at the start of the first
// construct irrXML would read past the end.
class Scanner {
public:
    explicit Scanner(const char* text) : t_(text) {}

    bool cut() const { return cut_; }

    Token next() {
        Token tok;
        tok.start = p_;
        if (cut_ || t_[p_] == '\0') return tok;
        if (t_[p_] != '<') {
            size_t q = p_;
            while (t_[q] != '<' && t_[q] != '\0') ++q;
            if (t_[q] == '\0') {  // text after the last tag is never a node
                p_ = q;
                return tok;
            }
            tok.kind = Token::Text;
            tok.data = {p_, q};
            p_ = q;
            return tok;
        }
        size_t q = p_ + 1;
        bool ok = false;
        switch (t_[q]) {
        case '/':
            tok.kind = Token::Close;
            ok = skipTo(q + 1, '>', &q);
            break;
        case '?':
            tok.kind = Token::Skipped;
            ok = skipTo(q, '>', &q);
            break;
        case '!':
            ok = t_[q + 1] == '[' ? cdata(q, &tok, &q) : comment(q, &tok, &q);
            break;
        default:
            tok.kind = Token::Open;
            ok = openTag(q, &tok, &q);
            break;
        }
        if (!ok) {
            cut_ = true;
            tok = Token();
            tok.start = p_;
            return tok;
        }
        p_ = q;
        return tok;
    }

private:
    // Moves to just past the next `c`; false when the text ends first.
    bool skipTo(size_t q, char c, size_t* after) {
        while (t_[q] != c) {
            if (t_[q] == '\0') return false;
            ++q;
        }
        *after = q + 1;
        return true;
    }

    bool cdata(size_t q, Token* tok, size_t* after) {
        tok->kind = Token::CData;
        for (int i = 0; i < 8; ++i)
            if (t_[++q] == '\0') return false;
        size_t begin = q;
        for (; t_[q] != '\0'; ++q) {
            if (t_[q] == '>' && t_[q - 1] == ']' && t_[q - 2] == ']') {
                if (q - 2 < begin) return false;  // "]]>" overlapping the opening
                tok->data = {begin, q - 2};
                *after = q + 1;
                return true;
            }
        }
        return false;
    }

    // Comments and declarations: irrXML counts nested angle brackets up to the closing '>'.
    bool comment(size_t q, Token* tok, size_t* after) {
        tok->kind = Token::Skipped;
        size_t begin = q + 1;
        q = begin;
        int depth = 1;
        while (depth) {
            if (t_[q] == '\0') return false;
            if (t_[q] == '>') --depth;
            else if (t_[q] == '<') ++depth;
            ++q;
        }
        // irrXML takes the comment's text between "<!--" and "-->" by position; a shorter
        // construct would give it a negative length.
        if (q - 3 < begin + 2) return false;
        *after = q;
        return true;
    }

    bool openTag(size_t q, Token* tok, size_t* after) {
        while (t_[q] != '>' && !isBlank(t_[q])) {
            if (t_[q] == '\0') return false;
            ++q;
        }
        while (t_[q] != '>') {
            if (t_[q] == '\0') return false;
            if (isBlank(t_[q])) {
                ++q;
                continue;
            }
            if (t_[q] == '/') {
                ++q;
                break;
            }
            while (!isBlank(t_[q]) && t_[q] != '=') {
                if (t_[q] == '\0') return false;
                ++q;
            }
            // From the name's end to the opening quote, then inside the value: no '<' or '>'.
            if (t_[q] == '<' || t_[q] == '>') tok->malformed = true;
            ++q;
            while (t_[q] != '"' && t_[q] != '\'') {
                if (t_[q] == '\0') return false;
                if (t_[q] == '<' || t_[q] == '>') tok->malformed = true;
                ++q;
            }
            char quote = t_[q++];
            size_t begin = q;
            while (t_[q] != quote) {
                if (t_[q] == '\0') return false;
                if (t_[q] == '<' || t_[q] == '>') tok->malformed = true;
                ++q;
            }
            tok->values.push_back({begin, q});
            ++q;
        }
        if (t_[q] == '\0') return false;  // the character after a closing slash
        *after = q + 1;
        return true;
    }

    const char* t_;
    size_t p_ = 0;
    bool cut_ = false;
};

// The five predefined entities replaced; any other '&' stays as it is.
std::string replaceEntities(const char* text, Span s) {
    static const struct {
        const char* name;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(s.end - s.begin);
    for (size_t i = s.begin; i < s.end;) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& e : kEntities) {
                size_t n = std::strlen(e.name);
                if (s.end - i >= n && std::memcmp(text + i, e.name, n) == 0) {
                    out += e.c;
                    i += n;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

class TextSource : public irr::io::IFileReadCallBack {
public:
    explicit TextSource(const std::string& text) : text_(text) {}
    int read(void* buffer, int sizeToRead) override {
        size_t n = sizeToRead < 0 ? 0 : static_cast<size_t>(sizeToRead);
        if (n > text_.size()) n = text_.size();
        std::memcpy(buffer, text_.data(), n);
        return static_cast<int>(n);
    }
    long getSize() const override { return static_cast<long>(text_.size()); }

private:
    const std::string& text_;
};

char* heapCopy(const std::string& s) {
    char* copy = static_cast<char*>(TMEM_Calloc(s.size() + 1, 1));
    if (copy) std::memcpy(copy, s.data(), s.size());
    return copy;
}

class EventLoop {
public:
    EventLoop(const std::string& text, void* user, const SaxCallbacks* cb)
        : text_(text), user_(user), cb_(cb ? *cb : SaxCallbacks()) {}

    int run(irr::io::IrrXMLReader* reader, Scanner* scanner) {
        if (cb_.startDocument) cb_.startDocument(user_);
        bool stopped = false;
        while (!stopped && reader->read()) {
            Token tok = scanner->next();
            // irrXML drops every white-space run; those of three characters or more are delivered.
            while (tok.kind == Token::Text && isWhiteRun(tok.data)) {
                if (tok.data.end - tok.data.begin >= kShortWhiteRun && characters(tok.data, false)) {
                    stopped = true;
                    break;
                }
                tok = scanner->next();
            }
            if (stopped) break;
            stopped = node(reader, tok);
        }
        int result = stopped ? -1 : last_;
        if (!stopped && cb_.endDocument) cb_.endDocument(user_);
        return result;
    }

private:
    bool isWhiteRun(Span s) const {
        for (size_t i = s.begin; i < s.end; ++i)
            if (!isBlank(text_[i])) return false;
        return true;
    }

    const char* innermost() const { return stack_.empty() ? nullptr : stack_.back().c_str(); }

    // Non-zero results are remembered; true stops the parse.
    bool record(int r) {
        last_ = r;
        return r != 0;
    }

    bool fail(int code, const char* name) {
        if (cb_.error) cb_.error(user_, code, name);
        return true;
    }

    bool characters(Span s, bool entities) {
        if (!cb_.characters) return false;
        std::string value = entities ? replaceEntities(text_.c_str(), s) : text_.substr(s.begin, s.end - s.begin);
        char* copy = heapCopy(value);
        if (!copy) return true;
        int r = cb_.characters(user_, copy, static_cast<int>(value.size()), innermost());
        TMEM_Free(copy);
        return record(r);
    }

    bool node(irr::io::IrrXMLReader* reader, const Token& tok) {
        using namespace irr::io;
        std::memset(name_, 0, sizeof name_);
        EXML_NODE type = reader->getNodeType();
        // The two walks agree on every node; should they ever part, the document ends here.
        const Token::Kind expected = type == EXN_ELEMENT ? Token::Open
                                   : type == EXN_ELEMENT_END ? Token::Close
                                   : type == EXN_TEXT ? Token::Text
                                   : type == EXN_CDATA ? Token::CData : Token::Skipped;
        if (tok.kind != expected) {
#ifdef XMLSCN_STRICT_WALK
            __builtin_trap();
#endif
            return true;
        }
        switch (type) {
        case EXN_ELEMENT: {
            const char* name = reader->getNodeName();
            // A name that does not fit the name buffer is refused, never cut.
            if (std::strlen(name) >= kNameCapacity) return fail(SAX_ERROR_MALFORMED_START, name);
            std::strcpy(name_, name);
            if (tok.malformed) return fail(SAX_ERROR_MALFORMED_START, name_);
            stack_.push_back(name_);
            bool stop = startElement(reader, tok);
            if (reader->isEmptyElement()) {
                if (cb_.endElement && record(cb_.endElement(user_, name_))) stop = true;
                stack_.pop_back();
            }
            return stop;
        }
        case EXN_ELEMENT_END: {
            const char* name = reader->getNodeName();
            if (std::strlen(name) >= kNameCapacity) return fail(SAX_ERROR_MALFORMED_START, name);
            std::strcpy(name_, name);
            if (!stack_.empty()) {
                if (stack_.back() != name_) return fail(SAX_ERROR_MISMATCHED_END, stack_.back().c_str());
                stack_.pop_back();
            }
            return cb_.endElement && record(cb_.endElement(user_, name_));
        }
        case EXN_TEXT:
            return characters(tok.data, true);
        case EXN_CDATA:
            return characters(tok.data, false);
        default:
            return false;
        }
    }

    bool startElement(irr::io::IrrXMLReader* reader, const Token& tok) {
        if (!cb_.startElement) return false;
        int count = reader->getAttributeCount();
        if (count != static_cast<int>(tok.values.size())) return true;
        SaxAttributeList* list = nullptr;
        bool ok = true;
        if (count > 0) {
            list = static_cast<SaxAttributeList*>(TMEM_Calloc(1, sizeof(SaxAttributeList)));
            ok = list != nullptr;
            if (ok) list->pairs = static_cast<SaxAttribute**>(TMEM_Calloc(count, sizeof(SaxAttribute*)));
            ok = ok && list->pairs != nullptr;
            for (int i = 0; ok && i < count; ++i) {
                SaxAttribute* a = static_cast<SaxAttribute*>(TMEM_Calloc(1, sizeof(SaxAttribute)));
                list->pairs[i] = a;
                list->count = i + 1;
                ok = a && (a->name = heapCopy(reader->getAttributeName(i))) &&
                     (a->value = heapCopy(replaceEntities(text_.c_str(), tok.values[i])));
            }
        }
        bool stop = !ok || record(cb_.startElement(user_, name_, list));
        if (list) {
            for (int i = 0; list->pairs && i < list->count; ++i) {
                if (!list->pairs[i]) continue;
                TMEM_Free(list->pairs[i]->name);
                TMEM_Free(list->pairs[i]->value);
                TMEM_Free(list->pairs[i]);
            }
            TMEM_Free(list->pairs);
            TMEM_Free(list);
        }
        return stop;
    }

    const std::string& text_;
    void* user_;
    SaxCallbacks cb_;
    std::vector<std::string> stack_;
    char name_[kNameCapacity];
    int last_ = 0;
};

// The document as both walks see it: up to its first NUL, without a UTF-8 byte order mark.
int parseText(std::string text, void* user, const SaxCallbacks* callbacks) {
    text.resize(std::strlen(text.c_str()));
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    Scanner probe(text.c_str());
    Token tok;
    do tok = probe.next();
    while (tok.kind != Token::End);
    text.resize(tok.start);
    // Led by a UTF-8 mark, so irrXML never takes the first bytes for a UTF-16 or UTF-32 mark.
    std::string fed = "\xEF\xBB\xBF" + text;
    TextSource source(fed);
    irr::io::IrrXMLReader* reader = irr::io::createIrrXMLReader(&source, false);
    if (!reader) return -1;
    Scanner scanner(text.c_str());
    int result = EventLoop(text, user, callbacks).run(reader, &scanner);
    delete reader;
    return result;
}

}  // namespace

extern "C" int parseString(const char* text, void* user, const SaxCallbacks* callbacks) {
    if (!text) return -1;
    try {
        return parseText(std::string(text), user, callbacks);
    } catch (...) {
        return -1;
    }
}

extern "C" int parseFile(FILE* stream, void* user, const SaxCallbacks* callbacks) {
    if (!stream) return -1;
    if (std::fseek(stream, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(stream);
    if (size < 0 || std::fseek(stream, 0, SEEK_SET) != 0) return -1;
    try {
        std::string text(static_cast<size_t>(size), '\0');
        if (size > 0 && std::fread(&text[0], 1, text.size(), stream) != text.size()) return -1;
        return parseText(std::move(text), user, callbacks);
    } catch (...) {
        return -1;
    }
}
