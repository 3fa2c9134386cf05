// Subscriber number and user identity asked of the radio interface layer ("ril.dll") on the models that keep them.
#pragma once

namespace varn {

enum class RadioQuery { Number, Identity };

// Asks the radio and waits a bounded time for its answer: 1 with the text in
// the buffer, -18 when it and its zero do not fit, -1 without an answer.
int radioQuery(RadioQuery which, char* buffer, int size);

}  // namespace varn
