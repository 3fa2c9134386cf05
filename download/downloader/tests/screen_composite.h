// The progress screen as layers of its PNG files at their places, for the
// ImageMagick composite.
#pragma once
#include <string>
#include <vector>

#include "popup_composite.h"

namespace dlui_test {

// prefix: "scr" (the downloader's digits, sign and state texts) or "sr" (the
// upgrader's), with their widths; bg: the background picture.
inline std::vector<Layer> screenLayers(const std::string& prefix, const std::string& bg, int p) {
  bool upgrader = prefix == "sr";
  int stateWidth = upgrader ? 218 : 193;
  std::vector<Layer> layers{{bg, 0, 0}};
  if (p > 0) {
    layers.push_back({"scr_main_text", 98, 156});
    layers.push_back({prefix + "_percent", 356, 152});
    int h = p / 100, t = p / 10 % 10, o = p % 10;
    if (h) layers.push_back({prefix + "_num1", 275, 152});
    if (h || t) layers.push_back({prefix + "_num" + std::to_string(t), 302, 152});
    layers.push_back({prefix + "_num" + std::to_string(o), 329, 152});
  }
  layers.push_back({prefix + (p ? "_download" : "_ready"), (kW - stateWidth) / 2, 273});
  layers.push_back({"scr_arrow" + std::to_string(p / 5), (kW - 126) / 2, 388});
  layers.push_back({"scr_btn_nor", 64, 638});
  return layers;
}

}  // namespace dlui_test
