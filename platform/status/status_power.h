// Backlight, power states, battery and the keep-awake policy through the handset's power manager.
#pragma once
#include <cstdint>

namespace varn {

// Each gives 1, or -1 when the power manager refuses; reads store their value first.
int backlightDimmed(int32_t* value);
int dimBacklight(int32_t dim, int32_t force);
// -1 keeps the backlight on; any other value lets it dim again.
int backlightPolicy(int32_t value);
enum class PowerFlag { Off, Sleeping, Awake };
int powerStateIs(PowerFlag which, int32_t* value);
int setPowerState(PowerFlag which, int32_t value);
int batteryLevel(int32_t* value);
// The keep-awake policy: 1 keeps the handset awake with a timer of the
// mapped period; any other value lets it sleep again.
int phoneSleepPolicy(int32_t* value);
int setPhoneSleepPolicy(int32_t value);

}  // namespace varn
