// Test stand-in for the platform's display query: a display depth the tests set.
#pragma once

// Depth TGRP_GetDisplayInfo reports; 0 makes the query fail.
void setTestDisplayDepth(int depth);
