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
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw BuildError(path + ": cannot write");
}

void OutputDirectory::write(const std::string& relative, const std::string& text) {
  write(relative, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Plain files are replaced one by one; a subdirectory as a whole, so no stale file survives.
void OutputDirectory::commit() {
  std::error_code ec;
  for (const std::string& f : files_) {
    fs::rename(staging_ + "/" + f, dir_ + "/" + f, ec);
    if (ec) throw BuildError(dir_ + "/" + f + ": cannot move into place: " + ec.message());
  }
  for (const std::string& sub : subdirs_) {
    fs::remove_all(dir_ + "/" + sub, ec);
    fs::rename(staging_ + "/" + sub, dir_ + "/" + sub, ec);
    if (ec) throw BuildError(dir_ + "/" + sub + ": cannot move into place: " + ec.message());
  }
  fs::remove_all(staging_, ec);
  committed_ = true;
}

}  // namespace builder
