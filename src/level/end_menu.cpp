/*
 * Runs the end-of-level panel: it shows the score and signs, publishes button presses and counts
 * newly earned points into the score. SetUp stores the start score and both point figures;
 * AddPoints must come after it and starts CountPoints, which launches a FlySign for each new point
 * that has a sign. The flights are tasks of their own that share `score` and raise it by one on
 * arrival, so Score() is final only after the last has landed.
 */
#include "level/end_menu.hpp"

#include <string>

#include "engine/engine.hpp"
#include "sound/sound_request.hpp"

namespace tilepath {

namespace {}  // namespace

// Covers every reference the class holds, list entries included; a new Ref member needs its line
// here too.
void EndMenu::RemapReferences(const engine::CloneMap& map) {
  map.Remap(restartBtn);
  map.Remap(menuBtn);
  map.Remap(nextBtn);
  map.Remap(scoreImg);
  map.Remap(scoreTxt);
  for (auto& sign : signs) map.Remap(sign);
  for (auto& tag : bestTags) map.Remap(tag);
  map.Remap(reasonTxt);
  map.Remap(limitsTxt);
}

void EndMenu::SetReason(const std::string& text) {
  reason = text;
  // Only the first ": " splits: "Solved in 4 moves: ★★★ needs 2" gives "Solved in 4 moves:" and
  // "★★★ needs 2". Without one, the whole text goes in the first line and the second is emptied.
  const std::size_t colon = text.find(": ");
  const std::string first = colon == std::string::npos ? text : text.substr(0, colon + 1);
  const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 2);
  if (reasonTxt) reasonTxt->SetText(first);
  if (limitsTxt) limitsTxt->SetText(rest);
}

void EndMenu::OnEnable() {
  if (restartBtn) restartBtn->OnClick().AddListener([this] { ButtonSubject.Publish(ButtonType::Restart); });
  if (menuBtn) menuBtn->OnClick().AddListener([this] { ButtonSubject.Publish(ButtonType::Menu); });
  if (nextBtn) nextBtn->OnClick().AddListener([this] { ButtonSubject.Publish(ButtonType::NextLvl); });
}

// Undoes OnEnable, so that enabling the menu again does not publish each press twice. Listeners
// added to these buttons elsewhere are removed as well.
void EndMenu::OnDisable() {
  for (auto* button : {restartBtn.Get(), menuBtn.Get(), nextBtn.Get()}) {
    if (button) button->OnClick().RemoveAllListeners();
  }
}

void EndMenu::ShowScore() {
  if (scoreTxt) scoreTxt->text = std::to_string(score);
}

void EndMenu::SetUp(std::int32_t gained, std::int32_t startScore, bool nextLevelAvailable,
                    std::int32_t before) {
  score = startScore;
  ShowScore();
  pointsGained = gained;
  pointsGainedBefore = before;
  // The second colour loop must follow the first: with `before` 3 and `gained` 1, all three signs
  // are coloured and the last two then cleared. With `before` 1 and `gained` 2, neither loop
  // touches the second sign, which keeps the colour it has.
  for (std::int32_t i = 0; i < before && i < static_cast<std::int32_t>(signs.size()); ++i) {
    if (signs[static_cast<std::size_t>(i)]) signs[static_cast<std::size_t>(i)]->colour = kEarnedBefore;
  }
  for (std::int32_t i = gained < 0 ? 0 : gained; i < 3 && i < static_cast<std::int32_t>(signs.size()); ++i) {
    if (signs[static_cast<std::size_t>(i)]) signs[static_cast<std::size_t>(i)]->colour = kNotEarned;
  }
  for (std::size_t i = 0; i < bestTags.size(); ++i) {
    const auto at = static_cast<std::int32_t>(i);
    // Without the second test a tag would stand under a sign cleared above: with `before` 3 and
    // `gained` 1 only the first tag shows.
    if (bestTags[i]) bestTags[i]->GetObject().SetActive(at < before && at < gained);
  }
  if (nextBtn) nextBtn->interactable = nextLevelAvailable;
  RequestSound(SoundType::Success);
}

void EndMenu::AddPoints() { StartTask(CountPoints()); }

engine::Task EndMenu::CountPoints() {
  // With 1 point before and 3 now, the second and third signs fly; without an improvement the loop
  // does not run and the score stays.
  for (std::int32_t i = pointsGainedBefore; i < pointsGained; ++i) {
    if (i >= 0 && i < static_cast<std::int32_t>(signs.size()) && signs[static_cast<std::size_t>(i)]) {
      engine::Object& sign = signs[static_cast<std::size_t>(i)]->GetObject();
      engine::Object* parent = sign.Parent();
      engine::Object& copy = parent ? engine::Object::Instantiate(sign, *parent)
                                    : engine::Object::Instantiate(sign, sign.GetScene(), nullptr);
      if (auto* rect = copy.GetComponent<engine::RectTransform>()) StartTask(FlySign(rect));
    }
    // The flights are started, not awaited, so they leave 0.3 s apart and can overlap.
    co_await engine::WaitSeconds(0.3);
  }
}

engine::Task EndMenu::FlySign(engine::Ref<engine::RectTransform> copy) {
  RequestSound(SoundType::Slide);
  if (!copy || !scoreImg) co_return;
  const float initialDistance = glm::distance(copy->Position(), scoreImg->Position());
  // Both references are tested again after each frame's wait, and the target is read afresh in
  // case it moves.
  while (copy && scoreImg) {
    const engine::Vec3 target = scoreImg->Position();
    if (glm::distance(copy->Position(), target) <= 0.01f) {
      RequestSound(SoundType::Ding);
      ++score;
      ShowScore();
      co_return;
    }
    // At speed 1 on a screen 1080 pixels high, a frame of 1/60 s moves the copy 18 pixels.
    const float step =
        signMoveSpeed * static_cast<float>(engine::Screen::Height()) * engine::Time::DeltaTime();
    const engine::Vec2 moved =
        engine::MoveTowards(engine::Vec2(copy->Position()), engine::Vec2(target), step);
    copy->SetPosition(engine::Vec3(moved, 0.0f));
    // The scale is the share of the way still left: 0.5 at half the distance, 0 at the target.
    const float k = initialDistance > 0.0f ? glm::distance(copy->Position(), target) / initialDistance : 0.0f;
    copy->GetObject().SetLocalScale(engine::Vec3(k));
    co_await engine::NextFrame();
  }
}

}  // namespace tilepath
