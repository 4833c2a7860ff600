#include "engine/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {
WriteStep gFault = WriteStep::None;

std::string Describe(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool Fails(WriteStep step, std::string& error, const std::string& path) {
  if (gFault != step) return false;
  errno = EIO;
  error = "simulated failure writing " + path;
  return true;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}
}  // namespace

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = Describe("cannot open", path);
    return std::nullopt;
  }
  std::string content;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = Describe("cannot read", path);
    return std::nullopt;
  }
  return content;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error) {
  const std::string temporary = path + ".tmp";
  int fd = Fails(WriteStep::Open, error, temporary)
               ? -1
               : ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error.empty()) error = Describe("cannot create", temporary);
    return false;
  }
  auto abandon = [&](const std::string& message) {
    error = message;
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  };
  if (Fails(WriteStep::Write, error, temporary) || !WriteAll(fd, bytes)) {
    return abandon(error.empty() ? Describe("cannot write", temporary) : error);
  }
  if (Fails(WriteStep::Sync, error, temporary) || ::fsync(fd) != 0) {
    return abandon(error.empty() ? Describe("cannot sync", temporary) : error);
  }
  ::close(fd);
  if (Fails(WriteStep::Rename, error, path) || ::rename(temporary.c_str(), path.c_str()) != 0) {
    if (error.empty()) error = Describe("cannot replace", path);
    ::unlink(temporary.c_str());
    return false;
  }
  // The new file is in place; syncing the folder makes the rename durable.
  const std::string folder = FolderOf(path);
  if (Fails(WriteStep::SyncFolder, error, folder)) return false;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL;  // some file systems cannot sync folders
    ::close(dir);
    if (!synced) {
      error = Describe("cannot sync folder", folder);
      return false;
    }
  }
  return true;
}

void SetWriteFault(WriteStep step) { gFault = step; }

bool MakeFolders(const std::string& path, std::string& error) {
  if (path.empty()) return true;
  std::string partial;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string::npos ? path.size() : slash;
    partial = path.substr(0, end);
    if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      error = Describe("cannot create folder", partial);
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

bool RenameFile(const std::string& from, const std::string& to, std::string& error) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    error = Describe("cannot move " + from + " to", to);
    return false;
  }
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace engine
