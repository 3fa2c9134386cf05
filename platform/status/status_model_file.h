// The handset model and the files of its folder below the platform's "/system/".
#pragma once
#include <string>

namespace varn {

// The handset model: the system's OEM information as narrow text.
std::string deviceModel();

enum class ModelFile { Read, Missing, TooLarge, Failed };

// Reads a whole file of the model's folder ("/system/<model>/<file>"), at most `limit` bytes.
ModelFile readModelFile(const std::string& file, std::string* text, size_t limit = 65536);

}  // namespace varn
