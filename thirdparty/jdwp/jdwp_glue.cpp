// What the debug agent, compiled from the fetched sources, needs of this VM: its library loader
// hands out the built-in socket transport for "dt_socket" whatever lies on a library path, and
// its exit and abort paths end the VM through the VM's own exit.
#include <dlfcn.h>
#include <jni.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "tarvosa/jdwp_transport.h"
#include "tarvosa/launch.h"
#include "tarvosa/object.h"
#include "tarvosa/startup.h"
#include "tarvosa/vm.h"

// The agent's own loader functions, renamed where they are compiled.
extern "C" void* tarvosaJDWP_systemLoadLibrary(const char* name, char* error, int errorBytes);
extern "C" void tarvosaJDWP_systemUnloadLibrary(void* handle);
extern "C" void* tarvosaJDWP_systemFindLibraryEntry(void* handle, const char* name);

static const char TRANSPORT_ENTRY[] = "jdwpTransport_OnLoad";

static bool isBuiltIn(void* handle) {
  return tarvosaJDWP_builtInTransportEntry(reinterpret_cast<intptr_t>(handle)) != NULL;
}

extern "C" void* dbgsysLoadLibrary(const char* name, char* error, int errorBytes) {
  intptr_t builtIn = tarvosaJDWP_builtInTransport(name);
  if (builtIn != 0) return reinterpret_cast<void*>(builtIn);
  return tarvosaJDWP_systemLoadLibrary(name, error, errorBytes);
}

extern "C" void dbgsysUnloadLibrary(void* handle) {
  if (!isBuiltIn(handle)) tarvosaJDWP_systemUnloadLibrary(handle);
}

// The transport entry, by its plain or decorated name.
extern "C" void* dbgsysFindLibraryEntry(void* handle, const char* name) {
  if (!isBuiltIn(handle)) return tarvosaJDWP_systemFindLibraryEntry(handle, name);
  const char* plain = name[0] == '_' ? name + 1 : name;
  if (strncmp(plain, TRANSPORT_ENTRY, sizeof TRANSPORT_ENTRY - 1) != 0) return NULL;
  return reinterpret_cast<void*>(
      tarvosaJDWP_builtInTransportEntry(reinterpret_cast<intptr_t>(handle)));
}

// The agent's exit(): the VM ends with status as Runtime.halt would end it. A thread that is not
// the VM's (none calls this today) ends the process; a thread that comes second to an exit
// already under way waits for it to end the process.
extern "C" [[noreturn]] void tarvosaJDWP_exit(int status) {
  JavaVM* jvm = NULL;
  jsize count = 0;
  JNIEnv* env = NULL;
  if (JNI_GetCreatedJavaVMs(&jvm, 1, &count) == JNI_OK && count == 1)
    jvm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2);
  fflush(NULL);
  if (env == NULL) _exit(status);
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  tarvosaThread_leaveNative(ct);
  TarvosaVMData* vm = ct->vm;
  vm->exitCode = tarvosaJavaThread_exitCodeAfterHalt(vm->exitCode, status);
  tarvosaJavaThread_exitVM(ct, vm->exitCode);
  tarvosaThread_enterNative(ct);
  for (;;) pause();
}

// The agent aborts only when asked to dump core on an error; here the VM ends with status 1.
extern "C" [[noreturn]] void tarvosaJDWP_abort() {
  fprintf(stderr, "JDWP: abort requested\n");
  tarvosaJDWP_exit(1);
}
