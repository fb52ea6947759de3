// Shared helpers of the builder tests: the compiled fixture classes and a scratch directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "classpath.h"

// The fixture classes compiled by javac (FIXTURE_CLASSES) and the same classes as a jar.
inline std::string fixtureClassFile(const std::string& name) {
  return std::string(FIXTURE_CLASSES) + "/" + name + ".class";
}
inline std::vector<uint8_t> fixtureBytes(const std::string& name) {
  return builder::readWholeFile(fixtureClassFile(name));
}

// A fresh directory under the test's working directory, removed with the object.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : path_(std::filesystem::absolute("scratch-" + name)) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string path() const { return path_.string(); }
  std::string file(const std::string& relative) const { return (path_ / relative).string(); }

 private:
  std::filesystem::path path_;
};
