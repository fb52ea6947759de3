// Natives of javax.realtime.RawMemoryAccess, RawMemoryFloatAccess and PhysicalMemoryManager:
// reads and writes of every width at full 64-bit addresses, and the configured ranges. Every
// access checks [address, address + width) against the ranges itself, so Java code reaches no
// other memory whatever it passes.
#include <string.h>

#include "tarvosa/exception.h"
#include "tarvosa/loader.h"
#include "tarvosa/raw_memory.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

[[noreturn]] static void throwOutside(TarvosaThreadContext* ct, int64_t address, int32_t width) {
  TarvosaObject cls = NULL;
  int32_t error =
      tarvosaLoader_loadBootClass(ct, "javax/realtime/OffsetOutOfBoundsException", &cls);
  tarvosaException_throwOnError(ct, error);
  tarvosaException_throwNew(
      ct, cls,
      tarvosaString_format(ct, "raw memory access of %d bytes at 0x%llx outside the ranges", width,
                           static_cast<unsigned long long>(address)));
}

// The address of width bytes at address inside one range; throws otherwise.
static void* checked(TarvosaThreadContext* ct, int64_t address, int32_t width) {
  if (!tarvosaRawMemory_checkAccess(&ct->vm->config, address, width))
    throwOutside(ct, address, width);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

template <typename T>
static T load(TarvosaThreadContext* ct, int64_t address) {
  T value;
  memcpy(&value, checked(ct, address, static_cast<int32_t>(sizeof(T))), sizeof(T));
  return value;
}

template <typename T>
static void store(TarvosaThreadContext* ct, int64_t address, T value) {
  memcpy(checked(ct, address, static_cast<int32_t>(sizeof(T))), &value, sizeof(T));
}

// Bytes and shorts travel as ints, sign-extended.
extern "C" int32_t Tar_javax_realtime_RawMemoryAccess_getByte0(TarvosaThreadContext* ct,
                                                               int64_t address) {
  return load<int8_t>(ct, address);
}
extern "C" int32_t Tar_javax_realtime_RawMemoryAccess_getShort0(TarvosaThreadContext* ct,
                                                                int64_t address) {
  return load<int16_t>(ct, address);
}
extern "C" int32_t Tar_javax_realtime_RawMemoryAccess_getInt0(TarvosaThreadContext* ct,
                                                              int64_t address) {
  return load<int32_t>(ct, address);
}
extern "C" int64_t Tar_javax_realtime_RawMemoryAccess_getLong0(TarvosaThreadContext* ct,
                                                               int64_t address) {
  return load<int64_t>(ct, address);
}
extern "C" void Tar_javax_realtime_RawMemoryAccess_setByte0(TarvosaThreadContext* ct,
                                                            int64_t address, int32_t value) {
  store(ct, address, static_cast<int8_t>(value));
}
extern "C" void Tar_javax_realtime_RawMemoryAccess_setShort0(TarvosaThreadContext* ct,
                                                             int64_t address, int32_t value) {
  store(ct, address, static_cast<int16_t>(value));
}
extern "C" void Tar_javax_realtime_RawMemoryAccess_setInt0(TarvosaThreadContext* ct,
                                                           int64_t address, int32_t value) {
  store(ct, address, value);
}
extern "C" void Tar_javax_realtime_RawMemoryAccess_setLong0(TarvosaThreadContext* ct,
                                                            int64_t address, int64_t value) {
  store(ct, address, value);
}

extern "C" float Tar_javax_realtime_RawMemoryFloatAccess_getFloat0(TarvosaThreadContext* ct,
                                                                   int64_t address) {
  return load<float>(ct, address);
}
extern "C" double Tar_javax_realtime_RawMemoryFloatAccess_getDouble0(TarvosaThreadContext* ct,
                                                                     int64_t address) {
  return load<double>(ct, address);
}
extern "C" void Tar_javax_realtime_RawMemoryFloatAccess_setFloat0(TarvosaThreadContext* ct,
                                                                  int64_t address, float value) {
  store(ct, address, value);
}
extern "C" void Tar_javax_realtime_RawMemoryFloatAccess_setDouble0(TarvosaThreadContext* ct,
                                                                   int64_t address, double value) {
  store(ct, address, value);
}

// The ranges: their count, and start and size of range i (-1 outside the count).
extern "C" int32_t Tar_javax_realtime_PhysicalMemoryManager_rangeCount0(TarvosaThreadContext* ct) {
  return ct->vm->config.rawMemoryRangeCount;
}
extern "C" int64_t Tar_javax_realtime_PhysicalMemoryManager_rangeStart0(TarvosaThreadContext* ct,
                                                                        int32_t i) {
  const TarvosaBuilderConfig& config = ct->vm->config;
  return i >= 0 && i < config.rawMemoryRangeCount ? config.rawMemoryRangeStarts[i] : -1;
}
extern "C" int64_t Tar_javax_realtime_PhysicalMemoryManager_rangeSize0(TarvosaThreadContext* ct,
                                                                       int32_t i) {
  const TarvosaBuilderConfig& config = ct->vm->config;
  return i >= 0 && i < config.rawMemoryRangeCount ? config.rawMemoryRangeSizes[i] : -1;
}
