// The home screen's list texts in the Korean double-byte code page, each
// shown in the comment above it.
#pragma once

namespace qv_main_texts {

// The path texts the product screen shows, by tab, and for a banner.
// "HOME > 유료BEST", "HOME > 무료BEST", "HOME > 추천순", "HOME > NEW"
inline constexpr const char* kTabPaths[4] = {"HOME > \xC0\xAF\xB7\xE1" "BEST", "HOME > \xB9\xAB\xB7\xE1" "BEST",
                                             "HOME > \xC3\xDF\xC3\xB5\xBC\xF8", "HOME > NEW"};
// "HOME > 배너"
inline constexpr char kBannerPath[] = "HOME > \xB9\xE8\xB3\xCA";
// "%d 위. %s"
inline constexpr char kRowTitle[] = "%d \xC0\xA7. %s";
// "%s점"
inline constexpr char kRowRating[] = "%s\xC1\xA1";
// "%d 원 "
inline constexpr char kRowPrice[] = "%d \xBF\xF8 ";
// "판매 중인 상품이 없습니다."
inline constexpr char kNoProducts[] =
    "\xC6\xC7\xB8\xC5 \xC1\xDF\xC0\xCE \xBB\xF3\xC7\xB0\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
// "공지사항이 없습니다" (the notice line after an empty reply)
inline constexpr char kNoNotices[] = "\xB0\xF8\xC1\xF6\xBB\xE7\xC7\xD7\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";
// "공지사항이 없습니다." (the notice line after a failed request, and the popup)
inline constexpr char kNoNoticesEnd[] =
    "\xB0\xF8\xC1\xF6\xBB\xE7\xC7\xD7\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
inline constexpr char kNoticeLoading[] = "Loading ..";

}  // namespace qv_main_texts
