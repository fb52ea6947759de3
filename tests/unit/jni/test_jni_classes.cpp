// The JNI class functions, native registration and monitors, called through the table from the
// native frame of jni/Natives.run() over the classes of jni/ClassCases.java.
#include <gtest/gtest.h>

#include "jni/jni_fixture.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/monitor.h"

namespace {

// The tests here drive class lookup and definition, reflection conversions, monitors and native
// registration through the JNI table, then check both the returned value and the pending
// exception. Handles are turned back into raw objects, so that a result can be compared by
// identity with a class or object the VM already holds. A helper defines a second jni/Derived
// through its own loader, which gives the loader and registration tests two classes of one name to
// tell apart. Expected failures are followed by clearPending, because a pending exception would
// carry over into the next call.
class JniClasses : public JniTest {
 protected:
  TarvosaObject object(jobject handle) { return tarvosaJNI_object(handle); }

  // A stand-in class loader that knows Derived's supertypes, with Derived defined into it
  // through DefineClass: a class of the same name as the image's but outside the image.
  TarvosaObject defineDerivedOutsideImage(jobject* loaderHandle) {
    // The list names Derived's superclass Base, its interface Shape and Object, but not Derived
    // itself, which this loader gets only from the DefineClass call below.
    TarvosaObject loader = inVM([&] {
      return v.newLoader({"java/lang/Object", "jni/Base", "jni/Shape"});
    });
    *loaderHandle = tarvosaJNI_handle(loader);
    std::vector<uint8_t> bytes = testClassBytes("jni/Derived");
    jclass defined =
        env->DefineClass("jni/Derived", *loaderHandle, reinterpret_cast<const jbyte*>(bytes.data()),
                         static_cast<jsize>(bytes.size()));
    // EXPECT rather than ASSERT, since a gtest ASSERT can only be used in a function returning
    // void. Callers therefore test the result themselves before using it.
    EXPECT_NE(defined, nullptr) << pendingClassName() << ": " << pendingMessage();
    return object(defined);
  }
};

}  // namespace

// Success is checked on the class object itself and on its state, so a class that was merely
// loaded but not initialised would fail. The table then covers a class that cannot be found, one
// whose initialiser fails and a NULL name. Each must answer null with its own exception class
// pending.
TEST_F(JniClasses, FindClassLoadsAndInitialisesOrLeavesTheFailurePending) {
  jclass found = env->FindClass("jni/Derived");
  ASSERT_NE(found, nullptr) << pendingClassName();
  EXPECT_EQ(object(found), v.programClass("jni/Derived"));
  EXPECT_EQ(tarvosaClass_state(object(found)), TARVOSA_CLASS_STATE_INITIALIZED);

  struct Case {
    const char* name;
    const char* pending;
  } cases[] = {
      {"jni/Missing", "java/lang/NoClassDefFoundError"},
      {"jni/FailingInit", "java/lang/ExceptionInInitializerError"},
      {nullptr, "java/lang/NullPointerException"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(env->FindClass(c.name), nullptr) << (c.name ? c.name : "NULL");
    EXPECT_EQ(pendingClassName(), c.pending) << (c.name ? c.name : "NULL");
    clearPending();
  }
}

// The same name is looked up in every step. Whether the answer is inImage or outside shows which
// loader FindClass picked for the frame on top at that moment.
TEST_F(JniClasses, FindClassUsesTheLoaderOfTheInnermostMethod) {
  jobject loaderHandle = nullptr;
  TarvosaObject outside = defineDerivedOutsideImage(&loaderHandle);
  ASSERT_NE(outside, nullptr);
  TarvosaObject inImage = v.programClass("jni/Derived");
  // If both lookups gave one class, the comparisons below could not tell the loaders apart.
  ASSERT_NE(outside, inImage);
  EXPECT_EQ(tarvosaClass_loader(outside), object(loaderHandle));

  // Inside Natives.run, an image class: the boot loader.
  EXPECT_EQ(object(env->FindClass("jni/Derived")), inImage);

  // Inside a native of the class outside the image: that class's loader.
  inVM([&] {
    // The frame belongs to the method bound of the outside class, so that class becomes the
    // innermost caller FindClass sees.
    tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH,
                                       v.findMethod(outside, "bound", "()V"));
  });
  EXPECT_EQ(object(env->FindClass("jni/Derived")), outside);
  inVM([&] {
    // JNI calls can leave local references on the stack above the frame. Cutting the stack back to
    // just the frame's own slots comes before the pop.
    tarvosaInterpreter_truncateStack(ct, ct->frameIndex + TARVOSA_NATIVE_FRAME_SLOTS);
    tarvosaInterpreter_popNativeFrame(ct);
  });

  // Inside the native frame of the loader's load method, around a library's JNI_OnLoad: the
  // loader of the library, though the method's class is the boot loader's.
  TarvosaObject load = v.findMethod(inImage, "bound", "()V");
  // The method bound of the image class is entered in the VM slot as the loader's load method. A
  // frame of this method then makes FindClass use ct->libraryLoader instead of the loader of the
  // method's class.
  vm->slots[TARVOSA_SLOT_CLASS_LOADER_LOAD] = tarvosaGC_toWord(load);
  ct->libraryLoader = object(loaderHandle);
  inVM([&] { tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH, load); });
  EXPECT_EQ(object(env->FindClass("jni/Derived")), outside);
  inVM([&] {
    tarvosaInterpreter_truncateStack(ct, ct->frameIndex + TARVOSA_NATIVE_FRAME_SLOTS);
    tarvosaInterpreter_popNativeFrame(ct);
  });
  // libraryLoader and the slot are still set here. With the load frame popped, Natives.run is
  // innermost again and neither has any effect.
  EXPECT_EQ(object(env->FindClass("jni/Derived")), inImage) << "outside the load";
  vm->slots[TARVOSA_SLOT_CLASS_LOADER_LOAD] = 0;
  ct->libraryLoader = NULL;

  // A thread without a Java frame: the system class loader.
  int32_t frame = ct->frameIndex;
  // With no frame index there is no calling method to take a loader from. The old index is saved
  // first and put back at the end, so the frame of Natives.run is current again.
  ct->frameIndex = TARVOSA_NO_FRAME;
  vm->systemClassLoader = object(loaderHandle);
  EXPECT_EQ(object(env->FindClass("jni/Derived")), outside);
  vm->systemClassLoader = NULL;
  EXPECT_EQ(object(env->FindClass("jni/Derived")), inImage) << "no system loader: the boot loader";
  ct->frameIndex = frame;
  EXPECT_EQ(pendingClassName(), "");
}

// The three calls fail for separate reasons: a negative length, a requested name that differs from
// the one in the bytes, and bytes that end halfway. Only the first pins the exception class; the
// other two require just that something is pending.
TEST_F(JniClasses, DefineClassRefusals) {
  std::vector<uint8_t> bytes = testClassBytes("jni/Base");
  const jbyte* data = reinterpret_cast<const jbyte*>(bytes.data());
  jsize length = static_cast<jsize>(bytes.size());
  EXPECT_EQ(env->DefineClass("jni/Base", nullptr, data, -1), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/NegativeArraySizeException");
  clearPending();
  EXPECT_EQ(env->DefineClass("jni/NotBase", nullptr, data, length), nullptr);
  EXPECT_NE(pendingClassName(), "") << "a name the class file does not give";
  clearPending();
  EXPECT_EQ(env->DefineClass("jni/Base", nullptr, data, length / 2), nullptr);
  EXPECT_NE(pendingClassName(), "") << "a cut class file";
  clearPending();
}

TEST_F(JniClasses, SuperclassesAndAssignability) {
  jclass derived = findClass("jni/Derived");
  jclass base = findClass("jni/Base");
  jclass shape = findClass("jni/Shape");
  jclass objectClass = findClass("java/lang/Object");
  // Both an interface and java/lang/Object answer null, so null is a regular result here. That is
  // why the loop also checks that nothing is pending.
  struct SuperCase {
    jclass cls;
    jclass super;
  } supers[] = {{derived, base}, {base, objectClass}, {shape, nullptr}, {objectClass, nullptr}};
  for (const SuperCase& c : supers) {
    EXPECT_EQ(object(env->GetSuperclass(c.cls)), object(c.super)) << v.nameOf(object(c.cls));
    EXPECT_EQ(pendingClassName(), "");
  }
  // A NULL class also returns null, and only the pending exception separates it from the interface
  // and Object rows above.
  EXPECT_EQ(env->GetSuperclass(nullptr), nullptr);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();

  // Each row asks whether a value of type from can be stored as type to. Shape to Object is true
  // although GetSuperclass(Shape) is null, so the answer cannot come from walking superclasses
  // alone. Base to Shape is false because only Derived implements Shape.
  struct AssignCase {
    jclass from, to;
    jboolean assignable;
  } assigns[] = {{derived, base, JNI_TRUE},      {derived, shape, JNI_TRUE},
                 {shape, objectClass, JNI_TRUE}, {base, derived, JNI_FALSE},
                 {base, shape, JNI_FALSE},       {derived, nullptr, JNI_FALSE},
                 {nullptr, base, JNI_FALSE}};
  for (const AssignCase& c : assigns) {
    EXPECT_EQ(env->IsAssignableFrom(c.from, c.to), c.assignable);
    EXPECT_EQ(pendingClassName(), "") << "a NULL class answers 0 and throws nothing";
  }
}

// The conversions themselves run in the JNI programs, over the class library's reflection.
TEST_F(JniClasses, ReflectionConversionsRefuseNullArguments) {
  // The class, method ID and field ID are all valid, so the NULL that a row passes is the only
  // reason its call can fail.
  jclass base = findClass("jni/Base");
  jmethodID method = env->GetMethodID(base, "<init>", "()V");
  jfieldID field = env->GetFieldID(findClass("jni/FieldHolder"), "i", "I");
  ASSERT_TRUE(method != nullptr && field != nullptr);
  // Lambdas without captures convert to plain function pointers, and void* serves as the common
  // return type for method IDs, field IDs and object handles.
  struct Case {
    const char* what;
    void* (*call)(JNIEnv*, jclass, jmethodID, jfieldID);
  } cases[] = {
      {"FromReflectedMethod",
       [](JNIEnv* e, jclass, jmethodID, jfieldID) -> void* {
         return e->FromReflectedMethod(NULL);
       }},
      {"FromReflectedField",
       [](JNIEnv* e, jclass, jmethodID, jfieldID) -> void* { return e->FromReflectedField(NULL); }},
      {"ToReflectedMethod of no class",
       [](JNIEnv* e, jclass, jmethodID m, jfieldID) -> void* {
         return e->ToReflectedMethod(NULL, m, JNI_FALSE);
       }},
      {"ToReflectedMethod of no ID",
       [](JNIEnv* e, jclass c, jmethodID, jfieldID) -> void* {
         return e->ToReflectedMethod(c, NULL, JNI_TRUE);
       }},
      {"ToReflectedField of no class",
       [](JNIEnv* e, jclass, jmethodID, jfieldID f) -> void* {
         return e->ToReflectedField(NULL, f, JNI_FALSE);
       }},
      {"ToReflectedField of no ID",
       [](JNIEnv* e, jclass c, jmethodID, jfieldID) -> void* {
         return e->ToReflectedField(c, NULL, JNI_FALSE);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(env, base, method, field), nullptr) << c.what;
    EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException") << c.what;
    // The early refusal must still switch the thread back to native state, as a normal return
    // does.
    EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE) << c.what;
    // An exception already pending stays.
    TarvosaObject first = tarvosaException_getPending(ct);
    // The second call would raise the same exception class again, so a name check could not show a
    // replacement. Comparing the exception objects does.
    EXPECT_EQ(c.call(env, base, method, field), nullptr) << c.what;
    EXPECT_EQ(tarvosaException_getPending(ct), first) << c.what;
    clearPending();
  }
}

using JniClassesDeathTest = JniClasses;

// The alias reuses the fixture under a suite name ending in DeathTest, which gtest runs ahead of
// other suites.
TEST_F(JniClassesDeathTest, CheckedModeLetsOnlyFromReflectedFieldRunWithAnExceptionPending) {
  jthrowable error = static_cast<jthrowable>(newObject("java/lang/IllegalArgumentException"));
  setChecked(true);
  ASSERT_EQ(env->Throw(error), JNI_OK);
  // The NULL argument would normally raise a NullPointerException. Here the call returns null and
  // the thrown error stays pending, as the next line confirms by identity.
  EXPECT_EQ(env->FromReflectedField(NULL), nullptr);
  EXPECT_TRUE(env->IsSameObject(env->ExceptionOccurred(), error));
  // EXPECT_EXIT runs the statement in a child process and matches its stderr, so this process
  // survives the fatal exit and can go on to reset the mode.
  EXPECT_EXIT(env->FromReflectedMethod(NULL), ::testing::ExitedWithCode(1),
              "FATAL ERROR in native method: JNI call made with exception pending.\n");
  setChecked(false);
  clearPending();
}

// Follows one lock through two entries and two exits, then tries an exit without ownership and
// NULL handles. Ownership must end only with the exit that matches the first entry.
TEST_F(JniClasses, MonitorEnterAndExitStayBalanced) {
  jobject lock = newObject("jni/Base");
  auto owns = [&] { return inVM([&] { return tarvosaMonitor_isOwner(ct, object(lock)); }); };
  // The count goes up per entry, not per distinct monitor: two entries on one lock give 2, and the
  // two exits bring it back to 0.
  auto ownedCount = [&] { return ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT]; };
  EXPECT_EQ(env->MonitorEnter(lock), JNI_OK);
  EXPECT_EQ(env->MonitorEnter(lock), JNI_OK);
  EXPECT_TRUE(owns());
  EXPECT_EQ(ownedCount(), 2);
  EXPECT_EQ(env->MonitorExit(lock), JNI_OK);
  EXPECT_TRUE(owns()) << "entered twice, exited once";
  EXPECT_EQ(env->MonitorExit(lock), JNI_OK);
  EXPECT_FALSE(owns());
  EXPECT_EQ(ownedCount(), 0);
  EXPECT_EQ(pendingClassName(), "");

  // The lock is no longer owned after the second exit, so a third must fail with an exception and
  // not drive the count below zero.
  EXPECT_EQ(env->MonitorExit(lock), JNI_ERR);
  EXPECT_EQ(pendingClassName(), "java/lang/IllegalMonitorStateException");
  clearPending();
  EXPECT_EQ(env->MonitorEnter(nullptr), JNI_ERR);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
  EXPECT_EQ(env->MonitorExit(nullptr), JNI_ERR);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
}

TEST_F(JniClasses, RegisterNativesRefusesBeforeBinding) {
  jclass image = findClass("jni/Derived");
  // The built-in refusal depends on this flag, so the test first makes sure that the image class
  // carries it.
  ASSERT_NE(tarvosaClass_flags(object(image)) & ACC_CLASS_IN_ROM, 0u);
  jobject loaderHandle = nullptr;
  jclass outside = static_cast<jclass>(tarvosaJNI_handle(defineDerivedOutsideImage(&loaderHandle)));
  ASSERT_NE(outside, nullptr);
  // Any function address will do: the rows below either register nothing or are refused, so it is
  // not bound.
  void* code = reinterpret_cast<void*>(&tarvosaJNI_isSupportedVersion);
  JNINativeMethod plain[] = {{const_cast<char*>("plain"), const_cast<char*>("()V"), code}};
  JNINativeMethod missing[] = {{const_cast<char*>("missing"), const_cast<char*>("()V"), code}};
  JNINativeMethod bound[] = {{const_cast<char*>("bound"), const_cast<char*>("()V"), code}};
  // The first and fourth rows pass the same method and differ only in count. With 0 the entry is
  // not looked at and the call succeeds; with 1 it is refused with NoSuchMethodError. A null
  // message means that only the exception class is compared, as for the missing method.
  struct Case {
    jclass cls;
    JNINativeMethod* methods;
    jint count;
    jint result;
    const char* pending;
    const char* message;
  } cases[] = {
      {outside, plain, 0, JNI_OK, "", ""},
      {nullptr, bound, 1, JNI_ERR, "java/lang/NullPointerException", "<null>"},
      {image, bound, 1, JNI_ERR, "java/lang/UnsupportedOperationException",
       "JNI_RegisterNatives called for built in class jni.Derived"},
      {outside, plain, 1, JNI_ERR, "java/lang/NoSuchMethodError", "jni.Derived.plain()V"},
      {outside, missing, 1, JNI_ERR, "java/lang/NoSuchMethodError", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(env->RegisterNatives(c.cls, c.methods, c.count), c.result) << c.pending;
    EXPECT_EQ(pendingClassName(), c.pending);
    if (c.message != nullptr) {
      EXPECT_EQ(pendingMessage(), c.message);
    }
    clearPending();
  }

  EXPECT_EQ(env->UnregisterNatives(nullptr), JNI_ERR);
  EXPECT_EQ(pendingClassName(), "java/lang/NullPointerException");
  clearPending();
  EXPECT_EQ(env->UnregisterNatives(image), JNI_ERR);
  EXPECT_EQ(pendingMessage(), "JNI_UnregisterNatives called for built in class jni.Derived");
  clearPending();
}

TEST_F(JniClasses, GetJavaVMHandsOutTheVMRecordWithItsTable) {
  JavaVM* jvm = nullptr;
  EXPECT_EQ(env->GetJavaVM(&jvm), JNI_OK);
  // The JavaVM pointer is the address of the VM record itself, so the two can be compared after a
  // cast.
  EXPECT_EQ(reinterpret_cast<TarvosaVMData*>(jvm), vm);
  ASSERT_NE(jvm->functions, nullptr);
  void* found = nullptr;
  // GetEnv takes no JNIEnv and must find the calling thread by itself, so ct is made the current
  // thread for the call and removed afterwards.
  tarvosaThread_setCurrent(ct);
  EXPECT_EQ(jvm->GetEnv(&found, JNI_VERSION_1_8), JNI_OK);
  EXPECT_EQ(found, env);
  tarvosaThread_setCurrent(NULL);
}

TEST_F(JniClasses, UnregisteredNativesMakeInternalErrorPendingUnlessOneIs) {
  tarvosaJNI_throwUnregisteredNative(env);
  EXPECT_EQ(pendingClassName(), "java/lang/InternalError");
  EXPECT_EQ(pendingMessage(), "Call to unregistered native method.");
  EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE);
  TarvosaObject first = tarvosaException_getPending(ct);
  // A second InternalError would look the same by name, so the object is compared: the exception
  // that was pending first must be kept.
  tarvosaJNI_throwUnregisteredNative(env);
  EXPECT_EQ(tarvosaException_getPending(ct), first);
  clearPending();
}
