// File helpers for the data folder. Writes are atomic: the bytes go to a
// fresh temporary file of its own in the same folder (created exclusively,
// never through a symbolic link), which is flushed and synced, renamed over
// the old file, and then the folder is synced. A crash at any point leaves
// either the old or the new file, never a half-written one; two games writing
// at once never share a temporary file.
#pragma once

#include <cerrno>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace engine {

// Why a file operation failed: the system's error code at the step that
// failed (an errno value, never 0) and one line that says what failed, on
// which path and why. It is the operation's own value: nothing a later
// system call does changes it.
struct FileError {
  int code = EIO;
  std::string message;
};

// What a file operation gives: its value, or the FileError that kept it from
// one (std::expected's part the game needs, which C++20 lacks).
template <class T>
class [[nodiscard]] FileResult {
 public:
  FileResult(T value)
      : outcome_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
  FileResult(FileError error)
      : outcome_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // The value; only when ok().
  T& operator*() & { return std::get<0>(outcome_); }
  const T& operator*() const& { return std::get<0>(outcome_); }
  T&& operator*() && { return std::get<0>(std::move(outcome_)); }
  const T* operator->() const { return &std::get<0>(outcome_); }
  T value_or(T fallback) const& { return ok() ? **this : std::move(fallback); }
  // The error; only when not ok().
  const FileError& error() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, FileError> outcome_;
};

// An operation that gives nothing but whether it was done.
template <>
class [[nodiscard]] FileResult<void> {
 public:
  FileResult() = default;
  FileResult(FileError error) : error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const FileError& error() const { return *error_; }

 private:
  std::optional<FileError> error_;
};

bool FileExists(const std::string& path);
// What stands at `path`, without following a symbolic link.
enum class FileKind { None, Regular, Other };
FileKind KindOf(const std::string& path);
// The whole file, or why it cannot be read. At most `maxBytes` bytes are
// read: a longer file gives its first maxBytes bytes. Only a regular file is
// read (a pipe or a device never blocks the game; another kind of file is an
// EINVAL).
FileResult<std::string> ReadFile(const std::string& path,
                                 std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// The steps of the file operations, for tests that make one of them fail.
// Open, Write, Sync, Rename and SyncFolder are
// the atomic write's; Read reads a file, Move moves one aside.
enum class FileStep { Open, Write, Sync, Rename, SyncFolder, Read, Move, None };

FileResult<void> WriteFileAtomic(const std::string& path, std::string_view bytes);
// Removes what atomic writes of `path` left behind when a game stopped in the
// middle of one: its temporary files older than `olderThanSeconds` (by
// default a few minutes: younger ones may belong to another game writing the
// same file right now; 0 under a FolderLock, when no game can be writing).
void RemoveStaleTemporaryFiles(const std::string& path, long olderThanSeconds = -1);
// Makes `copy` name the file `path` names now (a second link, then renamed
// over `copy`): a later atomic write of `path` leaves `copy` holding the old
// bytes.
FileResult<void> KeepCopy(const std::string& path, const std::string& copy);

// Moves an unusable file aside, beside itself, as "<path>.bad-<seconds since
// 1970>" (another `why` in place of ".bad-" for a file set aside for another
// reason), with "-1", "-2"... after it when that name is taken: a file kept
// aside earlier is never replaced. The new path, or why it could not move.
FileResult<std::string> MoveAside(const std::string& path, const std::string& why = ".bad-");

// Holds an exclusive lock on a folder while it lives, so that two games do
// not read and replace the same file at once. Waits `waitMs` at most for the
// other game; Locked() tells whether the lock is held (not when another game
// held it all that time or the folder cannot be opened). A file system
// without locks counts as locked: there is nothing to wait for.
class FolderLock {
 public:
  static constexpr int kDefaultWaitMs = 2000;
  explicit FolderLock(const std::string& folder, int waitMs = kDefaultWaitMs);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// Tests: make the given step of every following file operation fail with
// the error `code` (None: none).
void SetFileFault(FileStep step, int code = EIO);

bool MakeFolders(const std::string& path, std::string& error);
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder that holds `path` ("." for a bare name).
std::string FolderOf(const std::string& path);
// The part of `path` after its last slash.
std::string FileNameOf(const std::string& path);

}  // namespace engine
