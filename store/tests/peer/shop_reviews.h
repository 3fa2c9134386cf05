// Products of the store server's catalogue with their reviews, for the review list's tests: `count` reviews, the
// n-th written by "userNN" on "2009.12.NN" and reading "재미있어요 N".
#pragma once
#include <cstdio>
#include <string>

namespace store_test {

// Titles as JSON texts: "퍼즐 랜드", "바둑 마스터".
inline constexpr char kPuzzleJson[] = "\\ud37c\\uc998 \\ub79c\\ub4dc";
inline constexpr char kBadukJson[] = "\\ubc14\\ub451 \\ub9c8\\uc2a4\\ud130";

// The product as a member of the catalogue's "products" list (JSON).
inline std::string productWithReviews(const std::string& id, const char* titleJson, int count) {
  std::string reviews;
  for (int i = 1; i <= count; ++i) {
    char one[160];
    std::snprintf(one, sizeof one, "%s{\"writer\": \"user%02d\", \"date\": \"2009.12.%02d\", \"text\": "
                  "\"\\uc7ac\\ubbf8\\uc788\\uc5b4\\uc694 %d\"}", i > 1 ? ", " : "", i, i, i);
    reviews += one;
  }
  return "{\"id\": \"" + id + "\", \"title\": \"" + titleJson + "\", \"reviews\": [" + reviews + "]}";
}

}  // namespace store_test
