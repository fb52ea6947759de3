// Jar archives: the end record, the central directory, local headers and zlib's raw inflate.
#include "zip.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "bytes.h"

namespace builder {

// Record signatures of the zip format.
constexpr uint32_t END_SIGNATURE = 0x06054b50;
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014b50;
constexpr uint32_t LOCAL_SIGNATURE = 0x04034b50;
// The end record is 22 bytes plus a comment of at most 65,535 bytes.
constexpr size_t END_RECORD_SIZE = 22;
constexpr size_t MAX_COMMENT = 0xFFFF;
constexpr size_t CENTRAL_RECORD_SIZE = 46;
constexpr size_t LOCAL_RECORD_SIZE = 30;
// Zip64 archives mark their sizes with all-ones fields; jars of the class library never need them.
constexpr uint32_t ZIP64_MARK = 0xFFFFFFFF;
constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t METHOD_DEFLATED = 8;

static uint16_t le2(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
static uint32_t le4(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}

MappedFile::MappedFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw BuildError(path + ": cannot open: " + strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw BuildError(path + ": not a regular file");
  }
  size_ = static_cast<size_t>(st.st_size);
  if (size_ > 0) {
    void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      close(fd);
      throw BuildError(path + ": cannot map: " + strerror(errno));
    }
    data_ = static_cast<const uint8_t*>(p);
  }
  close(fd);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) munmap(const_cast<uint8_t*>(data_), size_);
}

ZipArchive::ZipArchive(const std::string& path) : path_(path), file_(path) {
  readCentralDirectory();
}

void ZipArchive::readCentralDirectory() {
  std::span<const uint8_t> f = file_.bytes();
  if (f.size() < END_RECORD_SIZE) throw BuildError(path_ + ": not a zip file");
  size_t lowest =
      f.size() > END_RECORD_SIZE + MAX_COMMENT ? f.size() - END_RECORD_SIZE - MAX_COMMENT : 0;
  size_t end = f.size() - END_RECORD_SIZE + 1;
  do {
    --end;
  } while (end > lowest && le4(&f[end]) != END_SIGNATURE);
  if (le4(&f[end]) != END_SIGNATURE) throw BuildError(path_ + ": not a zip file");
  uint32_t count = le2(&f[end + 10]);
  uint32_t dirSize = le4(&f[end + 12]);
  uint32_t dirOffset = le4(&f[end + 16]);
  if (dirOffset == ZIP64_MARK || dirSize == ZIP64_MARK)
    throw BuildError(path_ + ": zip64 archives are not supported");
  if (static_cast<uint64_t>(dirOffset) + dirSize > end)
    throw BuildError(path_ + ": corrupt zip file (central directory out of range)");
  size_t pos = dirOffset;
  for (uint32_t i = 0; i < count; i++) {
    if (pos + CENTRAL_RECORD_SIZE > dirOffset + dirSize || le4(&f[pos]) != CENTRAL_SIGNATURE)
      throw BuildError(path_ + ": corrupt zip file (central directory entry " + std::to_string(i) +
                       ")");
    const uint8_t* r = &f[pos];
    ZipEntry e;
    e.method = le2(r + 10);
    e.compressedSize = le4(r + 20);
    e.size = le4(r + 24);
    uint16_t nameLength = le2(r + 28);
    size_t skip = CENTRAL_RECORD_SIZE + nameLength + le2(r + 30) + le2(r + 32);
    e.localHeaderOffset = le4(r + 42);
    if (pos + skip > dirOffset + dirSize)
      throw BuildError(path_ + ": corrupt zip file (central directory entry " + std::to_string(i) +
                       ")");
    e.name.assign(reinterpret_cast<const char*>(r + CENTRAL_RECORD_SIZE), nameLength);
    entries_.push_back(std::move(e));
    pos += skip;
  }
}

static void inflateEntry(const std::string& where, std::span<const uint8_t> in, uint32_t size,
                         std::vector<uint8_t>* out) {
  out->assign(size, 0);
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw BuildError(where + ": cannot inflate");
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out->data();
  z.avail_out = size;
  int rc = inflate(&z, Z_FINISH);
  bool complete = rc == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  if (!complete) throw BuildError(where + ": corrupt compressed data");
}

std::span<const uint8_t> ZipArchive::read(const ZipEntry& e, std::vector<uint8_t>* scratch) const {
  std::span<const uint8_t> f = file_.bytes();
  std::string where = path_ + "!" + e.name;
  size_t h = e.localHeaderOffset;
  if (h + LOCAL_RECORD_SIZE > f.size() || le4(&f[h]) != LOCAL_SIGNATURE)
    throw BuildError(where + ": corrupt zip file (local header)");
  size_t start = h + LOCAL_RECORD_SIZE + le2(&f[h + 26]) + le2(&f[h + 28]);
  if (start > f.size() || e.compressedSize > f.size() - start)
    throw BuildError(where + ": corrupt zip file (entry data out of range)");
  std::span<const uint8_t> data = f.subspan(start, e.compressedSize);
  if (e.method == METHOD_STORED) {
    if (e.size != e.compressedSize) throw BuildError(where + ": corrupt zip file (sizes)");
    return data;
  }
  if (e.method != METHOD_DEFLATED)
    throw BuildError(where + ": unsupported compression method " + std::to_string(e.method));
  inflateEntry(where, data, e.size, scratch);
  return *scratch;
}

}  // namespace builder
