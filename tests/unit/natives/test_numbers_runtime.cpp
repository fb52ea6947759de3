// Float and Double bits, and Runtime's heap sizes.
#include <gtest/gtest.h>
#include <string.h>

#include "heap/gc_fixture.h"
#include "tarvosa/vm.h"

extern "C" {
int32_t Tar_java_lang_Float_floatToRawIntBits(TarvosaThreadContext*, float);
float Tar_java_lang_Float_intBitsToFloat(TarvosaThreadContext*, int32_t);
int64_t Tar_java_lang_Double_doubleToRawLongBits(TarvosaThreadContext*, double);
double Tar_java_lang_Double_longBitsToDouble(TarvosaThreadContext*, int64_t);
int64_t Tar_java_lang_Runtime_freeMemory(TarvosaThreadContext*);
int64_t Tar_java_lang_Runtime_totalMemory(TarvosaThreadContext*);
int64_t Tar_java_lang_Runtime_maxMemory(TarvosaThreadContext*);
}

// Signalling NaNs keep their pattern: no canonical NaN and no quieting on the way.
TEST(FloatDoubleNatives, BitsRoundTripUnchanged) {
  // Covers both zeros, 1.0, infinity, a quiet NaN, the smallest subnormal and two signalling NaNs;
  // 0xffbfffff is negative with every mantissa bit set except the quiet bit.
  for (uint32_t bits : {0x00000000u, 0x80000000u, 0x3f800000u, 0x7f800000u, 0x7fc00000u,
                        0x7f800001u, 0xffbfffffu, 0x00000001u}) {
    // The null context means these conversions must work from their argument alone.
    float f = Tar_java_lang_Float_intBitsToFloat(nullptr, static_cast<int32_t>(bits));
    uint32_t raw;
    // Reading the bits with memcpy checks intBitsToFloat by itself, so opposite errors in the two
    // natives cannot cancel out.
    memcpy(&raw, &f, sizeof raw);
    EXPECT_EQ(raw, bits);
    EXPECT_EQ(static_cast<uint32_t>(Tar_java_lang_Float_floatToRawIntBits(nullptr, f)), bits);
  }
  for (uint64_t bits : {0x0ull, 0x8000000000000000ull, 0x3ff0000000000000ull, 0x7ff0000000000001ull,
                        0x7ff8000000000000ull, 0xfff7ffffffffffffull}) {
    double d = Tar_java_lang_Double_longBitsToDouble(nullptr, static_cast<int64_t>(bits));
    EXPECT_EQ(static_cast<uint64_t>(Tar_java_lang_Double_doubleToRawLongBits(nullptr, d)), bits);
  }
}

class RuntimeNatives : public GCTest {};

TEST_F(RuntimeNatives, MemoryFiguresFollowTheHeap) {
  TarvosaVMData* vm = ct->vm;
  // Free memory counts the held reserve as well as the free blocks, at 32 bytes each. Widening
  // comes first because 2^26 blocks already make 2^31 bytes, too many for int32_t.
  EXPECT_EQ(Tar_java_lang_Runtime_freeMemory(ct),
            (int64_t{vm->heap.freeBlocks} + vm->heap.reserveHeld) * 32);
  // 3 << 31 is 0x180000000, so a total cut to 32 bits would come back as 0x80000000.
  vm->currentHeapSize = int64_t{3} << 31;
  EXPECT_EQ(Tar_java_lang_Runtime_totalMemory(ct), int64_t{3} << 31);
  // The heap may have grown past the configured maximum: the larger of the two.
  struct {
    int64_t configured, current, expected;
  } cases[] = {{64 << 20, 32 << 20, 64 << 20}, {64 << 20, 96 << 20, 96 << 20}};
  // The configured 64 MiB wins over a 32 MiB heap, but a 96 MiB heap wins over it.
  for (const auto& c : cases) {
    vm->config.maxHeapSize = c.configured;
    vm->currentHeapSize = c.current;
    EXPECT_EQ(Tar_java_lang_Runtime_maxMemory(ct), c.expected);
  }
}
