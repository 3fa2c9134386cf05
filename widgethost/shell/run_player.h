// The widget host's main routine: one host at a time, the main window "TESSPlayer", the message loop.
#pragma once

// 1 when the main window cannot be made, else 0 when the loop has ended; 0 at once when another host holds the
// single-instance mutex (its message shown, nothing started).
int runPlayer(int argc, char** argv);
