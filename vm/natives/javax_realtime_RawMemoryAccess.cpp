// Natives of javax.realtime.RawMemoryAccess, RawMemoryFloatAccess, PhysicalMemoryManager and the
// memory-mapped accessors of javax.realtime.device: reads and writes of every width at full
// 64-bit addresses, and the configured ranges. Every access checks [address, address + width)
// against the ranges itself, so Java code reaches no other memory whatever it passes. I/O ports
// are out of reach of a user process: their natives always fail.
#include <string.h>

#include "tarvosa/exception.h"
#include "tarvosa/loader.h"
#include "tarvosa/raw_memory.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// A class of the boot loader, loaded before any message is made: loading may collect, and a
// class stays where it is.
static TarvosaObject bootClass(TarvosaThreadContext* ct, const char* name) {
  TarvosaObject cls = NULL;
  tarvosaException_throwOnError(ct, tarvosaLoader_loadBootClass(ct, name, &cls));
  return cls;
}

[[noreturn]] static void throwOutside(TarvosaThreadContext* ct, int64_t address, int32_t width) {
  TarvosaObject cls = bootClass(ct, "javax/realtime/OffsetOutOfBoundsException");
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

// Physical memory is mapped only at start-up, each range at its own address: nothing is mapped
// later, so the answer is always 0 (no mapping).
extern "C" int64_t Tar_javax_realtime_RawMemoryAccess_native_1mmap(TarvosaThreadContext*, int64_t,
                                                                   int64_t) {
  return 0;
}

// I/O ports. The 64-bit natives fail with the 32-bit texts.
[[noreturn]] static void throwIoPort(TarvosaThreadContext* ct, bool put, int32_t bits) {
  const char* message = put ? "TARVOSA_NATIVE_MEMORY_IOPORT_PUT_UINT%d failed"
                            : "TARVOSA_NATIVE_MEMORY_IOPORT_GET_UINT%d failed";
  TarvosaObject cls = bootClass(ct, "java/io/IOError");
  tarvosaException_throwNew(ct, cls, tarvosaString_format(ct, message, bits < 32 ? bits : 32));
}

#define TARVOSA_IO_PORT_NATIVES(Name, bits, Value)                                                 \
  extern "C" Value Tar_javax_realtime_RawMemoryAccess_ioPortGet##Name##0(                          \
      TarvosaThreadContext * ct, int64_t) {                                                        \
    throwIoPort(ct, false, bits);                                                                  \
  }                                                                                                \
  extern "C" void Tar_javax_realtime_RawMemoryAccess_ioPortSet##Name##0(TarvosaThreadContext * ct, \
                                                                        int64_t, Value) {          \
    throwIoPort(ct, true, bits);                                                                   \
  }
TARVOSA_IO_PORT_NATIVES(Byte, 8, int32_t)
TARVOSA_IO_PORT_NATIVES(Short, 16, int32_t)
TARVOSA_IO_PORT_NATIVES(Int, 32, int32_t)
TARVOSA_IO_PORT_NATIVES(Long, 64, int64_t)
#undef TARVOSA_IO_PORT_NATIVES

// ---- javax.realtime.device -----------------------------------------------------------------

// The address at which the physical range [base, base + size) is reached: its own, the ranges
// being mapped there at start-up; 0 when it does not lie inside one range.
extern "C" int64_t Tar_javax_realtime_device_MemoryMappedRegionFactory_map(TarvosaThreadContext* ct,
                                                                           int64_t base,
                                                                           int32_t size) {
  return tarvosaRawMemory_checkAccess(&ct->vm->config, base, size) ? base : 0;
}

// get and set of each accessor: one value at an address, checked like every raw access; bytes
// and shorts travel as ints, sign-extended.
#define TARVOSA_MAPPED_NATIVES(Name, Type, Value)                              \
  extern "C" Value Tar_javax_realtime_device_MemoryMappedRaw##Name##_get(      \
      TarvosaThreadContext* ct, TarvosaObject, int64_t address) {              \
    return load<Type>(ct, address);                                            \
  }                                                                            \
  extern "C" void Tar_javax_realtime_device_MemoryMappedRaw##Name##_set(       \
      TarvosaThreadContext* ct, TarvosaObject, int64_t address, Value value) { \
    store(ct, address, static_cast<Type>(value));                              \
  }
TARVOSA_MAPPED_NATIVES(Byte, int8_t, int32_t)
TARVOSA_MAPPED_NATIVES(Short, int16_t, int32_t)
TARVOSA_MAPPED_NATIVES(Int, int32_t, int32_t)
TARVOSA_MAPPED_NATIVES(Long, int64_t, int64_t)
TARVOSA_MAPPED_NATIVES(Float, float, float)
TARVOSA_MAPPED_NATIVES(Double, double, double)
#undef TARVOSA_MAPPED_NATIVES
