// The save decoder: whatever it accepts, encoded and decoded again, is the
// same record.
#include <string>

#include "progress/overlord.hpp"
#include "targets.hpp"

namespace tilepath::fuzz {

namespace {

bool SameRecord(const GameSaveData& a, const GameSaveData& b) { return a == b; }

}  // namespace

std::string FuzzSave(std::string_view bytes) {
  std::string error;
  const std::optional<GameSaveData> first = DecodeSaveData(std::string(bytes), error);
  // Most byte strings are no save at all, so a refusal passes as long as it gives a reason.
  if (!first) return error.empty() ? "refused without a reason" : std::string();
  const std::string encoded = EncodeSaveData(*first);
  std::string again;
  const std::optional<GameSaveData> second = DecodeSaveData(encoded, again);
  if (!second) return "the encoded record does not decode: " + again;
  if (!SameRecord(*first, *second)) return "the record changed through encode and decode";
  // Equal records must also give equal bytes. Comparing the records alone would miss an encoder
  // whose output varies from one call to the next.
  if (EncodeSaveData(*second) != encoded) return "the same record encodes to other bytes";
  return {};
}

}  // namespace tilepath::fuzz
