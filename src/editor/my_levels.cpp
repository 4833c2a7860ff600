/*
 * Stores the player's levels as numbered files in one folder and lists them again. SaveMyLevel
 * picks the file, puts a note with world and par into the level's text and writes it; ListMyLevels
 * finds the numbered files, parses each and reads that note back through ReadMyLevelNote. Both
 * recognise a level file by the same name test, NumberOf. The writing and reading of the note
 * share kNote, so its wording must stay the same for existing files to keep their world and par.
 */
#include "editor/my_levels.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "format/level_writer.hpp"
#include "tools/level_checker.hpp"

namespace tilepath {

namespace {

namespace fs = std::filesystem;

constexpr const char* kNote = "made in the editor: world ";

// The number a file's name holds ("12.json"), or nothing.
std::optional<int> NumberOf(const std::string& fileName) {
  // The lengths allow one to seven digits before ".json", which fit an int. A leading zero is
  // refused so that each number has one spelling: "12.json" is 12, but "012.json" and "0.json" are
  // nothing.
  if (fileName.size() < 6 || fileName.size() > 12 || !fileName.ends_with(".json")) return std::nullopt;
  int number = 0;
  const char* end = fileName.data() + fileName.size() - 5;
  const auto [rest, error] = std::from_chars(fileName.data(), end, number);
  if (error != std::errc{} || rest != end || number < 1 || fileName[0] == '0') return std::nullopt;
  return number;
}

}  // namespace

std::string MyLevelsFolder(const std::string& dataFolder) { return engine::JoinPath(dataFolder, "levels"); }

std::string MyLevelStarsKey(const std::string& name) { return "myLevel." + name; }

void ReadMyLevelNote(const std::string& text, std::int32_t& world, std::int32_t& movesTo3) {
  world = 0;
  movesTo3 = 0;
  // Only the first line counts, and at most 120 characters of it; without a line break, find gives
  // npos and the limit applies.
  const std::string line = text.substr(0, std::min(text.find('\n'), std::size_t{120}));
  const std::size_t at = line.find(kNote);
  if (line.rfind("// ", 0) != 0 || at == std::string::npos) return;
  const char* begin = line.data() + at + std::char_traits<char>::length(kNote);
  const char* end = line.data() + line.size();
  int w = 0;
  auto [rest, error] = std::from_chars(begin, end, w);
  if (error != std::errc{} || w < 1 || w > 6) return;
  // The note counts worlds from 1 to 6, the code from 0 to 5. "world 2, par 5" gives world 1 and
  // movesTo3 5. A missing or bad par leaves movesTo3 at 0 but keeps the world.
  world = w - 1;
  const std::string_view after(rest, static_cast<std::size_t>(end - rest));
  if (!after.starts_with(", par ")) return;
  int par = 0;
  const auto [parEnd, parError] = std::from_chars(rest + 6, end, par);
  if (parError == std::errc{} && par >= 1 && par <= 255) movesTo3 = par;
}

MyLevelList ListMyLevels(const std::string& dataFolder) {
  MyLevelList list;
  const std::string folder = MyLevelsFolder(dataFolder);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return list;
  std::vector<std::pair<int, std::string>> files;
  int unreadable = 0;
  std::string first;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::optional<int> number = NumberOf(name);
    if (!number) continue;  // not one of ours (a temporary file, a file set aside)
    if (files.size() >= kMaxMyLevels) break;
    files.emplace_back(*number, it->path().string());
  }
  // Sorts by number rather than by text, so 10 comes after 2. The first error kept below is thus
  // that of the lowest number that failed.
  std::sort(files.begin(), files.end());
  // Without a running engine there are no preferences, and the levels are still listed, with their
  // best stars at 0.
  const engine::Prefs* prefs = engine::Engine::HasCurrent() ? &engine::Engine::Current().GetPrefs() : nullptr;
  for (const auto& [number, path] : files) {
    std::string error;
    const engine::FileResult<std::string> text = engine::ReadFile(path, LevelFile::kMaxFileBytes + 1);
    std::optional<LevelFile> level;
    if (text) {
      level = ParseLevelFile(*text, path, error);
    } else {
      error = text.error().message;
    }
    if (!level) {
      if (unreadable++ == 0) first = error;
      continue;
    }
    MyLevel mine;
    mine.path = path;
    mine.name = std::to_string(number);
    mine.level = std::move(*level);
    ReadMyLevelNote(*text, mine.world, mine.movesTo3);
    // A par of 0 means unknown, so movesTo2 then stays 0 as well.
    if (mine.movesTo3 > 0) mine.movesTo2 = MovesTo2For(mine.movesTo3);
    if (prefs) mine.best = std::clamp(prefs->GetInt(MyLevelStarsKey(mine.name), 0), 0, 3);
    list.levels.push_back(std::move(mine));
  }
  if (unreadable == 1) {
    list.message = "One of your levels could not be read and is left as it is: " + first;
  } else if (unreadable > 1) {
    list.message = std::to_string(unreadable) +
                   " of your levels could not be read and are left as they are; the first: " + first;
  }
  return list;
}

std::optional<std::string> SaveMyLevel(const std::string& dataFolder, const std::string& path,
                                       const LevelFile& level, std::int32_t world, std::int32_t movesTo3,
                                       std::string& error) {
  const std::string folder = MyLevelsFolder(dataFolder);
  if (!engine::MakeFolders(folder, error)) return std::nullopt;
  // Held until the function returns, so the search for a free number and the write happen under
  // one lock.
  const engine::FolderLock lock(folder);
  std::string target = path;
  // A path is reused only if it lies directly in this folder and has a numbered name; an empty or
  // foreign path gets a new file.
  if (target.empty() || engine::FolderOf(target) != folder || !NumberOf(engine::FileNameOf(target))) {
    // The next free number, after every one in use.
    int highest = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (const auto number = NumberOf(it->path().filename().string())) highest = std::max(highest, *number);
    }
    // Gaps aren't filled: with 1, 2 and 5 present the new file is 6.json, and an empty folder
    // starts at 1.json.
    target = engine::JoinPath(folder, std::to_string(highest + 1) + ".json");
  }
  std::string note = kNote + std::to_string(world + 1);
  if (movesTo3 > 0) note += ", par " + std::to_string(movesTo3);
  if (const engine::FileResult<void> written = engine::WriteFileAtomic(target, LevelFileText(level, note));
      !written) {
    error = written.error().message;
    return std::nullopt;
  }
  // Reached only after a successful write; a failed one has already returned with its error.
  if (engine::Engine::HasCurrent()) engine::Engine::Current().GetPlatform().FileWritten(target);
  return target;
}

}  // namespace tilepath
