#include "app/cli/output.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>

#include "app/cli/exit_status.h"
#include "app/cli/output_cleanup.h"
#include "ground/file_steps.h"

namespace vorlent {

namespace {

// The folder part of `path` ("." for a bare name) and its last part.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(PathSeparators());
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(PathSeparators());
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.XXXXXXXX.tmp" beside the destination: hidden, and unique among the
// writers of one folder; a long name is cut so the whole stays a file name.
std::string TemporaryNameFor(const std::string& destination) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  const unsigned tag = seed ^ (ProcessId() * 2654435761u) ^ (counter++ * 40503u);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", tag);
  const std::string folder = FolderOf(destination);
  return (folder == "/" ? "" : folder) + "/." + BaseOf(destination).substr(0, 200) + suffix;
}

// The file a chain of symbolic links ends in, so that the links stay and
// their target is replaced; `path` itself when it is no link; empty for a
// loop of links. A link to a file that does not exist yet names that file,
// which is then made through a temporary file like any other.
std::string ResolvedLink(const std::string& path) {
  constexpr int kMostLinks = 40;  // as the system follows at most
  std::filesystem::path at = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec))) return hop == 0 ? path : at.string();
    const std::filesystem::path target = std::filesystem::read_symlink(at, ec);
    if (ec) return "";
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return "";
}

}  // namespace

Output::Output() : file_(stdout), name_("the standard output") {}

Output::Output(const std::string& path, std::string_view what, Durability durability)
    : name_(std::string(what) + path), durability_(durability) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    Fail(path.empty() ? ENOENT : EINVAL);
    return;
  }
  const std::string destination = ResolvedLink(path);
  if (destination.empty() || ExistsAsOtherThanAFile(destination)) {
    OpenDirect(path);
  } else {
    OpenBeside(destination);
  }
}

// A FIFO, a device or a directory: written (or refused) where it is, as a
// rename would replace the device itself.
void Output::OpenDirect(const std::string& path) {
  int error = 0;
  file_ = OpenInPlace(path, error);
  if (file_ == nullptr) {
    Fail(error);
    return;
  }
  owned_ = true;
}

void Output::OpenBeside(const std::string& destination) {
  // The temporary name is cut to fit, so a name too long for any file
  // system would otherwise be found only by the rename, after the writing.
  constexpr std::size_t kLongestName = 255;
  if (BaseOf(destination).size() > kLongestName) {
    Fail(ENAMETOOLONG);
    return;
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temporary = TemporaryNameFor(destination);
    // Listed before it exists, so that no signal can come between its
    // creation and its listing.
    if (const Listing listing = ListUnfinishedFile(temporary.c_str()); listing != Listing::kListed) {
      if (listing == Listing::kListFull) {
        reason_ = "more than " + std::to_string(kMostUnfinishedFiles) + " output files are being written at once";
        Fail(EMFILE);
      } else {
        Fail(ENAMETOOLONG);
      }
      return;
    }
    int error = 0;
    file_ = CreateNewFile(temporary, destination, error);
    if (file_ == nullptr) {
      UnlistUnfinishedFile(temporary.c_str());
      if (error == EEXIST) continue;
      Fail(error);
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
  if (ok() && durability_ == Durability::kSynced && !SyncFile(file_)) Fail(errno);
  const int closed = std::fclose(file_);
  file_ = nullptr;
  owned_ = false;
  if (ok() && closed != 0) Fail(errno);
  if (ok() && !MoveIntoPlace(temporary_, destination_)) Fail(errno);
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
  RemoveFile(temporary_.c_str());
  UnlistUnfinishedFile(temporary_.c_str());
  destination_.clear();
  temporary_.clear();
}

std::string Output::Failure() const {
  return "cannot write " + name_ + ": " + (reason_.empty() ? std::strerror(error_) : reason_);
}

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
