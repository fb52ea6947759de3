// Class path reading: directory trees and jar entries become named class and resource files.
#include "classpath.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "bytes.h"
#include "tarvosa/rom.h"

namespace builder {

namespace fs = std::filesystem;

static constexpr std::string_view CLASS_SUFFIX = ".class";

std::vector<uint8_t> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BuildError(path + ": cannot open");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) throw BuildError(path + ": cannot read");
  return bytes;
}

// Empty segments are skipped and the loop ends once start passes the size. For "a.jar::b", 8
// characters long, the segments are 0 to 5, an empty one at 6, and 7 to 8; start then becomes 9.
void ClassPath::addPath(const std::string& path, bool boot) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) addEntry(path.substr(start, end - start), boot);
    start = end + 1;
  }
}

void ClassPath::addEntry(const std::string& path, bool boot) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) throw BuildError(path + ": class path entry does not exist");
  // Raised before the files are read, so the first entry's files carry 1. The count runs on across
  // all calls, and replacedOuter compares these numbers to tell which entry came first.
  entries_++;
  if (fs::is_directory(st)) addDirectory(path, boot);
  else addJar(path, boot);
}

void ClassPath::addDirectory(const std::string& dir, bool boot) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  // Directory iteration has no specified order; sorting makes the order of adding, and so the log,
  // repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    std::string relative = fs::relative(p, dir).generic_string();
    addFile(relative, {keep(readWholeFile(p.string())), p.string(), boot, entries_});
  }
}

void ClassPath::addJar(const std::string& path, bool boot) {
  jars_.push_back(std::make_unique<ZipArchive>(path));
  const ZipArchive& jar = *jars_.back();
  for (const ZipEntry& e : jar.entries()) {
    if (e.name.empty() || e.name.back() == '/') continue;
    std::vector<uint8_t> scratch;
    std::span<const uint8_t> bytes = jar.read(e, &scratch);
    // scratch dies with this turn of the loop, so bytes placed there move into owned_ before the
    // span is stored.
    if (!scratch.empty()) bytes = keep(std::move(scratch));
    addFile(e.name, {bytes, path + "!" + e.name, boot, entries_});
  }
}

void ClassPath::addLibFile(const std::string& libDir, const std::string& relative) {
  std::string path = libDir + "/" + relative;
  std::string name = TARVOSA_ROM_JAVA_HOME_LIB + relative;
  // A name already present wins without a log line, and the file is then not even opened.
  if (resources_.count(name) != 0) return;
  resources_.emplace(name, SourceFile{keep(readWholeFile(path)), path, true});
}

void ClassPath::addFile(const std::string& relative, SourceFile file) {
  bool isClass = relative.size() > CLASS_SUFFIX.size() && relative.ends_with(CLASS_SUFFIX);
  std::map<std::string, SourceFile>& table = isClass ? classes_ : resources_;
  std::string name = isClass ? relative.substr(0, relative.size() - CLASS_SUFFIX.size()) : relative;
  if (isClass && replacedOuter(name, file)) {
    if (log_ != nullptr)
      *log_ << "nested class " << name << " in " << file.origin
            << " ignored: its outer class was replaced\n";
    return;
  }
  auto [it, added] = table.emplace(name, file);
  if (!added && log_ != nullptr)
    *log_ << "duplicate " << (isClass ? "class " : "resource ") << name << " in " << file.origin
          << " ignored: first found in " << it->second.origin << "\n";
}

bool ClassPath::replacedOuter(const std::string& name, const SourceFile& file) const {
  // The first '$' after the last '/' ends the outer name: java/util/Map$Entry has its '/' at 9 and
  // '$' at 13, giving java/util/Map. Without a '/', npos + 1 wraps to 0 and the whole name is
  // searched. For A$B$C the outer class is A.
  size_t dollar = name.find('$', name.rfind('/') + 1);
  if (dollar == std::string::npos || dollar == 0) return false;
  auto outer = classes_.find(name.substr(0, dollar));
  return outer != classes_.end() && outer->second.entry < file.entry;
}

// The spans handed out stay valid as long as the ClassPath: push_back on a deque leaves existing
// elements in place, and owned_ is never shrunk.
std::span<const uint8_t> ClassPath::keep(std::vector<uint8_t> bytes) {
  owned_.push_back(std::move(bytes));
  return owned_.back();
}

}  // namespace builder
