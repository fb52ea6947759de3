// Classes, methods and fields: what a debugger asks about loaded types. A jclass is the class
// object, a jfieldID the field record and a jmethodID the method's wrapper. Every function reads
// the records in VM state; results are blocks of the tracked heap the agent frees.
#include <string.h>

#include "jvmti_internal.h"
#include "tarvosa/array.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/loader.h"
#include "tarvosa/thread_life.h"

// Class status bits.
constexpr jint STATUS_PREPARED = JVMTI_CLASS_STATUS_PREPARED;
// classStatus sets this bit together with STATUS_PREPARED, so a test for the prepared bit also
// accepts initialized classes.
constexpr jint STATUS_INITIALIZED = JVMTI_CLASS_STATUS_INITIALIZED;
// Modifiers of a primitive class: public, final, abstract.
constexpr jint PRIMITIVE_MODIFIERS = 0x411;
// Buffers that names pass through; longer names are cut.
constexpr int32_t NAME_BUFFER = 256;
// The size counts the terminating zero, so at most 511 bytes of a local's name or signature are
// kept.
constexpr int32_t LOCAL_NAME_BUFFER = 512;
// Values per entry of the local-variable tables.
constexpr int32_t LOCAL_VALUES = 5;

// The fields of java/lang/Class that only the VM uses: never shown to tools.
static const char* const hiddenClassFields[] = {"mt",         "ancestors",  "impls_or_link_next",
                                                "cpool_data", "this_class", "interfaces",
                                                "fields",     "methods",    "refs",
                                                "extra"};

// ---- Shared steps ------------------------------------------------------------------------------

static bool isPrimitive(TarvosaObject cls) { return tarvosaClass_typeId(cls) != TYPE_ID_REFERENCE; }

// The functions that skip the entry check still need the calling thread for their VM state.
static jvmtiError enterLight(jvmtiEnv* jenv, TarvosaThreadContext** ct) {
  // The phase and the out pointers are not looked at here, so each caller tests its own arguments.
  // The environment is tested first because its vm field is read on the next line to find the
  // thread.
  TarvosaJvmtiEnv* env = tarvosaJVMTI_envOf(jenv);
  if (env == NULL) return JVMTI_ERROR_INVALID_ENVIRONMENT;
  *ct = tarvosaThread_getCurrent(env->vm);
  return *ct == NULL ? JVMTI_ERROR_UNATTACHED_THREAD : JVMTI_ERROR_NONE;
}

// The entry check, START or LIVE, the out pointer, then the class or method argument.
static jvmtiError enterQuery(jvmtiEnv* jenv, TarvosaThreadContext** ct, const void* out,
                             const void* argument, jvmtiError missing) {
  // An error of the entry check wins over a missing argument. The caller chooses the code for a
  // NULL argument, so classes and methods share these steps.
  jvmtiError error = tarvosaJVMTI_enter(jenv, ct, JVMTI_PHASE_START, JVMTI_PHASE_LIVE, out);
  if (error == JVMTI_ERROR_NONE && argument == NULL) error = missing;
  return error;
}

static TarvosaObject methodOf(jmethodID id) { return tarvosaJNI_methodFromID(id); }
static TarvosaObject fieldOf(jfieldID id) { return reinterpret_cast<TarvosaObject>(id); }
static TarvosaObject classOf(TarvosaThreadContext* ct, jclass cls) {
  return tarvosaJNI_resolveIfWeak(ct, cls);
}

// A new string of the tracked heap holding text (cut to size - 1 bytes), or NULL.
static char* copyText(TarvosaThreadContext* ct, TarvosaUTF8 text, int32_t size) {
  // With size 256, a text of 300 bytes is cut to 255 and the block is 256 bytes, terminator
  // included. A text of 10 bytes gets a block of 11. Passing INT32_MAX as the size in effect turns
  // the cut off.
  int32_t length = tarvosaUTF8_length(ct, text);
  if (length > size - 1) length = size - 1;
  char* copy = static_cast<char*>(tarvosaJVMTI_allocZeroed(length + 1));
  if (copy != NULL) tarvosaUTF8_toCString(ct, text, 0, length, copy, length + 1);
  return copy;
}

// Stores a copy of text at out unless out is NULL; false when memory is short.
static bool putText(TarvosaThreadContext* ct, TarvosaUTF8 text, int32_t size, char** out) {
  // A NULL out pointer means the agent did not ask for this text. It counts as success, so callers
  // can chain optional results with && and see false only when an allocation failed.
  if (out == NULL) return true;
  *out = copyText(ct, text, size);
  return *out != NULL;
}

static jvmtiError outOfMemoryUnless(bool ok) {
  return ok ? JVMTI_ERROR_NONE : JVMTI_ERROR_OUT_OF_MEMORY;
}

// ---- Classes -----------------------------------------------------------------------------------

static jint classStatus(TarvosaObject cls) {
  // Primitive classes answer with their one bit and never reach the state switch, so they also
  // lack the prepared bit and cannot have their members listed.
  if (isPrimitive(cls)) return JVMTI_CLASS_STATUS_PRIMITIVE;
  jint status = 0;
  // A class that is still initializing counts as prepared but not as initialized. States not named
  // here give 0, and the error state gives only the error bit, so listClassMembers refuses both as
  // not prepared.
  switch (tarvosaClass_state(cls)) {
    case TARVOSA_CLASS_STATE_LOADED:
    case TARVOSA_CLASS_STATE_INITIALIZING:
      status = STATUS_PREPARED;
      break;
    case TARVOSA_CLASS_STATE_INITIALIZED:
      status = STATUS_PREPARED | STATUS_INITIALIZED;
      break;
    case TARVOSA_CLASS_STATE_ERROR:
      status = JVMTI_CLASS_STATUS_ERROR;
      break;
    default:
      break;
  }
  // The array bit is added to the state bits and does not replace them, so a loaded array class
  // still passes the prepared test.
  if (tarvosaClass_flags(cls) & (ACC_TARVOSA_ARRAY | ACC_TARVOSA_REF_ARRAY))
    status |= JVMTI_CLASS_STATUS_ARRAY;
  return status;
}

static jvmtiError JNICALL GetClassSignature(jvmtiEnv* jenv, jclass klass, char** signature,
                                            char** generic) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterLight(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  if (klass == NULL) return JVMTI_ERROR_INVALID_CLASS;
  // The records may be read only between this call and enterNative. Every path has to reach
  // enterNative before it returns, or the agent would go on running in VM state; this is why
  // errors found in between are kept in a variable.
  tarvosaThread_leaveNative(ct);
  TarvosaUTF8 name = tarvosaClass_name(classOf(ct, klass));
  int32_t length = tarvosaUTF8_length(ct, name);
  // The name of an array class begins with '[' and already has the form of a signature, so it is
  // copied without 'L' and ';'.
  bool array = length > 0 && tarvosaUTF8_byteAt(ct, name, 0) == '[';
  char* text = NULL;
  if (signature != NULL) {
    int32_t extra = array ? 0 : 2;
    // For java/lang/String, 16 bytes long, the block has 16 + 2 + 1 = 19 bytes: 'L' at 0, the name
    // from 1, ';' at 17 and the terminator at 18. An array name gets no extra bytes and starts at
    // 0.
    text = static_cast<char*>(tarvosaJVMTI_allocZeroed(length + extra + 1));
    if (text != NULL) {
      // The copy comes before the ';' because its terminator falls on the byte the ';' then takes.
      // The final zero is the last byte of the zeroed block.
      tarvosaUTF8_toCString(ct, name, 0, length, text + extra / 2, length + 1);
      if (!array) {
        text[0] = 'L';
        text[length + 1] = ';';
      }
    }
    *signature = text;
  }
  tarvosaThread_enterNative(ct);
  // No generic signature is looked up for a class; an agent that asks for one gets NULL, which
  // stands for none.
  if (generic != NULL) *generic = NULL;
  // A NULL text is a failure only when the signature was asked for. Otherwise nothing was
  // allocated and the call succeeds.
  return outOfMemoryUnless(signature == NULL || text != NULL);
}

static jvmtiError JNICALL GetClassStatus(jvmtiEnv* jenv, jclass klass, jint* status) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterQuery(jenv, &ct, status, klass, JVMTI_ERROR_INVALID_CLASS);
  if (error != JVMTI_ERROR_NONE) return error;
  // The result is stored before the thread returns to native state, but nothing between the two
  // calls can fail, so no error has to be carried across.
  tarvosaThread_leaveNative(ct);
  *status = classStatus(classOf(ct, klass));
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetSourceFileName(jvmtiEnv* jenv, jclass klass, char** name) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterLight(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  if (klass == NULL) return JVMTI_ERROR_INVALID_CLASS;
  if (name == NULL) return JVMTI_ERROR_NULL_POINTER;
  tarvosaThread_leaveNative(ct);
  TarvosaObject cls = classOf(ct, klass);
  // The word is an index into the class's constant pool. Zero or less means the class names no
  // source file, and the answer is then absent information, not an empty string.
  int32_t index = static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_SOURCE_FILE));
  if (isPrimitive(cls) || index <= 0) error = JVMTI_ERROR_ABSENT_INFORMATION;
  else
    error = outOfMemoryUnless(
        putText(ct, TarvosaUTF8{tarvosaClass_cpool(cls), index}, NAME_BUFFER, name));
  tarvosaThread_enterNative(ct);
  return error;
}

// The answer of a function without entry check that reads one word about a class.
typedef jint (*ClassWord)(TarvosaThreadContext* ct, TarvosaObject cls);
// Shared by IsInterface and IsArrayClass, which differ only in the reader they pass. The reader
// runs in VM state; the result is written after the return to native state.
static jvmtiError lightClassQuery(jvmtiEnv* jenv, jclass klass, void* out, ClassWord read,
                                  bool boolean) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterLight(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  if (klass == NULL) return JVMTI_ERROR_INVALID_CLASS;
  if (out == NULL) return JVMTI_ERROR_NULL_POINTER;
  tarvosaThread_leaveNative(ct);
  jint value = read(ct, classOf(ct, klass));
  tarvosaThread_enterNative(ct);
  // The flag must match the type behind out. A jboolean is one byte, so storing a jint through
  // that pointer would overwrite the agent's memory after it.
  if (boolean) *static_cast<jboolean*>(out) = value != 0 ? JNI_TRUE : JNI_FALSE;
  else *static_cast<jint*>(out) = value;
  return JVMTI_ERROR_NONE;
}

static jint interfaceBit(TarvosaThreadContext*, TarvosaObject cls) {
  return (tarvosaClass_flags(cls) & ACC_INTERFACE) != 0;
}
static jint arrayBit(TarvosaThreadContext*, TarvosaObject cls) {
  return (tarvosaClass_flags(cls) & ACC_TARVOSA_ARRAY) != 0;
}

// Reference types as Class.getModifiers0 computes them, with their inner-class entry's access
// bits, asked in native state through a JNI section.
static jvmtiError JNICALL GetClassModifiers(jvmtiEnv* jenv, jclass klass, jint* modifiers) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterLight(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  if (klass == NULL) return JVMTI_ERROR_INVALID_CLASS;
  if (modifiers == NULL) return JVMTI_ERROR_NULL_POINTER;
  tarvosaThread_leaveNative(ct);
  // This short visit to VM state only separates primitive classes from the others. The thread goes
  // back to native state before the JNI calls below, which are made as ordinary native code would
  // make them.
  bool primitive = isPrimitive(classOf(ct, klass));
  tarvosaThread_enterNative(ct);
  if (primitive) {
    *modifiers = PRIMITIVE_MODIFIERS;
    return JVMTI_ERROR_NONE;
  }
  TarvosaJvmtiJniSection s = tarvosaJVMTI_beginJniSection(ct);
  // The class of a jclass is java/lang/Class, which is where getModifiers0 is looked up. Each
  // later step copes with a NULL from the one before: no class gives no method id, and no method
  // id gives value 0 and an internal error.
  jclass classClass = s.jni->GetObjectClass(klass);
  jmethodID get =
      classClass == NULL ? NULL : s.jni->GetMethodID(classClass, "getModifiers0", "()I");
  jint value = get == NULL ? 0 : s.jni->CallIntMethod(klass, get);
  s.jni->DeleteLocalRef(classClass);
  error = tarvosaJVMTI_endJniSection(&s, get == NULL ? JVMTI_ERROR_INTERNAL : JVMTI_ERROR_NONE);
  // Ending the section yields the final error, so the agent's variable is written only once that
  // is known to be none.
  if (error == JVMTI_ERROR_NONE) *modifiers = value;
  return error;
}

static jvmtiError JNICALL IsInterface(jvmtiEnv* jenv, jclass klass, jboolean* result) {
  return lightClassQuery(jenv, klass, result, interfaceBit, true);
}
static jvmtiError JNICALL IsArrayClass(jvmtiEnv* jenv, jclass klass, jboolean* result) {
  return lightClassQuery(jenv, klass, result, arrayBit, true);
}

static jvmtiError JNICALL GetClassLoader(jvmtiEnv* jenv, jclass klass, jobject* loader) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterLight(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  if (klass == NULL) return JVMTI_ERROR_INVALID_CLASS;
  if (loader == NULL) return JVMTI_ERROR_NULL_POINTER;
  tarvosaThread_leaveNative(ct);
  TarvosaObject cls = classOf(ct, klass);
  // A class without a loader object, as well as a primitive class, answers NULL, which is how JNI
  // and this interface denote the boot loader.
  TarvosaObject object = isPrimitive(cls) ? NULL : tarvosaClass_loader(cls);
  *loader = object == NULL ? NULL : tarvosaJNI_makeLocalRef(ct, object);
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

static bool isHiddenField(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaObject field) {
  // Only java/lang/Class itself has fields to hide, so other classes leave here without any name
  // being compared. A field called "methods" in an application class therefore stays visible.
  if (cls != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS)) return false;
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, field, &name, &signature);
  // The signature is fetched along with the name but plays no part in the match; the name alone
  // decides.
  for (const char* hidden : hiddenClassFields) {
    if (tarvosaUTF8_compareCString(ct, name, hidden) == 0) return true;
  }
  return false;
}

// Which list a class listing walks.
enum MemberList { METHODS, FIELDS, INTERFACES };

// The count, and the entries written when entries is not NULL; -1 when an interface cannot be
// resolved.
static int32_t listMembers(TarvosaThreadContext* ct, TarvosaObject cls, MemberList which,
                           void** entries) {
  // Called twice by listClassMembers: first with NULL entries to get the count, then with an array
  // of that size to fill. Both passes must arrive at the same number, or the second would write
  // past the array.
  int32_t n = 0;
  if (which == INTERFACES) {
    TarvosaObject pool = tarvosaClass_cpool(cls);
    int32_t count = tarvosaClass_numInterfaces(ct, cls);
    // Without entries the loop does not run, so counting resolves no interface. Resolution, and
    // with it the chance of failure, belongs to the filling pass.
    for (; n < count && entries != NULL; n++) {
      TarvosaObject iface = NULL;
      int32_t index = tarvosaClass_getInterfaceIndex(ct, cls, n);
      if (tarvosaCPool_getLinkedClass(ct, pool, index, &iface) != 0 || iface == NULL) {
        // The failure is reported as -1, which the caller turns into an internal error. Clearing
        // it here keeps it from staying pending on the agent's thread.
        tarvosaError_clear(ct);
        return -1;
      }
      entries[n] = tarvosaJNI_makeLocalRef(ct, iface);
    }
    return count;
  }
  TarvosaObject member =
      which == METHODS ? tarvosaClass_firstMethod(cls) : tarvosaClass_firstField(cls);
  for (; member != NULL; member = tarvosaClass_nextMember(member)) {
    // Hidden fields are passed over before n is raised, in both passes, so the count the agent
    // gets matches the entries and leaves no gaps.
    if (which == FIELDS && isHiddenField(ct, cls, member)) continue;
    if (entries != NULL) {
      entries[n] = which == METHODS ? static_cast<void*>(tarvosaJNI_methodToID(member))
                                    : static_cast<void*>(member);
    }
    n++;
  }
  return n;
}

static jvmtiError listClassMembers(jvmtiEnv* jenv, jclass klass, MemberList which, jint* count,
                                   void** result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterQuery(jenv, &ct, count, klass, JVMTI_ERROR_INVALID_CLASS);
  // enterQuery takes a single out pointer, so count is tested there and the second one here,
  // before the thread changes state.
  if (error == JVMTI_ERROR_NONE && result == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject cls = classOf(ct, klass);
  void** entries = NULL;
  int32_t n = 0;
  if (!(classStatus(cls) & STATUS_PREPARED)) {
    error = JVMTI_ERROR_CLASS_NOT_PREPARED;
  } else if ((n = listMembers(ct, cls, which, NULL)) > 0) {
    // Widening n to jlong before multiplying keeps the byte size from being computed in 32 bits.
    entries = static_cast<void**>(tarvosaJVMTI_allocZeroed(jlong{n} * sizeof(void*)));
    if (entries == NULL) error = JVMTI_ERROR_OUT_OF_MEMORY;
    else if (listMembers(ct, cls, which, entries) < 0) error = JVMTI_ERROR_INTERNAL;
  }
  tarvosaThread_enterNative(ct);
  if (error != JVMTI_ERROR_NONE) {
    // On failure the array goes back and neither of the agent's variables is written, so the agent
    // has nothing to free.
    tarvosaJVMTI_free(entries);
    return error;
  }
  *count = n;
  *result = entries;
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetClassMethods(jvmtiEnv* jenv, jclass klass, jint* count,
                                          jmethodID** methods) {
  return listClassMembers(jenv, klass, METHODS, count, reinterpret_cast<void**>(methods));
}
static jvmtiError JNICALL GetClassFields(jvmtiEnv* jenv, jclass klass, jint* count,
                                         jfieldID** fields) {
  return listClassMembers(jenv, klass, FIELDS, count, reinterpret_cast<void**>(fields));
}
static jvmtiError JNICALL GetImplementedInterfaces(jvmtiEnv* jenv, jclass klass, jint* count,
                                                   jclass** interfaces) {
  return listClassMembers(jenv, klass, INTERFACES, count, reinterpret_cast<void**>(interfaces));
}

static jvmtiError JNICALL GetClassVersionNumbers(jvmtiEnv* jenv, jclass klass, jint* minor,
                                                 jint* major) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterQuery(jenv, &ct, minor, klass, JVMTI_ERROR_INVALID_CLASS);
  if (error == JVMTI_ERROR_NONE && major == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject cls = classOf(ct, klass);
  // Primitive and array classes do not come from a class file and so have no version to give. They
  // are sorted out before the state is looked at, so an array class is never reported as invalid
  // here.
  if (isPrimitive(cls) || tarvosaClass_isArray(cls)) {
    error = JVMTI_ERROR_ABSENT_INFORMATION;
  } else if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_ERROR) {
    error = JVMTI_ERROR_INVALID_CLASS;
  } else {
    *minor = 0;
    *major = tarvosaClass_majorVersion(cls);
  }
  tarvosaThread_enterNative(ct);
  return error;
}

static jvmtiError JNICALL GetSourceDebugExtension(jvmtiEnv* jenv, jclass klass, char** extension) {
  TarvosaThreadContext* ct = NULL;
  // The class and the out pointer are checked before the capability, so a bad argument is reported
  // as such even to an environment without the capability. No path here ends in success.
  jvmtiError error = enterQuery(jenv, &ct, extension, klass, JVMTI_ERROR_INVALID_CLASS);
  if (error != JVMTI_ERROR_NONE) return error;
  // The VM keeps no such attribute.
  if (tarvosaJVMTI_envOf(jenv)->capabilities.can_get_source_debug_extension)
    return JVMTI_ERROR_ABSENT_INFORMATION;
  return JVMTI_ERROR_MUST_POSSESS_CAPABILITY;
}

// Used by IsModifiableClass and open to other code as well. It takes a class object, not a jclass,
// and reads the class record, so the caller must already be in VM state.
bool tarvosaJVMTI_isModifiableClass(TarvosaObject cls) {
  return !isPrimitive(cls) && !tarvosaClass_isArray(cls);
}

static jvmtiError JNICALL IsModifiableClass(jvmtiEnv* jenv, jclass klass, jboolean* result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterQuery(jenv, &ct, result, klass, JVMTI_ERROR_INVALID_CLASS);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  *result = tarvosaJVMTI_isModifiableClass(classOf(ct, klass)) ? JNI_TRUE : JNI_FALSE;
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

// ---- Loaded classes
// ------------------------------------------------------------------------------

// Appends the classes of array (NULL entries passed over) to *list as local references.
static bool appendClasses(TarvosaThreadContext* ct, TarvosaObject array, jclass** list,
                          int32_t* used, int32_t* capacity) {
  for (int32_t i = 0; i < tarvosaArray_length(array); i++) {
    TarvosaObject cls = tarvosaArray_getRef(array, i);
    if (cls == NULL) continue;
    // Growing may move the block, so the new address is stored back before the next class is
    // added. When there is no more room, *list still holds the block built so far, and
    // finishClassList frees it.
    void* grown = *list;
    if (!tarvosaJVMTI_ensureRoom(&grown, *used, capacity, sizeof(jclass), 256)) return false;
    *list = static_cast<jclass*>(grown);
    (*list)[(*used)++] = static_cast<jclass>(tarvosaJNI_makeLocalRef(ct, cls));
  }
  return true;
}

// The classes of one loader (NULL: the boot loader, with the primitive array classes first).
static jvmtiError addLoaderClasses(TarvosaThreadContext* ct, TarvosaObject loader, jclass** list,
                                   int32_t* used, int32_t* capacity) {
  TarvosaObject array = NULL;
  // The last argument asks for the primitive array classes and is true only for the boot loader,
  // so they are listed once even when several loaders are walked.
  int32_t code = tarvosaLoader_getLoadedClasses(ct, loader, &array, loader == NULL);
  if (code != 0) {
    // The loader's error is cleared because the agent learns of it through the return code.
    // Running out of memory keeps its own code; other failures become internal errors.
    tarvosaError_clear(ct);
    return code == TARVOSA_ERROR_OUT_OF_MEMORY ? JVMTI_ERROR_OUT_OF_MEMORY : JVMTI_ERROR_INTERNAL;
  }
  // Only this local variable holds the array here, so it is registered as a root while
  // appendClasses makes local references from it. The pop must follow whether or not the appending
  // worked.
  tarvosaGC_pushRoot(ct, array);
  bool ok = appendClasses(ct, array, list, used, capacity);
  tarvosaGC_popRoot(ct);
  return outOfMemoryUnless(ok);
}

// The parent of a class loader, read through ClassLoader's own field.
static TarvosaObject parentLoader(TarvosaThreadContext* ct, TarvosaObject loader) {
  // The search starts at the loader's own class and climbs the superclasses, because the field is
  // declared by ClassLoader and a loader is normally an instance of a subclass.
  for (TarvosaObject cls = tarvosaObject_class(loader); cls != NULL;
       cls = tarvosaClass_getSuperclassOrNull(ct, cls)) {
    // Name and type must both match, so a subclass field called parent with some other type is
    // passed over.
    TarvosaObject field = tarvosaClass_findMemberInList(ct, tarvosaClass_firstField(cls), "parent",
                                                        "Ljava/lang/ClassLoader;");
    if (field != NULL) return tarvosaGC_toBlock(*tarvosaClass_fieldAddress(loader, field));
  }
  return NULL;
}

// The common end of both loaded-class functions. It expects the thread in VM state and returns it
// to native state first; then it either frees the list or hands it over, and count and classes are
// written only on success.
static jvmtiError finishClassList(TarvosaThreadContext* ct, jvmtiError error, jclass* list,
                                  int32_t used, jint* count, jclass** classes) {
  tarvosaThread_enterNative(ct);
  if (error != JVMTI_ERROR_NONE) {
    tarvosaJVMTI_free(list);
    return error;
  }
  *count = used;
  *classes = list;
  return JVMTI_ERROR_NONE;
}

// The boot loader's classes and those of the system class loader and its parents.
static jvmtiError JNICALL GetLoadedClasses(jvmtiEnv* jenv, jint* count, jclass** classes) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE, count);
  if (error == JVMTI_ERROR_NONE && classes == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  jclass* list = NULL;
  int32_t used = 0, capacity = 0;
  // The boot loader's classes come first. The loop then goes from the system class loader up
  // through its parents, adding to the same list, and stops at a NULL parent or at the first
  // error.
  error = addLoaderClasses(ct, NULL, &list, &used, &capacity);
  for (TarvosaObject loader = ct->vm->systemClassLoader;
       error == JVMTI_ERROR_NONE && loader != NULL; loader = parentLoader(ct, loader))
    error = addLoaderClasses(ct, loader, &list, &used, &capacity);
  return finishClassList(ct, error, list, used, count, classes);
}

static jvmtiError JNICALL GetClassLoaderClasses(jvmtiEnv* jenv, jobject initiating, jint* count,
                                                jclass** classes) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE, count);
  if (error == JVMTI_ERROR_NONE && classes == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject loader = tarvosaJNI_resolveIfWeak(ct, initiating);
  jclass* list = NULL;
  int32_t used = 0, capacity = 0;
  // A non-NULL answer from the check means the object is refused. A NULL loader is no error: it
  // skips the check and selects the boot loader's classes.
  if (loader != NULL && tarvosaGC_checkObject(ct, loader) != NULL)
    error = JVMTI_ERROR_INVALID_OBJECT;
  else error = addLoaderClasses(ct, loader, &list, &used, &capacity);
  return finishClassList(ct, error, list, used, count, classes);
}

// ---- Methods -----------------------------------------------------------------------------------

static jvmtiError enterMethod(jvmtiEnv* jenv, TarvosaThreadContext** ct, const void* out,
                              jmethodID method) {
  return enterQuery(jenv, ct, out, method, JVMTI_ERROR_INVALID_METHODID);
}

static jvmtiError JNICALL GetMethodName(jvmtiEnv* jenv, jmethodID id, char** name, char** signature,
                                        char** generic) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterMethod(jenv, &ct, TARVOSA_JVMTI_NOTHING_NEEDED, id);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject method = methodOf(id);
  TarvosaUTF8 n, s;
  tarvosaClass_getMemberNameAndSignature(ct, method, &n, &s);
  // Names of methods are not cut, unlike those of fields. The second text is attempted only when
  // the first succeeded or was not asked for.
  bool ok = putText(ct, n, INT32_MAX, name) && putText(ct, s, INT32_MAX, signature);
  if (ok && generic != NULL) {
    *generic = NULL;
    int32_t index = 0;
    // Not every method record has this word, so its presence is tested before it is read. The low
    // 16 bits are a constant pool index, with 0 for no generic signature: 0x00020015 gives index
    // 0x15, or 21.
    if (tarvosaClass_recordHasWord(method, TARVOSA_METHOD_STACK_AND_SIGNATURE))
      index = static_cast<int32_t>(tarvosaClass_wordAt(method, TARVOSA_METHOD_STACK_AND_SIGNATURE) &
                                   0xFFFF);
    TarvosaObject pool = tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL);
    if (index != 0) ok = putText(ct, TarvosaUTF8{pool, index}, INT32_MAX, generic);
  }
  tarvosaThread_enterNative(ct);
  return outOfMemoryUnless(ok);
}

// The answer of a function that reads one value of a method record.
typedef jvmtiError (*MethodWord)(TarvosaThreadContext* ct, TarvosaObject method, jint* value);
// The method counterpart of lightClassQuery, with the full entry check and with readers that can
// fail. When the reader fails, out is left untouched.
static jvmtiError methodQuery(jvmtiEnv* jenv, jmethodID id, void* out, MethodWord read,
                              bool boolean) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterMethod(jenv, &ct, out, id);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  jint value = 0;
  error = read(ct, methodOf(id), &value);
  tarvosaThread_enterNative(ct);
  if (error != JVMTI_ERROR_NONE) return error;
  if (boolean) *static_cast<jboolean*>(out) = value != 0 ? JNI_TRUE : JNI_FALSE;
  else *static_cast<jint*>(out) = value;
  return JVMTI_ERROR_NONE;
}

static jvmtiError methodModifiers(TarvosaThreadContext*, TarvosaObject method, jint* value) {
  *value = static_cast<jint>(tarvosaClass_memberFlags(method) & TARVOSA_METHOD_FILE_FLAGS);
  return JVMTI_ERROR_NONE;
}
static jvmtiError methodNative(TarvosaThreadContext*, TarvosaObject method, jint* value) {
  *value = (tarvosaClass_memberFlags(method) & ACC_NATIVE) != 0;
  return JVMTI_ERROR_NONE;
}
static jvmtiError methodArgumentsSize(TarvosaThreadContext* ct, TarvosaObject method, jint* value) {
  // The slot count does not include the receiver, so instance methods get one more: 3 slots give 3
  // for a static method and 4 for an instance method.
  int32_t slots = tarvosaClass_methodArgSlots(ct, method);
  bool instance = !(tarvosaClass_memberFlags(method) & ACC_STATIC);
  *value = slots < 0 ? -1 : slots + (instance ? 1 : 0);
  return JVMTI_ERROR_NONE;
}
static jvmtiError methodMaxLocals(TarvosaThreadContext* ct, TarvosaObject method, jint* value) {
  // A native method has no bytecode and so no locals to count; it is refused before the count is
  // read.
  if (tarvosaClass_memberFlags(method) & ACC_NATIVE) return JVMTI_ERROR_NATIVE_METHOD;
  *value = tarvosaClass_methodMaxLocals(ct, method);
  return JVMTI_ERROR_NONE;
}
static jvmtiError JNICALL GetMethodModifiers(jvmtiEnv* jenv, jmethodID id, jint* modifiers) {
  return methodQuery(jenv, id, modifiers, methodModifiers, false);
}
static jvmtiError JNICALL IsMethodNative(jvmtiEnv* jenv, jmethodID id, jboolean* result) {
  return methodQuery(jenv, id, result, methodNative, true);
}
static jvmtiError methodSynthetic(TarvosaThreadContext*, TarvosaObject method, jint* value) {
  *value = (tarvosaClass_memberFlags(method) & ACC_SYNTHETIC) != 0;
  return JVMTI_ERROR_NONE;
}
// The class reader keeps the synthetic mark as the access flag (the Synthetic attribute of old
// class files sets nothing).
static jvmtiError JNICALL IsMethodSynthetic(jvmtiEnv* jenv, jmethodID id, jboolean* result) {
  TarvosaJvmtiEnv* env = tarvosaJVMTI_envOf(jenv);
  // The capability comes before the phase and argument checks here. A NULL environment is let
  // through on purpose of order alone: the entry check inside methodQuery then reports it.
  if (env != NULL && !env->capabilities.can_get_synthetic_attribute)
    return JVMTI_ERROR_MUST_POSSESS_CAPABILITY;
  return methodQuery(jenv, id, result, methodSynthetic, true);
}
static jvmtiError JNICALL GetArgumentsSize(jvmtiEnv* jenv, jmethodID id, jint* size) {
  return methodQuery(jenv, id, size, methodArgumentsSize, false);
}
static jvmtiError JNICALL GetMaxLocals(jvmtiEnv* jenv, jmethodID id, jint* max) {
  return methodQuery(jenv, id, max, methodMaxLocals, false);
}

// The identity the agent holds may be an obsolete version's own wrapper, so the test reads the
// wrapper it was given.
static jvmtiError JNICALL IsMethodObsolete(jvmtiEnv* jenv, jmethodID id, jboolean* result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_START, JVMTI_PHASE_LIVE, result);
  if (error == JVMTI_ERROR_NONE && id == NULL) error = JVMTI_ERROR_INVALID_METHODID;
  if (error != JVMTI_ERROR_NONE) return error;
  // Resolving the id through methodOf would lead away from the wrapper under test. A wrapper whose
  // self field points to itself is current; one that points to another wrapper is obsolete.
  TarvosaObject wrapper = reinterpret_cast<TarvosaObject>(id);
  tarvosaThread_leaveNative(ct);
  *result = tarvosaClass_objectAt(wrapper, TARVOSA_WRAPPER_SELF) != wrapper ? JNI_TRUE : JNI_FALSE;
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetMethodDeclaringClass(jvmtiEnv* jenv, jmethodID id, jclass* cls) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterMethod(jenv, &ct, cls, id);
  if (error != JVMTI_ERROR_NONE) return error;
  // The local reference is made while the thread is in VM state, from the class that the method
  // record itself names.
  tarvosaThread_leaveNative(ct);
  *cls = static_cast<jclass>(tarvosaJNI_makeLocalRef(ct, tarvosaClass_memberClass(methodOf(id))));
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

jvmtiError tarvosaJVMTI_methodLocation(TarvosaThreadContext* ct, TarvosaObject method,
                                       jlocation* start, jlocation* end) {
  *start = 0;
  *end = 0;
  // Both results are already 0 at this point, so a caller that ignores the error still reads
  // defined values; checkLocation relies on this when it derives a code length.
  uint32_t flags = tarvosaClass_memberFlags(method);
  if (flags & ACC_NATIVE) return JVMTI_ERROR_NATIVE_METHOD;
  if (flags & ACC_TARVOSA_CODE_ENTRY) return JVMTI_ERROR_NONE;
  // The end is the index of the last byte, not the length: 5 bytes of code give 0 to 4. A negative
  // length means the method has no code to describe.
  int32_t length = tarvosaClass_codeLength(ct, method);
  if (length < 0) return JVMTI_ERROR_ABSENT_INFORMATION;
  *end = length - 1;
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetMethodLocation(jvmtiEnv* jenv, jmethodID id, jlocation* start,
                                            jlocation* end) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterMethod(jenv, &ct, start, id);
  // enterMethod has tested start; end is tested here, since tarvosaJVMTI_methodLocation writes
  // through both pointers without looking.
  if (error == JVMTI_ERROR_NONE && end == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  error = tarvosaJVMTI_methodLocation(ct, methodOf(id), start, end);
  tarvosaThread_enterNative(ct);
  return error;
}

static jvmtiError JNICALL GetLineNumberTable(jvmtiEnv* jenv, jmethodID id, jint* count,
                                             jvmtiLineNumberEntry** table) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterMethod(jenv, &ct, count, id);
  // The capability is read from the environment only after the entry check accepted it. The table
  // pointer comes last, so a missing capability is reported before a NULL table.
  if (error == JVMTI_ERROR_NONE)
    error =
        tarvosaJVMTI_requireCapability(tarvosaJVMTI_envOf(jenv)->capabilities.can_get_line_numbers);
  if (error == JVMTI_ERROR_NONE && table == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject method = methodOf(id);
  // With no buffer the call only counts. The second call, further down, fills a buffer of exactly
  // that many words.
  int32_t n = tarvosaClass_lineNumberEntries(method, NULL, 0);
  uint32_t* packed = NULL;
  jvmtiLineNumberEntry* entries = NULL;
  if (tarvosaClass_memberFlags(method) & ACC_NATIVE) {
    error = JVMTI_ERROR_NATIVE_METHOD;
  } else if (n <= 0) {
    error = JVMTI_ERROR_ABSENT_INFORMATION;
  } else {
    // The packed words go into a scratch block, because the agent's entries have a different
    // layout and are filled from them afterwards. If either allocation fails, both pointers still
    // reach the frees below.
    packed = static_cast<uint32_t*>(tarvosaJVMTI_allocZeroed(jlong{n} * sizeof(uint32_t)));
    entries = static_cast<jvmtiLineNumberEntry*>(
        tarvosaJVMTI_allocZeroed(jlong{n} * sizeof(jvmtiLineNumberEntry)));
    if (packed == NULL || entries == NULL) error = JVMTI_ERROR_OUT_OF_MEMORY;
  }
  if (error == JVMTI_ERROR_NONE) {
    tarvosaClass_lineNumberEntries(method, packed, n);
    for (int32_t i = 0; i < n; i++) {
      entries[i].start_location = packed[i] & 0xFFFF;
      entries[i].line_number = static_cast<jint>(packed[i] >> 16);
    }
  }
  tarvosaThread_enterNative(ct);
  // The scratch block is released on success and failure alike; the entries are released only on
  // failure, since otherwise they belong to the agent.
  tarvosaJVMTI_free(packed);
  if (error != JVMTI_ERROR_NONE) {
    tarvosaJVMTI_free(entries);
    return error;
  }
  *count = n;
  *table = entries;
  return JVMTI_ERROR_NONE;
}

// The generic signature of the local (start pc, slot) from the method's local-variable type
// table, empty when it has none.
static TarvosaUTF8 localGenericSignature(TarvosaObject method, int32_t start, int32_t slot) {
  TarvosaObject table = tarvosaClass_objectAt(method, TARVOSA_METHOD_LOCAL_VARIABLE_TYPES);
  TarvosaObject pool = tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL);
  // The table is one flat array with five values per local. The division drops an incomplete entry
  // at the end, so the reads below stay inside the array.
  int32_t n = table == NULL ? 0 : tarvosaArray_length(table) / LOCAL_VALUES;
  for (int32_t i = 0; i < n; i++) {
    // Entry 2 begins at index 10: its start is at 10, its signature index at 13 and its slot at
    // 14. Start and slot are both needed, because one slot can serve different locals in different
    // ranges of the code.
    int32_t at = LOCAL_VALUES * i;
    if (static_cast<int32_t>(tarvosaArray_getChar(table, at)) == start &&
        static_cast<int32_t>(tarvosaArray_getChar(table, at + 4)) == slot)
      return TarvosaUTF8{pool, static_cast<int32_t>(tarvosaArray_getChar(table, at + 3))};
  }
  // fillLocals sees this as an empty text and leaves generic_signature at the NULL it had from the
  // zeroed allocation.
  return TarvosaUTF8{NULL, -1};
}

static bool fillLocals(TarvosaThreadContext* ct, TarvosaObject method, int32_t cursor, int32_t n,
                       jvmtiLocalVariableEntry* entries) {
  TarvosaObject pool = tarvosaClass_objectAt(method, TARVOSA_MEMBER_CPOOL);
  for (int32_t i = 0; i < n; i++) {
    int32_t v[LOCAL_VALUES];
    // The values come one after another from a compact table and the call moves the cursor, so all
    // five must be read for each local. Their order is start, length, name index, signature index,
    // slot.
    for (int32_t& value : v) value = tarvosaClass_nextLocalVariableTableValue(ct, method, &cursor);
    jvmtiLocalVariableEntry* e = &entries[i];
    e->start_location = v[0];
    e->length = v[1];
    e->slot = v[4];
    // The record is asked first whether it has the word for the type table; a method without it
    // must not have it read.
    TarvosaUTF8 generic = tarvosaClass_recordHasWord(method, TARVOSA_METHOD_LOCAL_VARIABLE_TYPES)
                              ? localGenericSignature(method, v[0], v[4])
                              : TarvosaUTF8{NULL, -1};
    // Returning here leaves this entry and the ones after it partly or wholly empty. The caller
    // clears up with freeLocals.
    if (!putText(ct, TarvosaUTF8{pool, v[2]}, LOCAL_NAME_BUFFER, &e->name) ||
        !putText(ct, TarvosaUTF8{pool, v[3]}, LOCAL_NAME_BUFFER, &e->signature))
      return false;
    if (!tarvosaUTF8_isEmpty(generic) &&
        !putText(ct, generic, LOCAL_NAME_BUFFER, &e->generic_signature))
      return false;
  }
  return true;
}

static void freeLocals(jvmtiLocalVariableEntry* entries, int32_t n) {
  // Goes over all n entries even when filling stopped early. That works because the array was
  // zeroed, so a text that was never made is NULL and not a stray pointer.
  for (int32_t i = 0; entries != NULL && i < n; i++) {
    tarvosaJVMTI_free(entries[i].name);
    tarvosaJVMTI_free(entries[i].signature);
    tarvosaJVMTI_free(entries[i].generic_signature);
  }
  tarvosaJVMTI_free(entries);
}

static jvmtiError JNICALL GetLocalVariableTable(jvmtiEnv* jenv, jmethodID id, jint* count,
                                                jvmtiLocalVariableEntry** table) {
  TarvosaThreadContext* ct = NULL;
  // The entry check is told to expect no out pointer, because count and table are tested later: a
  // native method is reported as native even when those pointers are NULL.
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(
        tarvosaJVMTI_envOf(jenv)->capabilities.can_access_local_variables);
  if (error == JVMTI_ERROR_NONE && id == NULL) error = JVMTI_ERROR_INVALID_METHODID;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject method = methodOf(id);
  int32_t cursor = 0, n = 0;
  jvmtiLocalVariableEntry* entries = NULL;
  if (tarvosaClass_memberFlags(method) & ACC_NATIVE) error = JVMTI_ERROR_NATIVE_METHOD;
  else if (count == NULL || table == NULL) error = JVMTI_ERROR_NULL_POINTER;
  else if ((n = tarvosaClass_localVariableTableLength(ct, method, &cursor)) <= 0)
    error = JVMTI_ERROR_ABSENT_INFORMATION;
  else
    entries = static_cast<jvmtiLocalVariableEntry*>(
        tarvosaJVMTI_allocZeroed(jlong{n} * sizeof(jvmtiLocalVariableEntry)));
  // Two failures meet here: the array could not be allocated, or one of the texts could not. Both
  // become out of memory, and freeLocals accepts a NULL array.
  if (error == JVMTI_ERROR_NONE && (entries == NULL || !fillLocals(ct, method, cursor, n, entries)))
    error = JVMTI_ERROR_OUT_OF_MEMORY;
  tarvosaThread_enterNative(ct);
  if (error != JVMTI_ERROR_NONE) {
    freeLocals(entries, n);
    return error;
  }
  *count = n;
  *table = entries;
  return JVMTI_ERROR_NONE;
}

// The code as the class file gave it: each fused step shows the instruction it was written over.
static void showWrittenOpcodes(unsigned char* code, int32_t length) {
  for (int32_t pc = 0; pc < length;) {
    // The opcode is replaced before the length is asked for, since the length is worked out from
    // the bytes at pc. Only the first byte of each instruction changes; operands stay as they are.
    // A three-byte instruction at 0 leads on to pc 3.
    code[pc] = static_cast<unsigned char>(tarvosaBytecode_standIn(code[pc]));
    int64_t n = tarvosaBytecode_lengthAt(TarvosaCodeBytes{code}, length, pc);
    // Without a positive length the walk could not advance and would never end, so the rest of the
    // code is left as it is.
    if (n <= 0) return;
    pc += static_cast<int32_t>(n);
  }
}

static jvmtiError JNICALL GetBytecodes(jvmtiEnv* jenv, jmethodID id, jint* count,
                                       unsigned char** bytecodes) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterMethod(jenv, &ct, count, id);
  if (error == JVMTI_ERROR_NONE)
    error =
        tarvosaJVMTI_requireCapability(tarvosaJVMTI_envOf(jenv)->capabilities.can_get_bytecodes);
  if (error == JVMTI_ERROR_NONE && bytecodes == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject method = methodOf(id);
  int32_t length = tarvosaClass_codeLength(ct, method);
  unsigned char* code = NULL;
  if (tarvosaClass_memberFlags(method) & ACC_NATIVE) error = JVMTI_ERROR_NATIVE_METHOD;
  else if (length < 0) error = JVMTI_ERROR_ABSENT_INFORMATION;
  else if ((code = static_cast<unsigned char*>(tarvosaJVMTI_allocZeroed(length + 1))) == NULL)
    error = JVMTI_ERROR_OUT_OF_MEMORY;
  for (int32_t i = 0; code != NULL && i < length; i++)
    code[i] = static_cast<unsigned char>(tarvosaClass_bytecodeAt(ct, method, i));
  if (code != NULL) {
    // The order matters: breakpoints must be masked first, or the walk in showWrittenOpcodes would
    // meet the breakpoint opcode and lose the length of the instruction under it.
    tarvosaJVMTI_hideBreakpoints(ct, method, code, length);
    showWrittenOpcodes(code, length);
  }
  tarvosaThread_enterNative(ct);
  // Each error set above leaves code NULL, so there is nothing to free on this path.
  if (error != JVMTI_ERROR_NONE) return error;
  *count = length;
  *bytecodes = code;
  return JVMTI_ERROR_NONE;
}

// ---- Fields ------------------------------------------------------------------------------------

static jvmtiError JNICALL GetFieldName(jvmtiEnv* jenv, jclass klass, jfieldID id, char** name,
                                       char** signature, char** generic) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterLight(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  if (klass == NULL) return JVMTI_ERROR_INVALID_CLASS;
  if (id == NULL) return JVMTI_ERROR_INVALID_FIELDID;
  tarvosaThread_leaveNative(ct);
  TarvosaUTF8 n, s;
  // The texts come from the field record that the id points to. The class argument is only tested
  // for NULL and is not compared with the field's own class.
  tarvosaClass_getMemberNameAndSignature(ct, fieldOf(id), &n, &s);
  bool ok = putText(ct, n, NAME_BUFFER, name) && putText(ct, s, NAME_BUFFER, signature);
  tarvosaThread_enterNative(ct);
  if (generic != NULL) *generic = NULL;
  return outOfMemoryUnless(ok);
}

// The flags are masked with TARVOSA_FIELD_FILE_FLAGS, so other bits kept in the same word do not
// reach the agent.
static jvmtiError JNICALL GetFieldModifiers(jvmtiEnv* jenv, jclass klass, jfieldID id,
                                            jint* modifiers) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterLight(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  if (klass == NULL) return JVMTI_ERROR_INVALID_CLASS;
  if (id == NULL) return JVMTI_ERROR_INVALID_FIELDID;
  if (modifiers == NULL) return JVMTI_ERROR_NULL_POINTER;
  tarvosaThread_leaveNative(ct);
  *modifiers = static_cast<jint>(tarvosaClass_memberFlags(fieldOf(id)) & TARVOSA_FIELD_FILE_FLAGS);
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL IsFieldSynthetic(jvmtiEnv* jenv, jclass klass, jfieldID id,
                                           jboolean* result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterQuery(jenv, &ct, result, klass, JVMTI_ERROR_INVALID_CLASS);
  if (error == JVMTI_ERROR_NONE && id == NULL) error = JVMTI_ERROR_INVALID_FIELDID;
  // The capability is tested after the class and field arguments, whereas IsMethodSynthetic tests
  // it first; with both faults present the two functions give different errors.
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(
        tarvosaJVMTI_envOf(jenv)->capabilities.can_get_synthetic_attribute);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  *result = (tarvosaClass_memberFlags(fieldOf(id)) & ACC_SYNTHETIC) != 0 ? JNI_TRUE : JNI_FALSE;
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetFieldDeclaringClass(jvmtiEnv* jenv, jclass klass, jfieldID id,
                                                 jclass* declaring) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = enterQuery(jenv, &ct, declaring, klass, JVMTI_ERROR_INVALID_CLASS);
  if (error == JVMTI_ERROR_NONE && id == NULL) error = JVMTI_ERROR_INVALID_FIELDID;
  if (error != JVMTI_ERROR_NONE) return error;
  // The answer is taken from the field record, not from klass, so an id that belongs to a
  // superclass yields that superclass.
  tarvosaThread_leaveNative(ct);
  *declaring =
      static_cast<jclass>(tarvosaJNI_makeLocalRef(ct, tarvosaClass_memberClass(fieldOf(id))));
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

// Stores only the function pointers named here and leaves the other slots of the table alone, so
// the fill functions for other areas can run on the same table.
void tarvosaJVMTI_fillClassFunctions(jvmtiInterface_1* t) {
  t->GetClassSignature = GetClassSignature;
  t->GetClassStatus = GetClassStatus;
  t->GetSourceFileName = GetSourceFileName;
  t->GetClassModifiers = GetClassModifiers;
  t->GetClassMethods = GetClassMethods;
  t->GetClassFields = GetClassFields;
  t->GetImplementedInterfaces = GetImplementedInterfaces;
  t->IsInterface = IsInterface;
  t->IsArrayClass = IsArrayClass;
  t->GetClassLoader = GetClassLoader;
  t->GetClassVersionNumbers = GetClassVersionNumbers;
  t->GetSourceDebugExtension = GetSourceDebugExtension;
  t->IsModifiableClass = IsModifiableClass;
  t->GetLoadedClasses = GetLoadedClasses;
  t->GetClassLoaderClasses = GetClassLoaderClasses;
  t->GetMethodName = GetMethodName;
  t->GetMethodDeclaringClass = GetMethodDeclaringClass;
  t->GetMethodModifiers = GetMethodModifiers;
  t->GetMaxLocals = GetMaxLocals;
  t->GetArgumentsSize = GetArgumentsSize;
  t->GetLineNumberTable = GetLineNumberTable;
  t->GetMethodLocation = GetMethodLocation;
  t->GetLocalVariableTable = GetLocalVariableTable;
  t->GetBytecodes = GetBytecodes;
  t->IsMethodNative = IsMethodNative;
  t->IsMethodObsolete = IsMethodObsolete;
  t->IsMethodSynthetic = IsMethodSynthetic;
  t->IsFieldSynthetic = IsFieldSynthetic;
  t->GetFieldName = GetFieldName;
  t->GetFieldDeclaringClass = GetFieldDeclaringClass;
  t->GetFieldModifiers = GetFieldModifiers;
}
