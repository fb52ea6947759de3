// The builder's outputs appear all at once or not at all: files are written into a staging
// directory beside the output and moved into place only when the whole build succeeded.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace builder {

class OutputDirectory {
 public:
  explicit OutputDirectory(const std::string& dir);
  ~OutputDirectory();  // removes the staging directory unless committed
  OutputDirectory(const OutputDirectory&) = delete;
  OutputDirectory& operator=(const OutputDirectory&) = delete;

  // relative may name one subdirectory level ("jni/x.h").
  void write(const std::string& relative, std::span<const uint8_t> bytes);
  void write(const std::string& relative, const std::string& text);
  // Where a file will be after commit.
  std::string finalPath(const std::string& relative) const { return dir_ + "/" + relative; }
  void commit();

 private:
  std::string dir_;
  std::string staging_;
  std::vector<std::string> files_;
  std::vector<std::string> subdirs_;
  bool committed_ = false;
};

}  // namespace builder
