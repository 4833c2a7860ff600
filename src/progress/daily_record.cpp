/*
 * Keeps the best daily result for each day, stores the results as CBOR and derives the streak and
 * the calendar from them. The list is sorted by day with no day twice: decoding refuses anything
 * else, RecordDaily inserts in place, and the binary searches depend on it. RecordDailyInFolder
 * ties the parts together by loading, recording and saving under one folder lock.
 */
#include "progress/daily_record.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/files.hpp"
#include "engine/json_guard.hpp"

namespace tilepath {

namespace {

using Json = nlohmann::ordered_json;
constexpr int kMaxDepth = 4;  // the map, the list, a triple

// Stars come first and moves only break a tie: 3 stars in 20 moves beat 2 stars in 5. An equal
// result is not better, so the stored one stays.
bool Better(const DailyResult& a, const DailyResult& b) {
  return a.stars != b.stars ? a.stars > b.stars : a.moves < b.moves;
}

// The same bounds as in DecodeDailyRecord. If this let more through, a saved record could be
// refused at the next load.
bool InRange(std::int32_t day, std::int32_t stars, std::int32_t moves) {
  return day >= kFirstDailyDay && day <= kLastDailyDay && stars >= 1 && stars <= 3 && moves >= 1 &&
         moves <= kMaxDailyMoves;
}

// Erases from the front, where the oldest days are. Without this cap the record could grow to a
// length that DecodeDailyRecord refuses.
void KeepLatest(DailyRecord& record) {
  if (record.results.size() > kMaxDailyResults)
    record.results.erase(record.results.begin(),
                         record.results.end() - static_cast<std::ptrdiff_t>(kMaxDailyResults));
}

// lower_bound gives the first day not before `day`, which may be a later one, hence the equality
// test. The pointer is good until the results change.
const DailyResult* Find(const DailyRecord& record, std::int32_t day) {
  const auto it = std::lower_bound(record.results.begin(), record.results.end(), day,
                                   [](const DailyResult& r, std::int32_t d) { return r.day < d; });
  return it != record.results.end() && it->day == day ? &*it : nullptr;
}

}  // namespace

// Each result is a bare triple, so the order day, stars, moves is the file format and must match
// the indices read in DecodeDailyRecord.
std::string EncodeDailyRecord(const DailyRecord& record) {
  Json list = Json::array();
  for (const DailyResult& r : record.results) list.push_back(Json::array({r.day, r.stars, r.moves}));
  Json root;
  root["DailyRecord"] = std::move(list);
  const std::vector<std::uint8_t> bytes = Json::to_cbor(root);
  return std::string(bytes.begin(), bytes.end());
}

std::optional<DailyRecord> DecodeDailyRecord(std::string_view bytes, std::string& error) {
  if (bytes.size() > kMaxDailyBytes) {
    error = "larger than a daily record can be (" + std::to_string(kMaxDailyBytes) + " bytes)";
    return std::nullopt;
  }
  std::string why;
  const std::optional<Json> root =
      engine::ParseJsonGuarded<Json>(bytes, engine::JsonFormat::Cbor, kMaxDepth, why);
  if (!root) {
    error = "not a readable daily record (" + why + ")";
    return std::nullopt;
  }
  // The order matters: `contains` has to pass before the const operator[], which must not be used
  // with an absent key. A second key beside the list is refused too.
  if (!root->is_object() || root->size() != 1 || !root->contains("DailyRecord") ||
      !(*root)["DailyRecord"].is_array()) {
    error = "not a daily record (no \"DailyRecord\" list)";
    return std::nullopt;
  }
  const Json& list = (*root)["DailyRecord"];
  if (list.size() > kMaxDailyResults) {
    error = std::to_string(list.size()) + " days; a daily record keeps at most " +
            std::to_string(kMaxDailyResults);
    return std::nullopt;
  }
  DailyRecord record;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& item = list[i];
    const std::string place = "day entry " + std::to_string(i);
    if (!item.is_array() || item.size() != 3 || !item[0].is_number_integer() ||
        !item[1].is_number_integer() || !item[2].is_number_integer()) {
      error = place + " is not [day, stars, moves]";
      return std::nullopt;
    }
    // Read as 64 bits and narrowed only after the range check. Narrowed first, a star count of
    // 4294967297 would turn into 1 and pass.
    const std::int64_t day = item[0].get<std::int64_t>();
    const std::int64_t stars = item[1].get<std::int64_t>();
    const std::int64_t moves = item[2].get<std::int64_t>();
    if (day < kFirstDailyDay || day > kLastDailyDay || stars < 1 || stars > 3 || moves < 1 ||
        moves > kMaxDailyMoves) {
      error = place + " is out of range (days of 2000 to 9999, 1 to 3 stars, 1 to " +
              std::to_string(kMaxDailyMoves) + " moves)";
      return std::nullopt;
    }
    // Refuses a repeated day as well as one out of order: after day 9000, both 9000 and 8999 fail.
    if (!record.results.empty() && day <= record.results.back().day) {
      error = place + " is not after the one before it";
      return std::nullopt;
    }
    record.results.push_back(
        {static_cast<std::int32_t>(day), static_cast<std::int32_t>(stars), static_cast<std::int32_t>(moves)});
  }
  return record;
}

void RecordDaily(DailyRecord& record, std::int32_t day, std::int32_t stars, std::int32_t moves) {
  // An out-of-range result is dropped without notice to the caller.
  if (!InRange(day, stars, moves)) return;
  const DailyResult result{day, stars, moves};
  const auto it = std::lower_bound(record.results.begin(), record.results.end(), day,
                                   [](const DailyResult& r, std::int32_t d) { return r.day < d; });
  if (it != record.results.end() && it->day == day) {
    if (Better(result, *it)) *it = result;
    return;
  }
  // `it` is the first later day, so inserting before it keeps the order. In a full record, a day
  // older than all the others goes in here and is removed again at once by KeepLatest.
  record.results.insert(it, result);
  KeepLatest(record);
}

// Goes through RecordDaily, so a day found in both keeps the better result and the length cap
// applies to each day added.
DailyRecord MergeDailyRecords(const DailyRecord& mine, const DailyRecord& theirs) {
  DailyRecord merged = mine;
  for (const DailyResult& r : theirs.results) RecordDaily(merged, r.day, r.stars, r.moves);
  return merged;
}

int DailyStreak(const DailyRecord& record, std::int32_t today) {
  // A day not played yet does not break the streak. With days 10, 11 and 12 recorded, the streak
  // is 3 on day 12 and still 3 on day 13, but 0 on day 14.
  std::int32_t day = Find(record, today) ? today : today - 1;
  int streak = 0;
  while (Find(record, day)) {
    ++streak;
    --day;
  }
  return streak;
}

std::array<int, kCalendarDays> DailyCalendar(const DailyRecord& record, std::int32_t today) {
  std::array<int, kCalendarDays> stars{};
  for (int i = 0; i < kCalendarDays; ++i) {
    // Index 0 is the oldest day and the last index is today. A 0 can stand for a day without a
    // result because recorded ones have at least 1 star.
    const DailyResult* r = Find(record, today - (kCalendarDays - 1) + i);
    stars[static_cast<std::size_t>(i)] = r ? r->stars : 0;
  }
  return stars;
}

std::optional<DailyRecord> LoadDailyRecord(const std::string& path, std::string& error) {
  // No file yet means an empty record, not an error. A file that can't be read or decoded gives
  // nothing, which keeps RecordDailyInFolder from saving over it.
  if (!engine::FileExists(path)) return DailyRecord{};
  const engine::FileResult<std::string> bytes = engine::ReadFile(path, kMaxDailyBytes + 1);
  if (!bytes) {
    error = bytes.error().message;
    return std::nullopt;
  }
  std::string why;
  std::optional<DailyRecord> record = DecodeDailyRecord(*bytes, why);
  if (!record) error = path + ": " + why;
  return record;
}

bool SaveDailyRecord(const std::string& path, const DailyRecord& record, std::string& error) {
  const engine::FileResult<void> written = engine::WriteFileAtomic(path, EncodeDailyRecord(record));
  if (!written) error = written.error().message;
  return written.ok();
}

std::optional<std::int32_t> RecordDailyInFolder(const std::string& folder, std::int32_t day,
                                                std::int32_t stars, std::int32_t moves, std::string& error) {
  // Held until the function returns. Released between load and save, it would let another game
  // save in the gap and have its result overwritten.
  const engine::FolderLock lock(folder);
  if (!lock.Locked()) {
    error = "another game holds the data folder " + folder;
    return std::nullopt;
  }
  const std::string path = engine::JoinPath(folder, kDailyFileName);
  std::optional<DailyRecord> record = LoadDailyRecord(path, error);
  if (!record) return std::nullopt;
  // The stars held before this result, or 0 for a new day. This has to be taken before
  // RecordDaily, which may replace the entry: going from 2 stars to 3 returns 2.
  std::int32_t before = 0;
  for (const DailyResult& result : record->results) before = result.day == day ? result.stars : before;
  RecordDaily(*record, day, stars, moves);
  if (!SaveDailyRecord(path, *record, error)) return std::nullopt;
  return before;
}

}  // namespace tilepath
