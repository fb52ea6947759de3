// Natives of java.lang.ClassLoader: class definition, lookup and linking, the loaded-class set,
// image resources, native-library symbols and the assertion directives.
#include <string.h>

#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/object.h"
#include "tarvosa/platform.h"
#include "tarvosa/rider.h"
#include "tarvosa/thread.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Longest symbol name looked up in a native library, without the NUL.
constexpr int32_t MAX_SYMBOL_BYTES = 255;
// Only the boot loader defines classes in this package.
static const char JAVA_PACKAGE[] = "java/";
// Length of JAVA_PACKAGE without its NUL: four letters and the slash. checkPackage uses it both as
// the shortest length to compare and as the loop bound, so it must change together with the
// string.
constexpr int32_t JAVA_PACKAGE_BYTES = 5;

extern "C" TarvosaObject Tar_java_lang_ClassLoader_getNewPSArray(TarvosaThreadContext* ct,
                                                                 TarvosaObject self) {
  // The set is the VM's: made where its lasting objects go, even for a loader made in a scope.
  TarvosaObject area = ct->allocationArea;
  // From here until the restore, what this thread allocates goes to the permanent area, so the
  // saved area has to be put back on every way out.
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
  tarvosaGC_pushRoot(ct, self);
  TarvosaObject set = tarvosaLoader_newClassSet(ct);
  tarvosaGC_popRoot(ct);
  tarvosaAlloc_restoreArea(ct, area);
  // Tested only after the root is popped and the area restored, so a failed allocation leaves
  // neither changed. The next line uses set without a test and relies on this throw not returning.
  if (set == NULL) tarvosaException_throwOutOfMemoryError(ct);
  // The area is named explicitly because the thread's own allocation area is the caller's again by
  // now. Java code sees the set as a plain Object.
  tarvosaGC_setObjectClassAndArea(ct, set, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT),
                                  tarvosaAlloc_permanentArea(ct));
  return set;
}

// The name's modified UTF-8 (dots to slashes when asked) as a text reference; OutOfMemoryError
// with the message when it cannot be made.
static TarvosaUTF8 utf8Name(TarvosaThreadContext* ct, TarvosaObject name, int32_t slashes,
                            const char* message) {
  // A failed conversion is thrown here, so callers use the array without testing it. The array is
  // not rooted on return; a caller that allocates while still using it must root it, as
  // defineClass0 does.
  TarvosaObject bytes = tarvosaUTF8_fromStringEx(ct, slashes, name, NULL);
  if (bytes == NULL) tarvosaException_throwOnError(ct, tarvosaError_set(ct, 2, message));
  return TarvosaUTF8{bytes, -1};
}

extern "C" int32_t Tar_java_lang_ClassLoader_isROMresource(TarvosaThreadContext* ct,
                                                           TarvosaObject name) {
  const TarvosaBuilderConfig* config = &ct->vm->config;
  // With no resources configured the answer is 0 before the name is looked at, so a null name
  // throws only when there is something to search.
  if (config->resourceCount == 0) return 0;
  if (name == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // Dots are kept because in a resource name such as "a/b.txt" they belong to the name. The lookup
  // gives an index, so 0 is a hit and only a negative result means absent.
  return tarvosaClasses_findResource(ct, utf8Name(ct, name, 0, "resource name")) >= 0;
}

// ---- Definition, lookup and linking ---------------------------------------------------------

// A Java loader may not define classes of package java; checked before definition so that a
// refused class never enters the loader's set.
static int32_t checkPackage(TarvosaThreadContext* ct, TarvosaObject loader, TarvosaUTF8 name) {
  // A NULL loader stands for the boot loader and passes. The length test keeps the five byte reads
  // below in range: "java" has 4 bytes and returns here, while a name of 5 or more is compared.
  if (loader == NULL || tarvosaUTF8_length(ct, name) <= JAVA_PACKAGE_BYTES - 1) return 0;
  // The slash takes part in the comparison, so "javax/swing/X" differs at index 4 and is allowed,
  // while "java/util/X" matches all five bytes and is refused.
  for (int32_t i = 0; i < JAVA_PACKAGE_BYTES; i++) {
    if (tarvosaUTF8_byteAt(ct, name, i) != JAVA_PACKAGE[i]) return 0;
  }
  char text[TARVOSA_MAX_CLASS_NAME_BYTES];
  tarvosaUTF8_toCString(ct, name, 0, -1, text, sizeof text);
  // The message shows the name in Java's dotted form: "java/util/X" is reported as "java.util.X".
  for (char* c = text; *c != '\0'; c++) {
    if (*c == '/') *c = '.';
  }
  // Records the error and returns its code without throwing. defineClass0 hands that code to
  // throwOnError, for which the 0 returned above means no error.
  return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_WRONG_NAME,
                               "only the boot loader may load classes in package java. ('%s')",
                               text);
}

extern "C" TarvosaObject Tar_java_lang_ClassLoader_defineClass0(TarvosaThreadContext* ct,
                                                                TarvosaObject self,
                                                                TarvosaObject name,
                                                                TarvosaObject bytes, int32_t off,
                                                                int32_t len, TarvosaObject pd) {
  if (bytes == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // These objects are needed until the class is defined, and the calls in between allocate. Pushes
  // and pops must balance: four here, one for the rider, and one more for the converted name when
  // there is a name.
  TarvosaObject roots[] = {self, name, bytes, pd};
  for (TarvosaObject root : roots) tarvosaGC_pushRoot(ct, root);
  TarvosaObject rider = tarvosaClassReader_createRider(ct, bytes, off, len);
  if (rider == NULL) tarvosaException_throwOnError(ct, tarvosaError_set(ct, 2, "rider"));
  tarvosaGC_pushRoot(ct, rider);
  // Stays with a NULL array when the caller gave no name, so there is no expected name to hand to
  // the definition.
  TarvosaUTF8 expected{NULL, -1};
  if (name != NULL) {
    expected = utf8Name(ct, name, 1, "allocate class name");
    tarvosaGC_pushRoot(ct, expected.array);
    tarvosaException_throwOnError(ct, checkPackage(ct, self, expected));
  }
  TarvosaObject cls = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaLoader_defineClassFromRider(ct, self, expected, rider, &cls, pd));
  // Mirrors the conditional push above. Roots come off in reverse order, so the name's array goes
  // first, then the rider, then the four arguments.
  if (name != NULL) tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  for (size_t i = 0; i < sizeof roots / sizeof roots[0]; i++) tarvosaGC_popRoot(ct);
  return cls;
}

extern "C" void Tar_java_lang_ClassLoader_resolveClass0(TarvosaThreadContext* ct,
                                                        TarvosaObject self, TarvosaObject cls) {
  TARVOSA_UNUSED(self);
  if (cls == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  tarvosaException_throwOnError(ct, tarvosaLoader_linkClass(ct, cls));
}

extern "C" TarvosaObject Tar_java_lang_ClassLoader_findBootClass0(TarvosaThreadContext* ct,
                                                                  TarvosaObject name) {
  if (name == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  TarvosaUTF8 utf8 = utf8Name(ct, name, 1, "boot class name");
  TarvosaObject cls = NULL;
  int32_t code = tarvosaLoader_loadAndLinkClass(ct, NULL, utf8, -1, &cls);
  // Only "not found" is an ordinary answer here, returned as null. The recorded error is cleared
  // first so that it does not outlive a normal return; every other code, such as one from linking,
  // is thrown below.
  if (code == TARVOSA_ERROR_CLASS_NOT_FOUND) {
    tarvosaError_clear(ct);
    return NULL;
  }
  tarvosaException_throwOnError(ct, code);
  return cls;
}

extern "C" TarvosaObject Tar_java_lang_ClassLoader_findLoadedClass0(TarvosaThreadContext* ct,
                                                                    TarvosaObject self,
                                                                    TarvosaObject name) {
  // Unlike findBootClass0, a null name is answered with null instead of an exception.
  if (name == NULL) return NULL;
  tarvosaThread_enterNative(ct);
  TarvosaObject cls = JVM_FindLoadedClass(ct, self, name);
  tarvosaThread_leaveNative(ct);
  return cls;
}

extern "C" TarvosaObject Tar_java_lang_ClassLoader_getLoadedClassesFromLoader(
    TarvosaThreadContext* ct, TarvosaObject loader) {
  TarvosaObject classes = NULL;
  tarvosaException_throwOnError(ct, tarvosaLoader_getLoadedClasses(ct, loader, &classes, 0));
  return classes;
}

// ---- Native libraries -----------------------------------------------------------------------

extern "C" int64_t Tar_java_lang_ClassLoader_getLibrarySymbolAddress0(TarvosaThreadContext* ct,
                                                                      int64_t handle,
                                                                      TarvosaObject name) {
  if (name == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // A handle that names no loaded library must never reach the system's lookup.
  if (tarvosaJNI_findLibrary(ct, handle) == NULL) {
    tarvosaException_throwIllegalArgumentExceptionText(ct, "not a loaded library");
  }
  // One byte more than the longest name, for the NUL.
  char symbol[MAX_SYMBOL_BYTES + 1];
  tarvosaString_toUTF8(name, symbol, sizeof symbol);
  // The name has already been copied into the local buffer, so no heap object is touched between
  // entering and leaving native state.
  tarvosaThread_enterNative(ct);
  void* address = tarvosaOS_findLibrarySymbol(reinterpret_cast<void*>(handle), symbol, 0);
  tarvosaThread_leaveNative(ct);
  if (address == NULL) {
    // Thrown only after native state has been left, since building the message creates a Java
    // string.
    tarvosaException_throwNew(
        ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_UNSATISFIED_LINK_ERROR),
        tarvosaString_format(ct, "Could not find symbol %s in library.", symbol));
  }
  // Going through intptr_t sign-extends a 32-bit address: 0x80000000 becomes 0xFFFFFFFF80000000,
  // and narrowing it again gives the same pointer.
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(address));
}

// ---- Native libraries -----------------------------------------------------------------------

// LoadLibrary$NativeLibrary.handle: the library's 64-bit handle.
static TarvosaWord* libraryHandle(TarvosaThreadContext* ct, TarvosaObject lib) {
  TarvosaObject field = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_NATIVE_LIBRARY_HANDLE);
  if (field == NULL) {
    tarvosaException_throwOnError(ct,
                                  tarvosaError_set(ct, TARVOSA_ERROR_NO_SUCH_FIELD,
                                                   "java/lang/LoadLibrary$NativeLibrary.handle"));
  }
  if (lib == NULL) tarvosaException_throwNullPointerExceptionNoMessage(ct);
  // The address points into lib itself, so lib must stay reachable for as long as the caller uses
  // it; load roots it for that reason.
  return tarvosaClass_wideFieldAddress(lib, field);
}

// The class that asked for the library: lib.getFromClass().
static TarvosaObject libraryFromClass(TarvosaThreadContext* ct, TarvosaObject lib) {
  TarvosaObject method = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_NATIVE_LIBRARY_FROM_CLASS);
  if (method == NULL) {
    tarvosaException_throwOnError(
        ct, tarvosaError_set(ct, TARVOSA_ERROR_NO_SUCH_METHOD,
                             "java/lang/LoadLibrary$NativeLibrary.getFromClass"));
  }
  // The receiver is passed on the Java stack and the result comes back there. When the call
  // reports failure, the pending exception is thrown and no result is popped.
  tarvosaInterpreter_pushRef(ct, lib);
  if (tarvosaInvoke_callMethodChecked(ct, method) != 0) tarvosaException_throwPending(ct);
  return tarvosaInterpreter_popRef(ct);
}

// Runs inside its own native frame, so that JNI_OnLoad's stack shows the load.
extern "C" void Tar_java_lang_ClassLoader_load(TarvosaThreadContext* ct, TarvosaObject lib,
                                               TarvosaObject name) {
  tarvosaGC_pushRoot(ct, lib);
  tarvosaGC_pushRoot(ct, name);
  // Done before getFromClass is called, so a null lib throws here and never becomes the receiver
  // of that call.
  TarvosaWord* handle = libraryHandle(ct, lib);
  TarvosaObject from = libraryFromClass(ct, lib);
  // No requesting class means a NULL loader, which is the boot loader.
  TarvosaObject loader = from == NULL ? NULL : tarvosaClass_loader(from);
  uint64_t library = static_cast<uint64_t>(tarvosaJNI_loadLibrary(ct, name, loader));
  // The low word goes first: 0x0000000500000010 is passed as 0x10 and then 5. The field is written
  // only once loadLibrary has returned.
  tarvosaMisc_store64(handle, static_cast<TarvosaWord>(library),
                      static_cast<TarvosaWord>(library >> 32));
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
}

extern "C" void Tar_java_lang_ClassLoader_unload(TarvosaThreadContext* ct, TarvosaObject lib) {
  // Finds the same field that load filled, and throws for a null lib before anything is unloaded.
  TarvosaWord* handle = libraryHandle(ct, lib);
  tarvosaJNI_unloadLibrary(ct, static_cast<int64_t>(tarvosaMisc_load64(handle)));
}

extern "C" void Tar_java_lang_ClassLoader_freeCallDataList(TarvosaThreadContext* ct,
                                                           TarvosaObject self) {
  tarvosaJNI_releaseLibraryCalls(ct, self);
}

// ---- Assertion directives -------------------------------------------------------------------

// Stores value into obj's reference field of that name and descriptor.
static void setField(TarvosaThreadContext* ct, TarvosaObject obj, const char* name,
                     const char* descriptor, TarvosaObject value) {
  TarvosaObject field = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaClass_findField(ct, tarvosaObject_class(obj), name, descriptor, &field));
  // The field records a byte offset but the store takes a word index, so offset 12 becomes index
  // 3.
  uint32_t offset = tarvosaClass_wordAt(field, TARVOSA_FIELD_VALUE);
  tarvosaGC_setRefField(ct, obj, static_cast<int32_t>(offset / sizeof(uint32_t)), value);
}

static void setEmptyArray(TarvosaThreadContext* ct, TarvosaObject obj, const char* name,
                          const char* descriptor, TarvosaObject arrayClass) {
  // Covers both array classes fetched in retrieveDirectives, which passes them on untested.
  if (arrayClass == NULL) tarvosaException_throwOutOfMemoryError(ct);
  setField(ct, obj, name, descriptor, tarvosaInterpreter_newArray(ct, 0, arrayClass));
}

// Index of boolean[] among the primitive array classes ([Z [C [F [D [B [S [I [J).
constexpr int32_t BOOLEAN_ARRAY_CLASS_INDEX = 0;

extern "C" TarvosaObject Tar_java_lang_ClassLoader_retrieveDirectives(TarvosaThreadContext* ct) {
  TarvosaObject cls = NULL;
  tarvosaException_throwOnError(
      ct, tarvosaLoader_loadBootClass(ct, "java/lang/AssertionStatusDirectives", &cls));
  // Java requires a class to be initialized before an instance of it is created, so this precedes
  // the allocation.
  tarvosaInterpreter_initializeClass(ct, cls, ct->callMark);
  TarvosaObject directives = tarvosaInterpreter_allocJavaObject(ct, cls);
  if (directives == NULL) {
    // An exception already pending takes precedence; only when there is none does control reach
    // the OutOfMemoryError.
    tarvosaException_rethrowPending(ct);
    tarvosaException_throwOutOfMemoryError(ct);
  }
  // The four arrays below are allocated while directives is held only here.
  tarvosaGC_pushRoot(ct, directives);
  TarvosaObject strings =
      tarvosaLoader_getArrayClass(ct, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_STRING));
  TarvosaObject booleans = tarvosaVM_slotObject(
      ct->vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + BOOLEAN_ARRAY_CLASS_INDEX);
  // No constructor is called, so the fields are filled one by one. Names and their enabled flags
  // are parallel arrays, so both of each pair get length 0: no class or package has a setting of
  // its own and deflt alone decides.
  setEmptyArray(ct, directives, "classes", "[Ljava/lang/String;", strings);
  setEmptyArray(ct, directives, "packages", "[Ljava/lang/String;", strings);
  setEmptyArray(ct, directives, "classEnabled", "[Z", booleans);
  setEmptyArray(ct, directives, "packageEnabled", "[Z", booleans);
  TarvosaObject deflt = NULL;
  // The comparison with 0 reduces the setting to a proper Java boolean, so a configured 5 would be
  // stored as 1.
  tarvosaException_throwOnError(ct, tarvosaClass_findField(ct, cls, "deflt", "Z", &deflt));
  *tarvosaClass_fieldAddress(directives, deflt) = ct->vm->config.enableAssertions != 0;
  tarvosaGC_popRoot(ct);
  return directives;
}
