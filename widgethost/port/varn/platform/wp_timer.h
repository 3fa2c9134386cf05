// The script timer table: 30 one-shot timers named by small ids (1 to 30) over the platform's timers, so that a
// script object keeps its pending step in a plain int, deletes it by id (also from inside its own callback) and
// arms a fresh one for the next wait. Callbacks run on the main thread; creating and starting may also happen on
// a player's notification thread, so taking and releasing slots is serialised.
#pragma once

#include <cstdint>

typedef void (*wptimer_cb)(int id, intptr_t user);

constexpr int kWpTimerSlots = 30;
// What wptimer_create answers when every slot is taken (or the slot record cannot be made).
constexpr int kWpTimerFull = -12;

// The lowest free id, or kWpTimerFull.
int wptimer_create(wptimer_cb callback);
// Arms the id's one-shot platform timer; an id outside 1..30 or of a free slot does nothing.
void wptimer_start(int id, int64_t periodMs, intptr_t user);
// Cancels the id's platform timer and frees its slot; its callback never runs after this.
void wptimer_delete(int id);

// How many slots are taken (for tests and diagnostics).
int wptimer_used(void);
