// The launch's staged steps, its exit-code mappings, the thread steps on a bare VM record, the
// native layers' failure path and the VM record's creation.
#include <string.h>

#include <string>
#include <vector>

#include "launcher/launcher_fixture.h"
#include "tarvosa/error.h"
#include "tarvosa/launch.h"
#include "tarvosa/low_region.h"
#include "tarvosa/vm.h"

// ---- Staged steps -------------------------------------------------------------------------

// Fake steps write what they do into the log; step i fails with failCode when i == failAt.
struct StepLog {
  // Holds one entry per call, in call order. The tests compare the whole vector, so a missing,
  // extra or misplaced step shows up as a difference.
  std::vector<std::string> calls;
  // No step has the number -1, so a log left at its defaults lets each step succeed.
  int failAt = -1;
  int32_t failCode = TARVOSA_ERROR_SCHEDULER_INIT;
};

// The step number is a template argument because a step table holds plain function pointers, which
// cannot carry state of their own. The shared log comes in through the context pointer instead.
template <int I>
int32_t fakeStart(void* context) {
  StepLog* log = static_cast<StepLog*>(context);
  // The call is logged before its outcome is decided, so a failing step still leaves its "start"
  // entry.
  log->calls.push_back("start" + std::to_string(I));
  return log->failAt == I ? log->failCode : 0;
}
template <int I>
void fakeUndo(void* context) {
  static_cast<StepLog*>(context)->calls.push_back("undo" + std::to_string(I));
}

// Step 1 has nothing to undo.
static const TarvosaStep FAKE_STEPS[] = {{"zero", fakeStart<0>, fakeUndo<0>},
                                         {"one", fakeStart<1>, NULL},
                                         {"two", fakeStart<2>, fakeUndo<2>},
                                         {"three", fakeStart<3>, fakeUndo<3>}};

// With failAt 2, steps 0 and 1 succeed and step 2 logs "start2" and fails. Step 2 is not undone,
// since it never completed; step 1 is passed over for its NULL undo, and "undo0" ends the log.
// With failAt 0 nothing had completed, so nothing is undone.
TEST(StagedSteps, StartStopsAtTheFirstFailureAndUndoesWhatRanDownward) {
  struct Case {
    int failAt;
    std::vector<std::string> calls;
  } cases[] = {
      {-1, {"start0", "start1", "start2", "start3"}},
      {0, {"start0"}},
      {2, {"start0", "start1", "start2", "undo0"}},
      {3, {"start0", "start1", "start2", "start3", "undo2", "undo0"}},
  };
  for (const Case& c : cases) {
    StepLog log;
    log.failAt = c.failAt;
    // The failing step's index is reported here. Success expects -1, which matches failAt in the
    // first case, so one comparison serves every row.
    int32_t failed = -1;
    int32_t error = tarvosaVM_runSteps(FAKE_STEPS, 4, &log, TARVOSA_STEPS_START, &failed);
    EXPECT_EQ(log.calls, c.calls) << c.failAt;
    EXPECT_EQ(error, c.failAt < 0 ? 0 : log.failCode) << c.failAt;
    EXPECT_EQ(failed, c.failAt) << c.failAt;
  }
}

TEST(StagedSteps, StopUndoesEveryStepDownward) {
  StepLog log;
  // Stopping runs no start function and accepts NULL for the failed index. The "one" entry leaves
  // a gap between "undo2" and "undo0".
  EXPECT_EQ(tarvosaVM_runSteps(FAKE_STEPS, 4, &log, TARVOSA_STEPS_STOP, NULL), 0);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"undo3", "undo2", "undo0"}));
}

// A failing layer names itself; the layers started before it are undone in reverse order.
TEST(NativeLayers, AFailingLayerIsNamedAndTheStartedOnesUndone) {
  StepLog log;
  log.failAt = 3;
  std::string text;
  ::testing::internal::CaptureStderr();
  // The launcher arguments are handed to the steps as their context, so the cast lets the log
  // travel in their place. This works only as long as the layer starter does not read the
  // arguments itself.
  int32_t error =
      tarvosaVM_startLayers(FAKE_STEPS, 4, reinterpret_cast<TarvosaLauncherArgs*>(&log));
  text = ::testing::internal::GetCapturedStderr();
  // The step's own code, here the log's default failCode, is replaced by one common code for all
  // layers. Only the message tells which layer failed.
  EXPECT_EQ(error, TARVOSA_ERROR_NATIVE_INIT);
  EXPECT_EQ(text, "** ERROR tarvosavm: cannot initialize native three support\n");
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"start0", "start1", "start2", "start3", "undo2", "undo0"}));
}

TEST(NativeLayers, TheGraphicsHooksAreTheEmptyOnes) {
  // Zeroed first, so that non-null pointers afterwards can only come from the call.
  TarvosaGraphicsHooks hooks{};
  tarvosaVM_getGraphicsHooks(&hooks);
  ASSERT_NE(hooks.init, nullptr);
  ASSERT_NE(hooks.shutdown, nullptr);
  EXPECT_EQ(hooks.init(NULL), 1);
}

// There is no value to compare: the test passes when the call returns.
TEST(NativeLayers, TheFloatLayoutOfThisMachinePasses) { tarvosaVM_checkFloatLayout(); }

// ---- Exit codes ---------------------------------------------------------------------------

TEST(ExitCodes, SetupAndThreadStartFailures) {
  // One error can map to two codes, depending on the phase it ends. A failed memory lock gives 74
  // during setup but 68 from the thread start, while a scheduler failure gives 68 and 69.
  struct Case {
    int32_t error, setup, threads;
  } cases[] = {
      {TARVOSA_ERROR_OUT_OF_MEMORY, 66, 66},
      {TARVOSA_ERROR_LOCK_MEMORY, 74, 68},
      {TARVOSA_ERROR_ARGS_INIT, 68, 68},
      {TARVOSA_ERROR_SCHEDULER_INIT, 68, 69},
      {TARVOSA_ERROR_EXIT_SIGNAL_INIT, 68, 69},
      {TARVOSA_ERROR_C_STACK_OVERFLOW, 68, 68},
      {TARVOSA_ERROR_SYNC_THREAD_START, 68, 69},
      {TARVOSA_ERROR_VM_THREAD_START, 68, 69},
      {TARVOSA_ERROR_SYNC_THREAD_TERMINATE, 68, 69},
      {TARVOSA_ERROR_VM_THREAD_TERMINATE, 68, 69},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tarvosaVM_setupExitCode(c.error), c.setup) << c.error;
    EXPECT_EQ(tarvosaVM_threadStartExitCode(c.error), c.threads) << c.error;
  }
}

// Flags change the code only for some errors. A thread that fails to terminate gives 255 without
// flags and 69 when thread errors are reported. In shutdown the scheduler and exit signal errors
// give 70, even with both flags set, but the stack overflow stays at 68. No error is 0 whatever
// the flags.
TEST(ExitCodes, StopWithFlags) {
  struct Case {
    int32_t error, flags, code;
  } cases[] = {
      {0, 3, 0},
      {TARVOSA_ERROR_OUT_OF_MEMORY, 0, 66},
      {TARVOSA_ERROR_VM_THREAD_TERMINATE, 0, 255},
      {TARVOSA_ERROR_VM_THREAD_TERMINATE, TARVOSA_STOP_REPORT_THREADS, 69},
      {TARVOSA_ERROR_SCHEDULER_INIT, TARVOSA_STOP_SHUTDOWN, 70},
      {TARVOSA_ERROR_EXIT_SIGNAL_INIT, TARVOSA_STOP_REPORT_THREADS | TARVOSA_STOP_SHUTDOWN, 70},
      {TARVOSA_ERROR_C_STACK_OVERFLOW, TARVOSA_STOP_SHUTDOWN, 68},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tarvosaVM_stopExitCode(c.error, c.flags), c.code) << c.error << " " << c.flags;
}

// exit records a non-zero status over anything; halt0 keeps the first code recorded. A recorded
// 255 is a status like any other, and a status is kept as the process keeps it (low 8 bits).
TEST(ExitCodes, RecordingAStatus) {
  constexpr int32_t kUnset = TARVOSA_EXIT_UNSET;
  struct Case {
    // Status 256 has zero low bits and is kept as 0, and -1 becomes 255. With 5 recorded and a
    // status of 7, exit moves to 7 while halt stays at 5; with 1 recorded and a status of 0, both
    // keep 1.
    int32_t recorded, status, afterExit, afterHalt;
  } cases[] = {
      {kUnset, 0, 0, 0},      {kUnset, 3, 3, 3},   {kUnset, 255, 255, 255},
      {255, 0, 255, 255},     {255, 3, 3, 255},    {1, 0, 1, 1},
      {1, 3, 3, 1},           {5, 7, 7, 5},        {0, 0, 0, 0},
      {kUnset, -1, 255, 255}, {kUnset, 256, 0, 0}, {0, 255, 255, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tarvosaJavaThread_exitCodeAfterExit(c.recorded, c.status), c.afterExit)
        << c.recorded << " " << c.status;
    EXPECT_EQ(tarvosaJavaThread_exitCodeAfterHalt(c.recorded, c.status), c.afterHalt)
        << c.recorded << " " << c.status;
  }
}

// ---- Thread steps on a bare record: no time slice, no pooled threads ----------------------

class ThreadStepsTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    // The record is allocated directly, not through tarvosaVM_allocate, which would publish it as
    // the one VM of the process and move the init word on.
    vm = static_cast<TarvosaVMData*>(tarvosaLow_allocZeroed(sizeof(TarvosaVMData), 0));
    // Zero is a valid descriptor, so the zeroed record needs -1 to say that no event is open.
    vm->exitEvent.fd = -1;
    // The configured size must reach the minimum for the pool's stack check to pass. 81920 does so
    // against 16384; a later test lowers it to 8192 to make the check fail.
    vm->config.nativeStackSize = 81920;
    vm->config.minNativeStackSize = 16384;
  }
  void TearDown() override {
    tarvosaLow_free(vm);
    LauncherTest::TearDown();
  }
  // A lock counts as alive while the resource table has a semaphore under the key made from it, so
  // the tests need not look inside the lock.
  bool lockRegistered(TarvosaCriticalSection* lock) {
    return tarvosaResources_find(TARVOSA_RESOURCE_SEMAPHORE, tarvosaResources_keyOf(lock)) != NULL;
  }
  TarvosaVMData* vm = NULL;
};

TEST_F(ThreadStepsTest, StartCreatesTheLocksAndEventAndStopReleasesThem) {
  ASSERT_EQ(tarvosaVM_runThreadSteps(vm, TARVOSA_STEPS_START), 0);
  EXPECT_TRUE(lockRegistered(&vm->lock));
  EXPECT_TRUE(lockRegistered(&vm->threadLock));
  EXPECT_GE(vm->exitEvent.fd, 0);
  EXPECT_EQ(vm->syncThreadRunning, 0);
  tarvosaVM_runThreadSteps(vm, TARVOSA_STEPS_STOP);
  EXPECT_FALSE(lockRegistered(&vm->lock));
  EXPECT_FALSE(lockRegistered(&vm->threadLock));
}

// The pool's stack check fails after the locks and the event were made: both are given back.
TEST_F(ThreadStepsTest, ATooSmallNativeStackFailsThePoolAndUndoesTheEarlierSteps) {
  vm->config.nativeStackSize = 8192;
  int32_t error = 0;
  // The lambda stores the result through a reference, because stderrOf returns the captured text.
  std::string text = stderrOf([&] { error = tarvosaVM_runThreadSteps(vm, TARVOSA_STEPS_START); });
  EXPECT_EQ(error, TARVOSA_ERROR_C_STACK_OVERFLOW);
  // The stack error keeps 68 here, unlike the thread start errors, which map to 69.
  EXPECT_EQ(tarvosaVM_threadStartExitCode(error), 68);
  EXPECT_EQ(text, "** ERROR tarvosavm: C stack too small (current 8192 bytes, min. 16384 bytes)\n");
  EXPECT_FALSE(lockRegistered(&vm->lock));
  EXPECT_FALSE(lockRegistered(&vm->threadLock));
}

// ---- The VM record ------------------------------------------------------------------------

TEST_F(LauncherTest, AFreshRecordHoldsItsStartValues) {
  TarvosaVMData* vm = NULL;
  ASSERT_EQ(tarvosaVM_allocate(&vm), 0);
  // Allocation also publishes the record process-wide, which is why the test has to reset globals
  // at its end.
  EXPECT_EQ(tarvosaJNI_createdVM, vm);
  EXPECT_EQ(vm->exitCode, TARVOSA_EXIT_UNSET);
  EXPECT_EQ(vm->shutdownStarted, nullptr);
  EXPECT_EQ(vm->exitRequested, 0);
  EXPECT_EQ(vm->clockMillis, -1);
  EXPECT_EQ(vm->clockNanos, -1);
  EXPECT_EQ(vm->realtimeClock, -1);
  EXPECT_EQ(vm->allocator.blocks, nullptr);
  EXPECT_NE(vm->startCounterNs, 0u);
  EXPECT_EQ(tarvosaVM_initWord, TARVOSA_VM_INIT_CREATED);
  // Let the other tests of this process create a record of their own.
  tarvosaVM_initWord = TARVOSA_VM_INIT_FRESH;
  // The pointer and the init word are reset together, since allocation sets both.
  tarvosaJNI_createdVM = NULL;
}

using VMRecordDeathTest = LauncherTest;
// A suite name ending in DeathTest makes GoogleTest run it ahead of the ordinary suites. The first
// allocation leaves the init word at its created state; the second finds it there and ends the
// process with code 2. The statement runs in a child process, so the parent's globals stay as they
// were.
TEST_F(VMRecordDeathTest, ASecondRecordInOneProcessIsTheOneInstanceReport) {
  EXPECT_DEATH(
      {
        TarvosaVMData* vm = NULL;
        tarvosaVM_allocate(&vm);
        tarvosaVM_allocate(&vm);
      },
      "one instance of tarvosa that shares the same address space has been detected, please "
      "restart the OS \\(init code: 2\\)");
}

// Zero differs from the fresh state, so even the first allocation is refused. The change to the
// init word stays in the child process.
TEST_F(VMRecordDeathTest, AnUnsetInitWordIsReported) {
  EXPECT_DEATH(
      {
        tarvosaVM_initWord = 0;
        TarvosaVMData* vm = NULL;
        tarvosaVM_allocate(&vm);
      },
      "global variables are not initialized correctly \\(init code: 0\\)");
}
