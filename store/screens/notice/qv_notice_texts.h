// The notice screens' texts in the Korean double-byte code page, each shown in
// the comment above it.
#pragma once

namespace qv_notice_texts {

// "데이터가 없습니다." (the notice list without a list)
inline constexpr char kNoData[] = "\xB5\xA5\xC0\xCC\xC5\xCD\xB0\xA1 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
// "공지사항이 없습니다." (the notice detail without a notice)
inline constexpr char kNoNotice[] = "\xB0\xF8\xC1\xF6\xBB\xE7\xC7\xD7\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

}  // namespace qv_notice_texts
