// monitorenter and monitorexit over frames of a class-file class: failed enters and exits become
// Java exceptions with the VM's messages, and every enter and exit keeps the owned-monitor list
// and an interruptible frame's deferral count in step; a failed enter changes none of them.
#include <string>

#include "classes/class_writer.h"
#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/vm.h"

namespace {

constexpr uint16_t kStatic = 0x0008;

// gen/Locks: static methods of a few nops and a return (never run); "interruptible" carries the
// VM's interruptible flag.
std::vector<uint8_t> locksClass() {
  ClassWriter w("gen/Locks");
  std::vector<uint8_t> code(7, 0x00);
  code.push_back(0xB1);
  for (const char* name : {"plain", "interruptible"}) {
    ClassWriter::Attribute body = w.code(4, 0, code, {});
    w.method(kStatic, name, "()V").attributes.push_back(body);
  }
  return w.bytes();
}

// Gives an object's monitor the ceiling c (as the real-time natives do).
void setCeiling(TarvosaObject object, uint32_t c) {
  object[OBJECT_MONITOR] |= (c << TARVOSA_LOCK_CEILING_SHIFT) << 8;
}

class MonitorErrors : public ClassesTest {
 public:
  void SetUp() override {
    ClassesTest::SetUp();
    ASSERT_TRUE(bindStandInJavaThread(ct));
    ASSERT_EQ(v.define(locksClass(), &locks), 0) << v.message();
    v.keep(locks);
    fault = v.linked("cls/Fault");
    subFault = v.linked("cls/SubFault");
    v.vm->slots[TARVOSA_SLOT_INTERNAL_ERROR] = tarvosaGC_toWord(fault);
    v.vm->slots[TARVOSA_SLOT_NULL_POINTER_EXCEPTION] = tarvosaGC_toWord(fault);
    v.vm->slots[TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION] = tarvosaGC_toWord(subFault);
  }

  // Enters a method of gen/Locks from VM code; answers its frame.
  int32_t enter(const char* name, bool interruptible) {
    TarvosaObject m = v.findMethod(locks, name, "()V");
    EXPECT_NE(m, nullptr) << name;
    if (interruptible) m[TARVOSA_MEMBER_FLAGS] |= ACC_TARVOSA_INTERRUPTIBLE;
    tarvosaInterpreter_pushFrame(ct, m, NULL, false);
    tarvosaInterpreter_loadMethodState(ct, m);
    return ct->frameIndex;
  }
  TarvosaObject newLock() { return v.keep(tarvosaClass_allocInstance(ct, v.linked("cls/Plain"))); }

  int32_t ownedCount() { return ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT]; }
  TarvosaObject ownedAt(int32_t i) {
    return tarvosaGC_toBlock(tarvosaJVMTI_ownedMonitors(ct)[2 * i]);
  }

  TarvosaObject locks = NULL, fault = NULL, subFault = NULL;
};

// Pushes object and runs the instruction under an active catch frame of the current frame;
// answers the exception that arrived there, NULL when none did.
TarvosaObject runInstruction(TarvosaThreadContext* ct, TarvosaObject object, int32_t opcode) {
  int32_t height = ct->stackTop;
  TarvosaObject caught = thrownBy(ct, [&] {
    tarvosaInterpreter_pushRef(ct, object);
    tarvosaInterpreter_monitorInstruction(ct, opcode);
  });
  EXPECT_EQ(ct->stackTop, height) << "the object is popped";
  return caught;
}

std::string messageOf(TarvosaObject throwable) {
  return ClassesVM::javaString(tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE));
}

struct EnterCase {
  const char* what;
  int32_t nested;    // enters that succeed first
  uint32_t ceiling;  // of the object's monitor, 0 for none
  int32_t priority;  // the thread's dynamic priority
  bool monitorStateError;
  const char* message;
  bool slotsTaken = false;  // every slot for levels past the lock word held by other monitors
};

TEST_F(MonitorErrors, AFailedEnterThrowsTheTablesExceptionAndChangesNothing) {
  const EnterCase cases[] = {
      {"nesting past the lock word with no slot left", TARVOSA_MONITOR_MAX_NEST, 0, 5, false,
       "Max. monitor nest count reached (255)", true},
      {"a ceiling below the thread's priority", 0, 10, 12, true,
       "Ceiling priority 10 too low (must be >= thread's dynamic pri 12, base pri 7, ceil "
       "pri=3)"},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t frame = enter("interruptible", true);
    TarvosaObject lock = newLock();
    setCeiling(lock, c.ceiling);
    ct->dynamicPriority = c.priority;
    ct->basePriority = 7;
    ct->ceilingPriority = 3;
    if (c.slotsTaken)
      for (TarvosaNestOverflow& slot : ct->nestOverflow) slot = {newLock(), 1};
    for (int32_t i = 0; i < c.nested; i++)
      ASSERT_EQ(runInstruction(ct, lock, TARVOSA_OP_MONITORENTER), nullptr);
    EXPECT_EQ(static_cast<int32_t>(ct->stackBase[frame + TARVOSA_FRAME_DEFERRAL]), c.nested);
    TarvosaWord lockWord = lock[OBJECT_MONITOR];
    int32_t owned = ownedCount();

    TarvosaObject thrown = runInstruction(ct, lock, TARVOSA_OP_MONITORENTER);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(tarvosaObject_class(thrown), c.monitorStateError ? subFault : fault);
    EXPECT_EQ(messageOf(thrown), c.message);
    EXPECT_EQ(lock[OBJECT_MONITOR], lockWord);
    EXPECT_EQ(static_cast<int32_t>(ct->stackBase[frame + TARVOSA_FRAME_DEFERRAL]), c.nested);
    EXPECT_EQ(ownedCount(), owned);

    for (int32_t i = 0; i < c.nested; i++)
      ASSERT_EQ(runInstruction(ct, lock, TARVOSA_OP_MONITOREXIT), nullptr);
    EXPECT_EQ(ct->stackBase[frame + TARVOSA_FRAME_DEFERRAL], 0u);
    EXPECT_EQ(ownedCount(), 0);
    for (TarvosaNestOverflow& slot : ct->nestOverflow) slot = {};
    tarvosaException_popFrame(ct);
  }
}

// The routines for natives: an enter that fails answers its exception unthrown; a code's message
// stands alone (the no-heap one is never produced by the monitors of this platform).
TEST_F(MonitorErrors, TheRoutinesForNativesAnswerMessagesAndExceptions) {
  TarvosaObject lock = newLock();
  EXPECT_EQ(tarvosaInterpreter_monitorErrorMessage(ct, lock, TARVOSA_MONITOR_ENTERED), nullptr);
  EXPECT_EQ(ClassesVM::javaString(
                tarvosaInterpreter_monitorErrorMessage(ct, lock, TARVOSA_MONITOR_NO_HEAP_OWNER)),
            "No-Heap thread must not enter monitor owned by thread that can access heap");
  setCeiling(lock, 4);
  ct->dynamicPriority = 9;
  TarvosaObject exception = tarvosaInterpreter_monitorEnter(ct, lock);
  ASSERT_NE(exception, nullptr);
  EXPECT_EQ(tarvosaObject_class(exception), subFault);
  EXPECT_FALSE(tarvosaException_isPending(ct));
  EXPECT_FALSE(tarvosaMonitor_isOwner(ct, lock));

  TarvosaObject free = newLock();
  tarvosaInterpreter_monitorEnterOrThrow(ct, free);
  EXPECT_TRUE(tarvosaMonitor_isOwner(ct, free));
  tarvosaInterpreter_monitorExit(ct, free);
  EXPECT_FALSE(tarvosaMonitor_isOwner(ct, free));
}

TEST_F(MonitorErrors, AnExitWithoutOwnershipOrOnNullThrows) {
  enter("plain", false);
  TarvosaObject lock = newLock();
  TarvosaObject thrown = runInstruction(ct, lock, TARVOSA_OP_MONITOREXIT);
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), subFault);
  EXPECT_EQ(messageOf(thrown), "tried to exit monitor we do not own (cls.Plain)");

  for (int32_t opcode : {TARVOSA_OP_MONITORENTER, TARVOSA_OP_MONITOREXIT}) {
    thrown = runInstruction(ct, NULL, opcode);
    ASSERT_NE(thrown, nullptr) << opcode;
    EXPECT_EQ(tarvosaObject_class(thrown), fault);
    EXPECT_EQ(messageOf(thrown), "monitor_enter/exit");
  }
  EXPECT_EQ(ownedCount(), 0);
}

// Nested enters of two objects: the owned list holds each enter with its frame, exits take the
// innermost entry of their object away; a plain frame has no deferral count to touch.
// The owned-monitor list names each monitor a frame entered, with its frame, while an agent is
// loaded (its events off here), and stays empty without one; the deferral count is kept either way.
TEST_F(MonitorErrors, EntersAndExitsKeepTheOwnedMonitorListAndDeferralCount) {
  for (int32_t agent : {1, 0}) {
    SCOPED_TRACE(agent);
    v.vm->jvmtiEnabled = agent;
    ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] = agent;
    int32_t frame = enter("interruptible", true);
    TarvosaObject a = newLock(), b = newLock();
    const struct {
      TarvosaObject object;
      int32_t opcode, deferral;
    } steps[] = {{a, TARVOSA_OP_MONITORENTER, 1},
                 {b, TARVOSA_OP_MONITORENTER, 2},
                 {a, TARVOSA_OP_MONITORENTER, 3},
                 {b, TARVOSA_OP_MONITOREXIT, 2}};
    for (const auto& s : steps) {
      ASSERT_EQ(runInstruction(ct, s.object, s.opcode), nullptr);
      EXPECT_EQ(static_cast<int32_t>(ct->stackBase[frame + TARVOSA_FRAME_DEFERRAL]), s.deferral);
    }
    ASSERT_EQ(ownedCount(), agent ? 2 : 0);
    if (agent) {
      EXPECT_EQ(ownedAt(0), a);
      EXPECT_EQ(ownedAt(1), a);
      EXPECT_EQ(tarvosaJVMTI_ownedMonitors(ct)[1], static_cast<TarvosaWord>(frame));
    }
    ASSERT_EQ(runInstruction(ct, a, TARVOSA_OP_MONITOREXIT), nullptr);
    ASSERT_EQ(runInstruction(ct, a, TARVOSA_OP_MONITOREXIT), nullptr);
    EXPECT_EQ(ct->stackBase[frame + TARVOSA_FRAME_DEFERRAL], 0u);
    EXPECT_EQ(ownedCount(), 0);
    EXPECT_FALSE(tarvosaMonitor_isOwner(ct, a));

    int32_t plain = enter("plain", false);
    TarvosaWord aboveHeader = ct->stackBase[plain + TARVOSA_FRAME_DEFERRAL];
    ASSERT_EQ(runInstruction(ct, b, TARVOSA_OP_MONITORENTER), nullptr);
    EXPECT_EQ(ownedCount(), agent);
    ASSERT_EQ(runInstruction(ct, b, TARVOSA_OP_MONITOREXIT), nullptr);
    EXPECT_EQ(ct->stackBase[plain + TARVOSA_FRAME_DEFERRAL], aboveHeader);
    EXPECT_EQ(ownedCount(), 0);
    tarvosaException_popFrame(ct);
    tarvosaException_popFrame(ct);
  }
  ct->jvmtiState[TARVOSA_JVMTI_EVENTS_DISABLED] = 0;
}

}  // namespace
