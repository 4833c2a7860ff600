/*
 * Builds the sound effects and slide clips and tests their raw samples: length, peak, quiet ends
 * and equality with a second build. The Make functions return a clip by value, whose samples are
 * compared, while SoundClip and SlideClips hand out shared ones, which must compare equal from
 * call to call. Sets of names and samples catch duplicates, and values outside the type range must
 * give an empty clip or a null pointer.
 */
#include "sound/sound_clips.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using tilepath::SoundType;

TEST(SoundClipsTest, EveryTypeHasAShortCleanClipOfItsOwn) {
  std::set<std::string> names;
  for (int i = 0; i < 9; ++i) {
    const auto type = static_cast<SoundType>(i);
    const engine::AudioClip clip = tilepath::MakeSoundClip(type);
    const auto& s = clip.Samples();
    SCOPED_TRACE(clip.Name());
    names.insert(clip.Name());
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(clip.SampleRate(), tilepath::kSoundClipRate);
    EXPECT_GE(clip.Seconds(), 0.02);
    EXPECT_LE(clip.Seconds(), 2.0);
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 16000) << "loud enough to hear";
    EXPECT_LT(peak, 32000) << "not clipped";
    // Under one percent of the 16-bit full scale, so playback begins and stops close to silence.
    EXPECT_LT(std::abs(static_cast<int>(s.front())), 300) << "starts without a click";
    EXPECT_LT(std::abs(static_cast<int>(s.back())), 300) << "ends without a click";
    EXPECT_EQ(tilepath::MakeSoundClip(type).Samples(), s) << "the same every time";
    // Compares pointers, so two equal clips built separately would fail here, though they would
    // pass the sample check before it.
    EXPECT_EQ(tilepath::SoundClip(type), tilepath::SoundClip(type)) << "made once and shared";
    EXPECT_EQ(tilepath::SoundClip(type)->Samples(), s) << "the shared clip, once made, is the same";
  }
  EXPECT_EQ(names.size(), 9u);
}

// Every world's board has its own slides, in variants that differ, each as
// clean as the other clips.
TEST(SoundClipsTest, EachWorldsSlidesAreCleanAndNoTwoAlike) {
  // Declared outside both loops, so a slide is compared with those of earlier worlds as well as
  // with its own world's other variants.
  std::set<std::vector<std::int16_t>> seen;
  for (int world = 0; world < tilepath::kSlideWorlds; ++world) {
    for (int variant = 0; variant < tilepath::kSlideVariants; ++variant) {
      SCOPED_TRACE("world " + std::to_string(world) + " variant " + std::to_string(variant));
      const engine::AudioClip clip = tilepath::MakeSlideClip(world, variant);
      const auto& s = clip.Samples();
      ASSERT_FALSE(s.empty());
      EXPECT_GE(clip.Seconds(), 0.2);
      EXPECT_LE(clip.Seconds(), 0.5);
      int peak = 0;
      for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
      EXPECT_GT(peak, 16000);
      EXPECT_LT(peak, 32000);
      EXPECT_LT(std::abs(static_cast<int>(s.front())), 300);
      EXPECT_LT(std::abs(static_cast<int>(s.back())), 300);
      EXPECT_EQ(tilepath::MakeSlideClip(world, variant).Samples(), s) << "the same every time";
      EXPECT_TRUE(seen.insert(s).second) << "the same as another";
    }
    EXPECT_EQ(tilepath::SlideClips(world), tilepath::SlideClips(world)) << "made once and shared";
    EXPECT_EQ(tilepath::SlideClips(world).size(), static_cast<std::size_t>(tilepath::kSlideVariants));
  }
}

TEST(SoundClipsTest, AValueOutsideTheTypesHasNoClip) {
  // The first test walks the types from 0 to 8, so 9 is the first value past the end.
  EXPECT_TRUE(tilepath::MakeSoundClip(static_cast<SoundType>(9)).Samples().empty());
  EXPECT_EQ(tilepath::SoundClip(static_cast<SoundType>(-1)), nullptr);
}

}  // namespace
