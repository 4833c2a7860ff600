#include "sound/sound_clips.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using tilepath::SoundType;

TEST(SoundClipsTest, EveryTypeHasAShortCleanClipOfItsOwn) {
  std::set<std::string> names;
  for (int i = 0; i < 8; ++i) {
    const auto type = static_cast<SoundType>(i);
    const engine::AudioClip clip = tilepath::MakeSoundClip(type);
    const auto& s = clip.Samples();
    SCOPED_TRACE(clip.Name());
    names.insert(clip.Name());
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(clip.SampleRate(), tilepath::kSoundClipRate);
    EXPECT_GE(clip.Seconds(), 0.02);
    EXPECT_LE(clip.Seconds(), 1.5);
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 16000) << "loud enough to hear";
    EXPECT_LT(peak, 32000) << "not clipped";
    EXPECT_LT(std::abs(static_cast<int>(s.front())), 300) << "starts without a click";
    EXPECT_LT(std::abs(static_cast<int>(s.back())), 300) << "ends without a click";
    EXPECT_EQ(tilepath::MakeSoundClip(type).Samples(), s) << "the same every time";
    EXPECT_EQ(tilepath::SoundClip(type), tilepath::SoundClip(type)) << "made once and shared";
    EXPECT_EQ(tilepath::SoundClip(type)->Samples(), s) << "the shared clip, once made, is the same";
  }
  EXPECT_EQ(names.size(), 8u);
}

TEST(SoundClipsTest, AValueOutsideTheTypesHasNoClip) {
  EXPECT_TRUE(tilepath::MakeSoundClip(static_cast<SoundType>(8)).Samples().empty());
  EXPECT_EQ(tilepath::SoundClip(static_cast<SoundType>(-1)), nullptr);
}

}  // namespace
