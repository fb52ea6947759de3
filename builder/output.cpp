// Staged output: write everything aside, then rename into the output directory.
#include "output.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "bytes.h"

namespace builder {

namespace fs = std::filesystem;

OutputDirectory::OutputDirectory(const std::string& dir)
    : dir_(fs::absolute(dir).lexically_normal().string()) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) throw BuildError(dir_ + ": cannot create the output directory: " + ec.message());
  staging_ = dir_ + "/.staging-" + std::to_string(getpid());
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
  fs::remove_all(staging_, ec);
  committed_ = true;
}

}  // namespace builder
