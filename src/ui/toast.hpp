// A short line over a screen that goes by itself: "★ 107 to open" after a tap
// on a locked level. Showing it again starts its time again.
#pragma once

#include <string>

#include "engine/object.hpp"
#include "engine/task.hpp"
#include "ui/star_line.hpp"

namespace tilepath {

class Toast : public engine::ComponentOf<Toast> {
 public:
  static constexpr double kSeconds = 2.0;

  engine::Ref<engine::Object> panel;  // hidden while there is nothing to say
  engine::Ref<StarLine> line;

  void Show(const std::string& text);
  // The line on screen, "" while hidden.
  std::string Shown() const;

  void RemapReferences(const engine::CloneMap& map) override;

 private:
  engine::Task HideLater(int shown);
  int shown_ = 0;
};

// A toast at the foot of `canvas`, over what lies below it.
Toast& BuildToast(engine::Object& canvas);

}  // namespace tilepath
