// A stand-in for the device service port's history stores and USIM device, linked into a test program in place
// of this system's (which serves no history store and finds no USIM device): history stores filled by the test,
// and a USIM device that opens with handle 0, reads a fixed text and keeps what is written.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "wp_store.h"

namespace port_double {

// The records of each history store by store name; an entry's id is its position as decimal text.
extern std::map<std::string, std::vector<history_record_t>> histories;
// The bytes written to the USIM device, and how many opens are still open.
extern std::string usimWritten;
extern int usimOpen;
// What a USIM read gives, as many bytes of it as were asked for.
constexpr char kUsimText[] = "USIM-DATA-0123456789ABCDEF";

history_record_t record(bool sent, const std::string& number, int recvKind, const std::string& date,
                        int talkingTime);

}  // namespace port_double
