// Main Java thread start-up: the VM's initialisation on the first Java thread, the class library's
// initialisation, the main class and its main method, and the static Java calls they make.
#pragma once

#include "tarvosa/vm.h"

// Static calls with their arguments already on the Java stack; the method's class is initialised
// first. Raw answers 1 when an exception is pending afterwards (the arguments then gone), else 0.
int32_t tarvosaInvoke_callStaticMethodRaw(TarvosaThreadContext* ct, TarvosaObject method);
// 0, or VM error 18 with the exception pending.
int32_t tarvosaInvoke_callStaticMethod(TarvosaThreadContext* ct, TarvosaObject method);
// The same for the method of cls by name and descriptor; the lookup's error when it is missing.
int32_t tarvosaInvoke_callStaticMethodByName(TarvosaThreadContext* ct, TarvosaObject cls,
                                             const char* name, const char* signature);
// 18 recorded when an exception is pending, else 0.
int32_t tarvosaError_fromPendingException(TarvosaThreadContext* ct);

// A java.lang.Thread bound to record and constructed with Thread(boolean main); 0 or an error.
int32_t tarvosaThread_newThreadObject(TarvosaThreadContext* ct, TarvosaThreadContext* record,
                                      int32_t isMain);
// Pushes the main method's String[] made of the VM record's javaArgs; 0 or error 2.
int32_t tarvosaThread_makeArgsArray(TarvosaThreadContext* ct);
// With strictRTSJ the thread allocates in immortal memory.
void tarvosaThread_useImmortalArea(TarvosaThreadContext* ct);
// The pooled records' allocation state and reference maps, the loader tables and the global
// references' monitor; 0 or error 2.
int32_t tarvosaThread_initThreadHeaps(TarvosaThreadContext* ct);
// Thread's go, exitVM and dispatchUncaughtException, the argument array, the image's natives of
// the boot loader and the main Thread object.
int32_t tarvosaThread_initThreadMethods(TarvosaThreadContext* ct);

// The first phase: collector, thread heaps, well-known classes, Thread methods; 0 or an error.
int32_t tarvosaThread_initVMOnMainThread(TarvosaThreadContext* ct);
// The second phase: the class library, the system class loader, the agents, then the main
// method into *method; 0 or an error (65 after an information option, 19 without a main class).
int32_t tarvosaThread_initClassLibraryAndMain(TarvosaThreadContext* ct, TarvosaObject* method);
// Pushes every -javaagent pair and calls System.startJavaAgent for each; 0 or an error.
int32_t tarvosaThread_startJavaAgents(TarvosaThreadContext* ct);
// The end of the second phase once the class library runs: the information option, the main
// class through LauncherHelper.checkAndLoadMain and its main method.
int32_t tarvosaThread_loadMainMethod(TarvosaThreadContext* ct, TarvosaObject* method);
// The first static main([Ljava/lang/String;)V of cls and its superclasses; 0 or error 39.
int32_t tarvosaThread_findMainMethod(TarvosaThreadContext* ct, TarvosaObject cls,
                                     TarvosaObject* method);
