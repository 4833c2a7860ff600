#include "engine/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/file.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>

namespace engine {

namespace {

// Process-wide and in force until SetFileFault is called again, so a test has to set None back. No
// Take call passes None, which is why it disturbs nothing.
FileStep gFault = FileStep::None;
int gFaultCode = EIO;

// A temporary file older than this is left over from a game that stopped in
// the middle of a write; a write takes milliseconds.
constexpr std::time_t kStaleSeconds = 10 * 60;
// Shared by CreateTemporary and IsTemporaryOf: after a change here, leftovers written under the
// old pattern are no longer recognised.
constexpr const char* kTemporaryMark = ".tmp-";
constexpr std::size_t kRandomLetters = 6;

FileError Failure(int code, const std::string& what, const std::string& path) {
  return {code, what + " " + path + ": " + std::strerror(code)};
}

// 0 after a system call that succeeded, else the error it failed with (read
// before anything else can change errno).
int CodeOf(bool succeeded) {
  if (succeeded) return 0;
  return errno != 0 ? errno : EIO;
}

// One step of a file operation: the error a test asked for, else what the
// step gives (0 when it was done, else its error).
template <class Action>
int Take(FileStep step, Action&& action) {
  if (gFault == step) return gFaultCode;
  return action();
}

int WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return CodeOf(false);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

// A new, empty file of this process's own beside `path`: "<path>.tmp-" and
// random letters, created exclusively (an existing file or link of that name
// is never opened), open as `fd`. 0, or the error.
int CreateTemporary(const std::string& path, std::string& temporary, int& fd) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand random(std::random_device{}() ^ static_cast<unsigned>(::getpid() * 2654435761u) ^
                                 static_cast<unsigned>(std::time(nullptr)));
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  int code = EEXIST;
  for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
    temporary = path + kTemporaryMark;
    for (std::size_t i = 0; i < kRandomLetters; ++i) temporary += kLetters[pick(random)];
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    code = CodeOf(fd >= 0);
  }
  return code;
}

// For the base "save" the name "save.tmp-Ab3xY9" matches, while "save.tmp-Ab3" does not, as it
// lacks three letters.
bool IsTemporaryOf(const std::string& name, const std::string& base) {
  if (name == base + ".tmp") return true;  // the fixed name of earlier builds
  const std::string prefix = base + kTemporaryMark;
  if (name.size() != prefix.size() + kRandomLetters || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    // isalnum is undefined for negative values, which a plain char above 0x7F may be.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c)) return false;
  }
  return true;
}

// Renames `from` to `to` unless `to` exists (then EEXIST). 0, or the error.
int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return CodeOf(false);
  // A file system without the flag: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) == 0) return CodeOf(::unlink(from.c_str()) == 0);
  if (errno == EEXIST) return EEXIST;
#endif
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  return CodeOf(::rename(from.c_str(), to.c_str()) == 0);
}

}  // namespace

// stat follows links: a link to a regular file counts as a file, a folder does not.
bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileKind KindOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? FileKind::None : FileKind::Other;
  return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::Other;
}

FileResult<std::string> ReadFile(const std::string& path, std::size_t maxBytes) {
  int fd = -1;
  if (const int code = Take(FileStep::Read, [&] {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        return CodeOf(fd >= 0);
      })) {
    return Failure(code, "cannot open", path);
  }
  struct stat info {};
  if (const int code = CodeOf(::fstat(fd, &info) == 0)) {
    ::close(fd);
    return Failure(code, "cannot read", path);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return FileError{EINVAL, "cannot read " + path + ": not a regular file"};
  }
  std::string content;
  char buffer[65536];
  while (content.size() < maxBytes) {
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - content.size()));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int code = CodeOf(false);
      ::close(fd);
      return Failure(code, "cannot read", path);
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return content;
}

FileResult<void> WriteFileAtomic(const std::string& path, std::string_view bytes) {
  std::string temporary;
  int fd = -1;
  if (const int code = Take(FileStep::Open, [&] { return CreateTemporary(path, temporary, fd); })) {
    return Failure(code, "cannot create", temporary.empty() ? path + kTemporaryMark + "..." : temporary);
  }
  const auto abandon = [&](int code, const std::string& what) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return Failure(code, what, temporary);
  };
  if (const int code = Take(FileStep::Write, [&] { return WriteAll(fd, bytes); })) {
    return abandon(code, "cannot write");
  }
  if (const int code = Take(FileStep::Sync, [&] { return CodeOf(::fsync(fd) == 0); })) {
    return abandon(code, "cannot sync");
  }
  ::close(fd);
  if (const int code =
          Take(FileStep::Rename, [&] { return CodeOf(::rename(temporary.c_str(), path.c_str()) == 0); })) {
    ::unlink(temporary.c_str());
    return Failure(code, "cannot replace", path);
  }
  // The new file is in place; syncing the folder makes the rename durable.
  const std::string folder = FolderOf(path);
  if (const int code = Take(FileStep::SyncFolder, [&] {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return 0;  // a folder that cannot be opened cannot be synced either
        int synced = CodeOf(::fsync(dir) == 0);
        if (synced == EINVAL) synced = 0;  // some file systems cannot sync folders
        ::close(dir);
        return synced;
      })) {
    return Failure(code, "cannot sync folder", folder);
  }
  return {};
}

void RemoveStaleTemporaryFiles(const std::string& path, long olderThanSeconds) {
  const std::time_t age = olderThanSeconds < 0 ? kStaleSeconds : static_cast<std::time_t>(olderThanSeconds);
  const std::string folder = FolderOf(path);
  const std::string base = FileNameOf(path);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryOf(name, base)) continue;
    const std::string full = JoinPath(folder, name);
    struct stat info {};
    if (::lstat(full.c_str(), &info) != 0) continue;
    // The game never makes a link of that name: one is removed at once (the
    // link itself, never what it points to).
    if (S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && now - info.st_mtime >= age)) {
      stale.push_back(full);
    }
  }
  ::closedir(dir);
  for (const std::string& file : stale) ::unlink(file.c_str());
}

FileResult<void> KeepCopy(const std::string& path, const std::string& copy) {
  std::string temporary;
  int fd = -1;
  if (const int code = CreateTemporary(copy, temporary, fd)) {
    return Failure(code, "cannot create", copy + kTemporaryMark + "...");
  }
  ::close(fd);
  ::unlink(temporary.c_str());  // the name was free: now it becomes a link to `path`
  if (::link(path.c_str(), temporary.c_str()) != 0)
    return Failure(CodeOf(false), "cannot link " + path + " as", temporary);
  if (::rename(temporary.c_str(), copy.c_str()) != 0) {
    const int code = CodeOf(false);
    ::unlink(temporary.c_str());
    return Failure(code, "cannot replace", copy);
  }
  return {};
}

FileResult<std::string> MoveAside(const std::string& path, const std::string& why) {
  const std::string stem = path + why + std::to_string(static_cast<long long>(std::time(nullptr)));
  for (int n = 0; n < 1000; ++n) {
    const std::string candidate = n == 0 ? stem : stem + "-" + std::to_string(n);
    const int code = Take(FileStep::Move, [&] { return RenameNoReplace(path, candidate); });
    if (code == 0) return candidate;
    if (code != EEXIST) return Failure(code, "cannot move " + path + " to", candidate);
  }
  return FileError{EEXIST, "cannot move " + path + " aside: every free name beside it is taken"};
}

FolderLock::FolderLock(const std::string& folder, int waitMs) {
#ifndef __EMSCRIPTEN__  // a page is one game: nothing to lock against
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (true) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      locked_ = true;
      return;
    }
    if (errno == ENOLCK || errno == EOPNOTSUPP) {
      locked_ = true;  // no locks on this file system: nothing to wait for
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(fd_);
  fd_ = -1;
#else
  (void)folder;
  (void)waitMs;
  locked_ = true;
#endif
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the folder releases the lock
}

void SetFileFault(FileStep step, int code) {
  gFault = step;
  gFaultCode = code;
}

bool MakeFolders(const std::string& path, std::string& error) {
  if (path.empty()) return true;
  std::string partial;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string::npos ? path.size() : slash;
    partial = path.substr(0, end);
    if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      error = Failure(errno, "cannot create folder", partial).message;
      return false;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "not a folder: " + path;
    return false;
  }
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Joining with a slash here would turn the bare name into a path from the root.
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // Cutting before the slash would leave an empty string for "/a", not the root folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace engine
