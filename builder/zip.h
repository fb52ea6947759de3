// Read-only jar (zip) archives: the central directory and the entries' bytes, stored or deflated.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace builder {

// A file mapped into memory for the builder's lifetime.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

struct ZipEntry {
  std::string name;
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint32_t localHeaderOffset = 0;
};

class ZipArchive {
 public:
  // Reads the central directory; a file that is no zip archive is refused with its path.
  explicit ZipArchive(const std::string& path);
  const std::string& path() const { return path_; }
  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The entry's bytes: a view into the mapping when stored, else inflated into *scratch.
  std::span<const uint8_t> read(const ZipEntry& entry, std::vector<uint8_t>* scratch) const;

 private:
  void readCentralDirectory();
  std::string path_;
  MappedFile file_;
  std::vector<ZipEntry> entries_;
};

}  // namespace builder
