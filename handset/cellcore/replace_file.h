// Whole files of the handset root that several processes rewrite: replaced at once.
#pragma once
#include <string>

namespace hsfile {

// Writes `text` to a temporary file of this call's own beside `path`, then
// renames it over `path`: readers see the old file or the new one whole, and
// writers at the same time never write into each other's file. Nothing is
// left behind on failure.
bool replaceFile(const std::string& path, const std::string& text);

}  // namespace hsfile
