// The fed GPS position: reading it into a position record, and writing it.
#include "gps_feed.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>

#include "handset.h"

namespace hsgps {

namespace {

// Current UTC time as 14 digits, the only shape readPosition accepts for "time".
std::string nowUtcText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y%m%d%H%M%S", &tm);
  return b;
}

// Each comma-separated item is "prn:elevation:azimuth:snr"; an item counts when at least its prn
// parses, and its missing fields become 0. Items that do not parse take no slot, and parsing stops
// at GPS_MAX_SATELLITES entries.
DWORD parseSatellites(const std::string& text, GPS_POSITION& p) {
  DWORD n = 0;
  size_t start = 0;
  while (start < text.size() && n < GPS_MAX_SATELLITES) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    unsigned prn = 0, elevation = 0, azimuth = 0, snr = 0;
    if (std::sscanf(text.substr(start, comma - start).c_str(), "%u:%u:%u:%u", &prn, &elevation, &azimuth, &snr) >= 1) {
      p.rgdwSatellitesInViewPRNs[n] = prn;
      p.rgdwSatellitesInViewElevation[n] = elevation;
      p.rgdwSatellitesInViewAzimuth[n] = azimuth;
      p.rgdwSatellitesInViewSignalToNoiseRatio[n] = snr;
      ++n;
    }
    start = comma + 1;
  }
  return n;
}

}  // namespace

std::string positionPath() {
  const char* root = HsRoot();
  // Empty when there is no handset root, which readPosition and writePosition treat as failure.
  return root ? std::string(root) + "/" + kPositionFile : std::string();
}

bool readPosition(GPS_POSITION& p, long long& ageMs) {
  std::string path = positionPath();
  struct stat st;
  // stat both tells whether a position was fed and gives the modification time used for the age.
  if (path.empty() || stat(path.c_str(), &st) != 0) return false;
  std::ifstream in(path);
  std::map<std::string, std::string> v;
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    // The key is everything before the first '=' and the value everything after it; lines without
    // '=' are skipped, and a later repeat of a key wins.
    if (eq != std::string::npos) v[line.substr(0, eq)] = line.substr(eq + 1);
  }
  auto has = [&](const char* k) { return v.count(k) != 0; };
  // A value that does not parse reads as 0, but its field is still marked valid because only the
  // key's presence is checked.
  auto num = [&](const char* k) { return std::strtod(v[k].c_str(), nullptr); };
  auto whole = [&](const char* k) { return static_cast<DWORD>(std::strtoul(v[k].c_str(), nullptr, 10)); };
  DWORD valid = 0;
  // Fields whose keys are absent keep what the caller put in the record and get no valid bit.
  if (has("latitude")) p.dblLatitude = num("latitude"), valid |= GPS_VALID_LATITUDE;
  if (has("longitude")) p.dblLongitude = num("longitude"), valid |= GPS_VALID_LONGITUDE;
  if (has("altitude")) p.flAltitudeWRTSeaLevel = static_cast<float>(num("altitude")), valid |= GPS_VALID_ALTITUDE_WRT_SEA_LEVEL;
  if (has("ellipsoid"))
    p.flAltitudeWRTEllipsoid = static_cast<float>(num("ellipsoid")), valid |= GPS_VALID_ALTITUDE_WRT_ELLIPSOID;
  if (has("speed")) p.flSpeed = static_cast<float>(num("speed")), valid |= GPS_VALID_SPEED;
  if (has("heading")) p.flHeading = static_cast<float>(num("heading")), valid |= GPS_VALID_HEADING;
  if (has("variation")) p.dblMagneticVariation = num("variation"), valid |= GPS_VALID_MAGNETIC_VARIATION;
  // Quality, fix type and selection are copied when present but set no valid bit.
  if (has("quality")) p.FixQuality = static_cast<GPS_FIX_QUALITY>(whole("quality"));
  if (has("fix")) p.FixType = static_cast<GPS_FIX_TYPE>(whole("fix"));
  if (has("selection")) p.SelectionType = static_cast<GPS_FIX_SELECTION>(whole("selection"));
  if (has("pdop"))
    p.flPositionDilutionOfPrecision = static_cast<float>(num("pdop")), valid |= GPS_VALID_POSITION_DILUTION_OF_PRECISION;
  if (has("hdop"))
    p.flHorizontalDilutionOfPrecision = static_cast<float>(num("hdop")),
    valid |= GPS_VALID_HORIZONTAL_DILUTION_OF_PRECISION;
  if (has("vdop"))
    p.flVerticalDilutionOfPrecision = static_cast<float>(num("vdop")), valid |= GPS_VALID_VERTICAL_DILUTION_OF_PRECISION;
  if (has("satellites")) p.dwSatelliteCount = whole("satellites"), valid |= GPS_VALID_SATELLITE_COUNT;
  if (has("view")) {
    p.dwSatellitesInView = parseSatellites(v["view"], p);
    valid |= GPS_VALID_SATELLITES_IN_VIEW | GPS_VALID_SATELLITES_IN_VIEW_PRNS | GPS_VALID_SATELLITES_IN_VIEW_ELEVATION |
             GPS_VALID_SATELLITES_IN_VIEW_AZIMUTH | GPS_VALID_SATELLITES_IN_VIEW_SIGNAL_TO_NOISE_RATIO;
  }
  // A missing "time" reads as an empty value and fails the check below.
  const std::string& t = v["time"];
  // Exactly 14 digits are required, as in YYYYMMDDhhmmss; anything else leaves the time invalid.
  if (t.size() == 14 && t.find_first_not_of("0123456789") == std::string::npos) {
    auto part = [&](size_t at, size_t n) { return static_cast<WORD>(std::strtoul(t.substr(at, n).c_str(), nullptr, 10)); };
    SYSTEMTIME& s = p.stUTCTime;
    s.wYear = part(0, 4), s.wMonth = part(4, 2), s.wDay = part(6, 2);
    s.wHour = part(8, 2), s.wMinute = part(10, 2), s.wSecond = part(12, 2);
    std::tm tm{};
    tm.tm_year = s.wYear - 1900, tm.tm_mon = s.wMonth - 1, tm.tm_mday = s.wDay;
    tm.tm_hour = s.wHour, tm.tm_min = s.wMinute, tm.tm_sec = s.wSecond;
    // The weekday comes from turning the fields into a UTC time_t and back with gmtime_r.
    std::time_t utc = timegm(&tm);
    std::tm back{};
    gmtime_r(&utc, &back);
    s.wDayOfWeek = static_cast<WORD>(back.tm_wday);
    valid |= GPS_VALID_UTC_TIME;
  }
  p.dwValidFields = valid;
  auto fed = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // The age is measured from the file's modification time to now; a modification time in the
  // future makes it negative.
  ageMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - fed).count();
  return true;
}

bool writePosition(const std::vector<std::pair<std::string, std::string>>& values) {
  std::string path = positionPath();
  if (path.empty()) return false;
  // The folder is made first so the first feed can succeed; an existing folder is left as it is.
  mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
  std::string text;
  // Lines are written in the order given, one name=value pair per line.
  for (const auto& kv : values) text += kv.first + "=" + kv.second + "\n";
  return HsReplaceFile(path.c_str(), text.data(), text.size()) == 0;
}

std::vector<std::pair<std::string, std::string>> simpleFix(double latitude, double longitude, double altitude,
                                                           double speed, double heading) {
  // Eight decimal places, enough that latitude and longitude survive the round trip through text.
  auto f = [](double d) {
    char b[64];
    std::snprintf(b, sizeof b, "%.8f", d);
    return std::string(b);
  };
  std::string view;
  // Seven satellites, the i-th written as "3i:10i:45i:30+i", so they run from "3:10:45:31" to
  // "21:70:315:37".
  for (int i = 1; i <= 7; ++i)
    view += (i > 1 ? "," : "") + std::to_string(i * 3) + ":" + std::to_string(10 * i) + ":" + std::to_string(45 * i) +
            ":" + std::to_string(30 + i);
  return {{"latitude", f(latitude)}, {"longitude", f(longitude)}, {"altitude", f(altitude)},
          {"speed", f(speed)},       {"heading", f(heading)},     {"quality", "1"},
          {"fix", "2"},              {"selection", "1"},          {"pdop", "1.8"},
          {"hdop", "1.0"},           {"vdop", "1.5"},             {"satellites", "7"},
          {"view", view},            {"time", nowUtcText()}};
}

}  // namespace hsgps
