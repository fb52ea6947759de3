// The ranges of raw memory: each mapped at its start at start-up, anonymous memory or a file or
// device shared, never over anything mapped already. A range that cannot be mapped stops the
// start with a message naming it.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tarvosa/error.h"
#include "tarvosa/resources.h"
#include "tarvosa/setup.h"
#include "tarvosa/value_parse.h"
#include "tarvosa/vm.h"

// Maps the raw memory ranges at their requested addresses and records them in the VM
// configuration. Ranges from the command line replace the configured ones as a whole; the two
// lists are not merged. Each range passes through mapRange, which opens the backing file if there
// is one, and the loop ends at the first error. The configuration is updated after the last range
// has succeeded.
static const char RAW_RANGES_SITE[] = "RAW_MEMORY";

static int32_t refuse(const TarvosaRawRangeText* range, const char* reason) {
  fprintf(stderr, "** ERROR tarvosavm: cannot map raw memory range 0x%llx:%lld%s%s: %s\n",
          static_cast<unsigned long long>(range->start), static_cast<long long>(range->size),
          range->file != NULL ? ":" : "", range->file != NULL ? range->file : "", reason);
  return TARVOSA_ERROR_INVALID_ARGUMENT;
}

// A file must cover the range (reading past its end would fault); a device is taken at its word.
static int32_t openFile(const TarvosaRawRangeText* range, int* fd) {
  *fd = open(range->file, O_RDWR | O_CLOEXEC);
  if (*fd < 0) return refuse(range, strerror(errno));
  struct stat info;
  const char* reason = NULL;
  if (fstat(*fd, &info) != 0) reason = strerror(errno);
  else if (S_ISREG(info.st_mode) && info.st_size < range->size)
    reason = "the file is shorter than the range";
  // The descriptor passes to the caller on success; on refusal it is closed here.
  if (reason == NULL) return 0;
  close(*fd);
  return refuse(range, reason);
}

// Whole pages from the range's start.
static int32_t mapRange(const TarvosaRawRangeText* range) {
  int64_t page = sysconf(_SC_PAGESIZE);
  if (range->start % page != 0) return refuse(range, "the start is not page-aligned");
  // Keeps the rounding sum below from overflowing int64_t.
  if (range->size > INT64_MAX - page) return refuse(range, "the size is too large");
  // With 4096-byte pages, a size of 5000 becomes 9095 / 4096 * 4096 = 8192.
  size_t bytes = static_cast<size_t>((range->size + page - 1) / page * page);
  int fd = -1;
  int flags = MAP_FIXED_NOREPLACE | MAP_PRIVATE | MAP_ANONYMOUS;
  if (range->file != NULL) {
    int32_t error = openFile(range, &fd);
    if (error != 0) return error;
    // Shared, so that writes reach the file or device instead of a private copy.
    flags = MAP_FIXED_NOREPLACE | MAP_SHARED;
  }
  void* want = reinterpret_cast<void*>(static_cast<uintptr_t>(range->start));
  void* got = mmap(want, bytes, PROT_READ | PROT_WRITE, flags, fd, 0);
  // Saved at once, because close may change errno. The mapping itself stays valid without the
  // descriptor.
  int failure = errno;
  if (fd >= 0) close(fd);
  if (got == MAP_FAILED)
    return refuse(range, failure == EEXIST ? "the addresses are in use" : strerror(failure));
  // Kernels that don't know MAP_FIXED_NOREPLACE treat the address as a hint and may map elsewhere;
  // such a mapping is undone.
  if (got != want) {
    munmap(got, bytes);
    return refuse(range, "the addresses are in use");
  }
  return 0;
}

int32_t tarvosaVM_mapRawMemory(TarvosaVMData* vm, TarvosaLauncherOptions* options) {
  TarvosaBuilderConfig* config = &vm->config;
  int32_t count = options->rawRangeCount > 0 ? options->rawRangeCount : config->rawMemoryRangeCount;
  if (count == 0) return 0;
  int64_t* starts = static_cast<int64_t*>(tarvosaVM_setupAlloc(vm, 2 * count * sizeof(int64_t)));
  if (starts == NULL) return TARVOSA_ERROR_OUT_OF_MEMORY;
  // Starts and sizes share one block: the first count elements are starts, the rest sizes.
  int64_t* sizes = starts + count;
  int32_t error = 0;
  for (int32_t i = 0; i < count && error == 0; i++) {
    TarvosaRawRangeText range;
    if (options->rawRangeCount > 0) {
      tarvosaValue_parseRawRange(options->rawRanges[i], &range);
    } else {
      range = {config->rawMemoryRangeStarts[i], config->rawMemoryRangeSizes[i],
               config->rawMemoryRangeFiles != NULL ? config->rawMemoryRangeFiles[i] : NULL};
    }
    error = mapRange(&range);
    // The requested size is recorded, not the size rounded up to pages.
    starts[i] = range.start;
    sizes[i] = range.size;
  }
  if (options->rawRanges != NULL) tarvosaResources_free(options->rawRanges);
  options->rawRanges = NULL;
  options->rawRangeCount = 0;
  if (error != 0) return error;
  config->rawMemoryRangeCount = count;
  config->rawMemoryRangeStarts = starts;
  config->rawMemoryRangeSizes = sizes;
  return 0;
}
