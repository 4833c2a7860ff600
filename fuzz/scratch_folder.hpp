// A temporary folder of this process, made on first use and removed at exit:
// where targets that go through files keep them; on /dev/shm (memory) when
// the system has it.
#pragma once

#include <string>

namespace tilepath::fuzz {

// The folder's path; `name` is part of it ("play", "prefs").
const std::string& ScratchFolder(const char* name);

}  // namespace tilepath::fuzz
