// The position of the simulated GPS receiver, fed into the handset root as
// ROOT/gps/position (name=value lines, written by `handsetctl gps feed`, or by
// a person or test directly):
//   latitude, longitude (degrees), altitude (metres above sea level),
//   ellipsoid (metres above the ellipsoid), speed (knots), heading, variation
//   (degrees), quality (0 unknown, 1 GPS, 2 DGPS), fix (0 unknown, 1 2D, 2 3D),
//   selection (0 unknown, 1 auto, 2 manual), pdop, hdop, vdop, satellites
//   (number used), view (satellites in view: "prn:elevation:azimuth:snr" items
//   separated by commas), time (UTC, YYYYMMDDhhmmss).
// A missing name leaves its field invalid. The file's age is the position's age.
#pragma once
#include <string>
#include <vector>

#include "gpsapi.h"

namespace hsgps {

constexpr const char* kPositionFile = "gps/position";

// The host path of the position file ("" without a handset).
std::string positionPath();
// Reads the fed position into the record; false when none was fed. `ageMs`
// is how long ago it was fed.
bool readPosition(GPS_POSITION& position, long long& ageMs);
// Feeds a position: the given name=value lines replace the file at once.
bool writePosition(const std::vector<std::pair<std::string, std::string>>& values);
// The values a plain feed of latitude and longitude (and optionally altitude,
// speed, heading) gives: a 3D fix of seven satellites at the current time.
std::vector<std::pair<std::string, std::string>> simpleFix(double latitude, double longitude, double altitude,
                                                           double speed, double heading);

}  // namespace hsgps
