// Natives of the VM's support classes: built-in resources, the priority map and thread table
// views, object sizes, reserved memory, the environment and the real-time helpers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "natives/natives_fixture.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/heap.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/vm.h"

extern "C" {
int32_t Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeInit(TarvosaThreadContext*,
                                                                      TarvosaObject);
// The arguments are the resource index that nativeInit answered, then the position in that
// resource.
int32_t Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeReadOneByte(TarvosaThreadContext*,
                                                                             int32_t, int32_t);
// After the resource index and the array come the position in the resource, the offset in the
// array and the length. The two middle numbers are easily swapped.
int32_t Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeRead(TarvosaThreadContext*,
                                                                      int32_t, TarvosaObject,
                                                                      int32_t, int32_t, int32_t);
int32_t Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeAvailable(TarvosaThreadContext*,
                                                                           int32_t, int32_t);
int32_t Tar_com_orvel_tarvosa_lang_PriorityMap_nativeGetDomainSize(TarvosaThreadContext*);
void Tar_com_orvel_tarvosa_lang_PriorityMap_nativeGetPriMap(TarvosaThreadContext*, TarvosaObject,
                                                            TarvosaObject, TarvosaObject);
int32_t Tar_com_orvel_tarvosa_lang_ThreadPool_nativeGetThreadPool(TarvosaThreadContext*,
                                                                  TarvosaObject);
int64_t Tar_com_orvel_tarvosa_lang_AllocationHandler_getObjectSize0(TarvosaThreadContext*,
                                                                    TarvosaObject);
int32_t Tar_com_orvel_tarvosa_lang_MemoryReservationThread_minReservedMemory(TarvosaThreadContext*,
                                                                             int32_t);
void Tar_com_orvel_tarvosa_lang_MemoryReservationThread_registerPriority(TarvosaThreadContext*,
                                                                         int32_t);
TarvosaObject Tar_com_orvel_tarvosa_lang_Environment_nativeGetEnv(TarvosaThreadContext*,
                                                                  TarvosaObject);
int32_t Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_setIsNoHeapThread(TarvosaThreadContext*,
                                                                      int32_t);
TarvosaObject Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_getMemoryArea(TarvosaThreadContext*);
void Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_throwPendingAsynchronouslyInterruptedException(
    TarvosaThreadContext*);
}

// Shared by all the tests below. Its helpers pass each new array to v.keep, so that a later
// allocation in the same test can't cost them the object.
class SupportNatives : public NativesTest {
 protected:
  TarvosaObject intArray(int32_t n) { return v.keep(tarvosaAlloc_allocIntArray(ct, n)); }
  TarvosaObject refArray(int32_t n) { return v.keep(tarvosaAlloc_allocRefArray(ct, n)); }
  TarvosaObject byteArray(int32_t n) { return v.keep(tarvosaAlloc_allocByteArray(ct, n)); }
  // An array of a primitive array class ([Z [C [F [D [B [S [I [J = 0-7) with its class word.
  TarvosaObject typedArray(int32_t kind, int32_t n) {
    // The eight class slots lie side by side in the order above, so kind 6 picks the int array
    // class. Use this instead of the plain helpers when the native reads the element type from the
    // class.
    TarvosaObject cls = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + kind);
    return v.keep(tarvosaInterpreter_newArray(ct, n, cls));
  }
};

// ---- Built-in resources ---------------------------------------------------------------------

// Two resources in name order; "b/big" ends in 0xff and is longer than a tree leaf.
static const char* const kResourceNames[] = {"a/small.txt", "b/big"};
// The final 0xff must come back as 255. Sign-extended it would be -1, which is the answer for the
// end of the resource.
static uint8_t kSmall[] = {'h', 'i', 0xff};
static uint8_t kBig[300];
static const uint8_t* const kResourceData[] = {kSmall, kBig};
static const int32_t kResourceSizes[] = {3, 300};

// Points the VM's configuration at the two static resources. Names, data and sizes are parallel
// arrays, so the index that init answers is the one that readByte and read take.
class RomResources : public SupportNatives {
 protected:
  void SetUp() override {
    SupportNatives::SetUp();
    // The values wrap at 256, so byte 37 is 259 - 256 = 3. Neighbours always differ, which makes a
    // copy that is shifted by one show up.
    for (int i = 0; i < 300; i++) kBig[i] = static_cast<uint8_t>(i * 7);
    TarvosaBuilderConfig* c = &v.vm->config;
    c->resourceCount = 2;
    c->resourceNames = kResourceNames;
    c->resourceData = kResourceData;
    c->resourceSizes = kResourceSizes;
  }
  int32_t init(const char* name) {
    return Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeInit(ct, v.string(name));
  }
  int32_t readByte(int32_t r, int32_t pos) {
    return Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeReadOneByte(ct, r, pos);
  }
  int32_t read(int32_t r, TarvosaObject b, int32_t pos, int32_t off, int32_t len) {
    return Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeRead(ct, r, b, pos, off, len);
  }
};

TEST_F(RomResources, NamesAreFoundByBinarySearch) {
  EXPECT_EQ(init("a/small.txt"), 0);
  EXPECT_EQ(init("b/big"), 1);
  // A prefix of an existing name is no match, and "c" sorts after the last entry, so the search
  // has to end cleanly at the upper edge too.
  EXPECT_EQ(init("b/bi"), -1);
  EXPECT_EQ(init("c"), -1);
  // The name table is still set; the count alone must make the search come up empty.
  v.vm->config.resourceCount = 0;
  EXPECT_EQ(init("a/small.txt"), -1);
}

TEST_F(RomResources, BytesAndTheEnd) {
  EXPECT_EQ(readByte(0, 0), 'h');
  EXPECT_EQ(readByte(0, 2), 255);
  // Position 3 equals the size, the first position past the end. It answers -1 and is not an
  // error.
  EXPECT_EQ(readByte(0, 3), -1);
  // What remains is 300 - 100 = 200. In the next call the position lies past the end, 3 - 5 = -2,
  // and the answer is held at 0.
  EXPECT_EQ(Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeAvailable(ct, 1, 100), 200);
  EXPECT_EQ(Tar_com_orvel_java_net_protocol_rom_ROMInputStream_nativeAvailable(ct, 0, 5), 0);
}

// A read asking for more than remains copies the rest, into contiguous and tree arrays alike,
// and writes nothing outside its range.
TEST_F(RomResources, ReadCopiesOnlyWhatRemains) {
  for (int32_t tree : {0, 1}) {
    // The flag is on only while this one array is allocated, so everything allocated later takes
    // its usual form.
    v.vm->heap.forceTreeArrays = tree;
    TarvosaObject b = byteArray(400);
    v.vm->heap.forceTreeArrays = 0;
    // Confirms that the flag gave the intended layout; otherwise both rounds could test the same
    // copy path.
    ASSERT_EQ(static_cast<int32_t>(tarvosaArray_depth(b) != 0), tree);
    // Offset 7 plus length 393 just fits the 400 bytes, so the range is valid. From position 10
    // only 300 - 10 = 290 bytes remain, and they fill indexes 7 to 296.
    EXPECT_EQ(read(1, b, 10, 7, 393), 290);
    for (int32_t i = 0; i < 400; i++) {
      // Index 7 holds resource byte 10, which is 70, and index 296 holds byte 299, which is 2093
      // mod 256 = 45. Outside that range the array keeps its zeros.
      uint32_t expected = i >= 7 && i < 297 ? static_cast<uint8_t>((i - 7 + 10) * 7) : 0;
      ASSERT_EQ(tarvosaArray_getByte(b, i), expected) << "tree " << tree << " at " << i;
    }
    EXPECT_EQ(read(1, b, 300, 0, 10), -1);
  }
}

TEST_F(RomResources, BadIndexesAndRangesThrow) {
  TarvosaObject b = byteArray(8);
  // The array has 8 bytes, so offset 4 with length 5 ends one past it. In the last row 1 +
  // INT32_MAX overflows to a negative number, which a check that compares the 32-bit sum with the
  // length would let through.
  struct {
    int32_t resource, position, offset, length, slot;
    const char* message;
  } cases[] = {
      {2, 0, 0, 1, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "invalid resource index"},
      {-1, 0, 0, 1, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "invalid resource index"},
      {0, -1, 0, 1, TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION, "<none>"},
      {0, 0, -1, 1, TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION, "<none>"},
      {0, 0, 4, 5, TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION, "<none>"},
      {0, 0, 0, -1, TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION, "<none>"},
      {0, 0, 1, INT32_MAX, TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION, "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resource << " " << c.position << " " << c.offset);
    expectThrows([&] { read(c.resource, b, c.position, c.offset, c.length); }, c.slot, c.message);
  }
  expectThrows([&] { readByte(5, 0); }, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION,
               "invalid resource index");
  expectThrows([&] { readByte(0, -1); }, TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION, "<none>");
  expectThrows([&] { read(0, NULL, 0, 0, 1); }, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "<none>");
  // None of the failed reads may have stored anything, so the checks have to come before the copy.
  for (int32_t i = 0; i < 8; i++) EXPECT_EQ(tarvosaArray_getByte(b, i), 0u);
}

// ---- Priority map and thread table ------------------------------------------------------------

TEST_F(SupportNatives, PriorityMapIsCopiedWhole) {
  TarvosaPriorityMap map[3] = {{5, "SCHED_OTHER", 0}, {10, "SCHED_FIFO", 1}, {20, "SCHED_RR", 2}};
  // Priorities run from 0 to the maximum inclusive, so a maximum of 2 means 3 entries, and each
  // array must have that length.
  v.vm->config.maxJavaPriority = 2;
  v.vm->config.priorityMap = map;
  EXPECT_EQ(Tar_com_orvel_tarvosa_lang_PriorityMap_nativeGetDomainSize(ct), 3);
  TarvosaObject p = intArray(3), n = refArray(3), c = intArray(3);
  Tar_com_orvel_tarvosa_lang_PriorityMap_nativeGetPriMap(ct, p, n, c);
  for (int32_t i = 0; i < 3; i++) {
    EXPECT_EQ(tarvosaArray_getInt(p, i), map[i].nativePriority);
    EXPECT_EQ(ClassesVM::javaString(tarvosaArray_getRef(n, i)), map[i].schedulingPolicyName);
    EXPECT_EQ(tarvosaArray_getInt(c, i), map[i].nativePolicy);
  }
}

// A wrongly sized array throws before anything is filled.
TEST_F(SupportNatives, PriorityMapChecksEveryLengthFirst) {
  TarvosaPriorityMap map[2] = {{5, "SCHED_OTHER", 0}, {10, "SCHED_FIFO", 1}};
  v.vm->config.maxJavaPriority = 1;
  v.vm->config.priorityMap = map;
  // Each case has just one array of the wrong length. In the last one the first two arrays are
  // right, so a native that filled each array as soon as it had checked it would leave 5 in good
  // and a name in names.
  TarvosaObject good = intArray(2), names = refArray(2), bad = intArray(3);
  struct {
    TarvosaObject p, n, c;
    const char* message;
  } cases[] = {{bad, names, good, "illegal array length of priorities array"},
               {good, refArray(1), good, "illegal array length of policyNames array"},
               {good, names, bad, "illegal array length of policyCodes array"}};
  for (const auto& k : cases) {
    expectThrows([&] { Tar_com_orvel_tarvosa_lang_PriorityMap_nativeGetPriMap(ct, k.p, k.n, k.c); },
                 TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, k.message);
  }
  EXPECT_EQ(tarvosaArray_getInt(good, 0), 0);
  EXPECT_EQ(tarvosaArray_getRef(names, 0), nullptr);
}

// Each table entry is one row; level 0 marks priority 1 lowered by a micro adjustment.
TEST_F(SupportNatives, ThreadPoolRowsFollowTheTable) {
  // The image has no java.lang.Thread: Object stands in as the element class of that column.
  v.vm->slots[TARVOSA_SLOT_THREAD] = v.vm->slots[TARVOSA_SLOT_OBJECT];
  // Differs from every dynamic priority below, so columns 5 and 6 can't be mistaken for each
  // other.
  ct->basePriority = 7;
  struct {
    // Only the pair 1 and -1 gives level 0. Priority 1 without an adjustment stays 1, and an
    // adjustment at priority 5 does not change the level.
    int32_t dynamicPriority, microAdjust, level;
  } cases[] = {{1, -1, 0}, {1, 0, 1}, {5, -1, 5}};
  for (const auto& c : cases) {
    ct->dynamicPriority = c.dynamicPriority;
    ct->microAdjust = c.microAdjust;
    // The caller supplies the outer array of eight, and the native puts a new column in each
    // place. The answer is the number of rows, here 1 for the single thread, and it is also the
    // length of each column.
    TarvosaObject columns = refArray(8);
    ASSERT_EQ(Tar_com_orvel_tarvosa_lang_ThreadPool_nativeGetThreadPool(ct, columns), 1);
    auto column = [&](int32_t i) { return tarvosaArray_getRef(columns, i); };
    for (int32_t i = 0; i < 8; i++) ASSERT_EQ(tarvosaArray_length(column(i)), 1);
    EXPECT_EQ(tarvosaArray_getRef(column(4), 0), ct->javaThread);
    EXPECT_EQ(tarvosaArray_getInt(column(5), 0), 7);
    EXPECT_EQ(tarvosaArray_getInt(column(6), 0), c.level);
    EXPECT_EQ(tarvosaArray_getInt(column(7), 0), ct->state);
    // Column 1 holds ints and column 2 references; for this thread they are 0 and null.
    EXPECT_EQ(tarvosaArray_getInt(column(1), 0), 0);
    EXPECT_EQ(tarvosaArray_getRef(column(2), 0), nullptr);
  }
  // Without a Thread class there is no element class for the thread column, and the native answers
  // 0 rows.
  v.vm->slots[TARVOSA_SLOT_THREAD] = 0;
  EXPECT_EQ(Tar_com_orvel_tarvosa_lang_ThreadPool_nativeGetThreadPool(ct, refArray(8)), 0);
}

// ---- Object sizes -----------------------------------------------------------------------------

TEST_F(SupportNatives, ObjectSizesCountHeapBlocks) {
  auto size = [&](TarvosaObject o) {
    return Tar_com_orvel_tarvosa_lang_AllocationHandler_getObjectSize0(ct, o);
  };
  TarvosaObject object = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_OBJECT);
  // A plain object takes one 32-byte block, the smallest size that can be reported.
  EXPECT_EQ(size(v.keep(tarvosaInterpreter_allocJavaObject(ct, object))), 32);
  // Contiguous arrays: 32 x ((w + 11) / 8) for w data words.
  struct {
    // The step comes between four and five data words. Two longs are 4 words, (4 + 11) / 8 = 1
    // block, while 20 bytes are 5 words, 16 / 8 = 2 blocks. Thirteen ints give 24 / 8 = 3 blocks,
    // or 96 bytes.
    int32_t kind, length;
    int64_t bytes;
  } contiguous[] = {{4, 0, 32}, {4, 20, 64}, {0, 21, 64}, {1, 10, 64}, {6, 13, 96}, {7, 2, 32},
                    {7, 3, 64}, {3, 3, 64},  {5, 5, 32},  {5, 10, 64}, {2, 4, 32}};
  for (const auto& c : contiguous) {
    EXPECT_EQ(size(typedArray(c.kind, c.length)), c.bytes) << c.kind << " " << c.length;
  }
  TarvosaObject objects = v.keep(tarvosaLoader_getArrayClass(ct, object));
  EXPECT_EQ(size(v.keep(tarvosaInterpreter_newArray(ct, 13, objects))), 96);  // a word each
  EXPECT_EQ(size(v.string("abcdefghij")), 64);  // a string is a char array: w = 5
  // Tree arrays: one header block and the levels above four words.
  v.vm->heap.forceTreeArrays = 1;
  // Leaves and inner nodes hold 8 words each, and levels are added until at most four words are
  // left for the header. Four ints need only the header, five need one leaf. Forty ints take 5
  // leaves, too many for the header, so one node is added: 1 + 5 + 1 = 7. A hundred take 13 leaves
  // and 2 nodes.
  struct {
    int32_t ints;
    int64_t bytes;
  } trees[] = {{4, 32}, {5, 64}, {40, 32 * 7}, {100, 32 * (1 + 13 + 2)}};
  for (const auto& t : trees) EXPECT_EQ(size(typedArray(6, t.ints)), t.bytes) << t.ints;
  // Turned off again before the null check, which allocates an exception.
  v.vm->heap.forceTreeArrays = 0;
  expectThrows([&] { size(NULL); }, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "o argument is null");
}

// ---- Reserved memory ----------------------------------------------------------------------------

TEST_F(SupportNatives, ReservedMemoryWatchAndPriority) {
  TarvosaHeap* heap = ct->heap;
  heap->reserveHeld = 40;
  heap->reserveMin = 12;
  // An argument of 0 only reads the low mark. The second call still answers 12, which proves that,
  // and its argument of 1 then restarts the mark at the 40 now held.
  EXPECT_EQ(Tar_com_orvel_tarvosa_lang_MemoryReservationThread_minReservedMemory(ct, 0), 12);
  EXPECT_EQ(Tar_com_orvel_tarvosa_lang_MemoryReservationThread_minReservedMemory(ct, 1), 12);
  EXPECT_EQ(heap->reserveMin, 40);
  ct->basePriority = 5;
  ct->leastEligible = 0;
  // Registering a priority also re-evaluates the running thread. With base priority 5 it may not
  // use the reserve at 6, but it may at 5, since equal counts, and at 3.
  for (int32_t priority : {6, 5, 3}) {
    Tar_com_orvel_tarvosa_lang_MemoryReservationThread_registerPriority(ct, priority);
    EXPECT_EQ(heap->reservePriority, priority);
    EXPECT_EQ(ct->usesReservedMemory, priority <= 5 ? 1 : 0) << priority;
  }
}

// ---- Environment ------------------------------------------------------------------------------

TEST_F(SupportNatives, EnvironmentValuesAndLimits) {
  auto get = [&](const std::string& name) {
    return Tar_com_orvel_tarvosa_lang_Environment_nativeGetEnv(ct, v.string(name.c_str()));
  };
  // A value of 5000 characters has to come back whole, not cut to the size of some buffer.
  std::string longValue(5000, 'v');
  setenv("TARVOSA_TEST_SHORT", "caf\xc3\xa9", 1);
  setenv("TARVOSA_TEST_LONG", longValue.c_str(), 1);
  unsetenv("TARVOSA_TEST_UNSET");
  // The two bytes c3 a9 are one character in UTF-8, so the Java string has four characters and
  // ends in e9.
  EXPECT_EQ(ClassesVM::javaString(get("TARVOSA_TEST_SHORT")), "caf\xe9");  // decoded
  EXPECT_EQ(ClassesVM::javaString(get("TARVOSA_TEST_LONG")), longValue);
  EXPECT_EQ(get("TARVOSA_TEST_UNSET"), nullptr);
  // A very long name that is not set gets the same null as any other unset name.
  EXPECT_EQ(get(std::string(4096, 'N')), nullptr);
  // The environment belongs to the whole process, so the values are removed before other tests
  // run.
  unsetenv("TARVOSA_TEST_SHORT");
  unsetenv("TARVOSA_TEST_LONG");
}

// ---- Real-time helpers ----------------------------------------------------------------------

TEST_F(SupportNatives, NoHeapFlagAndMemoryArea) {
  ct->noHeap = 0;
  // The native answers the previous setting: 0 when the flag goes on, then 1 when it goes off
  // again.
  EXPECT_EQ(Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_setIsNoHeapThread(ct, 1), 0);
  EXPECT_EQ(Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_setIsNoHeapThread(ct, 0), 1);
  EXPECT_EQ(ct->noHeap, 0);
  // An area record with a class stands for the heap's: the native hands it out as it is.
  TarvosaObject area = typedArray(6, 1);
  // With no allocation area set on the thread, the answer comes from entry 0 of the heap's areas.
  ct->heap->areas[0] = area;
  EXPECT_EQ(Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_getMemoryArea(ct), area);
  // An area set on the thread takes precedence over the heap's entry, which is still in place
  // here.
  ct->allocationArea = byteArray(1);
  EXPECT_EQ(Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_getMemoryArea(ct), ct->allocationArea);
  // Both fields are cleared because these arrays only stand in for area records and must not be
  // found there later.
  ct->allocationArea = NULL;
  ct->heap->areas[0] = NULL;
}

// Only a real asynchronous exception is thrown; the plain-interrupt marker stays for the
// interrupt checks.
TEST_F(SupportNatives, PendingAsynchronousExceptionIsThrown) {
  auto run = [&] {
    Tar_com_orvel_tarvosa_realtime_LowLevelRTSJ_throwPendingAsynchronouslyInterruptedException(ct);
  };
  // With nothing pending the native simply returns.
  ct->asyncException = NULL;
  EXPECT_EQ(thrownBy(ct, run), nullptr);
  TarvosaObject marker = tarvosaException_newException(
      ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_INTERRUPTED_EXCEPTION), NULL);
  // The marker is known by identity with this slot, not by its class, so the slot must be filled
  // before the native sees the object as pending.
  v.vm->slots[TARVOSA_SLOT_PREALLOCATED_INTERRUPTED] = tarvosaGC_toWord(v.keep(marker));
  ct->asyncException = marker;
  EXPECT_EQ(thrownBy(ct, run), nullptr);
  TarvosaObject error = v.keep(tarvosaException_newException(
      ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_INTERNAL_ERROR), NULL));
  ct->asyncException = error;
  // The very object that was pending is thrown, not a copy or a wrapper.
  EXPECT_EQ(thrownBy(ct, run), error);
  // Cleared by hand so that nothing is left pending when the fixture is torn down.
  ct->asyncException = NULL;
}
