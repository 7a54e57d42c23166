#include "pctext/video.h"

#include <string_view>

namespace pctext {

VideoChoice video_from_environment(const std::function<const char*(const char*)>& getenv) {
  VideoChoice r;
  const char* set = getenv("NORVANE_VIDEO");
  const std::string_view video = set ? set : "";
  if (video.empty()) {
    const char* no_color = getenv("NO_COLOR");
    r.mono = no_color && *no_color != '\0';
  } else if (video == "mono") {
    r.mono = true;
  } else if (video != "color" && video != "colour") {
    r.error = "NORVANE_VIDEO: \"" + std::string(video) + "\" is not one of color, mono";
  }
  return r;
}

}  // namespace pctext
