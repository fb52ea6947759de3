// The invocation interface without a running VM: versions, GetEnv's answers, the exported
// functions before and after the VM record exists, and the refusals of attach and detach.
#include <gtest/gtest.h>

#include <thread>

#include "heap/heap_fixture.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/low_region.h"
#include "tarvosa/vm.h"

namespace {

// A zeroed VM record and a thread context bound to the test's OS thread.
class JniInvocation : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureHooks();
    vm = static_cast<TarvosaVMData*>(tarvosaLow_allocZeroed(sizeof(TarvosaVMData), 0));
    ct =
        static_cast<TarvosaThreadContext*>(tarvosaLow_allocZeroed(sizeof(TarvosaThreadContext), 0));
    ct->vm = vm;
    // A zeroed frameIndex would be 0, which counts as a Java frame on the stack and makes detach
    // refuse, so the empty state is set explicitly.
    ct->frameIndex = TARVOSA_NO_FRAME;
    tarvosaJNI_fillInvokeInterface(vm);
    // The JavaVM pointer is the VM record itself, cast, so the function table pointer must sit at
    // its start and be filled before the first call through jvm.
    jvm = reinterpret_cast<JavaVM*>(vm);
  }
  void TearDown() override {
    // Both globals can point at the records freed below and would dangle into the next test.
    tarvosaThread_setCurrent(NULL);
    tarvosaJNI_createdVM = NULL;
    tarvosaLow_free(ct);
    tarvosaLow_free(vm);
  }

  TarvosaVMData* vm = nullptr;
  TarvosaThreadContext* ct = nullptr;
  JavaVM* jvm = nullptr;
};

}  // namespace

TEST_F(JniInvocation, SupportedVersionsAreTheJniOnesUpToJava8) {
  struct Case {
    // The minor numbers 1, 2, 4, 6 and 8 are accepted, not the whole range. 0x30010000 is refused
    // here although GetEnv accepts it, because tool-interface versions are handled apart from this
    // check.
    jint version;
    int32_t supported;
  } cases[] = {{0x10001, 1}, {0x10002, 1}, {0x10004, 1}, {0x10006, 1}, {0x10008, 1},
               {0x10003, 0}, {0x10009, 0}, {0x90000, 0}, {0, 0},       {0x30010000, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(tarvosaJNI_isSupportedVersion(c.version), c.supported) << std::hex << c.version;
}

TEST_F(JniInvocation, GetEnvByVersion) {
  tarvosaThread_setCurrent(ct);
  struct Case {
    jint version;
    jint result;
  } cases[] = {
      {JNI_VERSION_1_6, JNI_OK},
      {JNI_VERSION_1_8, JNI_OK},
      {JNI_VERSION_1_1, JNI_OK},
      {0x10007, JNI_EVERSION},
      {0x30010000, JNI_OK},  // tool-interface versions up to 1.2.1 get an environment
      {0x30010201, JNI_OK},
      {0x30010202, JNI_EVERSION},
      {0x30020000, JNI_EVERSION},
      {static_cast<jint>(0x80010006), JNI_EVERSION},  // bit 31 is outside the family
      {0x10010000, JNI_EINVAL},
      {0x20010000, JNI_EINVAL},
      {0x70000000, JNI_EINVAL},
  };
  for (const Case& c : cases) {
    // A non-null start value proves that a failing GetEnv writes null itself.
    void* env = reinterpret_cast<void*>(1);
    EXPECT_EQ(jvm->GetEnv(&env, c.version), c.result) << std::hex << c.version;
    // The mask leaves out bit 31: 0x30010201 gives 0x30000000 and counts as a tool version, while
    // 0x80010006 gives 0 and does not. A tool environment must differ from the thread context,
    // whereas the plain JNI environment is the context itself.
    bool tools = (c.version & 0x70000000) == 0x30000000;
    if (c.result != JNI_OK) EXPECT_EQ(env, nullptr) << std::hex << c.version;
    else if (tools) EXPECT_TRUE(env != nullptr && env != ct) << std::hex << c.version;
    else EXPECT_EQ(env, static_cast<void*>(ct)) << std::hex << c.version;
  }
}

TEST_F(JniInvocation, GetEnvOnAThreadThatNeverAttached) {
  tarvosaThread_setCurrent(ct);
  void* env = reinterpret_cast<void*>(1);
  jint result = 0;
  // The current context is kept per thread, so the new thread has none although ct is set on this
  // one. The join comes before result and env are read.
  std::thread([&] { result = jvm->GetEnv(&env, JNI_VERSION_1_6); }).join();
  EXPECT_EQ(result, JNI_EDETACHED);
  EXPECT_EQ(env, nullptr);
}

TEST_F(JniInvocation, ExportedFunctionsBeforeAndAfterTheVMExists) {
  JavaVM* found[2] = {nullptr, nullptr};
  // The 7 shows that the count is really written, also when it is 0.
  jsize count = 7;
  EXPECT_EQ(JNI_GetCreatedJavaVMs(found, 2, &count), JNI_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(found[0], nullptr);
  EXPECT_EQ(JNI_CreateJavaVM(nullptr, nullptr, nullptr), JNI_ERR);

  tarvosaJNI_createdVM = vm;
  // Wipes the table pointer that SetUp filled in, so the non-null functions below shows that
  // JNI_GetCreatedJavaVMs filled it again.
  memset(vm->slots, 0, 2 * sizeof(TarvosaWord));
  count = 7;
  // The count is the number of entries written, so a buffer of length 0 yields 0 although a VM
  // exists.
  EXPECT_EQ(JNI_GetCreatedJavaVMs(found, 0, &count), JNI_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(JNI_GetCreatedJavaVMs(found, 2, &count), JNI_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(found[0], jvm);
  EXPECT_EQ(found[1], nullptr);
  ASSERT_NE(jvm->functions, nullptr) << "the table is filled before the VM is handed out";
  EXPECT_EQ(jvm->functions->reserved0, nullptr);
  EXPECT_EQ(JNI_CreateJavaVM(nullptr, nullptr, nullptr), JNI_EEXIST);
  EXPECT_EQ(JNI_GetDefaultJavaVMInitArgs(nullptr), JNI_ERR);
  EXPECT_EQ(jvm->DestroyJavaVM(), JNI_ERR);
}

TEST_F(JniInvocation, AttachAndDetachRefusals) {
  JavaVMAttachArgs unsupported = {0x10007, nullptr, nullptr};
  void* env = reinterpret_cast<void*>(1);
  // The version is checked before env is written, unlike the refusal during exit below, which
  // stores null.
  EXPECT_EQ(jvm->AttachCurrentThread(&env, &unsupported), JNI_ERR);
  EXPECT_EQ(env, reinterpret_cast<void*>(1)) << "an unsupported version leaves env untouched";

  vm->exitRequested = 1;
  EXPECT_EQ(jvm->AttachCurrentThreadAsDaemon(&env, nullptr), JNI_ERR);
  EXPECT_EQ(env, nullptr);
  // Reset so that the remaining refusals have their own causes.
  vm->exitRequested = 0;

  EXPECT_EQ(jvm->DetachCurrentThread(), JNI_ERR) << "no thread context";
  tarvosaThread_setCurrent(ct);
  EXPECT_EQ(jvm->DetachCurrentThread(), JNI_ERR) << "a thread that did not attach";
  // From here one obstacle replaces another: the thread now counts as attached, but frame index 0
  // means that a Java frame is active.
  ct->attached = 1;
  ct->frameIndex = 0;
  EXPECT_EQ(jvm->DetachCurrentThread(), JNI_ERR) << "Java frames on the stack";

  JavaVMAttachArgs args = {JNI_VERSION_1_8, nullptr, nullptr};
  // Attaching again creates no second context: it returns the current one, even with a Java frame
  // active.
  EXPECT_EQ(jvm->AttachCurrentThread(&env, &args), JNI_OK) << "already attached";
  EXPECT_EQ(env, ct);
}
