// The look at the jar that -jar names before the class library opens it: Java's launcher
// refuses a file it cannot open, and one whose zip directory lists no manifest, before any
// class is looked for. Everything else about the jar is the class library's to judge.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tarvosa/main_thread.h"

// Zip records: the end of the central directory and a directory entry, with their fixed sizes.
constexpr uint32_t END_SIGNATURE = 0x06054b50;
constexpr uint32_t ENTRY_SIGNATURE = 0x02014b50;
constexpr int64_t END_BYTES = 22;
constexpr int64_t ENTRY_BYTES = 46;
constexpr int64_t MAX_COMMENT = 0xffff;
// A size or offset of this value stands in a zip64 record, which the class library reads.
constexpr uint32_t ZIP64_MARK = 0xffffffff;
constexpr char MANIFEST[] = "META-INF/MANIFEST.MF";
constexpr uint32_t MANIFEST_LENGTH = sizeof MANIFEST - 1;

static uint32_t u16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
static uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

// count bytes at offset in a new buffer; NULL when they cannot all be read.
static uint8_t* readAt(int fd, int64_t offset, int64_t count) {
  uint8_t* buffer = static_cast<uint8_t*>(malloc(count > 0 ? static_cast<size_t>(count) : 1));
  for (int64_t done = 0; buffer != NULL && done < count;) {
    ssize_t n = pread(fd, buffer + done, static_cast<size_t>(count - done), offset + done);
    if (n <= 0) {
      free(buffer);
      return NULL;
    }
    done += n;
  }
  return buffer;
}

// Whether the directory of count bytes lists the manifest among well-formed entries before it.
static bool listsManifest(const uint8_t* p, int64_t count) {
  for (int64_t at = 0; at + ENTRY_BYTES <= count;) {
    const uint8_t* entry = p + at;
    if (u32(entry) != ENTRY_SIGNATURE) return false;
    uint32_t nameLength = u16(entry + 28);
    if (at + ENTRY_BYTES + nameLength > count) return false;
    if (nameLength == MANIFEST_LENGTH &&
        strncasecmp(reinterpret_cast<const char*>(entry + ENTRY_BYTES), MANIFEST,
                    MANIFEST_LENGTH) == 0)
      return true;
    at += ENTRY_BYTES + nameLength + u16(entry + 30) + u16(entry + 32);
  }
  return false;
}

// The last end record of the file's tail whose comment fits, and the directory it names.
static int32_t checkZip(int fd, int64_t size) {
  if (size < END_BYTES) return TARVOSA_JAR_CORRUPT;
  int64_t tailBytes = size < END_BYTES + MAX_COMMENT ? size : END_BYTES + MAX_COMMENT;
  uint8_t* tail = readAt(fd, size - tailBytes, tailBytes);
  if (tail == NULL) return TARVOSA_JAR_CORRUPT;
  int32_t result = TARVOSA_JAR_CORRUPT;
  for (int64_t at = tailBytes - END_BYTES; at >= 0; at--) {
    const uint8_t* end = tail + at;
    if (u32(end) != END_SIGNATURE || at + END_BYTES + u16(end + 20) > tailBytes) continue;
    uint32_t directoryBytes = u32(end + 12);
    if (directoryBytes == ZIP64_MARK || u32(end + 16) == ZIP64_MARK) {
      result = TARVOSA_JAR_USABLE;
      break;
    }
    int64_t directoryStart = size - tailBytes + at - directoryBytes;
    uint8_t* directory = directoryStart < 0 ? NULL : readAt(fd, directoryStart, directoryBytes);
    if (directory != NULL && listsManifest(directory, directoryBytes)) result = TARVOSA_JAR_USABLE;
    free(directory);
    break;
  }
  free(tail);
  return result;
}

int32_t tarvosaVM_checkJar(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TARVOSA_JAR_UNREADABLE;
  struct stat status;
  int32_t result = fstat(fd, &status) != 0 ? TARVOSA_JAR_CORRUPT : checkZip(fd, status.st_size);
  close(fd);
  return result;
}
