// The JNI tests' fixture: a program VM over the JNI tests' image whose thread runs inside the
// native frame of jni/Natives.run(), in native state, with the thread context as its JNIEnv.
// JNI functions are called through env as native code calls them; inVM runs test code in VM
// state, as the VM's own code must.
#pragma once

#include <pthread.h>

#include <iterator>
#include <string>
#include <type_traits>

#include "engine/engine_fixture.h"
#include "engine/program_vm.h"
#include "tarvosa/jni_internal.h"

// Reference.activate: registers the reference with the collector (bit 0 of its reference byte).
inline void testActivateReference(TarvosaThreadContext* ct, TarvosaObject) {
  TarvosaObject reference = tarvosaInterpreter_popRef(ct);
  TarvosaBlockPlace at = tarvosaGC_blockPlace(ct->heap, reference);
  tarvosaGC_setRefByte(at, static_cast<uint8_t>(tarvosaGC_refByte(at) | TARVOSA_REFS_REFERENCE));
}
constexpr TestNativeBinding kReferenceNatives[] = {
    {"java/lang/ref/Reference", "activate", "()V", testActivateReference}};

class JniTest : public ::testing::Test {
 protected:
  static constexpr int32_t kStackSlots = 4096;

  void SetUp() override {
    ASSERT_EQ(v.startResult, 0) << v.message();
    ASSERT_EQ(v.setWellKnownClasses(), static_cast<int32_t>(std::size(kWellKnownClasses)));
    ASSERT_EQ(v.bind("java/lang/Object", kObjectNatives, std::size(kObjectNatives)), 1);
    ASSERT_TRUE(bindStandInJavaThread(ct));
    ASSERT_EQ(v.bind("java/lang/ref/Reference", kReferenceNatives, std::size(kReferenceNatives)),
              1);
    ASSERT_NO_FATAL_FAILURE(setWeakGlobalRefMembers());
    ct->osThread.threadId = pthread_self();  // the thread test of checked mode finds it
    ct->jniEnvTable = tarvosaJNI_getFunctions();
    ASSERT_NO_FATAL_FAILURE(enterNativeMethod("run", "()V"));
  }

  void TearDown() override {
    if (ct->state == TARVOSA_STATE_NATIVE) tarvosaThread_leaveNative(ct);
  }

  // Pushes the native frame of a method of jni/Natives and enters native state, as a stub does.
  void enterNativeMethod(const char* name, const char* signature) {
    if (ct->state == TARVOSA_STATE_NATIVE) tarvosaThread_leaveNative(ct);
    TarvosaObject method = v.findMethod(v.programClass("jni/Natives"), name, signature);
    ASSERT_NE(method, nullptr);
    frameBase = ct->stackTop;
    tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH, method);
    tarvosaThread_enterNative(ct);
  }

  // Runs f in VM state and answers its result; the thread is in native state again afterwards.
  template <class F>
  auto inVM(F f) {
    tarvosaThread_leaveNative(ct);
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      tarvosaThread_enterNative(ct);
    } else {
      auto result = f();
      tarvosaThread_enterNative(ct);
      return result;
    }
  }

  // Checked mode for the whole VM and the checked table for this thread.
  void setChecked(bool on) {
    vm->config.checkJNI = on ? 1 : 0;
    ct->jniEnvTable = on ? tarvosaJNI_getCheckedFunctions() : tarvosaJNI_getFunctions();
  }

  // A class of the image (initialised), as a handle; not registered as a reference.
  jclass findClass(const std::string& name) {
    return static_cast<jclass>(inVM([&] {
      TarvosaObject cls = v.programClass(name);
      EXPECT_EQ(tarvosaInterpreter_initializeClass(ct, cls, TARVOSA_INIT_NO_THROW), 1);
      return tarvosaJNI_handle(cls);
    }));
  }

  // A new instance of an image class, kept alive for the test; no constructor runs.
  jobject newObject(const std::string& className) {
    EXPECT_EQ(pendingClassName(), "") << "objects are made before an exception is pending";
    jclass cls = findClass(className);
    return inVM([&] {
      TarvosaObject obj = tarvosaInterpreter_allocJavaObject(ct, tarvosaJNI_object(cls));
      EXPECT_NE(obj, nullptr);
      return tarvosaJNI_handle(v.keep(obj));
    });
  }

  // A Java string of the text, kept alive for the test.
  jstring newString(const char* text) {
    return static_cast<jstring>(inVM([&] { return tarvosaJNI_handle(v.string(text)); }));
  }

  // The class name of the pending exception, "" when none is pending.
  std::string pendingClassName() {
    TarvosaObject pending = tarvosaException_getPending(ct);
    return pending == NULL ? "" : v.nameOf(tarvosaObject_class(pending));
  }
  // The detail message of the pending exception ("<null>" when it has none).
  std::string pendingMessage() {
    TarvosaObject pending = tarvosaException_getPending(ct);
    if (pending == NULL) return "";
    return ClassesVM::javaString(tarvosaClass_objectAt(pending, TARVOSA_THROWABLE_DETAIL_MESSAGE));
  }
  void clearPending() { tarvosaException_setPending(ct, NULL); }

  ProgramVM v{ClassesVM::kHeapBytes, kStackSlots};
  TarvosaThreadContext* ct = v.ct;
  TarvosaVMData* vm = v.vm;
  JNIEnv* env = reinterpret_cast<JNIEnv*>(v.ct);
  int32_t frameBase = 0;  // stackTop below the native frame

 private:
  // The VM record's members of weak global references (the class, its factory and
  // Reference.get) and the reference classes the collector tells apart.
  void setWeakGlobalRefMembers() {
    TarvosaObject weakClass = v.programClass("com/orvel/tarvosa/lang/WeakGlobalRef");
    TarvosaObject reference = v.programClass("java/lang/ref/Reference");
    TarvosaObject weakReference = v.programClass("java/lang/ref/WeakReference");
    TarvosaObject queue = v.programClass("java/lang/ref/ReferenceQueue");
    ASSERT_TRUE(weakClass != NULL && reference != NULL && weakReference != NULL && queue != NULL);
    TarvosaObject noQueue = v.findField(queue, "NULL", "Ljava/lang/ref/ReferenceQueue;");
    ASSERT_NE(noQueue, nullptr);
    TarvosaObject create = v.findMethod(
        weakClass, "create", "(Ljava/lang/Object;)Lcom/orvel/tarvosa/lang/WeakGlobalRef;");
    TarvosaObject get = v.findMethod(reference, "get", "()Ljava/lang/Object;");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(get, nullptr);
    vm->slots[TARVOSA_SLOT_WEAK_GLOBAL_REF] = tarvosaGC_toWord(weakClass);
    vm->slots[TARVOSA_SLOT_REFERENCE] = tarvosaGC_toWord(reference);
    vm->slots[TARVOSA_SLOT_WEAK_REFERENCE] = tarvosaGC_toWord(weakReference);
    vm->slots[TARVOSA_SLOT_REFERENCE_QUEUE] = tarvosaGC_toWord(queue);
    vm->slots[TARVOSA_SLOT_QUEUE_NULL_FIELD] = tarvosaGC_toWord(noQueue);
    vm->slots[TARVOSA_SLOT_WEAK_GLOBAL_REF_CREATE] = tarvosaGC_toWord(create);
    vm->slots[TARVOSA_SLOT_REFERENCE_GET] = tarvosaGC_toWord(get);
  }
};
