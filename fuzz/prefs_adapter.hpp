// The preference store read from bytes, as it reads its file. The store reads
// only from a data folder today, so the bytes become prefs.json in a scratch
// folder of this process; when the store gains a reader of bytes of its own,
// this is the one place to call it.
#pragma once

#include <string_view>

#include "engine/prefs.hpp"

namespace tilepath::fuzz {

void OpenPrefsFromBytes(engine::Prefs& prefs, std::string_view bytes);
// Opens `prefs` again on what it last wrote (or read).
void ReopenPrefs(engine::Prefs& prefs);

}  // namespace tilepath::fuzz
