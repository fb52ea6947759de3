// Attaching native threads: the JNI test VM gets thread tables and the scheduler's locks, the
// fixture's thread takes table entry 1, and each attaching thread is a std::thread that runs
// while the fixture's thread waits for it in native state.
#include <gtest/gtest.h>

#include <thread>

#include "jni/jni_fixture.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"
#include "tarvosa/priority.h"
#include "tarvosa/scheduler.h"

namespace {

constexpr int32_t kMaxJavaPriority = 38;
// Words of the Thread layout that attaching writes.
constexpr int kThreadName = 7;
constexpr int kThreadFlags = 11;
constexpr uint32_t kFlagDaemon = 0x1;
constexpr uint32_t kFlagDied = 0x8;

class JniAttach : public JniTest {
 protected:
  void SetUp() override {
    JniTest::SetUp();
    if (HasFatalFailure()) return;
    TarvosaBuilderConfig& config = vm->config;
    for (TarvosaPriorityMap& entry : map)
      entry = TarvosaPriorityMap{TARVOSA_NATIVE_PRIORITY_NORMAL, "OTHER", 0};
    config.priorityMap = map;
    config.syncPriority = map[0];
    config.maxJavaPriority = kMaxJavaPriority;
    config.priorityTreeHalf = 32;
    config.priorityCeilingEnabled = 1;
    config.maxThreads = 8;
    config.numThreads = 0;
    config.javaStackSize = 4096;
    config.minNativeStackSize = 16 * 1024;
    vm->realtimeClock = vm->clockNanos = TARVOSA_CLOCK_TICKS;
    ASSERT_EQ(tarvosaScheduler_initLocks(vm), 0);
    fixtureThreads = vm->threads;
    vm->threadTableUsed = 0;
    ASSERT_EQ(tarvosaThread_createThreadTables(vm), 0);
    ct->threadIndex = 1;
    tarvosaThread_addToTable(vm, ct);
    // The fixture's thread stands for the main thread: a detaching thread is never the last
    // non-daemon thread, whose end would run the Java shutdown.
    vm->nonDaemonCount = 1;
    jclass layout = findClass("jni/ThreadLayout");
    vm->slots[TARVOSA_SLOT_THREAD] = tarvosaGC_toWord(tarvosaJNI_object(layout));
    tarvosaJNI_fillInvokeInterface(vm);
    jvm = reinterpret_cast<JavaVM*>(vm);
  }

  void TearDown() override {
    JniTest::TearDown();
    vm->threads[0] = NULL;  // the fixture's own record is not the table's to free
    tarvosaThread_freeThreadTables(vm);
    tarvosaScheduler_destroyLocks(vm);
    vm->threads = fixtureThreads;
    vm->threadTableUsed = 1;
  }

  // Runs body on a new OS thread and waits for it.
  template <class F>
  void onNativeThread(F body) {
    std::thread(body).join();
  }

  // How often the layout's constructor and exit method ran.
  jint layoutCount(const char* name) {
    jclass layout = findClass("jni/ThreadLayout");
    return env->GetStaticIntField(layout, env->GetStaticFieldID(layout, name, "I"));
  }

  static std::string threadName(JNIEnv* attached) {
    TarvosaThreadContext* record = reinterpret_cast<TarvosaThreadContext*>(attached);
    return ClassesVM::javaString(tarvosaClass_objectAt(record->javaThread, kThreadName));
  }

  TarvosaPriorityMap map[kMaxJavaPriority + 1];
  JavaVM* jvm = nullptr;
  TarvosaThreadContext** fixtureThreads = nullptr;
};

}  // namespace

TEST_F(JniAttach, AttachDetachAndAttachAgainWithNothingInherited) {
  jobject lock = newObject("jni/Base");
  JNIEnv* first = nullptr;
  JNIEnv* second = nullptr;
  onNativeThread([&] {
    JavaVMAttachArgs args = {JNI_VERSION_1_8, const_cast<char*>("worker"), nullptr};
    ASSERT_EQ(jvm->AttachCurrentThread(reinterpret_cast<void**>(&first), &args), JNI_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, env);
    void* again = nullptr;
    EXPECT_EQ(jvm->AttachCurrentThreadAsDaemon(&again, nullptr), JNI_OK);
    EXPECT_EQ(again, first) << "already attached: the same env";
    EXPECT_EQ(jvm->GetEnv(&again, JNI_VERSION_1_6), JNI_OK);
    EXPECT_EQ(again, first);
    EXPECT_EQ(threadName(first), "worker");
    EXPECT_EQ(vm->nonDaemonCount, 2)
        << "attached as a non-daemon, and the daemon attach changed nothing";

    // No Java frame: the system class loader (none here: the boot loader) finds image classes.
    EXPECT_EQ(tarvosaJNI_object(first->FindClass("jni/Derived")), v.programClass("jni/Derived"));
    // Left behind at detach: a monitor, a pending exception, local references.
    EXPECT_EQ(first->MonitorEnter(lock), JNI_OK);
    EXPECT_EQ(first->FindClass("jni/Missing"), nullptr);
    EXPECT_EQ(jvm->DetachCurrentThread(), JNI_OK);
    EXPECT_EQ(jvm->GetEnv(&again, JNI_VERSION_1_6), JNI_EDETACHED);
    EXPECT_EQ(jvm->DetachCurrentThread(), JNI_ERR) << "detached already";
  });
  TarvosaThreadContext* record = reinterpret_cast<TarvosaThreadContext*>(first);
  EXPECT_EQ(tarvosaMonitor_getOwnerOf(vm, tarvosaJNI_object(lock)), nullptr);
  EXPECT_EQ(vm->nonDaemonCount, 1);
  EXPECT_EQ(record->javaThread, nullptr);
  EXPECT_EQ(layoutCount("made"), 1);
  EXPECT_EQ(layoutCount("exited"), 1) << "detach runs Thread.exit, which leaves the group";

  onNativeThread([&] {
    ASSERT_EQ(jvm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&second), nullptr), JNI_OK);
    TarvosaThreadContext* again = reinterpret_cast<TarvosaThreadContext*>(second);
    EXPECT_EQ(again, record) << "the detached record is taken again";
    EXPECT_EQ(threadName(second), "<Attached>");
    EXPECT_EQ(tarvosaGC_getField(again->javaThread, kThreadFlags) & kFlagDaemon, kFlagDaemon);
    EXPECT_EQ(vm->nonDaemonCount, 1);
    EXPECT_EQ(tarvosaException_getPending(again), nullptr);
    EXPECT_EQ(again->stackTop, 0);
    EXPECT_EQ(again->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT], 0);
    EXPECT_EQ(jvm->DetachCurrentThread(), JNI_OK);
  });
  EXPECT_EQ(layoutCount("made"), 2) << "each attach constructs a fresh Thread";
  EXPECT_EQ(layoutCount("exited"), 2);
}

TEST_F(JniAttach, DetachWithJavaFramesIsRefused) {
  JNIEnv* attached = nullptr;
  TarvosaObject threadObject = NULL;
  onNativeThread([&] {
    ASSERT_EQ(jvm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr), JNI_OK);
    TarvosaThreadContext* record = reinterpret_cast<TarvosaThreadContext*>(attached);
    TarvosaObject run = v.findMethod(v.programClass("jni/Natives"), "run", "()V");
    tarvosaThread_leaveNative(record);
    tarvosaInterpreter_pushNativeFrame(record, TARVOSA_NATIVE_FRAME_NO_CATCH, run);
    tarvosaThread_enterNative(record);
    EXPECT_EQ(jvm->DetachCurrentThread(), JNI_ERR);
    void* env = nullptr;
    EXPECT_EQ(jvm->GetEnv(&env, JNI_VERSION_1_6), JNI_OK) << "still attached";
    tarvosaThread_leaveNative(record);
    tarvosaInterpreter_popNativeFrame(record);
    threadObject = record->javaThread;  // no allocation runs before the test reads it
    tarvosaThread_enterNative(record);
    EXPECT_EQ(jvm->DetachCurrentThread(), JNI_OK);
  });
  ASSERT_NE(threadObject, nullptr);
  EXPECT_EQ(tarvosaGC_getField(threadObject, kThreadFlags) & kFlagDied, kFlagDied)
      << "the Thread object ends as a finished thread";
}
