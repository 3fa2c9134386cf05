// The update screen's own texts in the Korean double-byte code page, each shown in the comment above it; the
// download popups share the product screen's texts.
#pragma once

namespace qv_update_texts {

// "요청하신 상품 정보가 없습니다."
inline constexpr char kNoProductSeller[] =
    "\xBF\xE4\xC3\xBB\xC7\xCF\xBD\xC5 \xBB\xF3\xC7\xB0 \xC1\xA4\xBA\xB8\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

}  // namespace qv_update_texts
