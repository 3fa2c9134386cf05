// The input method's modes and its one-character composer.
#include <gtest/gtest.h>

#include <string>

#include "ime_bind.h"
#include "varn_ime.h"

namespace {

// One key handed to the composer, the value TIM_HandleInput should return for it, and the text
// expected in each output buffer afterwards.
struct Step {
  int key;
  int result;
  const char* confirmed;  // null: the confirmed buffer is not written
  const char* composing;  // null: the composing buffer is not written
};

// Resets the composer once, then feeds the steps in order; each step refills both buffers with "-"
// and the lengths with -1, so an untouched buffer still reads "-" and matches a null expectation.
void run(const std::vector<Step>& steps) {
  varn::imeReset();
  for (size_t i = 0; i < steps.size(); ++i) {
    char confirmed[10] = "-", composing[10] = "-";
    int confirmedLength = -1, composingLength = -1;
    const Step& s = steps[i];
    EXPECT_EQ(TIM_HandleInput(0, s.key, 1025, confirmed, &confirmedLength, composing, &composingLength), s.result)
        << "step " << i;
    EXPECT_EQ(std::string(confirmed), s.confirmed ? s.confirmed : "-") << "step " << i;
    EXPECT_EQ(std::string(composing), s.composing ? s.composing : "-") << "step " << i;
    if (s.confirmed) {
      EXPECT_EQ(confirmedLength, static_cast<int>(std::string(s.confirmed).size()));
    }
  }
}

// Traced: 'a' composes "a"; 'b' confirms "a" and composes "b"; '#' and '*' return -1 and write
// nothing; the first flush confirms "b", the second confirms "".
TEST(InputMethod, EachKeyConfirmsTheOneBefore) {
  run({{'a', 1, nullptr, "a"},
       {'b', 1, "a", "b"},
       {'#', -1, nullptr, nullptr},
       {'*', -1, nullptr, nullptr},
       {TIM_KEY_FLUSH, 1, "b", nullptr},
       {TIM_KEY_FLUSH, 1, "", nullptr}});
}

// With nothing composing a backspace returns -1; after 'x' it returns 1, drops the character and
// writes neither buffer.
TEST(InputMethod, BackspaceTakesTheComposingCharacterFirst) {
  run({{8, -1, nullptr, nullptr},
       {'x', 1, nullptr, "x"},
       {8, 1, nullptr, nullptr},
       {8, -1, nullptr, nullptr},
       {'@', 1, nullptr, "@"},
       {'\n', 1, "@", "\n"},
       {' ', 1, "\n", " "},
       {'9', 1, " ", "9"}});
}

TEST(InputMethod, ModesAreAnnouncedAndDoNotChangeTheComposer) {
  varn::imeReset();
  EXPECT_EQ(TIM_GetSupportModeCount(), 3);
  EXPECT_STREQ(TIM_GetSupportedModes()[0], "NUM");
  EXPECT_STREQ(TIM_GetSupportedModes()[1], "EN/S");
  EXPECT_STREQ(TIM_GetSupportedModes()[2], "EN/L");
  for (int mode : {0, 1, 2}) {
    EXPECT_EQ(TIM_SetCurrentMode(0, mode), 1);
    EXPECT_EQ(TIM_GetCurrentMode(0), mode);
    run({{'q', 1, nullptr, "q"}, {'Z', 1, "q", "Z"}, {'%', -1, nullptr, nullptr}});
    varn::imeSetMode(mode);
  }
  // Modes outside 0 to 2 are refused with -1 and leave mode 2 current.
  EXPECT_EQ(TIM_SetCurrentMode(0, 3), -1);
  EXPECT_EQ(TIM_SetCurrentMode(0, -1), -1);
  EXPECT_EQ(TIM_GetCurrentMode(0), 2);
}

}  // namespace
