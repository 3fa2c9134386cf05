// The widget host's application object for in-process tests: it counts the program's end instead of ending the
// test.
#pragma once
#include "player_application.h"

class TestPlayer : public TPlayerApplication {
 public:
  TestPlayer(int argc, char** argv) : TPlayerApplication(argc, argv) {}
  void terminate() override { ++terminated; }
  int terminated = 0;
};
