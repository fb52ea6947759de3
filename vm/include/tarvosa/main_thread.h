// Main Java thread start-up: the VM's initialisation on the first Java thread, the class library's
// initialisation, the main class and its main method.
#pragma once

#include "tarvosa/vm.h"

// Pushes the main method's String[] made of the VM record's javaArgs; 0 or error 2.
int32_t tarvosaVM_makeArgsArray(TarvosaThreadContext* ct);
// With strictRTSJ the thread allocates in immortal memory.
void tarvosaVM_useImmortalArea(TarvosaThreadContext* ct);
// The pooled records' allocation state and reference maps, the loader tables and the global
// references' monitor; 0 or error 2.
int32_t tarvosaVM_initThreadHeaps(TarvosaThreadContext* ct);
// Thread's go, exitVM and dispatchUncaughtException, the argument array, the image's natives of
// the boot loader and the main Thread object.
int32_t tarvosaVM_initThreadMethods(TarvosaThreadContext* ct);

// The first phase: collector, thread heaps, well-known classes, Thread methods; 0 or an error.
int32_t tarvosaVM_initOnMainThread(TarvosaThreadContext* ct);
// The second phase: the class library, the system class loader, the agents, then the main
// method into *method; 0 or an error (65 after an information option, 19 without a main class).
int32_t tarvosaVM_initClassLibraryAndMain(TarvosaThreadContext* ct, TarvosaObject* method);
// Pushes every -javaagent pair and calls System.startJavaAgent for each; 0 or an error.
int32_t tarvosaVM_startJavaAgents(TarvosaThreadContext* ct);
// The end of the second phase once the class library runs: the information option, the main
// class through LauncherHelper.checkAndLoadMain and its main method.
int32_t tarvosaVM_loadMainMethod(TarvosaThreadContext* ct, TarvosaObject* method);
// What tarvosaVM_checkJar finds: a jar the class library may open, a file that does not open
// for reading, and one whose zip directory lists no manifest (a directory, no zip at all).
enum { TARVOSA_JAR_USABLE, TARVOSA_JAR_UNREADABLE, TARVOSA_JAR_CORRUPT };
int32_t tarvosaVM_checkJar(const char* path);
// The first static main([Ljava/lang/String;)V of cls and its superclasses; 0 or error 39.
int32_t tarvosaVM_findMainMethod(TarvosaThreadContext* ct, TarvosaObject cls,
                                 TarvosaObject* method);
