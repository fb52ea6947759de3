// The class path of the builder: directories and jars in order, the first occurrence of a class
// or resource name winning, plus chosen files of the runtime's lib/ directory. A class that an
// earlier entry replaces takes its nested classes with it: later entries' A$X are ignored when
// A came from an earlier entry.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "zip.h"

namespace builder {

struct SourceFile {
  std::span<const uint8_t> bytes;
  std::string origin;  // "dir/a/B.class" or "x.jar!a/B.class"
  bool boot = true;    // the boot loader may define it
  int entry = 0;       // position of its class path entry
};

class ClassPath {
 public:
  // verboseLog, when set, hears which later duplicates were ignored.
  explicit ClassPath(std::ostream* verboseLog) : log_(verboseLog) {}

  // Adds a directory or a jar; boot says whether the boot loader may define its classes.
  void addEntry(const std::string& path, bool boot);
  // Adds PATH (a ':'-separated list) entry by entry.
  void addPath(const std::string& path, bool boot);
  // Adds libDir/relative as the resource "${java.home}/lib/relative".
  void addLibFile(const std::string& libDir, const std::string& relative);

  // Keyed by internal class name (java/lang/Object), in bytewise order.
  const std::map<std::string, SourceFile>& classes() const { return classes_; }
  const std::map<std::string, SourceFile>& resources() const { return resources_; }

 private:
  void addDirectory(const std::string& dir, bool boot);
  void addJar(const std::string& path, bool boot);
  void addFile(const std::string& relative, SourceFile file);
  bool replacedOuter(const std::string& name, const SourceFile& file) const;
  std::span<const uint8_t> keep(std::vector<uint8_t> bytes);

  std::ostream* log_;
  int entries_ = 0;
  std::vector<std::unique_ptr<ZipArchive>> jars_;
  std::deque<std::vector<uint8_t>> owned_;
  std::map<std::string, SourceFile> classes_;
  std::map<std::string, SourceFile> resources_;
};

// The bytes of a whole file; a missing or unreadable file throws BuildError.
std::vector<uint8_t> readWholeFile(const std::string& path);

}  // namespace builder
