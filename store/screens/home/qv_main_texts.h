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
// "공지사항이 없습니다" (the notice line after an empty reply)
inline constexpr char kNoNotices[] = "\xB0\xF8\xC1\xF6\xBB\xE7\xC7\xD7\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9";
// "공지사항이 없습니다." (the notice line after a failed request, and the popup)
inline constexpr char kNoNoticesEnd[] =
    "\xB0\xF8\xC1\xF6\xBB\xE7\xC7\xD7\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
inline constexpr char kNoticeLoading[] = "Loading ..";

}  // namespace qv_main_texts
