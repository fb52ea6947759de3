// Calls of methods without bytecode to run (natives and code entries) through the invoke adapter
// that the method record holds.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// Pops the method's arguments off the Java stack, runs the native code and pushes the result;
// kept in the method record's invoke-adapter word.
typedef void (*TarvosaInvokeAdapter)(TarvosaThreadContext* ct, TarvosaObject method);

// Calls method with its arguments pushed, callMark -1 and the caller's pc in savedCallMark.
// Answers the exception it left pending (the pc register back at savedCallMark), or NULL.
TarvosaObject tarvosaNative_invoke(TarvosaThreadContext* ct, TarvosaObject method,
                                   int32_t fromInterpreter);

// Static binding: stores the adapter (when non-NULL) and then, with an implementation, the code
// entry and ACC_TARVOSA_CODE_ENTRY. Both are functions of the executable.
void tarvosaNative_setMethodEntry(TarvosaThreadContext* ct, TarvosaObject method,
                                  TarvosaInvokeAdapter adapter, void (*implementation)());

// Turns a failed binding or call (VM error code) into the pending exception: error 40 as it is,
// any other as the cause of "Can not perform a call to method %Q within a dynamic library".
TarvosaObject tarvosaNative_raiseCallError(TarvosaThreadContext* ct, TarvosaObject method,
                                           int32_t code);

// ---- Natives of dynamically loaded libraries ------------------------------------------------

// A library loaded for a class loader (NULL: the boot loader), in load order. Records of the
// tracked native heap; the handle is a dlopen handle, kept in a 64-bit field.
struct TarvosaNativeLibrary {
  TarvosaNativeLibrary* next;
  void* handle;
  TarvosaObject loader;  // not a root: the loader's release drops its records
};

// Loads the library at path name (a Java string) for loader and runs its JNI_OnLoad with loader
// as the thread's libraryLoader. Answers the handle; throws UnsatisfiedLinkError (or JNI_OnLoad's
// exception, the library unloaded again) on failure.
int64_t tarvosaJNI_loadLibrary(TarvosaThreadContext* ct, TarvosaObject name, TarvosaObject loader);
// The loaded library whose handle that is; NULL for any other value, which must not be used.
TarvosaNativeLibrary* tarvosaJNI_findLibrary(TarvosaThreadContext* ct, int64_t handle);
// Closes a library of tarvosaJNI_loadLibrary and forgets it; 0 when it was forgotten already.
int32_t tarvosaJNI_unloadLibrary(TarvosaThreadContext* ct, int64_t handle);
// Binds an unbound native by its JNI name from its loader's libraries and calls it; VM error code.
int32_t tarvosaJNI_bindFromLibraries(TarvosaThreadContext* ct, TarvosaObject method);
// The address of name in the libraries of the method's loader (then of tool agents); 0 or 40.
int32_t tarvosaJNI_findInLibraries(TarvosaThreadContext* ct, TarvosaObject method, const char* name,
                                   int32_t stdcallBytes, void** address);
// Binds the method to a generic call of function; with rebindOnly 0 also calls it. Error code.
int32_t tarvosaJNI_prepareGenericCall(TarvosaThreadContext* ct, TarvosaObject method,
                                      void* function, int32_t rebindOnly);
// The invoke adapter of natives bound to a generic call (JNI frame, libffi call, result).
void tarvosaJNI_genericCallAdapter(TarvosaThreadContext* ct, TarvosaObject method);
// Unbinds every native of cls; a generic call left behind now calls function.
void tarvosaJNI_unbindClassNatives(TarvosaThreadContext* ct, TarvosaObject cls, void* function);
// Frees the generic calls of loader's classes and forgets its libraries.
void tarvosaJNI_releaseLibraryCalls(TarvosaThreadContext* ct, TarvosaObject loader);

// ---- Natives of loadable modules (native_module.h) -------------------------------------------

struct TarvosaModuleTable;
// The table the module library exports; NULL when it has none.
const TarvosaModuleTable* tarvosaJNI_moduleTable(void* library);
// Binds the natives of cls, a class of the boot loader, that the table lists for it; throws
// UnsatisfiedLinkError when a binding names no native method of cls.
void tarvosaJNI_bindModuleClass(TarvosaThreadContext* ct, const TarvosaModuleTable* table,
                                TarvosaObject cls);
// Unbinds the natives still bound to the table's functions, before the module is closed.
void tarvosaJNI_unbindModuleClasses(TarvosaThreadContext* ct, const TarvosaModuleTable* table);

// The JNI name of method ("Java_", mangled class and method name, with longForm "__" and the
// mangled argument types) into buffer; its length, or -1 when it needs more than size bytes.
int32_t tarvosaJNI_buildJNIName(TarvosaThreadContext* ct, TarvosaObject method, int32_t longForm,
                                char* buffer, int32_t size);

// Functions of loaded libraries and of RegisterNatives live beside the method record, since their
// addresses need not fit a word: in the method's generic call. Binding installs the generic-call
// adapter (answers 0 or a VM error code); NULL unbinds. libraryFunction answers NULL when unbound.
void* tarvosaJNI_libraryFunction(TarvosaObject method);
int32_t tarvosaJNI_bindLibraryFunction(TarvosaThreadContext* ct, TarvosaObject method,
                                       void* function);
