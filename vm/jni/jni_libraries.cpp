// Natives of dynamically loaded libraries: loading with JNI_OnLoad, binding by JNI name on the
// first call, and calls through libffi. Library addresses never enter a word: a method keeps
// its generic call (a record of the low region) in word 11, and the call holds the function.
#include <dlfcn.h>
#include <ffi.h>
#include <jni.h>
#include <string.h>

#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jni_internal.h"
#include "tarvosa/jstring.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/loader.h"
#include "tarvosa/native_invoke.h"
#include "tarvosa/os.h"
#include "tarvosa/platform.h"
#include "tarvosa/resources.h"
#include "tarvosa/utf8.h"
#include "tarvosa/vm.h"

// Allocation tags of the tracked native heap.
#define TARVOSA_NATIVE_CALL_TAG "NATIVECALL"
#define TARVOSA_NATIVE_LIBRARY_TAG "NATIVELIB"

// A library path is converted in a buffer of this size; longer names are refused.
constexpr int32_t TARVOSA_LIBRARY_NAME_BYTES = 4096;
// JNI names are built here when they fit; longer ones get a buffer of their own size.
constexpr int32_t TARVOSA_JNI_NAME_BYTES = 256;
// "Java_", "_", "__" and the NUL around the mangled parts.
constexpr int32_t TARVOSA_JNI_NAME_EXTRA_BYTES = 9;
// A mangled character takes at most six bytes ("_0xxxx").
constexpr int32_t TARVOSA_JNI_MANGLE_FACTOR = 6;
// JNIEnv and the class or receiver come before the Java arguments.
constexpr int32_t TARVOSA_NATIVE_LEADING_ARGUMENTS = 2;
// The most native arguments: 255 argument slots of a method, JNIEnv and the class.
constexpr int32_t TARVOSA_MAX_NATIVE_ARGUMENTS = 255 + TARVOSA_NATIVE_LEADING_ARGUMENTS;
// Bytes of JNI_OnLoad's arguments for its decorated name.
constexpr int32_t TARVOSA_ONLOAD_ARGUMENT_BYTES = 8;
// The VM error of a library that is missing or cannot be called.
constexpr int32_t UNSATISFIED_LINK = TARVOSA_ERROR_UNSATISFIED_LINK;

// One bound native. The type ids and libffi types follow the record in the same allocation.
struct TarvosaGenericCall {
  ffi_cif cif;               // prepared for the native's arguments and result
  ffi_type** argumentTypes;  // n libffi types, inside this allocation
  int32_t argumentCount;     // n: JNIEnv, class or receiver, the Java arguments
  int32_t* typeIds;          // n type ids, inside this allocation
  int32_t resultTypeId;
  void* volatile function;   // the native; UnregisterNatives replaces it
  TarvosaGenericCall* next;  // the next generic call of the same class loader
};

// ---- Type ids -------------------------------------------------------------------------------

static ffi_type* ffiTypeOf(int32_t typeId) {
  switch (typeId) {
    case TYPE_ID_VOID:
      return &ffi_type_void;
    case TYPE_ID_REFERENCE:
      return &ffi_type_pointer;
    case TYPE_ID_BOOLEAN:
      return &ffi_type_uint8;
    case TYPE_ID_BYTE:
      return &ffi_type_sint8;
    case TYPE_ID_CHAR:
      return &ffi_type_uint16;
    case TYPE_ID_SHORT:
      return &ffi_type_sint16;
    case TYPE_ID_FLOAT:
      return &ffi_type_float;
    case TYPE_ID_DOUBLE:
      return &ffi_type_double;
    case TYPE_ID_INT:
      return &ffi_type_sint32;
    case TYPE_ID_LONG:
      return &ffi_type_sint64;
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

static int32_t typeIdSlots(int32_t typeId) {
  switch (typeId) {
    case TYPE_ID_VOID:
      return 0;
    case TYPE_ID_LONG:
    case TYPE_ID_DOUBLE:
      return 2;
    case TYPE_ID_REFERENCE:
    case TYPE_ID_BOOLEAN:
    case TYPE_ID_BYTE:
    case TYPE_ID_CHAR:
    case TYPE_ID_SHORT:
    case TYPE_ID_FLOAT:
    case TYPE_ID_INT:
      return 1;
    default:
      tarvosaError_fatalUnhandledCase();
  }
}

// Calls visit(typeId) for every argument of the method's descriptor, then answers the result's
// type id.
template <typename Visit>
static int32_t forEachArgumentType(TarvosaThreadContext* ct, TarvosaObject method, Visit visit) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  int32_t pos = 1;
  while (tarvosaUTF8_byteAt(ct, signature, pos) != ')') {
    visit(tarvosaClass_typeIdOfSignatureChar(tarvosaUTF8_byteAt(ct, signature, pos)));
    pos = tarvosaClass_skipSignatureType(ct, signature, pos);
  }
  return tarvosaClass_typeIdOfSignatureChar(tarvosaUTF8_byteAt(ct, signature, pos + 1));
}

// Bytes of the arguments as a 32-bit stdcall native takes them, for decorated names.
static int32_t stdcallArgumentBytes(TarvosaThreadContext* ct, TarvosaObject method) {
  int32_t bytes = 8;
  forEachArgumentType(ct, method, [&](int32_t id) { bytes += 4 * typeIdSlots(id); });
  return bytes;
}

static int32_t isStatic(TarvosaObject method) {
  return (tarvosaClass_memberFlags(method) & ACC_STATIC) != 0;
}

// ---- Generic calls --------------------------------------------------------------------------

static TarvosaGenericCall* genericCallOf(TarvosaObject method) {
  return tarvosaWord_toPointer<TarvosaGenericCall>(
      tarvosaClass_wordAt(method, TARVOSA_METHOD_EXCEPTION_TABLE));
}

static TarvosaInvokeAdapter adapterOf(TarvosaObject method) {
  return tarvosaWord_toFunction<TarvosaInvokeAdapter>(
      tarvosaClass_wordAt(method, TARVOSA_METHOD_INVOKE_ADAPTER));
}

static void setAdapter(TarvosaObject method, TarvosaInvokeAdapter adapter) {
  tarvosaGC_setField(method, TARVOSA_METHOD_INVOKE_ADAPTER, tarvosaWord_fromFunction(adapter));
}

// The head of a loader's list lives in its long field callDataList_; NULL without the field.
static TarvosaWord* callListField(TarvosaThreadContext* ct, TarvosaObject loader) {
  TarvosaObject field = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CALL_DATA_LIST);
  if (loader == NULL || field == NULL) return NULL;
  return tarvosaClass_wideFieldAddress(loader, field);
}

// A new generic call for method and function with its libffi interface prepared; NULL with the
// VM error recorded.
static TarvosaGenericCall* newGenericCall(TarvosaThreadContext* ct, TarvosaObject method,
                                          void* function) {
  int32_t n = TARVOSA_NATIVE_LEADING_ARGUMENTS;
  forEachArgumentType(ct, method, [&](int32_t) { n++; });
  size_t bytes = sizeof(TarvosaGenericCall) + n * (sizeof(int32_t) + sizeof(ffi_type*));
  TarvosaGenericCall* call = static_cast<TarvosaGenericCall*>(
      tarvosaResources_mallocInVM(ct, bytes, TARVOSA_NATIVE_CALL_TAG, __LINE__));
  if (call == NULL) {
    tarvosaClass_setError(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "allocating data for generic JNI call");
    return NULL;
  }
  call->argumentTypes = reinterpret_cast<ffi_type**>(call + 1);
  call->typeIds = reinterpret_cast<int32_t*>(call->argumentTypes + n);
  call->argumentCount = n;
  call->function = function;
  call->next = NULL;
  int32_t i = 0;
  call->typeIds[i++] = TYPE_ID_REFERENCE;
  call->typeIds[i++] = TYPE_ID_REFERENCE;
  call->resultTypeId =
      forEachArgumentType(ct, method, [&](int32_t id) { call->typeIds[i++] = id; });
  for (i = 0; i < n; i++) call->argumentTypes[i] = ffiTypeOf(call->typeIds[i]);
  tarvosaThread_enterNative(ct);
  ffi_status status = ffi_prep_cif(&call->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(n),
                                   ffiTypeOf(call->resultTypeId), call->argumentTypes);
  tarvosaThread_leaveNative(ct);
  if (status != FFI_OK) {
    tarvosaResources_freeInVM(ct, call);
    tarvosaClass_setError(ct, UNSATISFIED_LINK, "for %Q: %s", method, "C call failed");
    return NULL;
  }
  return call;
}

// Installs fresh (or, when the method has a generic call already, gives the function to that one)
// under the class lock. A lazy binding (rebindOnly 0) leaves a method that another thread bound
// meanwhile as it is; RegisterNatives always wins.
static void installGenericCall(TarvosaThreadContext* ct, TarvosaObject method,
                               TarvosaGenericCall* fresh, int32_t rebindOnly) {
  tarvosaClass_enterClassLock(ct);
  TarvosaGenericCall* existing = genericCallOf(method);
  int32_t bound = adapterOf(method) != NULL;
  if (rebindOnly || !bound) {
    if (existing != NULL) {
      existing->function = fresh->function;
    } else {
      tarvosaGC_setField(method, TARVOSA_METHOD_EXCEPTION_TABLE, tarvosaWord_fromPointer(fresh));
      TarvosaWord* head = callListField(ct, tarvosaClass_loader(tarvosaClass_memberClass(method)));
      if (head != NULL) {
        fresh->next = tarvosaWord_toPointer<TarvosaGenericCall>(head[0]);
        tarvosaMisc_store64(head, tarvosaWord_fromPointer(fresh), 0);
      }
    }
    setAdapter(method, tarvosaJNI_genericCallAdapter);
  }
  TarvosaGenericCall* kept = genericCallOf(method);
  tarvosaClass_exitClassLock(ct);
  if (kept != fresh) tarvosaResources_freeInVM(ct, fresh);
}

static int32_t genericCall(TarvosaThreadContext* ct, TarvosaObject method);

int32_t tarvosaJNI_prepareGenericCall(TarvosaThreadContext* ct, TarvosaObject method,
                                      void* function, int32_t rebindOnly) {
  TARVOSA_ASSERT(tarvosaClass_recordHasWord(method, TARVOSA_METHOD_EXCEPTION_TABLE));
  TarvosaGenericCall* fresh = newGenericCall(ct, method, function);
  if (fresh == NULL) return ct->vmErrorCode;
  installGenericCall(ct, method, fresh, rebindOnly);
  if (rebindOnly) return 0;
  TarvosaInvokeAdapter adapter = adapterOf(method);
  if (adapter == tarvosaJNI_genericCallAdapter) return genericCall(ct, method);
  adapter(ct, method);
  return 0;
}

// ---- Calling through a generic call ---------------------------------------------------------

// One native argument: JNIEnv, an object or a Java value, narrowed as its type says.
union NativeValue {
  void* pointer;
  int64_t j;
  int32_t i;
  uint8_t z;
  int8_t b;
  uint16_t c;
  int16_t s;
  uint32_t bits;
};

// Fills values and their pointers from the Java arguments at base; every object passed to the
// native is registered as a local reference, below the native frame that comes next.
static void marshalArguments(TarvosaThreadContext* ct, TarvosaGenericCall* call, TarvosaObject cls,
                             int32_t base, NativeValue* values, void** pointers) {
  values[0].pointer = ct;
  int32_t first = 1;
  if (cls != NULL) {
    values[1].pointer = tarvosaJNI_handle(tarvosaJNI_pushLocalRef(ct, cls));
    first = 2;
  }
  int32_t slot = base;
  for (int32_t i = first; i < call->argumentCount; i++) {
    tarvosaScheduler_poll(ct);
    NativeValue* v = &values[i];
    uint32_t word = ct->stackBase[slot];
    v->j = 0;
    switch (call->typeIds[i]) {
      case TYPE_ID_REFERENCE:
        v->pointer = tarvosaJNI_handle(tarvosaJNI_pushLocalRef(ct, tarvosaGC_toBlock(word)));
        break;
      case TYPE_ID_BOOLEAN:
        v->z = static_cast<uint8_t>(word);
        break;
      case TYPE_ID_BYTE:
        v->b = static_cast<int8_t>(word);
        break;
      case TYPE_ID_CHAR:
        v->c = static_cast<uint16_t>(word);
        break;
      case TYPE_ID_SHORT:
        v->s = static_cast<int16_t>(word);
        break;
      case TYPE_ID_LONG:
      case TYPE_ID_DOUBLE:
        v->j = static_cast<int64_t>(tarvosaMisc_load64(ct->stackBase + slot));
        break;
      default:
        v->bits = word;
        break;
    }
    slot += typeIdSlots(call->typeIds[i]);
  }
  for (int32_t i = 0; i < call->argumentCount; i++) pointers[i] = &values[i];
}

// Pushes the native's result by its type id; answers the slots it took.
static int32_t pushResult(TarvosaThreadContext* ct, int32_t typeId, const NativeValue* result) {
  switch (typeId) {
    case TYPE_ID_VOID:
      return 0;
    case TYPE_ID_REFERENCE:
      tarvosaInterpreter_pushRef(
          ct, tarvosaJNI_resolveIfWeak(ct, static_cast<jobject>(result->pointer)));
      return 1;
    case TYPE_ID_BOOLEAN:
      tarvosaInterpreter_pushInt(ct, result->z);
      return 1;
    case TYPE_ID_BYTE:
      tarvosaInterpreter_pushInt(ct, result->b);
      return 1;
    case TYPE_ID_CHAR:
      tarvosaInterpreter_pushInt(ct, result->c);
      return 1;
    case TYPE_ID_SHORT:
      tarvosaInterpreter_pushInt(ct, result->s);
      return 1;
    case TYPE_ID_LONG:
    case TYPE_ID_DOUBLE:
      tarvosaInterpreter_pushLong(ct, result->j);
      return 2;
    default:
      tarvosaInterpreter_pushInt(ct, result->i);
      return 1;
  }
}

// Moves the top count slots down to base and drops everything above them.
static void moveResultDown(TarvosaThreadContext* ct, int32_t base, int32_t count) {
  int32_t from = ct->stackTop - count;
  for (int32_t i = 0; i < count; i++) {
    ct->stackBase[base + i] = ct->stackBase[from + i];
    TarvosaObject ref = tarvosaGC_toBlock(ct->refMap[from + i]);
    if (ref != NULL) tarvosaInterpreter_setRefSlot(ct, base + i, ref);
    else ct->refMap[base + i] = 0;
  }
  tarvosaInterpreter_truncateStack(ct, base + count);
}

// The call of a bound native: arguments, a native frame, the call in native state, the result
// in place of the arguments. An exception the native left pending stays pending.
static int32_t genericCall(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaGenericCall* call = genericCallOf(method);
  int32_t n = call->argumentCount;
  int32_t javaSlots = isStatic(method) ? 0 : 1;
  for (int32_t i = TARVOSA_NATIVE_LEADING_ARGUMENTS; i < n; i++)
    javaSlots += typeIdSlots(call->typeIds[i]);
  // Room for a local reference per argument and the native frame.
  int32_t needed = n + TARVOSA_NATIVE_FRAME_SLOTS;
  if (!tarvosaInterpreter_hasStackRoom(ct, needed)) {
    tarvosaError_setString(ct, TARVOSA_ERROR_JAVA_STACK_OVERFLOW,
                           tarvosaInterpreter_stackUsageMessage(ct, needed, 0));
    return TARVOSA_ERROR_JAVA_STACK_OVERFLOW;
  }
  int32_t base = ct->stackTop - javaSlots;
  NativeValue values[TARVOSA_MAX_NATIVE_ARGUMENTS];
  void* pointers[TARVOSA_MAX_NATIVE_ARGUMENTS];
  TarvosaObject cls = isStatic(method) ? tarvosaClass_memberClass(method) : NULL;
  marshalArguments(ct, call, cls, base, values, pointers);
  int32_t savedFrame = ct->frameIndex;
  tarvosaInterpreter_pushNativeFrame(ct, TARVOSA_NATIVE_FRAME_NO_CATCH, method);
  NativeValue result;
  result.j = 0;
  void* function = call->function;
  tarvosaThread_enterNative(ct);
  // libffi widens small integer results to a full register.
  ffi_arg raw[2] = {0, 0};
  ffi_call(&call->cif, FFI_FN(function), raw, pointers);
  tarvosaThread_leaveNative(ct);
  memcpy(&result, raw, sizeof result);
  ct->frameIndex = savedFrame;
  moveResultDown(ct, base, pushResult(ct, call->resultTypeId, &result));
  return 0;
}

void tarvosaJNI_genericCallAdapter(TarvosaThreadContext* ct, TarvosaObject method) {
  int32_t code = genericCall(ct, method);
  if (code != 0) tarvosaNative_raiseCallError(ct, method, code);
}

// ---- Names and the search -------------------------------------------------------------------

int32_t tarvosaJNI_buildJNIName(TarvosaThreadContext* ct, TarvosaObject method, int32_t longForm,
                                char* buffer, int32_t size) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  TarvosaUTF8 className = tarvosaClass_name(tarvosaClass_memberClass(method));
  int32_t argumentsEnd = tarvosaUTF8_indexOf(ct, signature, ')', 0);
  // Every part is mangled in full or the name is refused: a cut name could match another.
  struct Part {
    TarvosaUTF8 text;
    int32_t from, to;
    const char* before;
  } parts[] = {{className, 0, -1, "Java_"}, {name, 0, -1, "_"}, {signature, 1, argumentsEnd, "__"}};
  int32_t used = 0;
  for (int32_t p = 0; p < (longForm ? 3 : 2); p++) {
    int32_t prefix = static_cast<int32_t>(strlen(parts[p].before));
    int32_t to = parts[p].to < 0 ? tarvosaUTF8_length(ct, parts[p].text) : parts[p].to;
    int32_t worst = TARVOSA_JNI_MANGLE_FACTOR * (to - parts[p].from);
    if (used + prefix + worst >= size) return -1;
    memcpy(buffer + used, parts[p].before, prefix + 1);
    used += prefix;
    used += tarvosaUTF8_toJNIMangledName(ct, parts[p].text, parts[p].from, to, buffer + used,
                                         size - used);
  }
  return used;
}

// Bytes that any JNI name of method fits in.
static int32_t jniNameBound(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaUTF8 name, signature;
  tarvosaClass_getMemberNameAndSignature(ct, method, &name, &signature);
  int32_t chars = tarvosaUTF8_length(ct, tarvosaClass_name(tarvosaClass_memberClass(method))) +
                  tarvosaUTF8_length(ct, name) + tarvosaUTF8_length(ct, signature);
  return TARVOSA_JNI_MANGLE_FACTOR * chars + TARVOSA_JNI_NAME_EXTRA_BYTES;
}

// The symbol in one library, looked up in native state.
static void* findSymbol(TarvosaThreadContext* ct, void* library, const char* name, int32_t bytes) {
  tarvosaThread_enterNative(ct);
  void* address = tarvosaOS_findLibrarySymbol(library, name, bytes);
  tarvosaThread_leaveNative(ct);
  return address;
}

int32_t tarvosaJNI_findInLibraries(TarvosaThreadContext* ct, TarvosaObject method, const char* name,
                                   int32_t stdcallBytes, void** address) {
  TarvosaObject loader = tarvosaClass_loader(tarvosaClass_memberClass(method));
  *address = NULL;
  // Records of a live loader stay while it binds; next is read back in VM state.
  for (TarvosaNativeLibrary* lib = ct->vm->nativeLibraries; lib != NULL && *address == NULL;
       lib = lib->next) {
    if (lib->loader == loader) *address = findSymbol(ct, lib->handle, name, stdcallBytes);
  }
  if (*address == NULL && ct->vm->jvmtiEnabled) {
    int32_t agents = tarvosaHooks_tools.agentCount();
    for (int32_t i = 0; i < agents && *address == NULL; i++)
      *address = findSymbol(ct, tarvosaHooks_tools.agentLibrary(i), name, stdcallBytes);
  }
  if (*address != NULL) return 0;
  return tarvosaClass_setError(ct, UNSATISFIED_LINK, "for %Q: %s", method,
                               "library symbol not found");
}

// Looks method up under its short or long JNI name; 0 with the address, else the VM error.
static int32_t findByName(TarvosaThreadContext* ct, TarvosaObject method, int32_t longForm,
                          char* buffer, int32_t size, void** address) {
  if (tarvosaJNI_buildJNIName(ct, method, longForm, buffer, size) < 0)
    return tarvosaClass_setError(ct, UNSATISFIED_LINK, "for %Q: %s", method, "JNI name too long");
  return tarvosaJNI_findInLibraries(ct, method, buffer, stdcallArgumentBytes(ct, method), address);
}

int32_t tarvosaJNI_bindFromLibraries(TarvosaThreadContext* ct, TarvosaObject method) {
  char local[TARVOSA_JNI_NAME_BYTES];
  int32_t size = jniNameBound(ct, method);
  char* buffer = local;
  if (size > TARVOSA_JNI_NAME_BYTES) {
    buffer = static_cast<char*>(
        tarvosaResources_mallocInVM(ct, size, TARVOSA_NATIVE_CALL_TAG, __LINE__));
    if (buffer == NULL)
      return tarvosaClass_setError(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "allocating a JNI name");
  } else {
    size = TARVOSA_JNI_NAME_BYTES;
  }
  int32_t longForm = tarvosaClass_isOverloadedNative(ct, method);
  void* address = NULL;
  int32_t code = findByName(ct, method, longForm, buffer, size, &address);
  if (code != 0 && !longForm) {
    tarvosaError_clear(ct);
    code = findByName(ct, method, 1, buffer, size, &address);
  }
  if (buffer != local) tarvosaResources_freeInVM(ct, buffer);
  if (code != 0) return code;
  return tarvosaJNI_prepareGenericCall(ct, method, address, 0);
}

// ---- Loading --------------------------------------------------------------------------------

// Throws the exception of the VM error just recorded.
[[noreturn]] static void throwRecordedError(TarvosaThreadContext* ct) {
  tarvosaException_throw(ct, tarvosaError_toException(ct));
}

// Runs JNI_OnLoad inside a local frame with loader as the loading context and answers its
// version; its exception, if any, is pending. Without room for the frame it is not called.
static jint runOnLoad(TarvosaThreadContext* ct, void* onLoad, TarvosaObject loader) {
  int32_t height = ct->stackTop;
  if (!tarvosaInterpreter_hasStackRoom(ct, 1)) return JNI_VERSION_1_1;
  tarvosaInterpreter_pushInt(ct, 0);  // the local frame's marker
  TarvosaObject savedLoader = ct->libraryLoader;
  ct->libraryLoader = loader;
  JavaVM* vm = reinterpret_cast<JavaVM*>(ct->vm);
  tarvosaThread_enterNative(ct);
  jint version = reinterpret_cast<jint(JNICALL*)(JavaVM*, void*)>(onLoad)(vm, NULL);
  tarvosaThread_leaveNative(ct);
  ct->libraryLoader = savedLoader;
  tarvosaInterpreter_truncateStack(ct, height);
  return version;
}

static void addLibrary(TarvosaThreadContext* ct, void* handle, TarvosaObject loader) {
  TarvosaNativeLibrary* lib = static_cast<TarvosaNativeLibrary*>(tarvosaResources_mallocInVM(
      ct, sizeof(TarvosaNativeLibrary), TARVOSA_NATIVE_LIBRARY_TAG, __LINE__));
  if (lib == NULL) {
    dlclose(handle);
    tarvosaException_throwOutOfMemoryError(ct);
  }
  *lib = TarvosaNativeLibrary{NULL, handle, loader};
  TarvosaNativeLibrary** end = &ct->vm->nativeLibraries;
  while (*end != NULL) end = &(*end)->next;
  *end = lib;
}

// A library whose JNI_OnLoad threw or asked for an unknown version is closed again.
static void checkOnLoad(TarvosaThreadContext* ct, void* handle, jint version, TarvosaObject name) {
  TarvosaObject pending = tarvosaException_getPending(ct);
  if (pending == NULL && tarvosaJNI_isSupportedVersion(version)) return;
  tarvosaThread_enterNative(ct);
  dlclose(handle);
  tarvosaThread_leaveNative(ct);
  if (pending != NULL) {
    tarvosaException_setPending(ct, NULL);
    tarvosaException_throw(ct, pending);
  }
  tarvosaClass_setError(ct, UNSATISFIED_LINK, "unsupported JNI version 0x%X required by %J",
                        version, name);
  throwRecordedError(ct);
}

int64_t tarvosaJNI_loadLibrary(TarvosaThreadContext* ct, TarvosaObject name, TarvosaObject loader) {
  tarvosaGC_pushRoot(ct, name);
  tarvosaGC_pushRoot(ct, loader);
  char path[TARVOSA_LIBRARY_NAME_BYTES];
  if (tarvosaString_toUTF8(name, path, sizeof path) < 0) {
    tarvosaClass_setError(ct, UNSATISFIED_LINK, "Library name (%J) is too long.", name);
    throwRecordedError(ct);
  }
  tarvosaThread_enterNative(ct);
  void* handle = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
  if (handle == NULL) tarvosaOS_setNativeLastError(UNSATISFIED_LINK, dlerror());
  void* onLoad = handle == NULL ? NULL
                                : tarvosaOS_findLibrarySymbol(handle, "JNI_OnLoad",
                                                              TARVOSA_ONLOAD_ARGUMENT_BYTES);
  tarvosaThread_leaveNative(ct);
  if (handle == NULL) {
    tarvosaClass_setError(ct, UNSATISFIED_LINK, "%s", tarvosaOS_getLastErrorString());
    throwRecordedError(ct);
  }
  if (onLoad != NULL) checkOnLoad(ct, handle, runOnLoad(ct, onLoad, loader), name);
  addLibrary(ct, handle, loader);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(handle));
}

TarvosaNativeLibrary* tarvosaJNI_findLibrary(TarvosaThreadContext* ct, int64_t handle) {
  void* library = reinterpret_cast<void*>(static_cast<intptr_t>(handle));
  TarvosaNativeLibrary* lib = ct->vm->nativeLibraries;
  while (lib != NULL && lib->handle != library) lib = lib->next;
  return lib;
}

int32_t tarvosaJNI_unloadLibrary(TarvosaThreadContext* ct, int64_t handle) {
  void* library = reinterpret_cast<void*>(static_cast<intptr_t>(handle));
  TarvosaNativeLibrary** at = &ct->vm->nativeLibraries;
  while (*at != NULL && (*at)->handle != library) at = &(*at)->next;
  TarvosaNativeLibrary* lib = *at;
  if (lib != NULL) {
    *at = lib->next;
    tarvosaResources_freeInVM(ct, lib);
  }
  tarvosaThread_enterNative(ct);
  dlclose(library);
  tarvosaThread_leaveNative(ct);
  return lib != NULL;
}

// ---- Rebinding and release ------------------------------------------------------------------

void* tarvosaJNI_libraryFunction(TarvosaObject method) {
  TarvosaGenericCall* call = genericCallOf(method);
  if (call == NULL || adapterOf(method) != tarvosaJNI_genericCallAdapter) return NULL;
  return call->function;
}

int32_t tarvosaJNI_bindLibraryFunction(TarvosaThreadContext* ct, TarvosaObject method,
                                       void* function) {
  if (function != NULL) return tarvosaJNI_prepareGenericCall(ct, method, function, 1);
  tarvosaClass_enterClassLock(ct);
  setAdapter(method, NULL);
  tarvosaClass_exitClassLock(ct);
  return 0;
}

void tarvosaJNI_unbindClassNatives(TarvosaThreadContext* ct, TarvosaObject cls, void* function) {
  for (TarvosaObject m = tarvosaClass_firstMethod(cls); m != NULL; m = tarvosaClass_nextMember(m)) {
    if (!(tarvosaClass_memberFlags(m) & ACC_NATIVE)) continue;
    tarvosaScheduler_disablePreemption(ct);
    setAdapter(m, NULL);
    TarvosaGenericCall* call = genericCallOf(m);
    if (call != NULL) call->function = function;
    tarvosaScheduler_enablePreemption(ct);
    tarvosaScheduler_poll(ct);
  }
}

void tarvosaJNI_releaseLibraryCalls(TarvosaThreadContext* ct, TarvosaObject loader) {
  TarvosaWord* head = callListField(ct, loader);
  if (head != NULL) {
    TarvosaGenericCall* call = tarvosaWord_toPointer<TarvosaGenericCall>(head[0]);
    tarvosaMisc_store64(head, 0, 0);
    while (call != NULL) {
      TarvosaGenericCall* next = call->next;
      tarvosaResources_freeInVM(ct, call);
      tarvosaScheduler_poll(ct);
      call = next;
    }
  }
  // The loader's libraries can no longer be searched; ClassLoader.unload closes each one.
  for (TarvosaNativeLibrary** at = &ct->vm->nativeLibraries; *at != NULL;) {
    TarvosaNativeLibrary* lib = *at;
    if (lib->loader != loader) {
      at = &lib->next;
      continue;
    }
    *at = lib->next;
    tarvosaResources_freeInVM(ct, lib);
  }
}

void tarvosaJNI_fillHooks(TarvosaJniHooks* hooks) {
  hooks->bindFromLibraries = tarvosaJNI_bindFromLibraries;
}
