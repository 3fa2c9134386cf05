// A 480 x 800 platform window painted blue in a fresh handset root, with
// the face the screens draw with, comparisons of its back buffer with a
// composite and a loop runner for the 100 ms timers.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "dlui_util.h"
#include "popup_composite.h"
#include "timer_bind.h"
#include "varn_graphics.h"
#include "window_fixture.h"

namespace dlui_test {

struct Box {
  int left = kW, top = kH, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

class DluiTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ASSERT_TRUE(varn::createTimerWindow());
    TGC_SetForeGroundColor(gc, kBlue);
    TGRP_FillRect(TWIN_GetFrameBuffer(window), 0, 0, kW, kH, gc);
    // A face of the handset's list with ordinary metrics; the choice of the
    // face is the font-list table's matter.
    std::strcpy(face, "NanumGothic");
  }
  void TearDown() override {
    varn::stopAllTimers();
    DrawingTest::TearDown();
  }
  uint16_t pixel(int x, int y) {
    TFB* fb = TWIN_GetFrameBuffer(window);
    return pixelOf(static_cast<uint8_t*>(TFB_GetData(fb)), TFB_GetBPL(fb), x, y);
  }
  static uint16_t pixelOf(const uint8_t* data, int bpl, int x, int y) {
    return reinterpret_cast<const uint16_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(bpl))[x];
  }
  // Where the window differs from the expected picture, inside a band of
  // rows (and columns).
  Box differences(const std::vector<uint16_t>& expected, int top, int bottom, int left = 0, int right = kW - 1) {
    Box b;
    TFB* fb = TWIN_GetFrameBuffer(window);
    const auto* data = static_cast<const uint8_t*>(TFB_GetData(fb));
    int bpl = TFB_GetBPL(fb);
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (!near565(pixelOf(data, bpl, x, y), expected[static_cast<size_t>(y) * kW + x])) {
          b.left = std::min(b.left, x);
          b.right = std::max(b.right, x);
          b.top = std::min(b.top, y);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
  // Runs the loop until the condition holds or the time is up.
  bool pumpUntil(const std::function<bool()>& done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  // The window's back buffer as RGB565 values.
  std::vector<uint16_t> snapshot() {
    TFB* fb = TWIN_GetFrameBuffer(window);
    std::vector<uint16_t> out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out.push_back(pixelOf(static_cast<uint8_t*>(TFB_GetData(fb)), TFB_GetBPL(fb), x, y));
    return out;
  }

  char face[DLUI_FACE_SIZE] = {};
};

}  // namespace dlui_test
