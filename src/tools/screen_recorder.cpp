/*
 * Saves an enlarged screenshot when Space is pressed. Update picks the largest allowed multiplier,
 * makes the target folder and logs any reduction before it asks the engine for the capture.
 */
#include "tools/screen_recorder.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"

namespace tilepath {

int ScreenRecorder::CappedMultiplier(engine::IVec2 screen, int wanted) {
  const int longest = std::max(screen.x, screen.y);
  // Keeps a screen without a size from causing a division by zero below.
  if (longest <= 0) return 1;
  // At 1920 x 1080, 8192 / 1920 gives 4, so 50 becomes 4. A side over 8192 gives 0, raised to 1.
  // The inner max keeps the upper bound from falling below 1, as clamp requires.
  return std::clamp(std::min(wanted, kMaxSide / longest), 1, std::max(1, wanted));
}

std::string ScreenRecorder::CapturePath() const {
  if (!filePath.empty()) return filePath;
  const std::string& folder = engine::Engine::Current().DataFolder();
  return folder.empty() ? std::string(kFileName) : engine::JoinPath(folder, kFileName);
}

void ScreenRecorder::Update() {
  engine::Engine& engine = engine::Engine::Current();
  if (!engine.GetInput().GetKeyDown(engine::Key::Space)) return;
  const engine::IVec2 screen = engine.ScreenSize();
  const int multiplier = CappedMultiplier(screen, kMultiplier);
  const std::string path = CapturePath();
  // Empty for a bare file name, in which case no folder is made.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  std::string error;
  if (!folder.empty() && !engine::MakeFolders(folder, error)) {
    engine::Log("Screen recorder: no capture, the folder " + folder + " is unusable: " + error);
    return;
  }
  if (multiplier < kMultiplier) {
    engine::Log("Screen recorder: " + path + " at " + std::to_string(multiplier) + "x instead of " +
                std::to_string(kMultiplier) + "x (" + std::to_string(screen.x * multiplier) + " x " +
                std::to_string(screen.y * multiplier) + " px; a capture may be at most " +
                std::to_string(kMaxSide) + " px on a side)");
  }
  engine.CaptureScreenshot(path, multiplier);
}

}  // namespace tilepath
