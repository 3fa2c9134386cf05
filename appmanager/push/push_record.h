// Push records: what a raw SMS push becomes before it is routed, and the checks on records that arrive ready-made.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "aid_mapping.h"

namespace ambroker {

// The originator host of the operator's SMS centre, as every record names its producer.
extern const char* const kSmsCentreHost;

// Builds the record of a raw push of `length` bytes (4 PID characters, then
// the body); false for a push shorter than 4 bytes or too long for a delivery.
bool buildPushRecord(const uint8_t* raw, int length, const std::vector<AidEntry>& mapping, std::vector<uint8_t>& record);

// The aid of a body on the channel "PID_425c": the (at most) ten characters after
// the third vertical tab, lower-cased; empty with fewer than three tabs.
std::string pushAid(const uint8_t* body, size_t length);

// Accepts a record of `length` bytes as a peer injected it: at least the
// fixed fields and the body's NUL, at most what a delivery carries. The
// record's texts are made to end inside their fields and the body at its end.
bool acceptPushRecord(const uint8_t* data, int32_t length, std::vector<uint8_t>& record);

}  // namespace ambroker
