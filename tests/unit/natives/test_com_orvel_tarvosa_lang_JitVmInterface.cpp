// The compiler interface's natives: constants and offsets against the VM's headers and the
// builder's layout table, routine addresses that compiled code could call, the bytecode with its
// jsr offsets restored, member arguments checked against their classes, method records from Java
// verified, and the sampling of preempted methods.
#include <setjmp.h>
#include <stddef.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "natives/reflect_fixture.h"
#include "tarvosa/builder_constants.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/compiled_routines.h"
#include "tarvosa/monitor.h"

// Pastes a Java method name onto the native prefix. In these names _1 stands for an underscore, as
// in JNI, so OBJECT_1MONITOR is OBJECT_MONITOR and FIELD_1STATIC_1VALUE_11 is
// FIELD_STATIC_VALUE_1: the first 1 belongs to the escape and the second to the name.
#define JIT(name) Tar_com_orvel_tarvosa_lang_JitVmInterface_##name

extern "C" {
// Declares a native that takes just the context and returns 32 bits. Under C linkage the symbol
// carries no types, so a declaration that disagrees with the definition still links and fails at
// run time.
#define CONSTANT(name) int32_t JIT(name)(TarvosaThreadContext*);
CONSTANT(TARVOSAGC_1HEAD_1COLOR)
CONSTANT(OBJECT_1HEADER_1SIZE)
CONSTANT(OBJECT_1JAVA_1CLASS)
CONSTANT(OBJECT_1MONITOR)
CONSTANT(OBJECT_1SIZE)
CONSTANT(ARRAY_1LENGTH_1DEPTH)
CONSTANT(ARRAY_1ELEMENTS)
CONSTANT(ARRAY_1HEADER_1WORDS)
CONSTANT(ARRAY_1BODY_1SIZE)
CONSTANT(ARRAY_1ELEMENTS_1IN_1HEADER)
CONSTANT(ARRAY64_1ALIGNED)
CONSTANT(CLASS_1METHOD_1TABLE)
CONSTANT(CLASS_1ANCESTORS)
CONSTANT(CLASS_1STATE_1AND_1ACCESS)
CONSTANT(CLASS_1INTERFACE_1ID)
CONSTANT(CLASS_1IMPLEMENTS)
CONSTANT(CLASS_1ELEMENT_1CLASS)
CONSTANT(ANCESTORS_1SIZE)
CONSTANT(ANCESTORS_1ENTRIES)
CONSTANT(FIELD_1BYTE_1OFFSET)
CONSTANT(FIELD_1STATIC_1VALUE_11)
CONSTANT(FIELD_1STATIC_1VALUE_12)
CONSTANT(FIELD_1STATIC_1VALUE_1R)
CONSTANT(METHOD_1ACCESS)
CONSTANT(METHOD_1COMPILED_1CODE)
CONSTANT(METHOD_1CODE_1DATA)
CONSTANT(JAVA_1LANG_1THREAD_1PENDINGEXCEPTION)
CONSTANT(TARVOSA_1METHOD_1METHOD_1INDEX_1SHIFT)
CONSTANT(JSR_1PC_1OFFSET)
CONSTANT(OBJECT_1MONITOR_1SHIFT)
CONSTANT(OBJECT_1MONITOR_1MASK_1UNSHIFTED)
CONSTANT(OBJECT_1MONITOR_1MASK)
CONSTANT(MONITOR_1ID_1POS)
CONSTANT(MONITOR_1NEST_1POS)
CONSTANT(FRAME_1CALLER_1FRAME)
CONSTANT(FRAME_1PC_1OR_1LONGJMPBUF)
CONSTANT(FRAME_1METHOD)
CONSTANT(FRAME_1SYNC_1OBJECT)
CONSTANT(FRAME_1SYNCCOUNT)
CONSTANT(FRAME_1SIZE_1WITHOUT_1SYNC_1OBJECT)
CONSTANT(FRAME_1SIZE_1WITH_1SYNC_1OBJECT)
CONSTANT(getBlockSize)
CONSTANT(sizeOfJumpBuffer)
CONSTANT(fieldOffset)
CONSTANT(threadStateRunningConst)
CONSTANT(threadMutatorGCEnvOffset)
CONSTANT(threadMutatorContLocalsOffset)
CONSTANT(threadMutatorContLocalsIndexOffset)
CONSTANT(threadCalledMethodOffset)
CONSTANT(threadThreadOffset)
CONSTANT(threadJavaThreadOffset)
CONSTANT(threadStackOffset)
CONSTANT(threadFrameOffset)
CONSTANT(threadCStackLimitOffset)
CONSTANT(threadJavaStackSizeOffset)
CONSTANT(threadStateOffset)
CONSTANT(gcenvGreyList2Offset)
CONSTANT(gcenvWhiteOffset)
#undef CONSTANT
int64_t JIT(nativeRoutineDiv32)(TarvosaThreadContext*);
// The routine natives return int64_t because the result is a host address. Declared as int32_t
// they would still link, but the upper half of the address would be lost.
int64_t JIT(nativeRoutineCmpLong)(TarvosaThreadContext*);
int64_t JIT(nativeRoutineShiftLongL)(TarvosaThreadContext*);
int64_t JIT(nativeRoutineGetArrayShort)(TarvosaThreadContext*);
int64_t JIT(nativeRoutineSetJump)(TarvosaThreadContext*);
int64_t JIT(nativeRoutineCheckJavaStackIntegrity)(TarvosaThreadContext*);
int64_t JIT(getSizeOfFreeExecutableMemory)(TarvosaThreadContext*);
int64_t JIT(getHelperFunction)(TarvosaThreadContext*, int32_t);
// Two kinds of argument share the type TarvosaObject here: getByteCode, getByteCodeSize and
// getAccessFlags take a reflection object, while nativeGetMember takes the VM's method record
// itself. The compiler cannot tell them apart, so a mix-up shows as an exception in the test.
TarvosaObject JIT(getByteCode)(TarvosaThreadContext*, TarvosaObject);
int32_t JIT(getByteCodeSize)(TarvosaThreadContext*, TarvosaObject);
int32_t JIT(getAccessFlags)(TarvosaThreadContext*, TarvosaObject);
int64_t JIT(adrOfMemberDescriptor)(TarvosaThreadContext*, TarvosaObject);
int32_t JIT(fieldByteOffset)(TarvosaThreadContext*, TarvosaObject);
TarvosaObject JIT(nativeGetMember)(TarvosaThreadContext*, TarvosaObject);
TarvosaObject JIT(nativeGetPreemptedMethod)(TarvosaThreadContext*);
void JIT(initializeProfiler)(TarvosaThreadContext*, int32_t);
void JIT(performSampleOnPreemptedMethod)(TarvosaThreadContext*);
void JIT(grabMethods)(TarvosaThreadContext*);
TarvosaObject JIT(getPreemptedMethodByIndex)(TarvosaThreadContext*, int32_t);
}

// The natives that the tests call, by their Java names.
namespace jit {
// Each alias is a constant function pointer to the global C function of the long name. The natives
// that return constants have no alias, because the tables below name them through JIT directly.
constexpr auto adrOfMemberDescriptor = JIT(adrOfMemberDescriptor);
constexpr auto fieldByteOffset = JIT(fieldByteOffset);
constexpr auto getAccessFlags = JIT(getAccessFlags);
constexpr auto getByteCode = JIT(getByteCode);
constexpr auto getByteCodeSize = JIT(getByteCodeSize);
constexpr auto getHelperFunction = JIT(getHelperFunction);
constexpr auto getPreemptedMethodByIndex = JIT(getPreemptedMethodByIndex);
constexpr auto getSizeOfFreeExecutableMemory = JIT(getSizeOfFreeExecutableMemory);
constexpr auto grabMethods = JIT(grabMethods);
constexpr auto initializeProfiler = JIT(initializeProfiler);
constexpr auto nativeGetMember = JIT(nativeGetMember);
constexpr auto nativeGetPreemptedMethod = JIT(nativeGetPreemptedMethod);
constexpr auto nativeRoutineCheckJavaStackIntegrity = JIT(nativeRoutineCheckJavaStackIntegrity);
constexpr auto nativeRoutineCmpLong = JIT(nativeRoutineCmpLong);
constexpr auto nativeRoutineDiv32 = JIT(nativeRoutineDiv32);
constexpr auto nativeRoutineGetArrayShort = JIT(nativeRoutineGetArrayShort);
constexpr auto nativeRoutineSetJump = JIT(nativeRoutineSetJump);
constexpr auto nativeRoutineShiftLongL = JIT(nativeRoutineShiftLongL);
constexpr auto performSampleOnPreemptedMethod = JIT(performSampleOnPreemptedMethod);
}  // namespace jit

namespace {

// Word n of the builder's layout table; 0 where no word states the constant.
struct ConstantCase {
  const char* name;
  int32_t (*native)(TarvosaThreadContext*);
  // Wide enough for sizes such as sizeof(jmp_buf) without narrowing in the initialiser. The
  // natives return int32_t, so a value with its top bit set has to be entered as a negative
  // number.
  int64_t expected;
  // Counted from 1 so that 0 is free to mean none: word 5 is read from element 4 of
  // TARVOSA_BUILDER_CONSTANTS.
  int builderWord;
};

// Adds method records made by hand and thread records with small Java stacks to the reflection
// fixture. The VM's thread table borrows pointers to records that this object owns, so TearDown
// has to shrink the table before the members are destroyed.
class JitInterface : public ReflectTest {
 protected:
  void TearDown() override {
    // The fake ready threads are gone with the test.
    v.vm->threads = v.threads.data();
    // readyThread appends behind the entries already there, so a count of 1 leaves just the first
    // one visible. The pointer is set again as well, since growing v.threads may have moved its
    // storage.
    v.vm->threadTableUsed = 1;
    ReflectTest::TearDown();
  }

  TarvosaObject ownCaller() { return v.programClass("com/orvel/tarvosa/test/OwnCaller"); }
  // Passes an empty list and the void class whatever the record is. That fits call, which is ()V,
  // and the hand-built records, which get no descriptor here.
  TarvosaObject reflectedMethod(TarvosaObject record) {
    return reflected(record, {}, primitive('V'));
  }

  // A static method record of cls with the code and one jsr return-address record per offset,
  // put first in the class's method list as the class reader links its methods.
  TarvosaObject handBuiltMethod(TarvosaObject cls, const std::vector<uint8_t>& bytes,
                                const std::vector<int32_t>& jsrOffsets) {
    // The record goes through v.keep before anything else is allocated. Each later object is
    // stored into it, or into something it reaches, before the next allocation: the code array,
    // then the sites array, then one jsr record after another. Keep that order, or a new object is
    // held by a local variable alone while the heap is in use.
    TarvosaObject method =
        v.keep(tarvosaAlloc_allocObject(ct, TARVOSA_METHOD_REF_MASK, TARVOSA_METHOD_WORDS));
    tarvosaGC_setField(method, TARVOSA_MEMBER_FLAGS, ACC_STATIC);
    tarvosaGC_setRefField(ct, method, TARVOSA_MEMBER_CLASS, cls);
    TarvosaObject code = tarvosaAlloc_allocByteArray(ct, static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); i++)
      tarvosaArray_setByte(code, static_cast<int32_t>(i), bytes[i]);
    tarvosaGC_setRefField(ct, method, TARVOSA_METHOD_BYTECODE, code);
    // The operand of a jsr in the bytes is an index into this array, so jsrOffsets[i] belongs to
    // the instruction whose operand is i. The operand is not checked here against the number of
    // offsets.
    TarvosaObject sites = tarvosaAlloc_allocRefArray(ct, static_cast<int32_t>(jsrOffsets.size()));
    tarvosaGC_setRefField(ct, method, TARVOSA_METHOD_CALL_SITES, sites);
    for (size_t i = 0; i < jsrOffsets.size(); i++) {
      TarvosaObject record = tarvosaAlloc_allocObject(ct, 0, TARVOSA_JSR_RECORD_WORDS);
      // A backward jump is stored as its two's complement bits, so -3 comes back as -3 once the
      // word is read as a signed number.
      tarvosaGC_setField(record, TARVOSA_JSR_OFFSET, static_cast<TarvosaWord>(jsrOffsets[i]));
      tarvosaArray_setRef(ct, sites, static_cast<int32_t>(i), record);
    }
    // The class's list starts with a wrapper, not with the record, so the wrapper has to exist
    // before the linking below asks for it. This is EXPECT and not ASSERT because ASSERT returns
    // without a value, which a function returning an object cannot do.
    EXPECT_EQ(tarvosaClass_newMethodWrapper(ct, method), 0);
    // The old head is read before the class gets its new one. In the other order
    // tarvosaClass_firstMethod would find the new method, which would then be linked to itself,
    // and the class's other methods would be lost.
    tarvosaGC_setRefField(ct, method, TARVOSA_MEMBER_NEXT, tarvosaClass_firstMethod(cls));
    tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_METHODS, tarvosaClass_methodWrapper(method));
    return method;
  }

  // Copies a Java byte array so that it can be compared as a whole. The cast makes the element
  // unsigned, so a byte read as -3 equals the 0xFD written in the expected list.
  static std::vector<uint8_t> bytesOf(TarvosaObject array) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < tarvosaArray_length(array); i++)
      bytes.push_back(static_cast<uint8_t>(tarvosaArray_getByte(array, i)));
    return bytes;
  }

  // A ready thread record with a Java stack of frames naming methods, innermost last.
  TarvosaThreadContext* readyThread(int32_t priority, uint64_t queueSeq,
                                    const std::vector<TarvosaObject>& frames) {
    // The record is allocated on its own, so its address stays good when the vector grows. Fields
    // not set below start as zero.
    records.push_back(std::make_unique<TarvosaThreadContext>());
    // Four words for each frame and four to spare: two frames get 12 words. When stacks grows, the
    // inner vectors are moved and keep their buffers, so the stackBase of earlier threads stays
    // valid.
    stacks.emplace_back(4 * frames.size() + 4, 0);
    TarvosaThreadContext* t = records.back().get();
    t->stackBase = stacks.back().data();
    // Marks an empty stack. It also ends up in the link of the outermost frame, where a walk
    // towards the callers has to stop; a thread given no methods keeps this value.
    t->frameIndex = TARVOSA_NO_FRAME;
    for (TarvosaObject method : frames) {
      // Frames lie four words apart starting at 0. For the methods {intValue, call} the frames are
      // at 0 and 4 and frameIndex ends at 4, so the innermost method is call.
      int32_t frame = t->frameIndex == TARVOSA_NO_FRAME ? 0 : t->frameIndex + 4;
      // frameIndex still names the caller's frame here, so the link is written before it moves on.
      // The interpreted flag shares the word with the index, and a reader has to separate the two.
      t->stackBase[frame + TARVOSA_FRAME_LINK] =
          static_cast<TarvosaWord>(t->frameIndex) | TARVOSA_FRAME_INTERPRETED;
      t->stackBase[frame + TARVOSA_FRAME_METHOD] = tarvosaGC_toWord(method);
      t->frameIndex = frame;
    }
    t->state = TARVOSA_STATE_READY;
    // Borrowed from the test's own thread just to be non-null. The selection test clears it on one
    // record to show that such a thread is passed over.
    t->javaThread = ct->javaThread;
    t->dynamicPriority = priority;
    t->queueSeq = queueSeq;
    v.threads.push_back(t);
    // push_back may have moved the array, so the VM's pointer is taken again after each added
    // thread, together with the new count. Otherwise the VM could go on reading freed storage.
    v.vm->threads = v.threads.data();
    v.vm->threadTableUsed = static_cast<int32_t>(v.threads.size());
    return t;
  }

  // Owns the thread records. v.threads and the VM's table hold plain pointers to them, so no
  // record may be removed while a test runs.
  std::vector<std::unique_ptr<TarvosaThreadContext>> records;
  // Owns the words behind each record's stackBase, in the same order as records. Resizing an inner
  // vector after readyThread has returned would leave that pointer dangling.
  std::vector<std::vector<TarvosaWord>> stacks;
};

TEST_F(JitInterface, ConstantsMatchTheHeadersAndTheBuilderTable) {
  // OBJECT_HEADER_SIZE and OBJECT_SIZE are two names for one value, so both rows point to word 8.
  // OBJECT_MONITOR_MASK needs its cast: the native's int32_t is -256, while 0xFFFFFF00 put
  // straight into the int64_t column would be 4294967040 and could not match.
  const ConstantCase cases[] = {
      {"TARVOSAGC_HEAD_COLOR", JIT(TARVOSAGC_1HEAD_1COLOR), TARVOSAGC_HEAD_COLOR, 5},
      {"OBJECT_JAVA_CLASS", JIT(OBJECT_1JAVA_1CLASS), OBJECT_JAVA_CLASS, 6},
      {"OBJECT_MONITOR", JIT(OBJECT_1MONITOR), OBJECT_MONITOR, 7},
      {"OBJECT_HEADER_SIZE", JIT(OBJECT_1HEADER_1SIZE), TARVOSA_OBJECT_HEADER_WORDS, 8},
      {"OBJECT_SIZE", JIT(OBJECT_1SIZE), TARVOSA_OBJECT_HEADER_WORDS, 8},
      {"ARRAY_LENGTH_DEPTH", JIT(ARRAY_1LENGTH_1DEPTH), ARRAY_LENGTH_DEPTH, 9},
      {"ARRAY_ELEMENTS", JIT(ARRAY_1ELEMENTS), ARRAY_ELEMENTS, 10},
      {"ARRAY_HEADER_WORDS", JIT(ARRAY_1HEADER_1WORDS), ARRAY_ELEMENTS, 11},
      {"ARRAY_BODY_SIZE", JIT(ARRAY_1BODY_1SIZE), TARVOSA_BLOCK_WORDS - ARRAY_ELEMENTS, 0},
      {"ARRAY_ELEMENTS_IN_HEADER", JIT(ARRAY_1ELEMENTS_1IN_1HEADER),
       TARVOSA_BLOCK_WORDS - ARRAY_ELEMENTS, 0},
      {"ARRAY64_ALIGNED", JIT(ARRAY64_1ALIGNED), 1, 0},
      {"CLASS_METHOD_TABLE", JIT(CLASS_1METHOD_1TABLE), TARVOSA_CLASS_MT, 12},
      {"CLASS_ANCESTORS", JIT(CLASS_1ANCESTORS), TARVOSA_CLASS_ANCESTORS, 13},
      {"CLASS_STATE_AND_ACCESS", JIT(CLASS_1STATE_1AND_1ACCESS), TARVOSA_CLASS_STATE_AND_ACCESS,
       14},
      {"CLASS_INTERFACE_ID", JIT(CLASS_1INTERFACE_1ID), -1, 0},
      {"CLASS_IMPLEMENTS", JIT(CLASS_1IMPLEMENTS), TARVOSA_CLASS_IMPLS_OR_LINK_NEXT, 0},
      {"CLASS_ELEMENT_CLASS", JIT(CLASS_1ELEMENT_1CLASS), TARVOSA_CLASS_ELEMENT_OR_HOST, 15},
      {"ANCESTORS_SIZE", JIT(ANCESTORS_1SIZE), TARVOSA_ANCESTORS_COUNT, 16},
      {"ANCESTORS_ENTRIES", JIT(ANCESTORS_1ENTRIES), TARVOSA_ANCESTORS_FIRST, 17},
      {"FIELD_BYTE_OFFSET", JIT(FIELD_1BYTE_1OFFSET), TARVOSA_FIELD_VALUE, 18},
      {"FIELD_STATIC_VALUE_1", JIT(FIELD_1STATIC_1VALUE_11), TARVOSA_FIELD_VALUE, 19},
      {"FIELD_STATIC_VALUE_2", JIT(FIELD_1STATIC_1VALUE_12), TARVOSA_FIELD_VALUE_HIGH, 20},
      {"FIELD_STATIC_VALUE_R", JIT(FIELD_1STATIC_1VALUE_1R), TARVOSA_FIELD_VALUE_HIGH, 0},
      {"METHOD_ACCESS", JIT(METHOD_1ACCESS), TARVOSA_MEMBER_FLAGS, 21},
      {"METHOD_COMPILED_CODE", JIT(METHOD_1COMPILED_1CODE), TARVOSA_METHOD_CODE_ENTRY, 22},
      {"METHOD_CODE_DATA", JIT(METHOD_1CODE_1DATA), TARVOSA_METHOD_INVOKE_ADAPTER, 0},
      {"JAVA_LANG_THREAD_PENDINGEXCEPTION", JIT(JAVA_1LANG_1THREAD_1PENDINGEXCEPTION),
       TARVOSA_THREAD_PENDING_EXCEPTION, 23},
      {"TARVOSA_METHOD_METHOD_INDEX_SHIFT", JIT(TARVOSA_1METHOD_1METHOD_1INDEX_1SHIFT),
       TARVOSA_METHOD_TABLE_INDEX_SHIFT, 24},
      {"JSR_PC_OFFSET", JIT(JSR_1PC_1OFFSET), TARVOSA_JSR_NEXT, 0},
      {"OBJECT_MONITOR_SHIFT", JIT(OBJECT_1MONITOR_1SHIFT), TARVOSA_LOCK_WORD_SHIFT, 26},
      {"OBJECT_MONITOR_MASK_UNSHIFTED", JIT(OBJECT_1MONITOR_1MASK_1UNSHIFTED), 0xFFFFFF, 0},
      {"OBJECT_MONITOR_MASK", JIT(OBJECT_1MONITOR_1MASK), static_cast<int32_t>(0xFFFFFF00), 27},
      {"MONITOR_ID_POS", JIT(MONITOR_1ID_1POS), 0, 28},
      {"MONITOR_NEST_POS", JIT(MONITOR_1NEST_1POS), TARVOSA_LOCK_COUNT_SHIFT, 29},
      {"FRAME_CALLER_FRAME", JIT(FRAME_1CALLER_1FRAME), TARVOSA_FRAME_LINK, 32},
      {"FRAME_PC_OR_LONGJMPBUF", JIT(FRAME_1PC_1OR_1LONGJMPBUF), TARVOSA_FRAME_SAVED_PC, 33},
      {"FRAME_METHOD", JIT(FRAME_1METHOD), TARVOSA_FRAME_METHOD, 34},
      {"FRAME_SYNC_OBJECT", JIT(FRAME_1SYNC_1OBJECT), TARVOSA_FRAME_MONITOR, 35},
      {"FRAME_SYNCCOUNT", JIT(FRAME_1SYNCCOUNT), TARVOSA_FRAME_DEFERRAL, 38},
      {"FRAME_SIZE_WITHOUT_SYNC_OBJECT", JIT(FRAME_1SIZE_1WITHOUT_1SYNC_1OBJECT),
       TARVOSA_FRAME_HEADER_SLOTS, 39},
      {"FRAME_SIZE_WITH_SYNC_OBJECT", JIT(FRAME_1SIZE_1WITH_1SYNC_1OBJECT),
       TARVOSA_FRAME_SYNC_HEADER_SLOTS, 40},
      {"getBlockSize", JIT(getBlockSize), TARVOSA_BLOCK_BYTES, 0},
      // x86-64 glibc's jmp_buf, not the 64 bytes of a 32-bit one.
      {"sizeOfJumpBuffer", JIT(sizeOfJumpBuffer), sizeof(jmp_buf), 1},
      {"fieldOffset", JIT(fieldOffset), -1, 0},
      {"threadStateRunningConst", JIT(threadStateRunningConst), TARVOSA_STATE_RUNNING, 0},
  };
  for (const ConstantCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.native(ct), c.expected);
    // The native is compared with the builder's word as well as with the header. A table that has
    // drifted from the headers then fails here even though the native itself is right.
    if (c.builderWord != 0) {
      EXPECT_EQ(c.native(ct), TARVOSA_BUILDER_CONSTANTS[c.builderWord - 1]);
    }
  }
}

// Each offset names its field: a compiler reading the context at it reads that field.
TEST_F(JitInterface, OffsetsAddressTheirFields) {
  // The last two offsets count from the heap record and not from the thread context, so their rows
  // use this pointer as the base.
  TarvosaHeap* heap = ct->heap;
  const struct {
    const char* name;
    // The offset counts bytes from base. Two natives, threadThreadOffset and
    // threadJavaThreadOffset, have to give the offset of one and the same field.
    int32_t (*native)(TarvosaThreadContext*);
    const void* base;
    const void* field;
  } cases[] = {
      {"heap", JIT(threadMutatorGCEnvOffset), ct, &ct->heap},
      {"refMap", JIT(threadMutatorContLocalsOffset), ct, &ct->refMap},
      {"stackTop", JIT(threadMutatorContLocalsIndexOffset), ct, &ct->stackTop},
      {"calleeMethod", JIT(threadCalledMethodOffset), ct, &ct->calleeMethod},
      {"javaThread", JIT(threadThreadOffset), ct, &ct->javaThread},
      {"javaThread", JIT(threadJavaThreadOffset), ct, &ct->javaThread},
      {"stackBase", JIT(threadStackOffset), ct, &ct->stackBase},
      {"frameIndex", JIT(threadFrameOffset), ct, &ct->frameIndex},
      {"nativeStackLimit", JIT(threadCStackLimitOffset), ct, &ct->nativeStackLimit},
      {"stackCapacity", JIT(threadJavaStackSizeOffset), ct, &ct->stackCapacity},
      {"state", JIT(threadStateOffset), ct, const_cast<const int32_t*>(&ct->state)},
      {"greyList", JIT(gcenvGreyList2Offset), heap, &heap->greyList},
      {"white", JIT(gcenvWhiteOffset), heap, &heap->white},
  };
  for (const auto& c : cases) {
    // Going through char makes the addition count bytes. The other side is a const void*, so the
    // addresses are compared and no text is read.
    EXPECT_EQ(static_cast<const char*>(c.base) + c.native(ct), c.field) << c.name;
  }
}

// Routine addresses are whole 64-bit values that compiled code could call.
TEST_F(JitInterface, RoutineAddressesCanBeCalled) {
  auto div32 = reinterpret_cast<int32_t (*)(int32_t, int32_t)>(jit::nativeRoutineDiv32(ct));
  // The one int division whose result overflows. Java defines it as INT32_MIN again, whereas a
  // plain C division is undefined and traps on x86, so the routine has to treat it specially.
  EXPECT_EQ(div32(INT32_MIN, -1), INT32_MIN);
  auto cmpLong = reinterpret_cast<int32_t (*)(int64_t, int64_t)>(jit::nativeRoutineCmpLong(ct));
  // The operands differ in sign when cut to 32 bits: 0x80000000 would become negative and the
  // answer -1. The result 1 shows that the whole 64 bits are compared.
  EXPECT_EQ(cmpLong(0x80000000, 0x7FFFFFFF), 1);
  auto shift = reinterpret_cast<int64_t (*)(int64_t, int32_t)>(jit::nativeRoutineShiftLongL(ct));
  // Java's lshl uses the low six bits of the count, so a shift by 64 would leave 1 there. The
  // routine takes the count as it is and gives 0, so code that wants Java's result has to mask the
  // count before the call.
  EXPECT_EQ(shift(1, 64), 0);
  auto getShort =
      reinterpret_cast<int32_t (*)(TarvosaObject, int32_t)>(jit::nativeRoutineGetArrayShort(ct));
  TarvosaObject chars = v.keep(tarvosaAlloc_allocCharArray(ct, 2));
  tarvosaArray_setChar(chars, 1, 0xFFFF);
  // A char array serves because its elements are 16 bits wide like those of a short array. Read as
  // a short, 0xFFFF is sign-extended to -1; a zero-extending read would give 65535.
  EXPECT_EQ(getShort(chars, 1), -1);
  // No routine: the stack check has none and setjmp's address is not handed out.
  EXPECT_EQ(jit::nativeRoutineSetJump(ct), 0);
  EXPECT_EQ(jit::nativeRoutineCheckJavaStackIntegrity(ct), 0);
}

TEST_F(JitInterface, NoCallStopsTheVM) {
  expectThrows([&] { jit::getHelperFunction(ct, 0); }, TARVOSA_SLOT_INTERNAL_ERROR,
               "Helper function within the JitVmInterface are not available if non-debug mode");
  // This process never set a code budget: nothing is left.
  EXPECT_EQ(jit::getSizeOfFreeExecutableMemory(ct), 0);
}

// jsr keeps an index into the return-address records; the copy gets the offsets back: two
// bytes for jsr, four for jsr_w, and a jsr offset past 16 bits is an InternalError.
TEST_F(JitInterface, ByteCodeRestoresJsrOffsets) {
  const std::vector<uint8_t> code = {
      TARVOSA_OP_JSR,   0x00, 0x00,              // jsr, record 0: back by 3
      TARVOSA_OP_JSR_W, 0x00, 0x01, 0x00, 0x00,  // jsr_w, record 1: 40000 ahead
      TARVOSA_OP_RETURN};
  // Record 0 gets -3 and record 1 gets 40000, matching the operands in the code above. 40000 is
  // beyond the 32767 that a signed 16-bit offset can hold, which is why it belongs to the jsr_w.
  TarvosaObject method = handBuiltMethod(ownCaller(), code, {-3, 40000});
  TarvosaObject member = reflectedMethod(method);
  TarvosaObject copy = jit::getByteCode(ct, member);
  ASSERT_NE(copy, nullptr);
  // The offsets are written high byte first, as in a class file: -3 in 16 bits is FF FD, and 40000
  // in 32 bits is 00 00 9C 40. Opcodes and instruction lengths stay as they were.
  EXPECT_EQ(bytesOf(copy), (std::vector<uint8_t>{TARVOSA_OP_JSR, 0xFF, 0xFD, TARVOSA_OP_JSR_W, 0x00,
                                                 0x00, 0x9C, 0x40, TARVOSA_OP_RETURN}));
  EXPECT_EQ(tarvosaObject_class(copy),
            tarvosaVM_slotObject(vm(), TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 4));
  // The method's own code keeps its indexes.
  EXPECT_EQ(bytesOf(tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE)), code);
  // Three bytes for jsr, five for jsr_w and one for return. Restoring an offset replaces an
  // operand of the same width, so the size equals that of the stored code.
  EXPECT_EQ(jit::getByteCodeSize(ct, member), 9);

  // The same distance under the short form. Cut to 16 bits, 40000 would turn into -25536, a jump
  // backwards, so the copy is refused instead.
  TarvosaObject far = handBuiltMethod(ownCaller(), {TARVOSA_OP_JSR, 0x00, 0x00}, {40000});
  expectThrows([&] { jit::getByteCode(ct, reflectedMethod(far)); }, TARVOSA_SLOT_INTERNAL_ERROR,
               "<none>");
}

TEST_F(JitInterface, MemberArgumentsAreCheckedAgainstTheirClasses) {
  TarvosaObject call = v.findMethod(ownCaller(), "call", "()V");
  TarvosaObject member = reflectedMethod(call);
  // The descriptor address is that of the method record itself and not of its wrapper, although
  // the slot of a Method object leads to the wrapper.
  EXPECT_EQ(jit::adrOfMemberDescriptor(ct, member),
            static_cast<int64_t>(reinterpret_cast<uintptr_t>(call)));
  EXPECT_EQ(jit::getAccessFlags(ct, member), static_cast<int32_t>(tarvosaClass_memberFlags(call)));
  // A slot that names no method of the class is never followed.
  TarvosaObject forged = reflectedMethod(call);
  *tarvosaClass_fieldAddress(forged, tarvosaVM_slotObject(vm(), TARVOSA_SLOT_METHOD_SLOT)) =
      tarvosaGC_toWord(v.string("not a wrapper"));
  // Here the slot stays genuine and just the declaring class changes. Integer does not list
  // OwnCaller's call, so the pair has to be refused even though the slot leads to a real method.
  TarvosaObject otherClass = reflectedMethod(call);
  declare(otherClass, v.programClass("java/lang/Integer"));

  TarvosaObject integer = v.programClass("java/lang/Integer");
  TarvosaObject value = v.findField(integer, "value", "I");
  TarvosaObject minValue = v.findField(integer, "MIN_VALUE", "I");
  // Builds a java.lang.reflect.Field by hand. Its slot holds the field record directly, unlike a
  // Method's slot, which holds a wrapper.
  auto fieldObject = [&](TarvosaObject record) {
    TarvosaObject f = v.keep(
        tarvosaInterpreter_allocJavaObject(ct, tarvosaVM_slotObject(vm(), TARVOSA_SLOT_FIELD)));
    *tarvosaClass_fieldAddress(f, tarvosaVM_slotObject(vm(), TARVOSA_SLOT_FIELD_SLOT)) =
        tarvosaGC_toWord(record);
    declare(f, integer);
    return f;
  };
  TarvosaObject valueField = fieldObject(value), staticField = fieldObject(minValue);
  // For an instance field this word holds the byte offset within the object. For a static field
  // the same word holds the value, as FIELD_STATIC_VALUE_1 in the constants test shows, so
  // MIN_VALUE has to be refused below: its value would otherwise pass for an offset.
  EXPECT_EQ(jit::fieldByteOffset(ct, valueField),
            static_cast<int32_t>(tarvosaClass_wordAt(value, TARVOSA_FIELD_VALUE)));

  // The exception tells how far an argument got: null gives a NullPointerException, an object of
  // the wrong class a ClassCastException, and one of the right class with unusable contents an
  // IllegalArgumentException. The calls are kept as functions so that each runs inside its own
  // expectThrows.
  const struct {
    const char* what;
    std::function<void()> call;
    int slot;
    const char* message;
  } cases[] = {
      {"null", [&] { jit::getByteCodeSize(ct, NULL); }, TARVOSA_SLOT_NULL_POINTER_EXCEPTION,
       "member argument is null"},
      {"a string", [&] { jit::getByteCodeSize(ct, v.string("m")); },
       TARVOSA_SLOT_CLASS_CAST_EXCEPTION, "member argument must be Method or Constructor"},
      {"a field", [&] { jit::getAccessFlags(ct, valueField); }, TARVOSA_SLOT_CLASS_CAST_EXCEPTION,
       "member argument must be Method or Constructor"},
      {"a forged slot", [&] { jit::getByteCode(ct, forged); },
       TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "member argument names no method of its class"},
      {"another class", [&] { jit::adrOfMemberDescriptor(ct, otherClass); },
       TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "member argument names no method of its class"},
      {"a method as field", [&] { jit::fieldByteOffset(ct, member); },
       TARVOSA_SLOT_CLASS_CAST_EXCEPTION, "member argument must be Field"},
      {"a static field", [&] { jit::fieldByteOffset(ct, staticField); },
       TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "static field has no byte offset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectThrows(c.call, c.slot, c.message);
  }
}

// A method record from Java is one only when its class lists it; anything else is refused.
TEST_F(JitInterface, MethodRecordsFromJavaAreVerified) {
  TarvosaObject call = v.findMethod(ownCaller(), "call", "()V");
  TarvosaObject registerNatives =
      v.findMethod(v.programClass("java/lang/Object"), "registerNatives", "()V");
  ASSERT_NE(registerNatives, nullptr);
  // Has the reference mask, the size and the class word of a real method record, but is never
  // linked into the class. Its layout alone must not be enough to have it accepted.
  TarvosaObject copy =
      v.keep(tarvosaAlloc_allocObject(ct, TARVOSA_METHOD_REF_MASK, TARVOSA_METHOD_WORDS));
  tarvosaGC_setRefField(ct, copy, TARVOSA_MEMBER_CLASS, ownCaller());
  // The later rows are heap objects whose words mean something else, so the check has to give its
  // answer without relying on the layout of a method record.
  const struct {
    const char* what;
    TarvosaObject object;
    bool record;
  } cases[] = {
      {"a method of its class", call, true},
      {"a native method", registerNatives, true},
      {"a record its class does not list", copy, false},
      {"a method wrapper", tarvosaClass_methodWrapper(call), false},
      {"a string", v.string("record"), false},
      {"a class", ownCaller(), false},
      {"an array", v.keep(tarvosaAlloc_allocIntArray(ct, 8)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tarvosaReflect_isMethodRecord(ct, c.object), c.record);
    // A refused object has to be turned away by the native too, not just by the predicate, so both
    // are tried on it.
    if (!c.record) {
      expectThrows([&] { jit::nativeGetMember(ct, c.object); },
                   TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "argument is not a method record");
    }
  }
  // Null is an accepted argument and gives null, not an exception.
  EXPECT_EQ(jit::nativeGetMember(ct, NULL), nullptr);
  // registerNatives passed the record check above, yet the answer is null. A caller therefore has
  // to expect null for a valid record too.
  EXPECT_EQ(jit::nativeGetMember(ct, registerNatives), nullptr);
}

// The order of the steps matters, because the profiler's state stays in the VM between calls. The
// failures before initialisation come first, and the rejected sizes must leave the profiler unset,
// or the call with size 2 would already count as the second one.
TEST_F(JitInterface, ProfilerBufferIsBoundedAndSetOnce) {
  const char* const kIllegal = "Illegal parameter for getPreemptedMethodByIndex\n";
  expectThrows([&] { jit::performSampleOnPreemptedMethod(ct); }, TARVOSA_SLOT_INTERNAL_ERROR,
               "performSampleOnPreemptedMethod can not be called without initialization\n");
  // Both natives give the same text, so the message alone does not tell which of them was called
  // too early.
  expectThrows([&] { jit::grabMethods(ct); }, TARVOSA_SLOT_INTERNAL_ERROR,
               "performSampleOnPreemptedMethod can not be called without initialization\n");
  expectThrows([&] { jit::getPreemptedMethodByIndex(ct, 0); }, TARVOSA_SLOT_INTERNAL_ERROR,
               kIllegal);
  // The values just outside both ends of the range, 0 and 65537, and a negative one. The message
  // repeats the size it was given.
  for (int32_t n : {0, -1, 65537}) {
    expectThrows([&] { jit::initializeProfiler(ct, n); }, TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION,
                 "profiler size " + std::to_string(n) + " is not in 1..65536");
  }
  jit::initializeProfiler(ct, 2);
  expectThrows([&] { jit::initializeProfiler(ct, 2); }, TARVOSA_SLOT_INTERNAL_ERROR,
               "Initialization of the profiler should not be done twice\n");
  // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
  for (int32_t i : {2, -1}) {
    expectThrows([&] { jit::getPreemptedMethodByIndex(ct, i); }, TARVOSA_SLOT_INTERNAL_ERROR,
                 kIllegal);
  }
  // No thread is ready: the sample is empty.
  jit::performSampleOnPreemptedMethod(ct);
  EXPECT_EQ(jit::getPreemptedMethodByIndex(ct, 1), nullptr);
}

// Among ready threads of equal priority the earliest queued one is reported and the latest one
// sampled; lower priorities, threads without a Java thread and blocked ones do not count.
TEST_F(JitInterface, PreemptedThreadsAreChosenByPriorityAndQueueOrder) {
  TarvosaObject factoryClass = v.programClass("com/orvel/tarvosa/test/JitFactory");
  TarvosaObject factory = v.findMethod(factoryClass, "create",
                                       "(Ljava/lang/Class;Ljava/lang/Object;)Ljava/lang/Object;");
  ASSERT_NE(factory, nullptr);
  // The factory's class is initialised up front, so that the VM can call create without running a
  // static initialiser in the middle of the test.
  ASSERT_EQ(tarvosaInterpreter_initializeClass(ct, factoryClass, TARVOSA_INIT_NO_THROW), 1);
  // From here on the VM turns a method record into a Java object by calling this method. It has to
  // be in place before the first native below that returns a member.
  vm()->slots[TARVOSA_SLOT_CREATE_METHOD] = tarvosaGC_toWord(factory);

  TarvosaObject call = v.findMethod(ownCaller(), "call", "()V");
  TarvosaObject integer = v.programClass("java/lang/Integer");
  TarvosaObject intValue = v.findMethod(integer, "intValue", "()I");
  TarvosaObject hashCode = v.findMethod(integer, "hashCode", "()I");
  ASSERT_NE(intValue, nullptr);
  ASSERT_NE(hashCode, nullptr);
  // The arguments are priority, queue number and frames with the outermost first. The three
  // threads at priority 20 are added out of queue order, so neither the first nor the last in the
  // table is chosen just by position.
  readyThread(20, 7, {call});
  // Its innermost frame is call, so the reported member comes from OwnCaller. The outer intValue
  // would give Integer, and so would hashCode on top of the thread queued last.
  readyThread(20, 3, {intValue, call});  // queued first
  readyThread(20, 9, {call, hashCode});  // queued last
  // Has the lowest queue number of them all but a lower priority, so it would win if the queue
  // were looked at before the priority.
  readyThread(12, 1, {intValue});
  // Priority 30 would put this thread and the next one first if they counted. The field is changed
  // after the record is in the table, which works because the table holds a pointer to it.
  readyThread(30, 2, {intValue})->javaThread = NULL;
  readyThread(30, 2, {intValue})->state = TARVOSA_STATE_BLOCKED;

  // The factory stand-in answers the declaring class of the reported method.
  EXPECT_EQ(jit::nativeGetPreemptedMethod(ct), ownCaller());
  jit::initializeProfiler(ct, 3);
  jit::performSampleOnPreemptedMethod(ct);
  // The same array is read again after grabMethods, so that native has to refill the buffer in
  // place and not replace it.
  TarvosaObject samples = vm()->profilerSamples;
  // The sampled thread is the one with queue number 9. Its stack is copied from the innermost
  // frame outwards, hashCode and then call, and the entry left over is null.
  EXPECT_EQ(tarvosaArray_getRef(samples, 0), hashCode);
  EXPECT_EQ(tarvosaArray_getRef(samples, 1), call);
  EXPECT_EQ(tarvosaArray_getRef(samples, 2), nullptr);
  // Entry 0 holds hashCode and the factory answers with its class, Integer. An empty entry gives
  // null.
  EXPECT_EQ(jit::getPreemptedMethodByIndex(ct, 0), integer);
  EXPECT_EQ(jit::getPreemptedMethodByIndex(ct, 2), nullptr);
  // Every ready thread with a Java thread, in table order, as far as the buffer reaches.
  jit::grabMethods(ct);
  // The first added thread supplies call, and the second supplies call and then its caller
  // intValue. That fills the three entries, so hashCode from the third thread no longer fits.
  EXPECT_EQ(tarvosaArray_getRef(samples, 0), call);
  EXPECT_EQ(tarvosaArray_getRef(samples, 1), call);
  EXPECT_EQ(tarvosaArray_getRef(samples, 2), intValue);
}

}  // namespace
