// Class loading and linking: the boot loader over the image, the loaded-class set of every loader,
// loading locks, array and primitive classes, definition from a rider, class states and linking.
#pragma once

#include "tarvosa/class.h"

struct TarvosaVMData;

// Longest class name handed to the builder's boot class source.
constexpr int32_t TARVOSA_MAX_CLASS_NAME_BYTES = 1024;

// Creates the VM's monitors, bootstrap records, the intern sets and the boot loader's set.
int32_t tarvosaLoader_init(TarvosaThreadContext* ct);
// The class lookup table by image index (a permanent root); 0 or VM error 2.
int32_t tarvosaLoader_initClassLookupTable(TarvosaThreadContext* ct);

// Finds or loads a class of loader by name (or, with imageIndex >= 0, by image index).
int32_t tarvosaLoader_loadClass(TarvosaThreadContext* ct, TarvosaObject loader, TarvosaUTF8 name,
                                int32_t imageIndex, TarvosaObject* cls);
int32_t tarvosaLoader_loadClassInHeap(TarvosaThreadContext* ct, TarvosaObject loader,
                                      TarvosaUTF8 name, int32_t imageIndex, TarvosaObject* cls);
int32_t tarvosaLoader_loadAndLinkClass(TarvosaThreadContext* ct, TarvosaObject loader,
                                       TarvosaUTF8 name, int32_t imageIndex, TarvosaObject* cls);
int32_t tarvosaLoader_loadBootClass(TarvosaThreadContext* ct, const char* name, TarvosaObject* cls);
int32_t tarvosaLoader_loadBootClassByName(TarvosaThreadContext* ct, TarvosaObject loader,
                                          const char* name, TarvosaObject* cls);
int32_t tarvosaLoader_loadBootClassNoLink(TarvosaThreadContext* ct, const char* name,
                                          TarvosaObject loader, TarvosaObject* cls);

// Array classes: of an element (linked), NULL with the error cleared when it cannot be made.
TarvosaObject tarvosaLoader_getArrayClass(TarvosaThreadContext* ct, TarvosaObject element);
TarvosaObject tarvosaLoader_getArrayClassEx(TarvosaThreadContext* ct, TarvosaObject element,
                                            int32_t link);
int32_t tarvosaLoader_loadArrayClass(TarvosaThreadContext* ct, TarvosaObject loader,
                                     TarvosaUTF8 name, TarvosaObject* cls);
int32_t tarvosaLoader_initPrimitiveClasses(TarvosaThreadContext* ct);

// Definition: from a rider, with an expected name (the empty pair: any name).
int32_t tarvosaLoader_defineClassFromRider(TarvosaThreadContext* ct, TarvosaObject loader,
                                           TarvosaUTF8 expected, TarvosaObject rider,
                                           TarvosaObject* cls, TarvosaObject protectionDomain);
// A class of the image for a Java loader by its dotted name; NULL when the image has none. Any
// failure is thrown as its Java exception.
TarvosaObject tarvosaLoader_defineClassFromImage(TarvosaThreadContext* ct, TarvosaObject loader,
                                                 TarvosaObject name,
                                                 TarvosaObject protectionDomain);
// Parses a boot class into an existing record (java/lang/Class and java/lang/String).
int32_t tarvosaLoader_defineBootClass(TarvosaThreadContext* ct, const char* name,
                                      TarvosaObject* cls);

// Fixed layouts of well-known classes (tarvosaLoader_initWellKnownClasses checks them as it
// loads). The fields of className that the VM reads by word index: 0, or error 9 naming the
// field, its index and the expected one; 0 for a class without such fields.
int32_t tarvosaLoader_checkFieldIndexes(TarvosaThreadContext* ct, TarvosaObject cls,
                                        const char* className);
// java/lang/Class's instance size and javax/realtime/MemoryArea's size and reference map: a
// mismatch stops the VM with a fatal report.
void tarvosaLoader_checkClassLayout(TarvosaThreadContext* ct, TarvosaObject cls);
void tarvosaLoader_checkMemoryAreaLayout(TarvosaThreadContext* ct, TarvosaObject cls);

// Boot packages. The two lists (by tarvosaLoader_init); 0 or VM error 2.
int32_t tarvosaLoader_initBootPackages(TarvosaThreadContext* ct);
// Records the package of a class the boot loader defined, once per package; 0 or a VM error.
int32_t tarvosaLoader_addBootPackage(TarvosaThreadContext* ct, TarvosaObject cls);
// The location of the boot package named by package (internal form with a trailing '/'), or
// NULL when no boot class of it was recorded.
TarvosaObject tarvosaLoader_bootPackageLocation(TarvosaThreadContext* ct, TarvosaObject package);
// A String[] of the packages recorded since the previous call, which become reported; NULL (and
// nothing reported) when the array cannot be made.
TarvosaObject tarvosaLoader_takeNewBootPackages(TarvosaThreadContext* ct);

// Loaded-class sets.
TarvosaObject tarvosaLoader_loadedClassSet(TarvosaThreadContext* ct, TarvosaObject loader);
TarvosaObject tarvosaLoader_findLoadedClass(TarvosaThreadContext* ct, TarvosaObject loader,
                                            TarvosaUTF8 name);
int32_t tarvosaLoader_addLoadedClass(TarvosaThreadContext* ct, TarvosaObject cls,
                                     TarvosaObject loader);
// Error "wrong name" unless the class is named as expected (always 0 for an empty name).
int32_t tarvosaLoader_checkName(TarvosaThreadContext* ct, TarvosaUTF8 expected, TarvosaObject cls);
int32_t tarvosaLoader_getLoadedClasses(TarvosaThreadContext* ct, TarvosaObject loader,
                                       TarvosaObject* array, int32_t withPrimitives);
// A new set of classes by name (the set of a Java loader; the getNewPSArray native).
TarvosaObject tarvosaLoader_newClassSet(TarvosaThreadContext* ct);

// Loading locks. The lock is entered only when the thread does not own it; *lock is the object
// to release, NULL when there is nothing to release.
constexpr int32_t TARVOSA_LOCK_RULE_LOADING = 0;
constexpr int32_t TARVOSA_LOCK_RULE_LINKING = 1;
int32_t tarvosaLoader_lockForLoading(TarvosaThreadContext* ct, TarvosaObject loader,
                                     TarvosaUTF8 name, int32_t rule, TarvosaObject* lock);
int32_t tarvosaLoader_unlock(TarvosaThreadContext* ct, TarvosaObject lock);
void tarvosaClass_enterClassLock(TarvosaThreadContext* ct);
void tarvosaClass_exitClassLock(TarvosaThreadContext* ct);

// Linking.
int32_t tarvosaLoader_linkClass(TarvosaThreadContext* ct, TarvosaObject cls);
int32_t tarvosaLoader_linkIfNeeded(TarvosaThreadContext* ct, TarvosaObject cls);
int32_t tarvosaLoader_setConstantValues(TarvosaThreadContext* ct, TarvosaObject cls);
int32_t tarvosaLoader_markInterruptibleMethods(TarvosaThreadContext* ct, TarvosaObject cls);
int32_t tarvosaLoader_shareImplements(TarvosaThreadContext* ct, TarvosaObject cls);

// ---- The boot class path (class_path.cpp, class_path_jar.cpp) ------------------------------

// Builds the list of entries of a ':'-separated path (NULL: none) into *list; VM error code.
int32_t tarvosaLoader_parseClassPath(TarvosaThreadContext* ct, const char* path,
                                     TarvosaObject* list);
// The boot class source: a class-file rider (*rider, a TarvosaObject*) over the first class
// file of the name (internal form) on the VM's boot class path, NULL when there is none; a VM
// error code for failures other than "not found".
int32_t tarvosaLoader_findOnClassPath(TarvosaThreadContext* ct, const char* name, void* rider);
// Closes the zip files that jar entries opened (at VM exit).
void tarvosaLoader_closeClassPathJars(TarvosaVMData* vm);

// JVM_FindLoadedClass: the class of a Java name in the loader's set, without loading.
extern "C" TarvosaObject JVM_FindLoadedClass(void* env, TarvosaObject loader, TarvosaObject name);

// ---- The builder's sorted name tables (image_names.cpp) -------------------------------------

// Binary search of a table of NUL-terminated names in ascending bytewise order for the UTF-8
// key; the entry's index or -1. Polls the yield point per step when ct is given.
int32_t tarvosaClasses_findSortedName(TarvosaThreadContext* ct, TarvosaUTF8 key,
                                      const int32_t* globalIndexes, const char* const* names,
                                      int32_t count);
// The image resource named by the UTF-8 key (rooted here): its index in the resource table, or -1.
int32_t tarvosaClasses_findResource(TarvosaThreadContext* ct, TarvosaUTF8 key);
