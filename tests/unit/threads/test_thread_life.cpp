// The thread life cycle: pooled threads started, run and returned to the pool, the pool growing
// up to maxThreads, the main thread, non-daemon counting, termination, interruptible blocking
// calls, stack inspection and attached native threads. Pooled threads run a C++ step in place
// of a Java thread.
#include <fcntl.h>

#include <thread>

#include "cpu/thread_fixture.h"
#include "tarvosa/alloc.h"
#include "tarvosa/launch.h"
#include "tarvosa/thread_life.h"

namespace {

// Runs body as the pooled threads' step for the life of the guard.
class StepGuard {
 public:
  // The VM's hook is a plain function pointer with no room for captured state, so the body sits in
  // a static that run reaches. It is stored before the hook is set, so that no thread finds the
  // hook with an empty body. Only one guard may live at a time, as a second would overwrite the
  // body and clear it on leaving.
  explicit StepGuard(VMBody body) {
    step() = std::move(body);
    tarvosaJavaThread_runStep = run;
  }
  // Takes the steps in reverse: the hook is put back first, so it never leads to the emptied body.
  ~StepGuard() {
    tarvosaJavaThread_runStep = saved;
    step() = nullptr;
  }

 private:
  static VMBody& step() {
    static VMBody body;
    return body;
  }
  static void run(TarvosaThreadContext* ct) { step()(ct); }
  // A member initialiser runs before the constructor's body, so this captures the hook that was
  // there before the guard replaced it.
  TarvosaThreadRunStep saved = tarvosaJavaThread_runStep;
};

// True once the record's native thread is asleep with no work. All three marks are needed: a
// thread can be blocked for other reasons, and blockingReasons may hold further bits besides the
// unused one. The state is loaded atomically because the thread itself changes it while others
// poll.
bool sleepsUnused(const TarvosaThreadContext* r) {
  return __atomic_load_n(&r->state, __ATOMIC_SEQ_CST) == TARVOSA_STATE_BLOCKED &&
         (r->blockingReasons & TARVOSA_BLOCKED_UNUSED) != 0 && r->isUnused;
}

// Walks the free list by its nextFree links. Going to sleep and being on this list are separate
// facts, so the tests that want to reuse a record wait for both.
bool onFreeList(TarvosaVMData* vm, TarvosaThreadContext* r) {
  for (TarvosaThreadContext* f = vm->freeThreads; f != NULL; f = f->nextFree) {
    if (f == r) return true;
  }
  return false;
}

// Words of a stand-in Thread object up to its flags.
constexpr int32_t kThreadWords = 12;

}  // namespace

TEST(ThreadLife, PooledRecordsSleepUntilStartedAndComeBackToThePool) {
  // Two pooled threads and one starter that uses the pool twice in a row. Each round must end with
  // the record asleep and back on the list before the next begins, so both rounds get the same
  // record and no more than one pooled thread is ever counted at once.
  VMThreads t(0, 2);
  std::mutex lock;
  std::vector<int32_t> ran;
  StepGuard step([&](TarvosaThreadContext* ct) {
    t.enterVM(ct);
    EXPECT_EQ(ct->isUnused, 0);
    EXPECT_EQ(ct->basePriority, 7);
    EXPECT_EQ(tarvosaThread_getCurrent(ct->vm), ct);
    t.leaveVM();
    // The mutex is taken after leaving the VM, so this thread does not wait for it while inside.
    std::lock_guard<std::mutex> guard(lock);
    ran.push_back(ct->threadIndex);
  });
  t.vm->nonDaemonCount = 1;  // the test stands for the main thread
  ASSERT_EQ(tarvosaJavaThread_startPoolThreads(t.vm), 0);
  TarvosaThreadContext* first = t.vm->threads[0];
  TarvosaThreadContext* second = t.vm->threads[1];
  VMThreads::waitOutside([&] { return sleepsUnused(first) && sleepsUnused(second); });
  // The native thread behind the head of the free list, which is the record the pool hands out
  // next.
  pthread_t handle = t.vm->freeThreads->osThread.handle;
  TarvosaObject pause = t.newObject();
  t.run(10, [&](TarvosaThreadContext* ct) {
    for (int round = 0; round < 2; round++) {
      TarvosaThreadContext* r = tarvosaJavaThread_allocFromPool(ct);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(t.vm->threadCount, 1);
      tarvosaJavaThread_start(ct, r, 7);
      EXPECT_EQ(t.vm->nonDaemonCount, 2);
      VMThreads::waitUntil(ct, pause, [&] { return sleepsUnused(r) && onFreeList(t.vm, r); });
      EXPECT_EQ(t.vm->threadCount, 0);
      EXPECT_EQ(t.vm->nonDaemonCount, 1);
      EXPECT_EQ(r->basePriority, TARVOSA_MIN_PRIORITY) << "reset at the end";
      EXPECT_EQ(r->osThread.handle, handle) << "the same native thread runs the next one";
    }
  });
  t.joinAll();
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0], ran[1]) << "the record that came back last is taken first";
  EXPECT_EQ(t.vm->maxThreadCount, 1);
  // Ending the record's native thread is a separate step from returning the record to the pool,
  // and 0 reports success both for the real end and for the repeat.
  EXPECT_EQ(tarvosaJavaThread_terminate(t.vm, first), 0);
  EXPECT_EQ(first->state, TARVOSA_STATE_TERMINATED);
  EXPECT_EQ(first->osThread.handle, 0u) << "joined";
  EXPECT_EQ(tarvosaJavaThread_terminate(t.vm, first), 0) << "a second request finds it ended";
}

TEST(ThreadLife, ThePoolGrowsUpToMaxThreadsWithFreshNumbers) {
  VMThreads t;
  // The starter itself takes one table slot, so a limit of 3 leaves room for two pooled records.
  // They get numbers 2 and 3, and the third request returns null.
  t.vm->config.maxThreads = 3;
  TarvosaThreadContext* grown[3] = {};
  t.run(5, [&](TarvosaThreadContext* ct) {
    for (TarvosaThreadContext*& r : grown) r = tarvosaJavaThread_allocFromPool(ct);
    EXPECT_EQ(t.vm->threadTableUsed, 3);
    EXPECT_EQ(t.vm->threadCount, 2);
    // The records were never started, so they are handed back by the caller here instead of at the
    // end of a run.
    for (int i = 0; i < 2; i++) tarvosaThread_returnToPool(ct, grown[i]);
    EXPECT_EQ(t.vm->threadCount, 0);
  });
  t.joinAll();
  ASSERT_NE(grown[0], nullptr);
  ASSERT_NE(grown[1], nullptr);
  EXPECT_EQ(grown[2], nullptr) << "no more than maxThreads";
  EXPECT_EQ(grown[0]->threadIndex, 2);
  EXPECT_EQ(grown[1]->threadIndex, 3);
  for (int i = 0; i < 2; i++) {
    EXPECT_NE(grown[i]->refMap, nullptr);
    // Growing the pool also creates native threads, and these have to reach their sleep even
    // though no work was ever given to them.
    VMThreads::waitOutside([&] { return sleepsUnused(grown[i]); });
  }
}

TEST(ThreadLife, TheMainThreadIsTheFirstFreeRecordAtNormalPriority) {
  VMThreads t(0, 1);
  std::atomic<bool> ran{false};
  StepGuard step([&](TarvosaThreadContext* ct) {
    EXPECT_EQ(ct->basePriority, TARVOSA_NORM_PRIORITY);
    EXPECT_EQ(ct->dynamicPriority, TARVOSA_NORM_PRIORITY);
    EXPECT_EQ(t.vm->nonDaemonCount, 1);
    EXPECT_EQ(t.vm->threadCount, 1);
    ct->vm->exitRequested = 1;  // as the VM's exit would: no Java shutdown at the end
    ran = true;
  });
  ASSERT_EQ(tarvosaJavaThread_startPoolThreads(t.vm), 0);
  // Noted before the start, which takes this record off the list.
  TarvosaThreadContext* main = t.vm->freeThreads;
  VMThreads::waitOutside([&] { return sleepsUnused(main); });
  tarvosaJavaThread_startMainThread(t.vm);
  // The record was already asleep before the start, so sleepsUnused alone could be true too early;
  // ran shows that the step has been through. The count of 1 seen inside the step is back to 0
  // afterwards.
  VMThreads::waitOutside([&] { return ran && sleepsUnused(main); });
  EXPECT_EQ(t.vm->nonDaemonCount, 0);
  EXPECT_EQ(t.vm->freeThreads, main);
}

TEST(ThreadLife, OnlyNonDaemonThreadsCountDown) {
  VMThreads t;
  TarvosaThreadContext* ct = t.heap.ct;
  // Made with no reference words, since this test only uses the object's flags.
  TarvosaObject thread = tarvosaAlloc_allocRootObject(ct, 0, kThreadWords);
  ASSERT_NE(thread, nullptr);
  struct Case {
    uint32_t flags;
    int32_t exitRequested;
    int32_t before, after;
  };
  const Case cases[] = {
      {TARVOSA_THREAD_FLAG_STARTED | TARVOSA_THREAD_FLAG_DAEMON, 0, 3, 3},
      {TARVOSA_THREAD_FLAG_STARTED, 0, 3, 2},
      {TARVOSA_THREAD_FLAG_STARTED, 1, 1, 0},  // the VM exits anyway: no Java shutdown
  };
  // The fixture's own context is borrowed to play the ending thread, so its Java thread is put
  // back after the loop.
  TarvosaObject saved = ct->javaThread;
  ct->javaThread = thread;
  // A daemon leaves the count at 3, a non-daemon takes it to 2. The last row goes from 1 to 0, the
  // point where the last non-daemon thread ends, with the exit already requested.
  for (const Case& c : cases) {
    tarvosaGC_setField(thread, TARVOSA_THREAD_FLAGS, c.flags);
    t.vm->nonDaemonCount = c.before;
    t.vm->exitRequested = c.exitRequested;
    tarvosaJavaThread_nonDaemonEnded(ct);
    EXPECT_EQ(t.vm->nonDaemonCount, c.after) << "flags " << c.flags;
  }
  ct->javaThread = saved;
  // The last case left the count at 0, so adding 2 answers the new total of 2.
  EXPECT_EQ(tarvosaJavaThread_addNonDaemonCount(ct, 2), 2);
}

// ---- Blocking calls -----------------------------------------------------------------------

namespace {

// Wakes a thread blocked in a pipe read by writing to the pipe; the caller must wait for it.
struct PipeWakeup {
  int writeEnd;
  std::atomic<int> calls{0};
};

// Runs on the interrupting thread. The return value of 1 and mustWait set to 1 make the
// interrupter stay until the target has left its call. The function may run several times; each
// run writes a byte, the reader takes one and the rest stay in the pipe.
int32_t wakeByPipe(void* data, int32_t* mustWait) {
  PipeWakeup* w = static_cast<PipeWakeup*>(data);
  w->calls++;
  char byte = 1;
  EXPECT_EQ(write(w->writeEnd, &byte, 1), 1);
  *mustWait = 1;
  return 1;
}

}  // namespace

TEST(ThreadLife, AnInterruptedBlockingCallIsWokenAndForbiddenFromThenOn) {
  VMThreads t;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  PipeWakeup wake{fds[1]};
  std::atomic<bool> inCall{false};
  TarvosaThreadContext* blocked = t.spawn(5, [&](TarvosaThreadContext* ct) {
    // The thread goes native before it blocks, so the interrupter can run in the VM during the
    // read.
    tarvosaThread_enterNative(ct);
    EXPECT_EQ(tarvosaThread_beginBlockingIO(ct, wakeByPipe, &wake), 1);
    // Set after the wakeup function is registered, so the interrupter is sure to find it. The read
    // may not have begun by then, but a byte written early waits in the pipe and the wakeup is not
    // lost.
    inCall = true;
    char byte;
    EXPECT_EQ(read(fds[0], &byte, 1), 1);
    EXPECT_EQ(tarvosaThread_endBlockingIO(ct), 0) << "woken";
    EXPECT_EQ(tarvosaThread_beginBlockingIO(ct, wakeByPipe, &wake), 0) << "forbidden now";
    tarvosaThread_leaveNative(ct);
  });
  TarvosaObject pause = t.newObject();
  t.run(5, [&](TarvosaThreadContext* ct) {
    VMThreads::startFrom(ct, blocked, true);
    VMThreads::waitUntil(ct, pause, [&] { return inCall.load(); });
    tarvosaThread_interruptBlockingIO(ct, blocked);
    EXPECT_GE(wake.calls, 1) << "called again each round the thread has not left yet";
    // The interrupter returns only after the target has ended its call, so both fields are already
    // cleared and wake is no longer in use by the VM.
    EXPECT_EQ(blocked->wakeupWaiter, nullptr) << "the woken thread left its call";
    EXPECT_EQ(blocked->wakeupFunction, nullptr);
  });
  t.joinAll();
  close(fds[0]);
  close(fds[1]);
}

TEST(ThreadLife, AWakeupFunctionThatCannotWakeGivesOneWarningAndNoWait) {
  VMThreads t;
  std::atomic<bool> inCall{false};
  std::atomic<bool> release{false};
  TarvosaThreadContext* blocked = t.spawn(5, [&](TarvosaThreadContext* ct) {
    tarvosaThread_enterNative(ct);
    EXPECT_EQ(tarvosaThread_beginBlockingIO(ct, tarvosaThread_noWakeup, NULL), 1);
    inCall = true;
    // Stands for a call that nothing can wake. It returns only when release is set, and that
    // happens after the interrupt has come back, so an interrupter that waited for the target
    // would hang the test.
    VMThreads::waitOutside([&] { return release.load(); });
    // The wait ended by itself, yet the answer is 0, because the interrupt arrived while the call
    // was in progress.
    EXPECT_EQ(tarvosaThread_endBlockingIO(ct), 0);
    tarvosaThread_leaveNative(ct);
  });
  TarvosaObject pause = t.newObject();
  std::string warnings;
  t.run(5, [&](TarvosaThreadContext* ct) {
    // Without a call in progress an interrupt only forbids the next one.
    tarvosaThread_interruptBlockingIO(ct, ct);
    EXPECT_EQ(tarvosaThread_beginBlockingIO(ct, tarvosaThread_noWakeup, NULL), 0);
    VMThreads::startFrom(ct, blocked, true);
    VMThreads::waitUntil(ct, pause, [&] { return inCall.load(); });
    testing::internal::CaptureStderr();
    tarvosaThread_interruptBlockingIO(ct, blocked);
    warnings = testing::internal::GetCapturedStderr();
    release = true;
  });
  t.joinAll();
  // The text is compared up to the bracket and again from the closing words; what stands between
  // them is left open.
  std::string expected =
      "WARNING: wakeup function for thread " + std::to_string(blocked->threadIndex) + " (";
  EXPECT_EQ(warnings.find(expected), 0u) << warnings;
  EXPECT_NE(warnings.find("did not wake up the thread.\n"), std::string::npos) << warnings;
  // The search starts at 1 to skip the word at the very beginning, so any hit would be a second
  // warning.
  EXPECT_EQ(warnings.find("WARNING", 1), std::string::npos) << "exactly one warning";
}

TEST(ThreadLife, FileReadsAndWritesAsBlockingCalls) {
  VMThreads t;
  char path[] = "/tmp/tarvosa-thread-io-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The name is removed at once and the open descriptor keeps the file alive, so nothing is left
  // behind when a check fails.
  unlink(path);
  t.run(5, [&](TarvosaThreadContext* ct) {
    tarvosaThread_enterNative(ct);
    EXPECT_EQ(tarvosaThread_ioWrite(ct, 0, fd, "abc", 3), 3);
    lseek(fd, 0, SEEK_SET);
    // The position was just set back to 0, so without the append argument these bytes would
    // overwrite the start and give "dec" instead of "abcde".
    EXPECT_EQ(tarvosaThread_ioWrite(ct, 1, fd, "de", 2), 2) << "appended at the end";
    lseek(fd, 0, SEEK_SET);
    char text[8] = {};
    // One byte less than the buffer, so the text always keeps a terminator.
    EXPECT_EQ(tarvosaThread_ioRead(ct, fd, text, sizeof text - 1), 5);
    EXPECT_STREQ(text, "abcde");
    EXPECT_EQ(tarvosaThread_ioRead(ct, -1, text, 1), -1) << "an I/O error is no refusal";
    tarvosaThread_leaveNative(ct);
  });
  t.joinAll();
  close(fd);
}

// ---- Stack inspection and attached threads --------------------------------------------------

TEST(ThreadLife, StackInspectionHoldsAThreadUntilTheLastInspectorIsDone) {
  VMThreads t;
  TarvosaThreadContext* idle = t.spawn(5, [](TarvosaThreadContext*) {});
  t.run(5, [&](TarvosaThreadContext* ct) {
    // Stops are counted: after two of them the first resume leaves the thread held and the second
    // lets it go. The unused reason remains at the end because the spawned thread has not been
    // started yet.
    tarvosaJavaThread_stopForStackInspection(ct, idle);
    tarvosaJavaThread_stopForStackInspection(ct, idle);
    EXPECT_EQ(idle->inspectionCount, 2);
    tarvosaJavaThread_resumeAfterStackInspection(ct, idle);
    EXPECT_NE(idle->blockingReasons & TARVOSA_BLOCKED_STACK_INSPECTION, 0u);
    tarvosaJavaThread_resumeAfterStackInspection(ct, idle);
    EXPECT_EQ(idle->blockingReasons, TARVOSA_BLOCKED_UNUSED);
    tarvosaJavaThread_stopForStackInspection(ct, ct);
    EXPECT_EQ(ct->inspectionCount, 0) << "a thread reads its own stack without stopping";
    // Started last, so that the thread runs its empty body and comes to an end.
    VMThreads::startFrom(ct, idle, true);
  });
}

TEST(ThreadLife, AttachedRecordsAreLentAndTakenBack) {
  VMThreads t;
  TarvosaThreadContext* first = nullptr;
  TarvosaThreadContext* second = nullptr;
  // A native thread of its own, because attaching binds a record to the calling thread. A failed
  // ASSERT leaves just this lambda, so the record is tested again after the join.
  std::thread([&] {
    first = tarvosaJavaThread_attachCurrent(t.vm);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->attached, 1);
    EXPECT_EQ(first->attachRecord, 1);
    EXPECT_EQ(first->threadIndex, 1) << "the next table slot";
    EXPECT_NE(first->refMap, nullptr);
    EXPECT_EQ(first->state, TARVOSA_STATE_NATIVE);
    EXPECT_EQ(tarvosaThread_getCurrent(t.vm), first);
    tarvosaJavaThread_detach(t.vm, first);
    EXPECT_EQ(tarvosaThread_getCurrent(t.vm), nullptr);
  }).join();
  ASSERT_NE(first, nullptr);
  // Attached records have a free list of their own, apart from the pool's, since no sleeping
  // native thread stands behind them.
  EXPECT_EQ(t.vm->freeAttachThreads, first);
  EXPECT_EQ(first->attached, 0);
  std::thread([&] {
    second = tarvosaJavaThread_attachCurrent(t.vm);
    tarvosaJavaThread_detach(t.vm, second);
  }).join();
  EXPECT_EQ(second, first) << "a free record is taken again";
  // Two attachments one after the other used a single slot of the table.
  EXPECT_EQ(t.vm->threadTableUsed, 1);
}

// ---- Thread natives that need the life cycle -------------------------------------------------

extern "C" {
int32_t Tar_java_lang_Thread_start0(TarvosaThreadContext*, TarvosaObject, int32_t, int32_t);
void Tar_java_lang_Thread_suspend0(TarvosaThreadContext*, TarvosaObject);
void Tar_java_lang_Thread_resume0(TarvosaThreadContext*, TarvosaObject);
}

namespace {

// Words of a stand-in Thread object up to its stack size (start0 reads it; 0 is the default).
constexpr int32_t kJoinableThreadWords = TARVOSA_THREAD_STACK_SIZE + 2;

// A stand-in Thread object with a join monitor, started when record is given.
TarvosaObject newThreadObject(VMThreads& t, TarvosaThreadContext* record, int32_t priority) {
  TarvosaThreadContext* ct = t.heap.ct;
  // The mask has one bit for each word that holds a reference, here the name and the join monitor;
  // the other words are plain data.
  TarvosaObject thread = tarvosaAlloc_allocRootObject(
      ct, (1u << TARVOSA_THREAD_NAME) | (1u << TARVOSA_THREAD_JOINED), kJoinableThreadWords);
  EXPECT_NE(thread, nullptr);
  tarvosaGC_setRefField(ct, thread, TARVOSA_THREAD_JOINED, t.newObject());
  tarvosaGC_setField(thread, TARVOSA_THREAD_PRIORITY, static_cast<TarvosaWord>(priority));
  uint64_t address = reinterpret_cast<uintptr_t>(record);
  // The record's address is stored as two words, the low half first: 0x00007f0012345678 becomes
  // 0x12345678 and 0x00007f00.
  tarvosaGC_setLongField(thread, TARVOSA_THREAD_INTERNAL_THREAD, static_cast<TarvosaWord>(address),
                         static_cast<TarvosaWord>(address >> 32));
  tarvosaGC_setField(thread, TARVOSA_THREAD_FLAGS,
                     record != NULL ? TARVOSA_THREAD_FLAG_STARTED : 0);
  return thread;
}

}  // namespace

TEST(ThreadLife, Start0BindsAPooledRecordAndTheEndUnbindsIt) {
  VMThreads t(0, 1);
  TarvosaObject thread = newThreadObject(t, nullptr, 6);
  std::atomic<TarvosaObject> seen{nullptr};
  StepGuard step([&](TarvosaThreadContext* ct) {
    EXPECT_EQ(ct->basePriority, 6);
    // While the thread runs, object and record point at each other; after its end both directions
    // must be cleared.
    EXPECT_EQ(tarvosaJavaThread_ofJavaThread(ct->javaThread), ct);
    seen = ct->javaThread;
  });
  t.vm->nonDaemonCount = 1;
  ASSERT_EQ(tarvosaJavaThread_startPoolThreads(t.vm), 0);
  TarvosaThreadContext* pooled = t.vm->freeThreads;
  // The starter and the one pooled record fill the table, so the second start can neither take a
  // free record nor make a new one.
  t.vm->config.maxThreads = 2;
  TarvosaObject pause = t.newObject();
  int32_t results[2] = {-1, -1};
  t.run(10, [&](TarvosaThreadContext* ct) {
    tarvosaGC_setField(thread, TARVOSA_THREAD_FLAGS, TARVOSA_THREAD_FLAG_STARTED);
    results[0] = Tar_java_lang_Thread_start0(ct, thread, 0, 0);
    TarvosaObject other = newThreadObject(t, nullptr, 5);
    // The first thread still holds the record: the caller runs at priority 10 against its 6 and
    // makes both calls without waiting in between.
    results[1] = Tar_java_lang_Thread_start0(ct, other, 0, 0);
    VMThreads::waitUntil(ct, pause,
                         [&] { return sleepsUnused(pooled) && onFreeList(t.vm, pooled); });
  });
  t.joinAll();
  EXPECT_EQ(results[0], 0) << "START_OK";
  EXPECT_EQ(results[1], 1) << "START_TOO_MANY_THREADS: the table is full";
  EXPECT_EQ(seen.load(), thread);
  EXPECT_EQ(pooled->javaThread, nullptr);
  EXPECT_EQ(tarvosaJavaThread_ofJavaThread(thread), nullptr);
  EXPECT_EQ(tarvosaGC_getField(thread, TARVOSA_THREAD_FLAGS) & TARVOSA_THREAD_FLAG_DIED,
            TARVOSA_THREAD_FLAG_DIED);
  EXPECT_EQ(t.vm->nonDaemonCount, 1);
}

TEST(ThreadLife, SuspendAndResumeAnotherThreadOnce) {
  VMThreads t;
  TarvosaThreadContext* idle = t.spawn(5, [](TarvosaThreadContext*) {});
  TarvosaObject thread = newThreadObject(t, idle, 5);
  t.run(5, [&](TarvosaThreadContext* ct) {
    // Suspension is a single mark and not a count, unlike stack inspection, so two suspends need
    // only one resume.
    for (int i = 0; i < 2; i++) Tar_java_lang_Thread_suspend0(ct, thread);
    EXPECT_NE(idle->blockingReasons & TARVOSA_BLOCKED_SUSPEND, 0u);
    EXPECT_NE(tarvosaGC_getField(thread, TARVOSA_THREAD_FLAGS) & TARVOSA_THREAD_FLAG_SUSPENDED, 0u);
    Tar_java_lang_Thread_resume0(ct, thread);
    EXPECT_EQ(idle->blockingReasons, TARVOSA_BLOCKED_UNUSED) << "one resume undoes both";
    EXPECT_EQ(tarvosaGC_getField(thread, TARVOSA_THREAD_FLAGS) & TARVOSA_THREAD_FLAG_SUSPENDED, 0u);
    // Replaces all the flags, so the next suspend sees a thread that has ended and must leave its
    // record alone.
    tarvosaGC_setField(thread, TARVOSA_THREAD_FLAGS, TARVOSA_THREAD_FLAG_DIED);
    Tar_java_lang_Thread_suspend0(ct, thread);
    EXPECT_EQ(idle->blockingReasons, TARVOSA_BLOCKED_UNUSED) << "a dead thread is left alone";
    VMThreads::startFrom(ct, idle, true);
  });
}

// ---- Native priority and affinity of attached threads ----------------------------------------

namespace {

struct Schedule {
  int policy;
  cpu_set_t mask;
};

// The kernel's view: glibc answers pthread_getschedparam from its copy of what
// pthread_setschedparam set, which the VM's own changes do not update.
Schedule currentSchedule() {
  Schedule s;
  // An argument of 0 asks about the calling thread, so this has to run on the thread under test.
  s.policy = sched_getscheduler(0);
  CPU_ZERO(&s.mask);
  pthread_getaffinity_np(pthread_self(), sizeof s.mask, &s.mask);
  return s;
}

void setSchedule(int policy, const cpu_set_t& mask) {
  // The priority stays 0, the one value that the time-shared and batch policies accept.
  struct sched_param param = {};
  ASSERT_EQ(pthread_setschedparam(pthread_self(), policy, &param), 0);
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof mask, &mask), 0);
}

// The processor must be one the process may use, or setting the mask fails; the test takes its
// numbers from the current mask.
cpu_set_t onlyProcessor(int n) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  CPU_SET(n, &mask);
  return mask;
}

}  // namespace

// Policies and masks that any process may set; the VM's own changes while attached stand in for
// the map's priority and the pinning to its processor.
TEST(ThreadLife, DetachGivesBackThePolicyAndAffinityFromBeforeTheAttachment) {
  VMThreads t;
  cpu_set_t allowed = currentSchedule().mask;
  int first = -1, last = -1;
  // A process may be confined to some of the machine's processors, so the lowest and highest
  // allowed numbers are searched for and not assumed.
  for (int n = 0; n < CPU_SETSIZE; n++) {
    if (!CPU_ISSET(n, &allowed)) continue;
    if (first < 0) first = n;
    last = n;
  }
  struct Case {
    const char* what;
    int policy;
    cpu_set_t mask;
  };
  const Case cases[] = {
      {"batch policy, one processor; record made on demand", SCHED_BATCH, onlyProcessor(last)},
      {"time-shared policy, every processor; record taken again", SCHED_OTHER, allowed},
  };
  for (const Case& c : cases) {
    std::thread([&] {
      // Set before attaching, because this is the state that the detach has to restore.
      setSchedule(c.policy, c.mask);
      TarvosaThreadContext* record = tarvosaJavaThread_attachCurrent(t.vm);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->osPriority, 0) << "time-shared classes are native priority 0";
      tarvosaThread_applyNativePriority(record, TARVOSA_NORM_PRIORITY);
      // Chosen to differ from the case's own mask: the batch thread sits on the last processor and
      // is moved to the first, the other may use them all and is narrowed to the last. With a
      // single processor the masks are equal and only the policy is really tested.
      cpu_set_t elsewhere = onlyProcessor(c.policy == SCHED_BATCH ? first : last);
      tarvosaOS_threadSetAffinity(&record->osThread, &elsewhere);
      EXPECT_EQ(currentSchedule().policy, SCHED_OTHER) << c.what;
      tarvosaJavaThread_detach(t.vm, record);
      Schedule after = currentSchedule();
      EXPECT_EQ(after.policy, c.policy) << c.what;
      EXPECT_TRUE(CPU_EQUAL(&after.mask, &c.mask)) << c.what;
      // The saved priority is marked as absent after the detach, so a record that is lent again
      // does not carry over the previous thread's value.
      EXPECT_EQ(record->osPriority, TARVOSA_NO_SAVED_OS_PRIORITY) << c.what;
    }).join();
  }
}

TEST(ThreadLife, AnAttachedThreadTakesTheJavaPriorityOfItsNativePriority) {
  VMThreads t;
  constexpr int32_t kReservePriority = 10;
  enum MapShape { FLAT, RISING, FALLING };
  struct Case {
    // Expected is the Java priority, from 1 up, whose native value lies nearest, and the lowest
    // one on a tie. Rising, native 0 gives 38, which maps to -2; falling, native 0 gives 1, which
    // maps to -1, as entry 0 is never chosen; a flat map always gives 1.
    MapShape map;
    int32_t native;  // TARVOSA_NO_SAVED_OS_PRIORITY: none was saved
    int32_t expected;
  };
  // Rising: Java p has native p - 40; falling: native -p (all in the time-shared class).
  const Case cases[] = {
      {FLAT, 0, 1},       {FLAT, 50, 1},
      {RISING, -30, 10},  {RISING, -31, 9},
      {RISING, 0, 38},    {RISING, -100, 1},
      {FALLING, -10, 10}, {FALLING, -100, 38},
      {FALLING, 0, 1},    {FLAT, TARVOSA_NO_SAVED_OS_PRIORITY, 5},
  };
  TarvosaObject thread = newThreadObject(t, nullptr, TARVOSA_NORM_PRIORITY);
  t.vm->heap.reservePriority = kReservePriority;
  t.run(5, [&](TarvosaThreadContext* ct) {
    ct->javaThread = thread;
    for (const Case& c : cases) {
      for (int32_t p = 0; p <= kTestMaxJavaPriority; p++)
        t.map[p].nativePriority = c.map == FLAT ? 0 : c.map == RISING ? p - 40 : -p;
      // Reset for each case, so that the row without a saved priority shows the value left
      // untouched.
      ct->basePriority = TARVOSA_NORM_PRIORITY;
      ct->osPriority = c.native;
      tarvosaJavaThread_adoptNativePriority(ct);
      std::string what = std::to_string(c.map) + "/" + std::to_string(c.native);
      EXPECT_EQ(ct->basePriority, c.expected) << what;
      EXPECT_EQ(ct->dynamicPriority, c.expected) << what;
      EXPECT_EQ(ct->priorityFlags, static_cast<uint32_t>(c.expected)) << what << ": applied";
      EXPECT_EQ(tarvosaGC_getField(thread, TARVOSA_THREAD_PRIORITY), (uint32_t)c.expected) << what;
      EXPECT_EQ(ct->usesReservedMemory, c.expected >= kReservePriority ? 1 : 0) << what;
    }
    for (TarvosaPriorityMap& entry : t.map) entry.nativePriority = TARVOSA_NATIVE_PRIORITY_NORMAL;
    ct->javaThread = nullptr;
  });
}

TEST(ThreadLife, BasePriorityChangesDecideTheUseOfReservedMemory) {
  VMThreads t;
  t.vm->heap.reservePriority = 10;
  struct Case {
    int32_t priority;
    int32_t uses;
  };
  // The threshold of 10 is inclusive. The values go up and then back down to 1, so the mark must
  // be cleared as well as set, and both ways of changing a priority have to keep it right.
  const Case cases[] = {{9, 0}, {10, 1}, {38, 1}, {1, 0}};
  TarvosaThreadContext* idle = t.spawn(5, [](TarvosaThreadContext*) {});
  t.run(5, [&](TarvosaThreadContext* ct) {
    for (const Case& c : cases) {
      tarvosaThread_setPriority(ct, idle, c.priority);
      EXPECT_EQ(idle->usesReservedMemory, c.uses) << "setPriority " << c.priority;
      tarvosaThread_setBasePriority(ct, c.priority, ct);
      EXPECT_EQ(ct->usesReservedMemory, c.uses) << "setBasePriority " << c.priority;
    }
    VMThreads::startFrom(ct, idle, true);
  });
}

extern "C" {
void Tar_java_lang_Thread_interrupt0(TarvosaThreadContext*, TarvosaObject);
void Tar_java_lang_Thread_setPriority0(TarvosaThreadContext*, TarvosaObject);
}

// The other thread's record is taken under its join monitor: while a third thread holds that
// monitor the natives wait, and a thread that died is left alone.
TEST(ThreadLife, InterruptAndSetPriorityOfAnotherThreadHoldItsJoinMonitor) {
  struct Case {
    const char* what;
    void (*native)(TarvosaThreadContext*, TarvosaObject);
    // Looks for the native's effect in the target's record: a pending exception for interrupt0,
    // the new base priority for setPriority0.
    std::function<bool(TarvosaThreadContext*)> acted;
  };
  const Case cases[] = {
      {"interrupt0", Tar_java_lang_Thread_interrupt0,
       [](TarvosaThreadContext* r) { return r->asyncException != NULL; }},
      {"setPriority0", Tar_java_lang_Thread_setPriority0,
       [](TarvosaThreadContext* r) { return r->basePriority == 7; }},
  };
  for (const Case& c : cases) {
    VMThreads t;
    TarvosaThreadContext* target = t.spawn(5, [](TarvosaThreadContext*) {});
    // The 7 is the priority stored in the Java object, which setPriority0 carries over into the
    // record; the record itself starts at 5.
    TarvosaObject thread = newThreadObject(t, target, 7);
    // The field holds a reference in word form and has to be turned back into an object before it
    // can be locked.
    TarvosaObject joined = tarvosaGC_toBlock(tarvosaGC_getField(thread, TARVOSA_THREAD_JOINED));
    std::atomic<bool> done{false};
    TarvosaThreadContext* caller = t.spawn(6, [&](TarvosaThreadContext* ct) {
      c.native(ct, thread);
      done = true;
    });
    TarvosaObject pause = t.newObject();
    t.run(5, [&](TarvosaThreadContext* ct) {
      // Taken before the caller starts, so the caller is certain to run into the held monitor. It
      // has priority 6 against 5 here and so gets to run up to that point.
      ASSERT_EQ(tarvosaMonitor_enter(ct, joined), 0);
      VMThreads::startFrom(ct, caller, true);
      EXPECT_NE(caller->blockingReasons & TARVOSA_BLOCKED_MONITOR_ENTER, 0u) << c.what;
      EXPECT_FALSE(c.acted(target)) << c.what << " acted without the join monitor";
      tarvosaMonitor_exit(ct, joined);
      VMThreads::waitUntil(ct, pause, [&] { return done.load(); });
      EXPECT_TRUE(c.acted(target)) << c.what;
      // Both effects are undone, as otherwise acted would still be true from the first call and
      // the check on the dead thread would prove nothing.
      target->asyncException = NULL;
      target->basePriority = 5;
      tarvosaGC_setField(thread, TARVOSA_THREAD_FLAGS,
                         TARVOSA_THREAD_FLAG_STARTED | TARVOSA_THREAD_FLAG_DIED);
      c.native(ct, thread);
      EXPECT_FALSE(c.acted(target)) << c.what << " on a thread that died";
      VMThreads::startFrom(ct, target, true);
    });
  }
}
