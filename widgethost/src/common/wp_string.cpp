// Widget port run-time: string helpers, ASCII character classes (no locale) and UTF-8 to narrow text.
#include <cmath>

#include "wp_platform.h"
#include "wp_runtime.h"

// Compares as unsigned bytes, so a byte argument of -1 finds 0xFF; gives a pointer into block, or
// null after n bytes.
const void* wp_memchr(const void* block, int byte, size_t n) {
    const auto* p = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < n; i++) {
        if (p[i] == static_cast<unsigned char>(byte)) return p + i;
    }
    return nullptr;
}

char* wp_strcat(char* d, const char* s) { return std::strcat(d, s); }

// A null a sorts first, even against a null b; a null b sorts last. Letters fold through the
// ASCII-only wp_tolower, so "ABC" against "abd" with n 3 gives 'c' - 'd' = -1.
int wp_strnicmp(const char* a, const char* b, size_t n) {
    if (!a) return -1;
    if (!b) return 1;
    // Equal as soon as either text ends: a prefix compares equal both ways.
    for (size_t i = 0; i < n && a[i] && b[i]; i++) {
        int ca = wp_tolower(static_cast<unsigned char>(a[i]));
        int cb = wp_tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    return 0;
}

// SIZE_MAX as the limit lets the comparison run until one text ends.
int wp_stricmp(const char* a, const char* b) { return wp_strnicmp(a, b, SIZE_MAX); }

// Skips only spaces and tabs, takes one sign and stops at the first non-digit, so " -42x" gives
// -42; the sum is kept unsigned, so a too-long number wraps instead of overflowing a signed type.
int64_t wp_atoll(const char* s) {
    if (!s) return 0;
    while (*s == ' ' || *s == '\t') s++;
    bool negative = *s == '-';
    if (*s == '+' || *s == '-') s++;
    uint64_t value = 0;
    for (; wp_isdigit(static_cast<unsigned char>(*s)); s++) value = value * 10 + uint64_t(*s - '0');
    return negative ? int64_t(0 - value) : int64_t(value);
}

// Negates in unsigned arithmetic so INT_MIN does not overflow signed arithmetic.
int wp_abs(int x) { return x < 0 ? int(0u - unsigned(x)) : x; }

// Finite values get their IEEE sign bit, bit 63, cleared, which also turns -0.0 into +0.0;
// infinities and NaN go to std::fabs.
double wp_fabs(double x) {
    if (!std::isfinite(x)) return std::fabs(x);
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= ~(uint64_t(1) << 63);
    std::memcpy(&x, &bits, sizeof bits);
    return x;
}

// ASCII only and locale-free: bytes from 128 up belong to no class and the case maps leave them
// unchanged.
int wp_isdigit(int c) { return c >= '0' && c <= '9'; }
// 9 to 13 are tab, line feed, vertical tab, form feed and carriage return; 32 is space.
int wp_isspace(int c) { return (c >= 9 && c <= 13) || c == 32; }
int wp_isalpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int wp_isalnum(int c) { return wp_isalpha(c) || wp_isdigit(c); }
int wp_isxdigit(int c) { return wp_isdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int wp_isprint(int c) { return c >= 32 && c <= 126; }
// ASCII cases differ by 32: 'A' (65) becomes 'a' (97).
int wp_tolower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
int wp_toupper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Length 0 counts as valid; a NUL byte is refused even inside length.
bool wp_is_utf8(const char* text, size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        unsigned lead = p[i];
        if (lead == 0) return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The lead byte fixes the length and the range of the second byte, which rules out
        // overlong forms, surrogates and values past U+10FFFF.
        size_t n = 0;
        unsigned low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            n = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // C0, C1 and F5 to FF never start a sequence, and a stray continuation byte 80 to BF
            // ends up here too.
            return false;
        }
        // The length test comes before any read, so a sequence cut off at the end is refused
        // without reading past it; ED A0 80, a surrogate, fails because ED caps its second byte at
        // 9F.
        if (length - i < n || p[i + 1] < low || p[i + 1] > high) return false;
        for (size_t k = 2; k < n; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Checking first makes ill-formed input give -1 before the platform's conversion; a null or too
// small out is left to that call, which gives -2.
int wp_utf8_to_narrow(const char* text, size_t length, char* out, size_t size) {
    if (!text || !wp_is_utf8(text, length)) return -1;
    return wpplat_utf8_to_narrow(text, length, out, size);
}
