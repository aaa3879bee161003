#include "app/cli/output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>

#include "app/cli/exit_status.h"
#include "app/cli/output_cleanup.h"

namespace vorlent {

namespace {

// The folder part of `path` ("." for a bare name) and its last part.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.XXXXXXXX.tmp" beside the destination: hidden, and unique among the
// writers of one folder; a long name is cut so the whole stays a file name.
std::string TemporaryNameFor(const std::string& destination) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  const unsigned tag = seed ^ (static_cast<unsigned>(::getpid()) * 2654435761u) ^ (counter++ * 40503u);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", tag);
  const std::string folder = FolderOf(destination);
  return (folder == "/" ? "" : folder) + "/." + BaseOf(destination).substr(0, 200) + suffix;
}

// The file a symbolic link names, so that the link stays and its target is
// replaced; the path itself otherwise. Empty for a link to nowhere.
std::string Resolved(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char target[PATH_MAX];
  return ::realpath(path.c_str(), target) != nullptr ? std::string(target) : std::string();
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: some file systems cannot sync a folder
  ::close(fd);
}

}  // namespace

Output::Output() : file_(stdout), name_("the standard output") {}

Output::Output(const std::string& path, std::string_view what, Durability durability)
    : name_(std::string(what) + path), durability_(durability) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    Fail(path.empty() ? ENOENT : EINVAL);
    return;
  }
  const std::string destination = Resolved(path);
  struct stat info {};
  const bool exists = !destination.empty() && ::stat(destination.c_str(), &info) == 0;
  if (destination.empty() || (exists && !S_ISREG(info.st_mode))) {
    OpenDirect(path);
  } else {
    OpenBeside(destination);
  }
}

// A FIFO, a device or a directory: written (or refused) where it is, as a
// rename would replace the device itself.
void Output::OpenDirect(const std::string& path) {
  // O_NONBLOCK only for the open, so that a FIFO nobody reads fails with
  // ENXIO instead of waiting; the writes themselves may wait as usual.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    Fail(errno);
    return;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 || (file_ = ::fdopen(fd, "wb")) == nullptr) {
    Fail(errno);
    ::close(fd);
    return;
  }
  owned_ = true;
}

void Output::OpenBeside(const std::string& destination) {
  struct stat old {};
  const bool replaces = ::stat(destination.c_str(), &old) == 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temporary = TemporaryNameFor(destination);
    // Listed before it exists, so that no signal can come between its
    // creation and its listing.
    if (!ListUnfinishedFile(temporary.c_str())) {
      Fail(ENAMETOOLONG);
      return;
    }
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      const int error = errno;
      UnlistUnfinishedFile(temporary.c_str());
      if (error == EEXIST) continue;
      Fail(error);
      return;
    }
    // The replacement keeps the permissions of the file it replaces.
    if (replaces) ::fchmod(fd, old.st_mode & 07777);
    if ((file_ = ::fdopen(fd, "wb")) == nullptr) {
      Fail(errno);
      ::close(fd);
      ::unlink(temporary.c_str());
      UnlistUnfinishedFile(temporary.c_str());
      return;
    }
    owned_ = true;
    destination_ = destination;
    temporary_ = std::move(temporary);
    return;
  }
  Fail(EEXIST);
}

Output::~Output() {
  if (!destination_.empty()) {
    Abandon();
  } else if (owned_ && file_ != nullptr) {
    std::fclose(file_);
  }
}

void Output::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

void Output::Write(std::string_view bytes) {
  if (!ok() || file_ == nullptr || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail(errno);
}

bool Output::Flush() {
  if (file_ == nullptr) return ok();
  if (ok() && std::fflush(file_) != 0) Fail(errno);
  if (ok() && std::ferror(file_)) Fail(EIO);
  return ok();
}

bool Output::Finish() {
  Flush();
  if (!destination_.empty()) return Commit();
  if (owned_ && file_ != nullptr) {
    // The close is the last chance for a file system to report a lost write.
    if (std::fclose(file_) != 0) Fail(errno);
    file_ = nullptr;
    owned_ = false;
  }
  return ok();
}

bool Output::Commit() {
  if (ok() && durability_ == Durability::kSynced && ::fsync(::fileno(file_)) != 0) Fail(errno);
  const int closed = std::fclose(file_);
  file_ = nullptr;
  owned_ = false;
  if (ok() && closed != 0) Fail(errno);
  if (ok() && ::rename(temporary_.c_str(), destination_.c_str()) != 0) Fail(errno);
  if (!ok()) {
    Abandon();
    return false;
  }
  UnlistUnfinishedFile(temporary_.c_str());
  if (durability_ == Durability::kSynced) SyncFolder(FolderOf(destination_));
  destination_.clear();
  temporary_.clear();
  return true;
}

void Output::Abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  owned_ = false;
  ::unlink(temporary_.c_str());
  UnlistUnfinishedFile(temporary_.c_str());
  destination_.clear();
  temporary_.clear();
}

std::string Output::Failure() const { return "cannot write " + name_ + ": " + std::strerror(error_); }

int Output::Report(std::string_view command) const {
  std::fprintf(stderr, "ai_test %.*s: %s\n", static_cast<int>(command.size()), command.data(), Failure().c_str());
  return kExitOutputFailed;
}

bool StandardOutputWritten() {
  errno = 0;
  std::cout.flush();
  if (std::fflush(stdout) != 0) return false;
  if (std::ferror(stdout) || !std::cout.good()) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

}  // namespace vorlent
