/*
 * Shows a line on a panel and hides it after kSeconds. Each Show starts a HideLater task with a
 * new number, and a task hides the panel only if its number is still the latest.
 */
#include "ui/toast.hpp"

#include "ui/ui_kit.hpp"

namespace tilepath {

void Toast::RemapReferences(const engine::CloneMap& map) {
  map.Remap(panel);
  map.Remap(line);
}

void Toast::Show(const std::string& text) {
  if (line) line->SetText(text);
  if (panel) panel->SetActive(true);
  StartTask(HideLater(++shown_));
}

std::string Toast::Shown() const {
  if (!panel || !panel->ActiveSelf() || !line) return "";
  return line->GetText();
}

engine::Task Toast::HideLater(int shown) {
  co_await engine::WaitSeconds(kSeconds);
  // Shown at 0 s and again at 1 s, the first task wakes at 2 s with an old number and does
  // nothing; the second hides the panel at 3 s.
  if (shown == shown_ && panel) panel->SetActive(false);
}

Toast& BuildToast(engine::Object& canvas) {
  namespace kit = ui_kit;
  engine::Object& holder = kit::Stretched(canvas, "toast");
  // The Toast sits on the holder, so hiding the panel doesn't deactivate the object that runs the
  // task.
  auto& toast = holder.AddComponent<Toast>();
  engine::Object& panel = kit::Placed(holder, "toast panel", {0.5f, 0.0f}, {760, 130}, {0, 170});
  kit::Fill(panel, kit::kPanel, 50.0f).raycastTarget = false;
  toast.line = &AddStarLine(panel, "toast line", {0.5f, 0.5f}, {720, 100}, {0, 0}, "", 58.0f);
  toast.panel = &panel;
  panel.SetActive(false);
  return toast;
}

}  // namespace tilepath
