// Where the game's content is when --content-dir does not say: beside an
// installed binary (PREFIX/bin/tilepath reads PREFIX/share/tilepath),
// wherever it is started from; else the source tree it was built from.
#pragma once

#include <string>

namespace app {

// The content folder for a binary at `executable` built from the content at
// `builtFrom`: `executable`'s folder/../share/tilepath when that holds the
// catalogue, else `builtFrom`.
std::string ContentDirFor(const std::string& executable, const std::string& builtFrom);

// The running binary's own path ("" when it cannot be told).
std::string RunningExecutable();

}  // namespace app
