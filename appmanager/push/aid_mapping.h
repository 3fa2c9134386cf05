// The aid mapping tables: which application a pushed service aid is meant for, read from the home's "aidmappingtable" files.
#pragma once
#include <string>
#include <vector>

namespace ambroker {

// One "aid" element of a "service": each text at most 11 characters.
struct AidEntry {
  std::string service;
  std::string source;
  std::string target;
};

// Every entry of the files whose names contain ".xml" in "<home>/aidmappingtable",
// in name order. A file that cannot be parsed, has no root element or
// declares a document type ends the loading; the entries read so far stay.
// An "aid" whose texts do not fit their fields gives no entry.
std::vector<AidEntry> loadAidMappingTables(const std::string& home);

// The entries of one document (its bytes); false when it cannot be parsed,
// has no root element or declares a document type (so no entity is ever
// expanded and nothing is fetched).
bool parseAidMappingTable(const std::string& document, std::vector<AidEntry>& entries);

}  // namespace ambroker
