// The builder's outputs appear all at once or not at all: files are written into a staging
// directory inside the output directory and moved into place only when the whole build
// succeeded. The staging directory is made when the output is opened, so that an output path
// that cannot be written fails before the build's work.
#pragma once

#include <span>
#include <string>
#include <utility>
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
  // Files of the output directory named prefix, a number, suffix that this build does not
  // write are removed by the commit (an earlier build's surplus of a numbered family).
  void ownFamily(const std::string& prefix, const std::string& suffix);
  void commit();

 private:
  std::string dir_;
  std::string staging_;
  std::vector<std::string> files_;
  std::vector<std::string> subdirs_;
  std::vector<std::pair<std::string, std::string>> families_;
  bool committed_ = false;
};

}  // namespace builder
