// Staged output: write everything aside, then rename into the output directory.
#include "output.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "bytes.h"

namespace builder {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view STAGING_PREFIX = ".staging-";

// The process number of a staging directory's name, 0 when the name is not one.
pid_t stagingOwner(const std::string& name) {
  if (name.rfind(STAGING_PREFIX, 0) != 0 || name.size() == STAGING_PREFIX.size()) return 0;
  pid_t pid = 0;
  for (size_t i = STAGING_PREFIX.size(); i < name.size(); i++) {
    if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

// Staging directories of builds that were killed before they could remove theirs; a directory
// of a build that still runs stays.
void removeAbandonedStaging(const std::string& dir) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    pid_t owner = stagingOwner(e.path().filename().string());
    if (owner == 0 || owner == getpid()) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code removed;
    fs::remove_all(e.path(), removed);
  }
}

// Whether name is prefix, decimal digits, suffix.
bool inFamily(const std::string& name, const std::string& prefix, const std::string& suffix) {
  if (name.size() <= prefix.size() + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size() - suffix.size(); i++)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

}  // namespace

OutputDirectory::OutputDirectory(const std::string& dir)
    : dir_(fs::absolute(dir).lexically_normal().string()) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) throw BuildError(dir_ + ": cannot create the output directory: " + ec.message());
  if (!fs::is_directory(dir_, ec)) throw BuildError(dir_ + ": the output is not a directory");
  removeAbandonedStaging(dir_);
  staging_ = dir_ + "/" + std::string(STAGING_PREFIX) + std::to_string(getpid());
  fs::remove_all(staging_, ec);
  fs::create_directory(staging_, ec);
  if (ec) throw BuildError(staging_ + ": cannot create: " + ec.message());
}

OutputDirectory::~OutputDirectory() {
  std::error_code ec;
  if (!committed_) fs::remove_all(staging_, ec);
}

void OutputDirectory::write(const std::string& relative, std::span<const uint8_t> bytes) {
  size_t slash = relative.find('/');
  if (slash != std::string::npos) {
    std::string sub = relative.substr(0, slash);
    if (std::find(subdirs_.begin(), subdirs_.end(), sub) == subdirs_.end()) {
      fs::create_directory(staging_ + "/" + sub);
      subdirs_.push_back(sub);
    }
  } else {
    files_.push_back(relative);
  }
  std::string path = staging_ + "/" + relative;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw BuildError(path + ": cannot write");
}

void OutputDirectory::ownFamily(const std::string& prefix, const std::string& suffix) {
  families_.emplace_back(prefix, suffix);
}

void OutputDirectory::write(const std::string& relative, const std::string& text) {
  write(relative,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

namespace {

// One name of the output while it is moved into place.
struct Placement {
  std::string target;    // in the output directory
  std::string staged;    // the new entry
  std::string previous;  // where the previous entry is kept until the end
  bool hadPrevious = false;
  bool placed = false;  // target holds the new entry
};

// A file replaces its previous version by rename, after a hard link kept that version; a
// directory in a file's place stays and fails the build. A subdirectory's previous version is
// moved aside as a whole, so no stale file survives in it.
std::error_code place(Placement& p, bool subdirectory) {
  std::error_code ec;
  fs::file_type type = fs::symlink_status(p.target, ec).type();
  if (type == fs::file_type::directory && !subdirectory)
    return std::make_error_code(std::errc::is_a_directory);
  if (type != fs::file_type::not_found) {
    if (subdirectory) fs::rename(p.target, p.previous, ec);
    else fs::create_hard_link(p.target, p.previous, ec);
    if (ec) return ec;
    p.hadPrevious = true;
  }
  fs::rename(p.staged, p.target, ec);
  p.placed = !ec;
  return ec;
}

// Takes the new entries out and puts the previous ones back, last first.
void restore(const std::vector<Placement>& placements) {
  std::error_code ec;
  for (auto p = placements.rbegin(); p != placements.rend(); ++p) {
    if (p->placed) fs::remove_all(p->target, ec);
    if (p->hadPrevious) fs::rename(p->previous, p->target, ec);
  }
}

}  // namespace

// The first entry that cannot be moved into place puts back every previous one, so the output
// directory holds either the whole previous output or the whole new one.
void OutputDirectory::commit() {
  std::string previous = staging_ + "/.previous";
  std::error_code ec;
  fs::create_directory(previous, ec);
  if (ec) throw BuildError(previous + ": cannot create: " + ec.message());
  std::vector<Placement> placements;
  auto placeAll = [&](const std::vector<std::string>& names, bool subdirectories) {
    for (const std::string& name : names) {
      placements.push_back({dir_ + "/" + name, staging_ + "/" + name, previous + "/" + name});
      ec = place(placements.back(), subdirectories);
      if (!ec) continue;
      restore(placements);
      throw BuildError(dir_ + "/" + name + ": cannot move into place: " + ec.message());
    }
  };
  placeAll(files_, false);
  placeAll(subdirs_, true);
  // Surplus files of a family go aside with the previous output, so a failure puts them back.
  std::vector<std::string> surplus;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_, ec)) {
    std::string name = e.path().filename().string();
    if (std::find(files_.begin(), files_.end(), name) != files_.end()) continue;
    for (const auto& [prefix, suffix] : families_)
      if (inFamily(name, prefix, suffix)) surplus.push_back(name);
  }
  for (const std::string& name : surplus) {
    if (ec) break;
    fs::rename(dir_ + "/" + name, previous + "/" + name, ec);
    if (!ec) placements.push_back({dir_ + "/" + name, "", previous + "/" + name, true, false});
  }
  if (ec) {
    restore(placements);
    throw BuildError(dir_ + ": cannot remove an earlier build's surplus files: " + ec.message());
  }
  fs::remove_all(staging_, ec);
  committed_ = true;
}

}  // namespace builder
