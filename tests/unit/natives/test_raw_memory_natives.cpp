// Natives of raw memory reached from Java: the memory-mapped accessors of javax.realtime.device
// and their map, the mapping native of RawMemoryAccess and its I/O ports. Each access must stay
// inside the configured ranges, whatever address Java passes.
#include <math.h>
#include <string.h>

#include <functional>

#include "natives/natives_fixture.h"

extern "C" {
#define TARVOSA_MAPPED(Name, Value)                                                                \
  Value Tar_javax_realtime_device_MemoryMappedRaw##Name##_get(TarvosaThreadContext*,               \
                                                              TarvosaObject, int64_t);             \
  void Tar_javax_realtime_device_MemoryMappedRaw##Name##_set(TarvosaThreadContext*, TarvosaObject, \
                                                             int64_t, Value);
TARVOSA_MAPPED(Byte, int32_t)
TARVOSA_MAPPED(Short, int32_t)
TARVOSA_MAPPED(Int, int32_t)
TARVOSA_MAPPED(Long, int64_t)
TARVOSA_MAPPED(Float, float)
TARVOSA_MAPPED(Double, double)
#undef TARVOSA_MAPPED
int64_t Tar_javax_realtime_device_MemoryMappedRegionFactory_map(TarvosaThreadContext*, int64_t,
                                                                int32_t);
int64_t Tar_javax_realtime_RawMemoryAccess_native_1mmap(TarvosaThreadContext*, int64_t, int64_t);
int32_t Tar_javax_realtime_RawMemoryAccess_ioPortGetByte0(TarvosaThreadContext*, int64_t);
int32_t Tar_javax_realtime_RawMemoryAccess_ioPortGetShort0(TarvosaThreadContext*, int64_t);
int32_t Tar_javax_realtime_RawMemoryAccess_ioPortGetInt0(TarvosaThreadContext*, int64_t);
int64_t Tar_javax_realtime_RawMemoryAccess_ioPortGetLong0(TarvosaThreadContext*, int64_t);
void Tar_javax_realtime_RawMemoryAccess_ioPortSetByte0(TarvosaThreadContext*, int64_t, int32_t);
void Tar_javax_realtime_RawMemoryAccess_ioPortSetShort0(TarvosaThreadContext*, int64_t, int32_t);
void Tar_javax_realtime_RawMemoryAccess_ioPortSetInt0(TarvosaThreadContext*, int64_t, int32_t);
void Tar_javax_realtime_RawMemoryAccess_ioPortSetLong0(TarvosaThreadContext*, int64_t, int64_t);
}

namespace {

constexpr uint8_t kGuard = 0xA5;

// One range of 64 bytes in the middle of a buffer whose outer 32 bytes on each side must never
// be written.
class RawMemoryNatives : public NativesTest {
 protected:
  void SetUp() override {
    NativesTest::SetUp();
    memset(buffer, kGuard, sizeof buffer);
    start = static_cast<int64_t>(reinterpret_cast<uintptr_t>(buffer + 32));
    starts[0] = start;
    config.rawMemoryRangeCount = 1;
    config.rawMemoryRangeStarts = starts;
    config.rawMemoryRangeSizes = sizes;
  }
  void TearDown() override {
    config.rawMemoryRangeCount = 0;
    config.rawMemoryRangeStarts = NULL;
    config.rawMemoryRangeSizes = NULL;
    NativesTest::TearDown();
  }
  bool guardsKept() const {
    for (size_t i = 0; i < 32; i++)
      if (buffer[i] != kGuard || buffer[sizeof buffer - 1 - i] != kGuard) return false;
    return true;
  }
  // The class name and message of what f throws; "" when it returns.
  std::string thrown(const std::function<void()>& f) {
    TarvosaObject e = thrownBy(ct, f);
    if (e == NULL) return "";
    TarvosaObject text = tarvosaClass_objectAt(e, TARVOSA_THROWABLE_DETAIL_MESSAGE);
    return ClassesVM::text(ct, tarvosaClass_name(tarvosaObject_class(e))) + ": " +
           (text == NULL ? "<none>" : ClassesVM::javaString(text));
  }

  alignas(64) uint8_t buffer[128];
  int64_t start = 0;
  int64_t starts[1] = {};
  const int64_t sizes[1] = {64};
  TarvosaBuilderConfig& config = v.vm->config;
};

// Writes a value with its sign bit set at an address and reads it back; false when it differs.
struct Accessor {
  const char* name;
  int32_t width;
  std::function<void(TarvosaThreadContext*, int64_t)> set;
  std::function<bool(TarvosaThreadContext*, int64_t)> readsBack;
};

const Accessor kAccessors[] = {
    {"byte", 1,
     [](TarvosaThreadContext* ct, int64_t a) {
       Tar_javax_realtime_device_MemoryMappedRawByte_set(ct, NULL, a, 0x180);
     },
     [](TarvosaThreadContext* ct, int64_t a) {
       return Tar_javax_realtime_device_MemoryMappedRawByte_get(ct, NULL, a) == -128;
     }},
    {"short", 2,
     [](TarvosaThreadContext* ct, int64_t a) {
       Tar_javax_realtime_device_MemoryMappedRawShort_set(ct, NULL, a, 0x18001);
     },
     [](TarvosaThreadContext* ct, int64_t a) {
       return Tar_javax_realtime_device_MemoryMappedRawShort_get(ct, NULL, a) == -32767;
     }},
    {"int", 4,
     [](TarvosaThreadContext* ct, int64_t a) {
       Tar_javax_realtime_device_MemoryMappedRawInt_set(ct, NULL, a, INT32_MIN + 1);
     },
     [](TarvosaThreadContext* ct, int64_t a) {
       return Tar_javax_realtime_device_MemoryMappedRawInt_get(ct, NULL, a) == INT32_MIN + 1;
     }},
    {"long", 8,
     [](TarvosaThreadContext* ct, int64_t a) {
       Tar_javax_realtime_device_MemoryMappedRawLong_set(ct, NULL, a, INT64_MIN + 1);
     },
     [](TarvosaThreadContext* ct, int64_t a) {
       return Tar_javax_realtime_device_MemoryMappedRawLong_get(ct, NULL, a) == INT64_MIN + 1;
     }},
    {"float", 4,
     [](TarvosaThreadContext* ct, int64_t a) {
       Tar_javax_realtime_device_MemoryMappedRawFloat_set(ct, NULL, a, -0.0f);
     },
     [](TarvosaThreadContext* ct, int64_t a) {
       float f = Tar_javax_realtime_device_MemoryMappedRawFloat_get(ct, NULL, a);
       return f == 0.0f && signbit(f);
     }},
    {"double", 8,
     [](TarvosaThreadContext* ct, int64_t a) {
       Tar_javax_realtime_device_MemoryMappedRawDouble_set(ct, NULL, a, -1.5e300);
     },
     [](TarvosaThreadContext* ct, int64_t a) {
       return Tar_javax_realtime_device_MemoryMappedRawDouble_get(ct, NULL, a) == -1.5e300;
     }},
};

}  // namespace

// Every width: the first and the last whole element of the range round-trip with their sign; an
// element straddling either end, one far outside, NULL and a negative address are refused for
// reading and writing, and nothing outside the range is written.
TEST_F(RawMemoryNatives, AccessorsReachOnlyWholeElementsInsideTheRanges) {
  for (const Accessor& acc : kAccessors) {
    const struct {
      const char* what;
      int64_t address;
      bool inside;
    } cases[] = {
        {"first", start, true},
        {"last, ends at the range's end", start + 64 - acc.width, true},
        {"straddles the end", start + 64 - acc.width + 1, false},
        {"straddles the start", start - 1, false},
        {"far outside", start + (int64_t{1} << 40), false},
        {"NULL", 0, false},
        {"negative", -8, false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(acc.name) + ": " + c.what);
      std::string set = thrown([&] { acc.set(ct, c.address); });
      std::string get = thrown([&] { EXPECT_TRUE(acc.readsBack(ct, c.address)); });
      if (c.inside) {
        EXPECT_EQ(set, "");
        EXPECT_EQ(get, "");
      } else {
        char text[128];
        snprintf(text, sizeof text,
                 "javax/realtime/OffsetOutOfBoundsException: raw memory access of %d bytes at "
                 "0x%llx outside the ranges",
                 acc.width, static_cast<unsigned long long>(c.address));
        EXPECT_EQ(set, text);
        EXPECT_EQ(get, text);
      }
    }
  }
  EXPECT_TRUE(guardsKept());
}

// map answers the range's own address for a stretch inside it, 0 otherwise; the mapping native
// of RawMemoryAccess never maps.
TEST_F(RawMemoryNatives, MapAnswersOwnAddressesInsideTheRangesOnly) {
  const struct {
    const char* what;
    int64_t base;
    int32_t size;
    int64_t expected;
  } cases[] = {
      {"whole range", start, 64, start}, {"tail", start + 60, 4, start + 60},
      {"one byte more", start, 65, 0},   {"NULL", 0, 1, 0},
      {"negative size", start, -1, 0},   {"below", start - 8, 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Tar_javax_realtime_device_MemoryMappedRegionFactory_map(ct, c.base, c.size),
              c.expected);
  }
  EXPECT_EQ(Tar_javax_realtime_RawMemoryAccess_native_1mmap(ct, start, 64), 0);
}

// I/O ports cannot be reached: each native fails with its width's text, 64 bits with 32's.
TEST_F(RawMemoryNatives, IoPortNativesFailWithTheirTexts) {
  const struct {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { Tar_javax_realtime_RawMemoryAccess_ioPortGetByte0(ct, 0x60); }, "GET_UINT8"},
      {[&] { Tar_javax_realtime_RawMemoryAccess_ioPortGetShort0(ct, 0x60); }, "GET_UINT16"},
      {[&] { Tar_javax_realtime_RawMemoryAccess_ioPortGetInt0(ct, 0x60); }, "GET_UINT32"},
      {[&] { Tar_javax_realtime_RawMemoryAccess_ioPortGetLong0(ct, 0x60); }, "GET_UINT32"},
      {[&] { Tar_javax_realtime_RawMemoryAccess_ioPortSetByte0(ct, 0x60, 1); }, "PUT_UINT8"},
      {[&] { Tar_javax_realtime_RawMemoryAccess_ioPortSetShort0(ct, 0x60, 1); }, "PUT_UINT16"},
      {[&] { Tar_javax_realtime_RawMemoryAccess_ioPortSetInt0(ct, 0x60, 1); }, "PUT_UINT32"},
      {[&] { Tar_javax_realtime_RawMemoryAccess_ioPortSetLong0(ct, 0x60, 1); }, "PUT_UINT32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(thrown(c.call), std::string("java/io/IOError: TARVOSA_NATIVE_MEMORY_IOPORT_") +
                                  c.message + " failed");
  }
}
