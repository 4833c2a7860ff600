// The panel that opens when a level is finished: the total score and three
// point signs (earned before, with a "best" tag; not earned, as an empty
// outline; newly earned, gold), and why (the moves against the limits). Each newly earned sign flies to the
// score, shrinking, and the counter goes up by one as it arrives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/stream.hpp"
#include "engine/task.hpp"
#include "engine/ui.hpp"
#include "ui/button_type.hpp"
#include "ui/star_line.hpp"
#include "ui/ui_kit.hpp"

namespace tilepath {

class EndMenu : public engine::ComponentOf<EndMenu> {
 public:
  // A flying sign covers signMoveSpeed x the screen height in pixels per second.
  float signMoveSpeed = 1.0f;
  engine::Ref<engine::Button> restartBtn;
  engine::Ref<engine::Button> menuBtn;
  engine::Ref<engine::Button> nextBtn;
  engine::Ref<engine::RectTransform> scoreImg;
  engine::Ref<engine::Text> scoreTxt;
  std::vector<engine::Ref<engine::Image>> signs;
  // Under each sign: "best", shown while the sign is one earned before (on
  // an earlier play); entries may be none.
  std::vector<engine::Ref<engine::Text>> bestTags;
  // Why these stars, in two lines: "Solved in 4 moves:" over "★★★ needs 2,
  // ★★ needs 3"; either may be none.
  engine::Ref<StarLine> reasonTxt;
  engine::Ref<StarLine> limitsTxt;

  engine::Stream<ButtonType> ButtonStream() const { return ButtonSubject.AsStream(); }

  void SetUp(std::int32_t pointsGained, std::int32_t score, bool nextLevelAvailable,
             std::int32_t pointsGainedBefore);
  // Starts counting the newly earned points in (the panel's opening animation
  // calls it).
  void AddPoints();

  std::int32_t Score() const { return score; }
  // Shows `reason`, its first line up to ": ", the rest under it.
  void SetReason(const std::string& reason);
  const std::string& Reason() const { return reason; }

  // The signs in the game's one star style: a star earned on an earlier play
  // is gold like a new one (its "best" tag tells it apart), a star not
  // earned is clear, leaving the outline under it.
  static constexpr engine::Vec4 kEarnedBefore = ui_kit::kStarEarned;
  static constexpr engine::Vec4 kNotEarned{1.0f, 1.0f, 1.0f, 0.0f};

  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task CountPoints();
  engine::Task FlySign(engine::Ref<engine::RectTransform> copy);
  void ShowScore();

  engine::Subject<ButtonType> ButtonSubject;
  std::int32_t pointsGained = 0;
  std::int32_t pointsGainedBefore = 0;
  std::int32_t score = 0;
  std::string reason;
};

}  // namespace tilepath
