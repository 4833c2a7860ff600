// A headless engine for tests: a scripted 60 frames-per-second clock and
// scripted input, no data folder unless the test gives one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.hpp"
#include "engine/headless/headless_platform.hpp"
#include "engine/log.hpp"

namespace test {

class HeadlessEngine : public ::testing::Test {
 protected:
  explicit HeadlessEngine(engine::EngineConfig config = {}) : engine_(platform_, std::move(config)) {
    engine::SetLogEcho(false);
    engine::ClearLog();
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_.Step();
  }
  engine::Scene& Open(const engine::SceneBuilder& build) { return engine_.OpenScene("test", build); }

  engine::HeadlessPlatform platform_;
  engine::Engine engine_;
};

// A fresh, empty folder under the system's temporary folder, removed at the
// end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace test
