/*
 * Assembles WAV files in memory, byte by byte, and checks what the decoder makes of good and
 * broken ones, then plays clips through the headless engine and checks what its recorder noted.
 * The small writers nest: numbers go into format and sample bodies, those into chunks, and the
 * chunks into one RIFF file. The playback tests create their sources while the scene opens, keep
 * pointers to them, and move time on by running frames. Listener volume is static, so it belongs
 * to no single source or scene.
 */
#include "engine/audio.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "support/headless_engine.hpp"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::Object;

// --- WAV files ---

void PutU16(std::string& out, std::uint32_t v) {
  // WAV numbers are little-endian, so the low byte goes first: 22050 (0x5622) is written as 22 56.
  // Bits above the lowest 16 are dropped.
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& out, std::uint32_t v) {
  // The low half goes first for the same reason: 44100 is written as 44 AC 00 00.
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

std::string Chunk(const std::string& id, const std::string& body) {
  std::string out = id;
  // The size counts the body without its padding. "abc" is stored with size 3 but takes four
  // bytes, and a reader that forgot the pad byte would look for the next id one byte too early.
  PutU32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  if (body.size() % 2) out += '\0';
  return out;
}

std::string Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  std::string fmt;
  PutU16(fmt, tag);
  PutU16(fmt, channels);
  PutU32(fmt, rate);
  // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
  // Multiplying before dividing by 8 keeps the division exact.
  PutU32(fmt, rate * channels * bits / 8);
  PutU16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
  PutU16(fmt, bits);
  return fmt;
}

std::string Samples16(const std::vector<std::int16_t>& samples) {
  std::string out;
  // The cast keeps the two's complement bits, so -9 becomes 0xFFF7 and is written as F7 FF.
  for (std::int16_t s : samples) PutU16(out, static_cast<std::uint16_t>(s));
  return out;
}

std::string Riff(const std::string& chunks) {
  std::string out = "RIFF";
  // The RIFF size leaves out its own eight bytes (tag and size) but includes the four of "WAVE".
  PutU32(out, static_cast<std::uint32_t>(4 + chunks.size()));
  return out + "WAVE" + chunks;
}

// The expected samples are what the decoder hands out, 16-bit mono, whatever the layout in the
// file.
struct GoodWav {
  const char* what;
  std::string bytes;
  int rate;
  std::vector<std::int16_t> samples;
};

TEST(AudioClipTest, DecodesPcmWavFiles) {
  // Tag 0xFFFE says that the real format stands in the sub-format field. The extension's 22 bytes
  // are 2 for valid bits, 4 for the mask and 16 for the GUID, of which the first two name PCM.
  std::string extensible = Format(0xFFFE, 1, 8000, 16);
  PutU16(extensible, 22);  // extension size
  PutU16(extensible, 16);  // valid bits
  PutU32(extensible, 4);   // channel mask
  PutU16(extensible, 1);   // sub-format: PCM (the rest of the GUID follows)
  extensible += std::string(14, '\x01');
  // Stereo frames are averaged: 100 and 300 give 200. Unsigned 8-bit samples are centred on 128
  // and scaled by 256, so 0xFF gives 127 * 256; that string needs its explicit length because it
  // ends in a zero byte. In the last case three samples make one whole stereo frame, (10 + 20) / 2
  // = 15, and the 30 is left over.
  const std::vector<GoodWav> cases = {
      {"mono 16-bit",
       Riff(Chunk("fmt ", Format(1, 1, 22050, 16)) + Chunk("data", Samples16({0, 1000, -32768, 32767}))),
       22050,
       {0, 1000, -32768, 32767}},
      {"stereo is mixed down",
       Riff(Chunk("fmt ", Format(1, 2, 44100, 16)) + Chunk("data", Samples16({100, 300, -200, -400}))),
       44100,
       {200, -300}},
      {"8-bit is unsigned",
       Riff(Chunk("fmt ", Format(1, 1, 11025, 8)) + Chunk("data", std::string("\x80\xFF\x00", 3))),
       11025,
       {0, 127 * 256, -128 * 256}},
      {"odd-sized chunks are padded; unknown chunks skipped",
       Riff(Chunk("LIST", "abc") + Chunk("fmt ", Format(1, 1, 8000, 16)) + Chunk("data", Samples16({7}))),
       8000,
       {7}},
      {"data before format",
       Riff(Chunk("data", Samples16({5, 6})) + Chunk("fmt ", Format(1, 1, 8000, 16))),
       8000,
       {5, 6}},
      {"extensible PCM", Riff(Chunk("fmt ", extensible) + Chunk("data", Samples16({-9}))), 8000, {-9}},
      {"a partial last frame is dropped",
       Riff(Chunk("fmt ", Format(1, 2, 8000, 16)) + Chunk("data", Samples16({10, 20, 30}))),
       8000,
       {15}},
  };
  for (const GoodWav& c : cases) {
    std::string error;
    auto clip = AudioClip::DecodeWav("tone", c.bytes, error);
    // An assertion, since the lines below dereference the clip; a failure here also ends the
    // remaining cases.
    ASSERT_TRUE(clip) << c.what << ": " << error;
    EXPECT_EQ(clip->SampleRate(), c.rate) << c.what;
    EXPECT_EQ(clip->Samples(), c.samples) << c.what;
  }
}

TEST(AudioClipTest, RefusesBrokenAndUnsupportedFilesWithAReason) {
  const std::string fmt = Chunk("fmt ", Format(1, 1, 8000, 16));
  const std::string data = Chunk("data", Samples16({1, 2}));
  std::string cutShort = Riff(fmt + data);
  // The data chunk still announces four bytes, but only three are left.
  cutShort.resize(cutShort.size() - 1);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"not RIFF", "RIFX" + Riff(fmt + data).substr(4)},
      {"not WAVE", "RIFF\x04\0\0\0AVI "},
      {"no format", Riff(data)},
      {"format too short", Riff(Chunk("fmt ", "\x01\0\x01\0") + data)},
      {"no data", Riff(fmt)},
      {"data cut short", cutShort},
      {"float samples", Riff(Chunk("fmt ", Format(3, 1, 8000, 32)) + data)},
      {"24-bit", Riff(Chunk("fmt ", Format(1, 1, 8000, 24)) + data)},
      {"three channels", Riff(Chunk("fmt ", Format(1, 3, 8000, 16)) + data)},
      {"rate 0", Riff(Chunk("fmt ", Format(1, 1, 0, 16)) + data)},
  };
  for (const auto& [what, bytes] : cases) {
    // A fresh string for each case, so a message left by an earlier refusal can't pass for this
    // one's.
    std::string error;
    EXPECT_FALSE(AudioClip::DecodeWav("x", bytes, error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
}

TEST(AudioClipTest, LoadsFromAFileNamedAfterIt) {
  test::TempFolder folder;
  {
    // The inner scope closes the stream, so the bytes are on disk before the clip is loaded.
    std::ofstream out(folder.File("pop.wav"), std::ios::binary);
    out << Riff(Chunk("fmt ", Format(1, 1, 8000, 16)) + Chunk("data", Samples16({1, 2, 3, 4})));
  }
  std::string error;
  auto clip = AudioClip::LoadWav(folder.File("pop.wav"), error);
  ASSERT_TRUE(clip) << error;
  // The name is the file's, without folder or extension.
  EXPECT_EQ(clip->Name(), "pop");
  EXPECT_DOUBLE_EQ(clip->Seconds(), 4.0 / 8000.0);

  EXPECT_FALSE(AudioClip::LoadWav(folder.File("missing.wav"), error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos) << "the message names the file: " << error;
}

TEST(AudioClipTest, AClipMadeByCodeIsMadeOnceWhenFirstPlayedOrMeasured) {
  int makes = 0;
  // The counter is captured by reference, so the test sees when the maker runs and how often.
  const auto made = AudioClip::MadeOnFirstUse("beep", 1000, [&makes] {
    ++makes;
    return std::vector<std::int16_t>(250, 7);
  });
  const AudioClip& clip = *made;
  EXPECT_EQ(clip.Name(), "beep");
  EXPECT_EQ(clip.SampleRate(), 1000);
  EXPECT_EQ(makes, 0) << "nothing made before something asks";
  // Asking for the length has to make the samples: 250 at 1000 Hz last 0.25 s. The request for
  // samples after it must reuse them, which the final count of 1 proves.
  EXPECT_DOUBLE_EQ(clip.Seconds(), 0.25);
  EXPECT_EQ(clip.Samples(), std::vector<std::int16_t>(250, 7));
  EXPECT_EQ(makes, 1);
}

TEST(AudioClipTest, EveryClipHasItsOwnId) {
  // Name, rate and samples are all equal, so an id derived from the contents would fail here.
  AudioClip a("a", 8000, {}), b("a", 8000, {});
  EXPECT_NE(a.Id(), b.Id());
}

// --- sources and the listener on the headless platform ---

class AudioTest : public test::HeadlessEngine {
 protected:
  // A source on its own object, playing a clip of `seconds`.
  AudioSource& AddSource(engine::Scene& scene, const std::string& name, double seconds = 0.5) {
    Object& object = scene.CreateObject(name);
    auto& source = object.AddComponent<AudioSource>();
    // At 1000 Hz one sample is one millisecond: 0.5 s becomes 500 samples. The clip's name comes
    // from the object's, so the recorder's counts can be asked for by source.
    source.clip = std::make_shared<const AudioClip>(
        name + "-clip", 1000, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000), 1));
    return source;
  }
  const std::vector<engine::RecordingAudio::PlayRecord>& Plays() { return platform_.Recorder().Plays(); }
};

TEST_F(AudioTest, PlayIsRecordedWithFrameAndVolumes) {
  AudioSource* source = nullptr;
  Open([&](engine::Scene& scene) { source = &AddSource(scene, "Beep"); });
  source->volume = 0.25f;
  Frames(3);
  source->Play();
  ASSERT_EQ(Plays().size(), 1u);
  EXPECT_EQ(Plays()[0].object, "Beep");
  EXPECT_EQ(Plays()[0].clip, "Beep-clip");
  // Three frames have run and the play is stamped 2, as counting from zero gives.
  EXPECT_EQ(Plays()[0].frame, 2);
  // The two volumes are recorded separately, not multiplied together.
  EXPECT_FLOAT_EQ(Plays()[0].listenerVolume, 1.0f);
  EXPECT_FLOAT_EQ(Plays()[0].volume, 0.25f);
  EXPECT_TRUE(source->IsPlaying());

  engine::AudioListener::SetVolume(0.0f);
  // A play at listener volume zero is still a play and must be recorded.
  source->Play();
  ASSERT_EQ(Plays().size(), 2u);
  EXPECT_FLOAT_EQ(Plays()[1].listenerVolume, 0.0f) << "the backend hears of the listener volume";
}

TEST_F(AudioTest, PlayRestartsAndTheClipEndsAfterItsLength) {
  AudioSource* source = nullptr;
  Open([&](engine::Scene& scene) { source = &AddSource(scene, "Beep", 0.5); });
  source->Play();
  Frames(20);      // 1/3 s
  source->Play();  // from the start again: it lasts another half second
  Frames(20);
  EXPECT_TRUE(source->IsPlaying());
  // Frames last 1/60 s. The check above came 40 frames (0.67 s) after the first play, past the
  // clip's end had it not restarted; now 32 frames (0.53 s) have passed since the second.
  Frames(12);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(Plays().size(), 2u);
  EXPECT_EQ(platform_.Recorder().TrackedSources(), 1u) << "both plays used the one source";
}

TEST_F(AudioTest, ALongRunKeepsTheLatestPlaysAndCountsThemAll) {
  AudioSource* a = nullptr;
  AudioSource* b = nullptr;
  Open([&](engine::Scene& scene) {
    a = &AddSource(scene, "A");
    b = &AddSource(scene, "B");
  });
  constexpr std::size_t kKept = engine::RecordingAudio::kKeptPlays;
  // B plays in every fourth round, beginning with round 0. The last round has index 5 * kKept, so
  // it includes B only while kKeptPlays is a multiple of four; the checks on the last two plays
  // rely on that.
  const long long rounds = static_cast<long long>(kKept) * 5 + 1;  // the last round plays B too
  for (long long i = 0; i < rounds; ++i) {
    a->Play();
    if (i % 4 == 0) b->Play();
  }
  const engine::RecordingAudio& recorder = platform_.Recorder();
  // The list may grow past kKept before it is trimmed, but must never reach twice that.
  EXPECT_GE(Plays().size(), kKept);
  EXPECT_LT(Plays().size(), 2 * kKept) << "older plays are forgotten";
  EXPECT_EQ(Plays().back().object, "B") << "the last play is kept";
  EXPECT_EQ(Plays()[Plays().size() - 2].object, "A") << "in order";
  EXPECT_EQ(recorder.PlayCount("A-clip"), rounds);
  // Rounds divided by four, rounded up: 21 rounds would play B at 0, 4, 8, 12, 16 and 20, six
  // times. The counts include plays the list has already dropped.
  EXPECT_EQ(recorder.PlayCount("B-clip"), (rounds + 3) / 4);
  EXPECT_EQ(recorder.PlayCount("C-clip"), 0);
  EXPECT_EQ(recorder.TotalPlays(), rounds + (rounds + 3) / 4);

  platform_.Recorder().ClearPlays();
  EXPECT_TRUE(Plays().empty());
  EXPECT_EQ(recorder.TotalPlays(), 0);
  EXPECT_EQ(recorder.PlayCount("A-clip"), 0);
}

TEST_F(AudioTest, StopDisableAndDestroyEndTheSound) {
  AudioSource* a = nullptr;
  AudioSource* b = nullptr;
  AudioSource* c = nullptr;
  Open([&](engine::Scene& scene) {
    a = &AddSource(scene, "A");
    b = &AddSource(scene, "B");
    c = &AddSource(scene, "C");
  });
  for (AudioSource* s : {a, b, c}) s->Play();
  a->Stop();
  b->GetObject().SetActive(false);
  c->GetObject().Destroy();
  // The frame lets the destruction take effect. After it c must not be touched; a and b are
  // stopped but still tracked, hence the 2 below.
  Frames(1);
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_FALSE(b->IsPlaying()) << "hiding a source stops it";
  EXPECT_EQ(platform_.Recorder().TrackedSources(), 2u) << "a removed source is forgotten";
}

TEST_F(AudioTest, SourcesThatCannotPlayPlayNothing) {
  AudioSource* noClip = nullptr;
  AudioSource* disabled = nullptr;
  AudioSource* inactive = nullptr;
  Open([&](engine::Scene& scene) {
    noClip = &AddSource(scene, "NoClip");
    // AddSource always gives a clip, so it is taken away again here.
    noClip->clip = nullptr;
    disabled = &AddSource(scene, "Disabled");
    disabled->SetEnabled(false);
    inactive = &AddSource(scene, "Inactive");
    inactive->GetObject().SetActive(false);
  });
  for (AudioSource* s : {noClip, disabled, inactive}) {
    s->Play();
    EXPECT_FALSE(s->IsPlaying()) << s->GetObject().Name();
  }
  EXPECT_TRUE(Plays().empty());
}

TEST_F(AudioTest, ListenerVolumeStartsAtOneAndStaysWithinZeroToOne) {
  EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 1.0f);
  // NaN needs a case of its own because it compares false with both limits, so a plain clamp would
  // let it through.
  const std::vector<std::pair<float, float>> cases = {
      {0.5f, 0.5f},
      {0.0f, 0.0f},
      {1.0f, 1.0f},
      {-1.0f, 0.0f},
      {3.0f, 1.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {std::numeric_limits<float>::infinity(), 1.0f},
  };
  for (const auto& [set, expected] : cases) {
    engine::AudioListener::SetVolume(set);
    EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), expected) << "set " << set;
    // The backend must get the limited value, not the one that was asked for.
    EXPECT_FLOAT_EQ(platform_.Recorder().ListenerVolume(), expected) << "set " << set;
  }
}

}  // namespace
