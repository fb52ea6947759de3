// Class initialisation over class-file classes: superclass first, then the superinterfaces that
// declare a default method, deepest first; a failing static initializer leaves its class in
// ERROR (an exception wrapped in ExceptionInInitializerError, an Error as it is) and every later
// request gets NoClassDefFoundError; no failure leaves a class in state 5.
#include <algorithm>
#include <string>

#include "classes/class_writer.h"
#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/monitor.h"
#include "tarvosa/vm.h"

namespace {

constexpr uint16_t kPublic = 0x0001, kStatic = 0x0008, kFinal = 0x0010;
constexpr uint16_t kNative = 0x0100, kInterface = 0x0200, kAbstract = 0x0400;
constexpr uint8_t kGetstatic = TARVOSA_OP_GETSTATIC, kPutstatic = TARVOSA_OP_PUTSTATIC,
                  kPutfield = TARVOSA_OP_PUTFIELD, kInvokespecial = TARVOSA_OP_INVOKESPECIAL;
constexpr uint8_t kInvokestatic = TARVOSA_OP_INVOKESTATIC, kNew = TARVOSA_OP_NEW,
                  kAthrow = TARVOSA_OP_ATHROW, kReturn = TARVOSA_OP_RETURN;
constexpr uint8_t kIreturn = TARVOSA_OP_IRETURN, kIconst1 = TARVOSA_OP_ICONST_1,
                  kIadd = TARVOSA_OP_IADD, kDup = TARVOSA_OP_DUP;
constexpr uint8_t kAload0 = TARVOSA_OP_ALOAD_0, kAload1 = TARVOSA_OP_ALOAD_1,
                  kAconstNull = TARVOSA_OP_ACONST_NULL;

std::vector<uint8_t> op(uint8_t opcode, uint16_t index) {
  return {opcode, static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)};
}
std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
void addMethod(ClassWriter& w, uint16_t flags, const char* name, const char* descriptor,
               uint16_t maxStack, uint16_t maxLocals, const std::vector<uint8_t>& code) {
  ClassWriter::Attribute body = w.code(maxStack, maxLocals, code);
  w.method(flags, name, descriptor).attributes.push_back(body);
}

// Gives an object's monitor the ceiling c (as the real-time natives do).
void setCeiling(TarvosaObject object, uint32_t c) {
  object[OBJECT_MONITOR] |= (c << TARVOSA_LOCK_CEILING_SHIFT) << 8;
}

// The class whose monitor gen/Log.seal() gives a ceiling, one the fixture's thread cannot take.
TarvosaObject sealed = NULL;
void sealMonitor(TarvosaThreadContext*, TarvosaObject) {
  if (sealed != NULL) setCeiling(sealed, 10);
}

// gen/Log hands out ranks in the order static initializers call take(); its native seal()
// gives the monitor of the class in sealed a ceiling (sealMonitor).
std::vector<uint8_t> logClass() {
  ClassWriter w("gen/Log");
  w.method(kPublic | kStatic | kNative, "seal", "()V");
  w.field(kPublic | kStatic, "next", "I");
  uint16_t next = w.memberRef(9, "gen/Log", "next", "I");
  addMethod(w, kPublic | kStatic, "take", "()I", 2, 0,
            cat({op(kGetstatic, next), {kIconst1, kIadd, kDup}, op(kPutstatic, next), {kIreturn}}));
  return w.bytes();
}

// What a class's static initializer does.
enum class Init { kNone, kRank, kThrowNull, kThrowError, kSeal };

struct Shape {
  std::string name, super;
  std::vector<std::string> interfaces;
  bool isInterface;
  bool withDefault;  // declares a default method (interfaces)
  Init init;
};

// A class (or interface) with a static int rank that its initializer sets from gen/Log.take().
std::vector<uint8_t> shapedClass(const Shape& s) {
  ClassWriter w(s.name, s.super);
  if (s.isInterface) w.access = kPublic | kInterface | kAbstract;
  for (const std::string& i : s.interfaces) w.addInterface(i);
  w.field(s.isInterface ? kPublic | kStatic | kFinal : kPublic | kStatic, "rank", "I");
  if (s.withDefault) addMethod(w, kPublic, "poke", "()V", 0, 1, {kReturn});
  std::vector<uint8_t> code;
  switch (s.init) {
    case Init::kNone:
      break;
    case Init::kRank:
      code = cat({op(kInvokestatic, w.memberRef(10, "gen/Log", "take", "()I")),
                  op(kPutstatic, w.memberRef(9, s.name, "rank", "I")),
                  {kReturn}});
      break;
    case Init::kThrowNull:
      code = {kAconstNull, kAthrow};
      break;
    case Init::kSeal:
      code = cat({op(kInvokestatic, w.memberRef(10, "gen/Log", "seal", "()V")), {kReturn}});
      break;
    case Init::kThrowError:
      code = cat({op(kNew, w.cls("gen/Err")),
                  {kDup},
                  op(kInvokespecial, w.memberRef(10, "gen/Err", "<init>", "()V")),
                  {kAthrow}});
      break;
  }
  if (!code.empty()) addMethod(w, kStatic, "<clinit>", "()V", 2, 0, code);
  return w.bytes();
}

// A cls/Fault (laid out as Throwable) whose one constructor calls Fault's, then runs more.
std::vector<uint8_t> faultSubclass(const char* name, const char* descriptor,
                                   std::vector<uint8_t> (*more)(ClassWriter& w)) {
  ClassWriter w(name, "cls/Fault");
  addMethod(w, kPublic, "<init>", descriptor, 2, 2,
            cat({{kAload0},
                 op(kInvokespecial, w.memberRef(10, "cls/Fault", "<init>", "()V")),
                 more(w),
                 {kReturn}}));
  return w.bytes();
}

// gen/Err, the tests' Error, with a plain constructor.
std::vector<uint8_t> errorClass() {
  return faultSubclass("gen/Err", "()V", [](ClassWriter&) { return std::vector<uint8_t>(); });
}

// cls/InitWrapper, the tests' ExceptionInInitializerError: its constructor keeps the cause.
std::vector<uint8_t> wrapperClass() {
  return faultSubclass("cls/InitWrapper", "(Ljava/lang/Throwable;)V", [](ClassWriter& w) {
    return cat({{kAload0, kAload1},
                op(kPutfield, w.memberRef(9, "cls/Fault", "cause", "Ljava/lang/Object;"))});
  });
}

class ClassInit : public ClassesTest {
 public:
  using ClassesTest::ct;

  void SetUp() override {
    ClassesTest::SetUp();
    ASSERT_TRUE(bindStandInJavaThread(ct));
    // Start-up has initialised java/lang/Object before any of these.
    tarvosaClass_setState(v.linked("java/lang/Object"), TARVOSA_CLASS_STATE_INITIALIZED);
    fault = v.linked("cls/Fault");
    subFault = v.linked("cls/SubFault");
    plain = v.linked("cls/Plain");
    setSlot(TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR, subFault);
    npe = v.defineAndLink(ClassWriter("gen/Npe", "cls/Fault").bytes());
    setSlot(TARVOSA_SLOT_NULL_POINTER_EXCEPTION, npe);
    setSlot(TARVOSA_SLOT_STACK_OVERFLOW_ERROR, npe);
    setSlot(TARVOSA_SLOT_INTERNAL_ERROR, fault);
    setSlot(TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION, fault);
    log = v.defineAndLink(logClass());
    tarvosaGC_setField(v.findMethod(log, "seal", "()V"), TARVOSA_METHOD_INVOKE_ADAPTER,
                       tarvosaWord_fromFunction(sealMonitor));
  }

  void setSlot(int slot, TarvosaObject cls) { v.vm->slots[slot] = tarvosaGC_toWord(cls); }

  // Defined and linked (state 4).
  TarvosaObject define(const Shape& s) { return v.defineAndLink(shapedClass(s)); }

  int32_t rankOf(TarvosaObject cls) {
    TarvosaObject field = v.findField(cls, "rank", "I");
    EXPECT_NE(field, nullptr);
    return static_cast<int32_t>(tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE));
  }
  std::string messageOf(TarvosaObject throwable) {
    return ClassesVM::javaString(
        tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE));
  }
  // Takes the pending exception off the thread.
  TarvosaObject takePending() {
    TarvosaObject pending = tarvosaException_getPending(ct);
    tarvosaException_setPending(ct, NULL);
    return pending;
  }

  TarvosaObject fault = NULL, subFault = NULL, plain = NULL, npe = NULL, log = NULL;
};

// ---- Without running Java --------------------------------------------------------------------

// Classes without a static initializer go from 4 to 6 with their superclass; of the
// superinterfaces only those that declare a default method are initialised, also when they are
// reached through an interface that declares none.
TEST_F(ClassInit, OnlySuperclassesAndDefaultMethodInterfacesAreInitialised) {
  TarvosaObject deep = define(Shape{"gen/Deep", "java/lang/Object", {}, true, true, Init::kNone});
  TarvosaObject quiet =
      define(Shape{"gen/Quiet", "java/lang/Object", {"gen/Deep"}, true, false, Init::kNone});
  TarvosaObject base = define(Shape{"gen/Base", "java/lang/Object", {}, false, false, Init::kNone});
  TarvosaObject child =
      define(Shape{"gen/Child", "gen/Base", {"gen/Quiet"}, false, false, Init::kNone});
  ASSERT_EQ(tarvosaInterpreter_initializeClass(ct, child, TARVOSA_INIT_NO_THROW), 1);
  EXPECT_FALSE(tarvosaException_isPending(ct));
  EXPECT_EQ(tarvosaClass_state(child), TARVOSA_CLASS_STATE_INITIALIZED);
  EXPECT_EQ(tarvosaClass_state(base), TARVOSA_CLASS_STATE_INITIALIZED);
  EXPECT_EQ(tarvosaClass_state(deep), TARVOSA_CLASS_STATE_INITIALIZED);
  EXPECT_EQ(tarvosaClass_state(quiet), TARVOSA_CLASS_STATE_LOADED);
  // Initialised: the shortcut answers at once.
  EXPECT_EQ(tarvosaInterpreter_ensureInitialized(ct, child, -1), 1);
}

// A class in state 5 whose initialising thread is this one: a recursive request succeeds at once
// and changes nothing.
TEST_F(ClassInit, ARecursiveRequestOfTheInitialisingThreadSucceeds) {
  TarvosaObject cls = define(Shape{"gen/Busy", "java/lang/Object", {}, false, false, Init::kRank});
  tarvosaClass_setState(cls, TARVOSA_CLASS_STATE_INITIALIZING);
  TarvosaWord word = tarvosaClass_wordAt(cls, TARVOSA_CLASS_TYPE_AND_INIT_THREAD);
  tarvosaGC_setField(
      cls, TARVOSA_CLASS_TYPE_AND_INIT_THREAD,
      word | (static_cast<uint32_t>(ct->threadIndex) << TARVOSA_CLASS_INIT_THREAD_SHIFT));
  EXPECT_EQ(tarvosaInterpreter_initializeClass(ct, cls, -1), 1);
  EXPECT_EQ(tarvosaClass_state(cls), TARVOSA_CLASS_STATE_INITIALIZING);
  EXPECT_EQ(rankOf(cls), 0) << "the initializer did not run again";
}

// How a request fails, and what it leaves behind; none leaves a class in state 5.
struct FailureCase {
  const char* name;
  void (*arrange)(ClassInit* test, TarvosaObject cls, TarvosaObject super);
  int32_t state;  // of the class afterwards
  enum { kClassFailed, kSuperFailed, kEarlier, kMonitorError, kStackOverflow } pending;
  Init init = Init::kRank;  // the class's initializer
};

// The exception pending before a request.
TarvosaObject earlier = NULL;

const FailureCase kFailures[] = {
    {"the class in ERROR",
     [](ClassInit* t, TarvosaObject cls, TarvosaObject) {
       tarvosaInterpreter_markInitializationError(t->ct, cls);
     },
     TARVOSA_CLASS_STATE_ERROR, FailureCase::kClassFailed},
    {"the superclass in ERROR",
     [](ClassInit* t, TarvosaObject, TarvosaObject super) {
       tarvosaInterpreter_markInitializationError(t->ct, super);
     },
     TARVOSA_CLASS_STATE_ERROR, FailureCase::kSuperFailed},
    {"an exception pending before the request",
     [](ClassInit* t, TarvosaObject, TarvosaObject) {
       tarvosaException_setPending(t->ct, earlier);
     },
     TARVOSA_CLASS_STATE_LOADED, FailureCase::kEarlier},
    {"a class monitor whose ceiling is below the thread's priority",
     [](ClassInit* t, TarvosaObject cls, TarvosaObject) {
       setCeiling(cls, 10);
       t->ct->dynamicPriority = 12;
     },
     TARVOSA_CLASS_STATE_LOADED, FailureCase::kMonitorError},
    {"a class monitor that gets its ceiling while the initializer runs",
     [](ClassInit*, TarvosaObject cls, TarvosaObject) { sealed = cls; }, TARVOSA_CLASS_STATE_ERROR,
     FailureCase::kMonitorError, Init::kSeal},
    {"the native stack exhausted among the superclass's interfaces",
     [](ClassInit* t, TarvosaObject, TarvosaObject) { t->ct->nativeStackLimit = UINTPTR_MAX; },
     TARVOSA_CLASS_STATE_ERROR, FailureCase::kStackOverflow},
};

// Each case with pc -2 (answer 0, exception pending) and with a pc (thrown to the caller's
// catch frame).
TEST_F(ClassInit, AFailedRequestLeavesTheClassInERRORorUntried) {
  earlier = v.keep(tarvosaClass_allocInstance(ct, plain));
  int32_t n = 0;
  for (const FailureCase& c : kFailures) {
    for (int32_t pc : {TARVOSA_INIT_NO_THROW, 7}) {
      SCOPED_TRACE(std::string(c.name) + (pc == TARVOSA_INIT_NO_THROW ? ", no throw" : ", thrown"));
      // Fresh classes each time.
      std::string base = "gen/VictimBase" + std::to_string(n),
                  name = "gen/Victim" + std::to_string(n);
      TarvosaObject super = define(Shape{base, "java/lang/Object", {}, false, false, Init::kRank});
      TarvosaObject cls = define(Shape{name, base, {}, false, false, c.init});
      int32_t priority = ct->dynamicPriority;
      uintptr_t stackLimit = ct->nativeStackLimit;
      c.arrange(this, cls, super);
      int32_t result = -1;
      TarvosaObject pending = NULL;
      if (pc == TARVOSA_INIT_NO_THROW) {
        result = tarvosaInterpreter_initializeClass(ct, cls, pc);
        pending = v.keep(takePending());
      } else {
        ASSERT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
        pending =
            v.keep(thrownBy(ct, [&] { result = tarvosaInterpreter_initializeClass(ct, cls, pc); }));
        EXPECT_EQ(ct->callMark, pc) << "thrown with the pc register at pc";
      }
      ct->dynamicPriority = priority;
      ct->nativeStackLimit = stackLimit;
      sealed = NULL;
      EXPECT_EQ(result, pc == TARVOSA_INIT_NO_THROW ? 0 : -1);
      EXPECT_EQ(tarvosaClass_state(cls), c.state);
      EXPECT_EQ(rankOf(cls), 0);
      EXPECT_EQ(tarvosaClass_wordAt(cls, TARVOSA_CLASS_TYPE_AND_INIT_THREAD) >>
                    TARVOSA_CLASS_INIT_THREAD_SHIFT,
                0u)
          << "no initialising thread recorded";
      ASSERT_NE(pending, nullptr);
      switch (c.pending) {
        case FailureCase::kClassFailed:
        case FailureCase::kSuperFailed: {
          std::string failed = c.pending == FailureCase::kClassFailed ? name : base;
          std::replace(failed.begin(), failed.end(), '/', '.');
          EXPECT_EQ(tarvosaObject_class(pending), subFault);
          EXPECT_EQ(messageOf(pending), "Could not initialize class " + failed);
          break;
        }
        case FailureCase::kEarlier:
          EXPECT_EQ(pending, earlier);
          EXPECT_EQ(tarvosaClass_state(super), TARVOSA_CLASS_STATE_LOADED) << "nothing was tried";
          break;
        case FailureCase::kMonitorError:
          EXPECT_EQ(tarvosaObject_class(pending), fault) << "the monitor's error";
          break;
        case FailureCase::kStackOverflow:
          EXPECT_EQ(tarvosaObject_class(pending), npe) << "StackOverflowError";
          EXPECT_EQ(tarvosaClass_state(super), TARVOSA_CLASS_STATE_LOADED) << "back from state 5";
          break;
      }
      EXPECT_FALSE(tarvosaMonitor_isOwner(ct, cls));
      n++;
    }
  }
  EXPECT_EQ(n, 12);
}

// ---- Running static initializers ------------------------------------------------------------

// Superclass first, then the superinterfaces with a default method, deepest first and in
// declaration order; an interface without one is left alone, its superinterfaces are not.
TEST_F(ClassInit, InitializersRunSuperclassFirstThenForcingInterfacesDeepestFirst) {
  TarvosaObject deep = define(Shape{"gen/Deep", "java/lang/Object", {}, true, true, Init::kRank});
  TarvosaObject quiet =
      define(Shape{"gen/Quiet", "java/lang/Object", {"gen/Deep"}, true, false, Init::kRank});
  TarvosaObject loud = define(Shape{"gen/Loud", "java/lang/Object", {}, true, true, Init::kRank});
  TarvosaObject base = define(Shape{"gen/Base", "java/lang/Object", {}, false, false, Init::kRank});
  TarvosaObject child =
      define(Shape{"gen/Child", "gen/Base", {"gen/Quiet", "gen/Loud"}, false, false, Init::kRank});
  ASSERT_EQ(tarvosaInterpreter_initializeClass(ct, child, TARVOSA_INIT_NO_THROW), 1);
  ASSERT_FALSE(tarvosaException_isPending(ct));
  EXPECT_EQ(rankOf(base), 1);
  EXPECT_EQ(rankOf(deep), 2);
  EXPECT_EQ(rankOf(loud), 3);
  EXPECT_EQ(rankOf(child), 4);
  EXPECT_EQ(rankOf(quiet), 0);
  EXPECT_EQ(tarvosaClass_state(quiet), TARVOSA_CLASS_STATE_LOADED);
  for (TarvosaObject cls : {deep, loud, base, child})
    EXPECT_EQ(tarvosaClass_state(cls), TARVOSA_CLASS_STATE_INITIALIZED);
  // Nothing runs twice.
  ASSERT_EQ(tarvosaInterpreter_initializeClass(ct, child, TARVOSA_INIT_NO_THROW), 1);
  EXPECT_EQ(rankOf(child), 4);
}

// A static initializer that throws: an Error as it is, anything else wrapped in
// ExceptionInInitializerError; the class (and a subclass whose request met the failure) is in
// ERROR, and every later request gets NoClassDefFoundError.
TEST_F(ClassInit, AFailingInitializerLeavesItsClassInERRORForEveryLaterRequest) {
  setSlot(TARVOSA_SLOT_ERROR, v.defineAndLink(errorClass()));
  TarvosaObject wrapper = v.defineAndLink(wrapperClass());
  setSlot(TARVOSA_SLOT_EXCEPTION_IN_INITIALIZER_ERROR, wrapper);
  TarvosaObject throwsNull =
      define(Shape{"gen/ThrowsNull", "java/lang/Object", {}, false, false, Init::kThrowNull});
  TarvosaObject throwsError =
      define(Shape{"gen/ThrowsError", "java/lang/Object", {}, false, false, Init::kThrowError});
  TarvosaObject heir = define(Shape{"gen/Heir", "gen/ThrowsNull", {}, false, false, Init::kRank});
  TarvosaObject errorClass = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_ERROR);

  struct Case {
    TarvosaObject cls;
    TarvosaObject thrownClass;  // of the first request's exception
    TarvosaObject causeClass;   // of its cause, NULL for none
    const char* name;
  };
  const Case cases[] = {
      {heir, wrapper, npe, "gen.Heir"},  // meets its superclass's failure first
      {throwsNull, NULL, NULL, "gen.ThrowsNull"},
      {throwsError, errorClass, NULL, "gen.ThrowsError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.thrownClass != NULL) {
      EXPECT_EQ(tarvosaInterpreter_initializeClass(ct, c.cls, TARVOSA_INIT_NO_THROW), 0);
      TarvosaObject thrown = takePending();
      ASSERT_NE(thrown, nullptr);
      EXPECT_EQ(tarvosaObject_class(thrown), c.thrownClass);
      TarvosaObject cause = tarvosaClass_objectAt(thrown, TARVOSA_THROWABLE_CAUSE);
      if (c.causeClass != NULL) {
        ASSERT_NE(cause, nullptr);
        EXPECT_EQ(tarvosaObject_class(cause), c.causeClass);
      }
    }
    EXPECT_EQ(tarvosaClass_state(c.cls), TARVOSA_CLASS_STATE_ERROR);
    for (int32_t again = 0; again < 2; again++) {
      EXPECT_EQ(tarvosaInterpreter_ensureInitialized(ct, c.cls, TARVOSA_INIT_NO_THROW), 0);
      TarvosaObject later = takePending();
      ASSERT_NE(later, nullptr);
      EXPECT_EQ(tarvosaObject_class(later), subFault);
      EXPECT_EQ(messageOf(later), std::string("Could not initialize class ") + c.name);
    }
  }
  EXPECT_EQ(rankOf(heir), 0);
}

// Static initializers allocate in immortal memory when the real-time memory areas are on, else in
// the heap; the thread's own area comes back afterwards.
TEST_F(ClassInit, StaticInitializersRunInImmortalMemoryWithTheRealTimeAreas) {
  TarvosaObject immortal = ct->heap->areas[TARVOSA_IMMORTAL_SCOPE_INDEX];
  ASSERT_NE(immortal, nullptr);
  TarvosaObject own = immortal;  // any area the thread was in
  int32_t configured = ct->heap->immortalBlocks;
  ct->heap->immortalBlocks = 1;  // immortal memory is configured
  for (int32_t strict : {0, 1}) {
    SCOPED_TRACE(strict);
    v.vm->config.strictRTSJ = strict;
    ct->allocationArea = own;
    int32_t depth = -1;
    TarvosaObject saved = NULL;
    tarvosaInterpreter_enterInitializerArea(ct, &depth, &saved);
    EXPECT_EQ(ct->allocationArea, strict ? immortal : nullptr);
    EXPECT_EQ(depth, 0);
    tarvosaInterpreter_leaveInitializerArea(ct, saved, depth);
    EXPECT_EQ(ct->allocationArea, own);
  }
  ct->allocationArea = NULL;
  ct->heap->immortalBlocks = configured;
  v.vm->config.strictRTSJ = 0;
}

}  // namespace
