// File helpers for the data folder. Writes are atomic: the bytes go to a
// temporary file in the same folder, which is flushed and synced, renamed over
// the old file, and then the folder is synced. A crash at any point leaves
// either the old or the new file, never a half-written one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

bool FileExists(const std::string& path);
// The whole file, or nothing (with `error`) when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path, std::string& error);

// Steps of an atomic write, for tests that make one of them fail.
enum class WriteStep { Open, Write, Sync, Rename, SyncFolder, None };

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error);
// Tests: make the given step of every following atomic write fail (None: none).
void SetWriteFault(WriteStep step);

bool MakeFolders(const std::string& path, std::string& error);
bool RenameFile(const std::string& from, const std::string& to, std::string& error);
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace engine
