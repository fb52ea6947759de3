// Natives of com.orvel.java.net.protocol.rom.ROMInputStream: reading the image's built-in
// resources by index and position. Every index, position and range is checked before use.
#include <string.h>

#include "tarvosa/array.h"
#include "tarvosa/exception.h"
#include "tarvosa/loader.h"
#include "tarvosa/scheduler.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// The size of resource i; a bad index or a negative position throws.
static int32_t checkedSize(TarvosaThreadContext* ct, int32_t resource, int32_t position) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  if (resource < 0 || resource >= config->resourceCount) {
    tarvosaException_throwIllegalArgumentExceptionText(ct, "invalid resource index");
  }
  if (position < 0) tarvosaException_throwIndexOutOfBoundsExceptionNoMessage(ct);
  return config->resourceSizes[resource];
}

extern "C" int32_t Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeInit(
    TarvosaThreadContext* ct, TarvosaObject name) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  if (config->resourceCount == 0) return -1;
  if (name == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  TarvosaObject bytes = tarvosaUTF8_fromString(ct, name, NULL);
  if (bytes == NULL) tarvosaException_throwOutOfMemoryError(ct);
  return tarvosaClasses_findResource(ct, TarvosaUTF8{bytes, -1});
}

extern "C" int32_t Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeReadOneByte(
    TarvosaThreadContext* ct, int32_t resource, int32_t position) {
  if (position >= checkedSize(ct, resource, position)) return -1;
  return ct->vm->config.resourceData[resource][position];
}

// Copies leaf by leaf, polling between leaves, min(length, size - position) bytes into
// buffer[offset...]; the count, or -1 at the end.
extern "C" int32_t Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeRead(
    TarvosaThreadContext* ct, int32_t resource, TarvosaObject buffer, int32_t position,
    int32_t offset, int32_t length) {
  int32_t size = checkedSize(ct, resource, position);
  if (buffer == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  if (offset < 0 || length < 0 || length > tarvosaArray_length(buffer) - offset) {
    tarvosaException_throwIndexOutOfBoundsExceptionNoMessage(ct);
  }
  if (position >= size) return -1;
  int32_t count = length < size - position ? length : size - position;
  const uint8_t* from = ct->vm->config.resourceData[resource] + position;
  TarvosaArrayCursor cursor;
  tarvosaArray_cursorInit(buffer, &cursor, static_cast<uint32_t>(offset), TARVOSA_KIND_BYTE);
  uint32_t room;
  uint8_t* to = tarvosaArray_cursorSegment(&cursor, TARVOSA_KIND_BYTE, &room);
  tarvosaGC_pushRoot(ct, buffer);
  for (int32_t left = count; left > 0;) {
    int32_t n = left < static_cast<int32_t>(room) ? left : static_cast<int32_t>(room);
    memcpy(to, from, static_cast<size_t>(n));
    from += n;
    left -= n;
    if (left == 0) break;
    tarvosaScheduler_poll(ct);
    to = tarvosaArray_cursorNext(&cursor, TARVOSA_KIND_BYTE, &room);
  }
  tarvosaGC_popRoot(ct);
  return count;
}

// What remains after position; 0 past the end.
extern "C" int32_t Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeAvailable(
    TarvosaThreadContext* ct, int32_t resource, int32_t position) {
  int32_t size = checkedSize(ct, resource, position);
  return position < size ? size - position : 0;
}
