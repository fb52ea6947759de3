// Natives of the support classes that take what Java hands back: an allocation handler's Method,
// library and module handles, and the image's resources as read-only buffers.
#include <gtest/gtest.h>

#include <string>

#include "natives/reflect_fixture.h"
#include "tarvosa/exception.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/resources.h"
#include "tarvosa/vm.h"

extern "C" {
void Tar_com_orvel_tarvosa_lang_AllocationHandler_setAllocationHandler0(TarvosaThreadContext*,
                                                                        TarvosaObject,
                                                                        TarvosaObject);
int64_t Tar_com_orvel_tarvosa_lang_ModuleLoader_load(TarvosaThreadContext*, TarvosaObject);
void Tar_com_orvel_tarvosa_lang_ModuleLoader_unload(TarvosaThreadContext*, int64_t);
void Tar_com_orvel_tarvosa_lang_ModuleLoader_registerLoadedClass(TarvosaThreadContext*, int64_t,
                                                                 TarvosaObject);
int64_t Tar_java_lang_ClassLoader_getLibrarySymbolAddress0(TarvosaThreadContext*, int64_t,
                                                           TarvosaObject);
jobject Java_com_orvel_tarvosa_lang_ROMResource_getROMResource(JNIEnv*, jclass, jstring);
}

namespace {

class SupportHandles : public ReflectTest {
 protected:
  // Library records live in the tracked heap: a registry per VM.
  void SetUp() override {
    tarvosaResources_init();
    ReflectTest::SetUp();
  }
  void TearDown() override {
    ReflectTest::TearDown();
    tarvosaResources_destroy();
  }
  TarvosaObject handlerOf(TarvosaObject thread) {
    return tarvosaGC_toBlock(tarvosaGC_getField(thread, TARVOSA_THREAD_ALLOC_HANDLER));
  }
};

}  // namespace

// Only a static method that takes and answers an object can run as the handler: the VM calls
// it with the new object pushed and pops its answer.
TEST_F(SupportHandles, AllocationHandlerMustMapAnObjectToAnObject) {
  TarvosaObject reflected = v.programClass("prog/Reflected");
  TarvosaObject intClass = primitive('I');
  TarvosaObject same =
      this->reflected(v.findMethod(reflected, "same", "(Ljava/lang/Object;)Ljava/lang/Object;"),
                      {objectClass()}, objectClass());
  TarvosaObject divide =
      this->reflected(v.findMethod(reflected, "divide", "(II)I"), {intClass, intClass}, intClass);
  TarvosaObject plus =
      this->reflected(v.findMethod(reflected, "plus", "(I)I"), {intClass}, intClass);
  TarvosaObject thread = ct->javaThread;
  auto set = [&](TarvosaObject t, TarvosaObject m) {
    return
        [=, this] { Tar_com_orvel_tarvosa_lang_AllocationHandler_setAllocationHandler0(ct, t, m); };
  };
  ct->quotaUnlimited = 1;
  EXPECT_EQ(thrownBy(ct, set(thread, same)), nullptr);
  EXPECT_EQ(handlerOf(thread), tarvosaReflect_getMember(ct, same));
  EXPECT_EQ(ct->quotaUnlimited, 0);
  for (TarvosaObject bad : {divide, plus}) {
    expectThrows(set(thread, bad), TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION,
                 "allocation handler must be static and map an Object to an Object");
    EXPECT_EQ(handlerOf(thread), tarvosaReflect_getMember(ct, same));
  }
  expectThrows(set(NULL, same), TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "thread is null");
  EXPECT_EQ(thrownBy(ct, set(thread, NULL)), nullptr);
  EXPECT_EQ(handlerOf(thread), nullptr);
}

// A handle from Java is used only when it names a library the VM loaded; modules are the boot
// loader's libraries.
TEST_F(SupportHandles, LibraryAndModuleHandlesAreCheckedBeforeUse) {
  TarvosaObject path = v.string(NATIVE_CALLS_LIBRARY);
  int64_t module = Tar_com_orvel_tarvosa_lang_ModuleLoader_load(ct, path);
  ASSERT_NE(module, 0);
  EXPECT_NE(Tar_java_lang_ClassLoader_getLibrarySymbolAddress0(ct, module, v.string("JNI_OnLoad")),
            0);
  // A library of another loader (one the module did not open, so its handle differs).
  TarvosaObject someLoader = v.keep(tarvosaAlloc_allocIntArray(ct, 1));
  int64_t library = tarvosaJNI_loadLibrary(ct, v.string("libm.so.6"), someLoader);
  ASSERT_NE(library, module);
  const int64_t bogus = 0x12345678;
  for (int64_t handle : {bogus, library}) {
    expectThrows([&] { Tar_com_orvel_tarvosa_lang_ModuleLoader_unload(ct, handle); },
                 TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "not a loaded module");
    expectThrows(
        [&] { Tar_com_orvel_tarvosa_lang_ModuleLoader_registerLoadedClass(ct, handle, NULL); },
        TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "not a loaded module");
  }
  expectThrows(
      [&] { Tar_java_lang_ClassLoader_getLibrarySymbolAddress0(ct, bogus, v.string("x")); },
      TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "not a loaded library");
  EXPECT_EQ(tarvosaJNI_unloadLibrary(ct, library), 1);
  EXPECT_EQ(thrownBy(ct, [&] { Tar_com_orvel_tarvosa_lang_ModuleLoader_unload(ct, module); }),
            nullptr);
  EXPECT_EQ(tarvosaJNI_findLibrary(ct, module), nullptr);
  expectThrows([&] { Tar_com_orvel_tarvosa_lang_ModuleLoader_unload(ct, module); },
               TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "not a loaded module");
  EXPECT_NE(
      thrownBy(ct,
               [&] { Tar_com_orvel_tarvosa_lang_ModuleLoader_load(ct, v.string("/no/such.so")); }),
      nullptr);
}

// A module binds the natives its table lists for a class of the boot loader, by position;
// its table wins over JNI names, and unloading it unbinds what it bound.
TEST_F(SupportHandles, ModulesBindNativesByPositionUntilUnloaded) {
  int64_t module = Tar_com_orvel_tarvosa_lang_ModuleLoader_load(ct, v.string(NATIVE_CALLS_LIBRARY));
  ASSERT_NE(module, 0);
  auto registerClass = [&](int64_t handle, TarvosaObject cls) {
    return
        [=, this] { Tar_com_orvel_tarvosa_lang_ModuleLoader_registerLoadedClass(ct, handle, cls); };
  };
  // The result of a static ()I method of prog/NativeCalls, or the class of what it threw.
  auto run = [&](const char* name) -> std::string {
    TarvosaObject thrown = v.callStatic("prog/NativeCalls", name, "()I", 0);
    if (thrown != NULL) return v.nameOf(tarvosaObject_class(thrown));
    return std::to_string(tarvosaInterpreter_popInt(ct));
  };
  TarvosaObject calls = v.programClass("prog/NativeCalls");
  ASSERT_EQ(tarvosaClass_loader(calls), nullptr);
  EXPECT_EQ(run("ints"), "42") << "bound by its JNI name: a module is a boot library";
  EXPECT_EQ(thrownBy(ct, registerClass(module, calls)), nullptr);
  EXPECT_EQ(run("ints"), "38");
  EXPECT_EQ(run("unbound"), "0");
  expectThrows(registerClass(module, v.programClass("prog/Out")),
               TARVOSA_SLOT_UNSATISFIED_LINK_ERROR,
               "module binding 0 names no native method of prog.Out");
  expectThrows(registerClass(module, NULL), TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "class is null");

  EXPECT_EQ(thrownBy(ct, [&] { Tar_com_orvel_tarvosa_lang_ModuleLoader_unload(ct, module); }),
            nullptr);
  EXPECT_EQ(run("ints"), "java/lang/UnsatisfiedLinkError");
  EXPECT_EQ(run("unbound"), "3");

  int64_t plain = Tar_com_orvel_tarvosa_lang_ModuleLoader_load(ct, v.string("libm.so.6"));
  expectThrows(registerClass(plain, calls), TARVOSA_SLOT_UNSATISFIED_LINK_ERROR,
               "module has no tarvosaModuleTable");
  EXPECT_EQ(thrownBy(ct, [&] { Tar_com_orvel_tarvosa_lang_ModuleLoader_unload(ct, plain); }),
            nullptr);
}

// ---- Resources as buffers ---------------------------------------------------------------------

namespace {

// What the JNI calls of getROMResource asked for, through a table of stand-ins.
struct BufferCalls {
  void* address = nullptr;
  jlong capacity = -1;
  std::string method;
  jobject receiver = nullptr;
};
BufferCalls* calls;
int directBuffer, readOnlyView, byteBufferClass;

jobject JNICALL fakeNewDirectByteBuffer(JNIEnv*, void* address, jlong capacity) {
  calls->address = address;
  calls->capacity = capacity;
  return reinterpret_cast<jobject>(&directBuffer);
}
jclass JNICALL fakeFindClass(JNIEnv*, const char* name) {
  EXPECT_STREQ(name, "java/nio/ByteBuffer");
  return reinterpret_cast<jclass>(&byteBufferClass);
}
jmethodID JNICALL fakeGetMethodID(JNIEnv*, jclass, const char* name, const char* signature) {
  calls->method = std::string(name) + signature;
  return reinterpret_cast<jmethodID>(1);
}
jobject JNICALL fakeCallObjectMethodV(JNIEnv*, jobject receiver, jmethodID, va_list) {
  calls->receiver = receiver;
  return reinterpret_cast<jobject>(&readOnlyView);
}
void JNICALL fakeDeleteLocalRef(JNIEnv*, jobject) {}

}  // namespace

// The buffer lies over the image's own bytes, and the caller gets its read-only view; an
// absent name answers null without an exception.
TEST_F(SupportHandles, ResourcesComeAsReadOnlyViewsOfTheImage) {
  static const char* const names[] = {"a/one", "b/two"};
  static const uint8_t one[] = {1}, two[] = {2, 2};
  static const uint8_t* const data[] = {one, two};
  static const int32_t sizes[] = {1, 2};
  TarvosaBuilderConfig* c = &v.vm->config;
  c->resourceCount = 2;
  c->resourceNames = names;
  c->resourceData = data;
  c->resourceSizes = sizes;
  JNINativeInterface_ table = {};
  table.NewDirectByteBuffer = fakeNewDirectByteBuffer;
  table.FindClass = fakeFindClass;
  table.GetMethodID = fakeGetMethodID;
  table.CallObjectMethodV = fakeCallObjectMethodV;
  table.DeleteLocalRef = fakeDeleteLocalRef;
  const void* savedTable = ct->jniEnvTable;
  ct->jniEnvTable = &table;
  JNIEnv* env = reinterpret_cast<JNIEnv*>(ct);
  auto get = [&](const char* name) {
    jstring s = static_cast<jstring>(tarvosaJNI_handle(v.string(name)));
    tarvosaThread_enterNative(ct);
    jobject buffer = Java_com_orvel_tarvosa_lang_ROMResource_getROMResource(env, NULL, s);
    tarvosaThread_leaveNative(ct);
    return buffer;
  };
  BufferCalls b;
  calls = &b;
  EXPECT_EQ(get("b/two"), reinterpret_cast<jobject>(&readOnlyView));
  EXPECT_EQ(b.address, two);
  EXPECT_EQ(b.capacity, 2);
  EXPECT_EQ(b.method, "asReadOnlyBuffer()Ljava/nio/ByteBuffer;");
  EXPECT_EQ(b.receiver, reinterpret_cast<jobject>(&directBuffer));
  BufferCalls none;
  calls = &none;
  EXPECT_EQ(get("b/tw"), nullptr);
  EXPECT_EQ(none.capacity, -1);
  EXPECT_EQ(tarvosaException_getPending(ct), nullptr);
  ct->jniEnvTable = savedTable;
  c->resourceCount = 0;
}
