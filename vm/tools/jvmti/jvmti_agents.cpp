// Agents: the table recorded from the builder's agent option and the command line, the switch
// that turns the tool interface on, loading each agent's library and calling Agent_OnLoad on the
// main thread before the first class is loaded, and Agent_OnUnload at the VM's exit.
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "jvmti_internal.h"
#include "tarvosa/error.h"
#include "tarvosa/hash_table.h"
#include "tarvosa/platform.h"
#include "tarvosa/print.h"
#include "tarvosa/resources.h"

// Names that select the linked-in debug agent, by prefix.
static const char* const BUILT_IN_NAMES[] = {"BuiltInAgent", "jdwp"};
// What -Xrunjdwp: stands for.
static const char XRUN_JDWP[] = "-Xrunjdwp:";
static const char XRUN_NAME[] = "jdwp=";
static const char AGENT_PATH[] = "-agentpath:";
static const char AGENT_LIB[] = "-agentlib:";
// The argument bytes of Agent_OnLoad's decorated name, on platforms that decorate.
constexpr int32_t ON_LOAD_ARGUMENT_BYTES = 12;
constexpr int32_t ON_UNLOAD_ARGUMENT_BYTES = 4;
// Room for the VM's library path on the stack; a longer one is allocated.
constexpr size_t LIBRARY_PATH_BYTES = 4096;

// The linked-in debug agent's entries; NULL in a program linked without it.
extern "C" jint JNICALL tarvosaJDWP_agentOnLoad(JavaVM* vm, char* options, void* reserved)
    __attribute__((weak));
extern "C" void JNICALL tarvosaJDWP_agentOnUnload(JavaVM* vm) __attribute__((weak));

// ---- Recording -------------------------------------------------------------------------------

static bool isBuiltInName(const char* name) {
  for (const char* prefix : BUILT_IN_NAMES) {
    if (strncmp(name, prefix, strlen(prefix)) == 0) return true;
  }
  return false;
}

int32_t tarvosaJVMTI_addAgentOption(const char* argument, const char* prefix) {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  if (s->agentCount == TARVOSA_JVMTI_MAX_AGENTS) {
    tarvosaPrint_stderr(NULL, "not more than 10 agentlibs supported\n");
    return 0;
  }
  const char* lead = strcmp(prefix, XRUN_JDWP) == 0 ? XRUN_NAME : "";
  // The builder's option may come with its prefix or without.
  size_t prefixBytes = strlen(prefix);
  const char* text =
      strncmp(argument, prefix, prefixBytes) == 0 ? argument + prefixBytes : argument;
  size_t leadBytes = strlen(lead), textBytes = strlen(text);
  char* buffer = static_cast<char*>(
      tarvosaResources_malloc(leadBytes + textBytes + 1, TARVOSA_JVMTI_TAG, __LINE__));
  if (buffer == NULL) {
    tarvosaPrint_stderr(NULL, "insufficient memory for initialize agentlibs\n");
    return 0;
  }
  memcpy(buffer, lead, leadBytes);
  memcpy(buffer + leadBytes, text, textBytes + 1);
  TarvosaJvmtiAgent* agent = &s->agents[s->agentCount++];
  char* equals = strchr(buffer, '=');
  if (equals != NULL) *equals = '\0';
  agent->name = buffer;
  agent->options = equals != NULL ? equals + 1 : NULL;
  agent->library = NULL;
  if (strcmp(prefix, AGENT_PATH) == 0) agent->kind = TARVOSA_JVMTI_AGENT_PATH;
  else if (isBuiltInName(buffer)) agent->kind = TARVOSA_JVMTI_AGENT_BUILT_IN;
  else agent->kind = TARVOSA_JVMTI_AGENT_LIBRARY;
  return 1;
}

int32_t tarvosaJVMTI_initAgentTable(TarvosaVMData* vm) {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  s->builtInLoaded = 0;
  s->agentCount = 0;
  s->environmentCount = 0;
  s->builtInOnLoad = tarvosaJDWP_agentOnLoad;
  s->builtInOnUnload = tarvosaJDWP_agentOnUnload;
  const char* option = vm->config.agentOptions;
  if (option == NULL) return TARVOSA_ERROR_NONE;
  return tarvosaJVMTI_addAgentOption(option, AGENT_LIB) ? TARVOSA_ERROR_NONE
                                                        : TARVOSA_ERROR_ARGS_INIT;
}

void tarvosaJVMTI_activateIfAgents(TarvosaVMData* vm) {
  if (tarvosaJVMTI_state.agentCount == 0) return;
  vm->jvmtiEnabled = 1;
  tarvosaJVMTI_state.phase = TARVOSA_JVMTI_NO_PHASE;
}

int32_t tarvosaJVMTI_getAgentCount() { return tarvosaJVMTI_state.agentCount; }

void* tarvosaJVMTI_getAgentLibrary(int32_t index) {
  const TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  return index >= 0 && index < s->agentCount ? s->agents[index].library : NULL;
}

// ---- Loading (native state) ------------------------------------------------------------------

// libNAME.so in each directory of the VM's library path, first found first; NULL with the
// loader's last message in *failure.
static void* openFromLibraryPath(const char* name, const char** failure) {
  char stackPath[LIBRARY_PATH_BYTES];
  size_t required = 0;
  char* path = stackPath;
  if (!tarvosaOS_getDefaultLibraryPath(stackPath, sizeof stackPath, &required)) {
    path = static_cast<char*>(tarvosaResources_malloc(required, TARVOSA_JVMTI_TAG, __LINE__));
    if (path == NULL || !tarvosaOS_getDefaultLibraryPath(path, required, &required)) {
      tarvosaJVMTI_free(path == stackPath ? NULL : path);
      *failure = "out of memory";
      return NULL;
    }
  }
  void* library = NULL;
  *failure = "no such file";
  for (char* dir = path; library == NULL && dir != NULL;) {
    char* colon = strchr(dir, ':');
    if (colon != NULL) *colon = '\0';
    char file[LIBRARY_PATH_BYTES];
    int length = snprintf(file, sizeof file, "%s/lib%s.so", dir[0] != '\0' ? dir : ".", name);
    if (length > 0 && static_cast<size_t>(length) < sizeof file) {
      library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
      if (library == NULL) *failure = dlerror();
    }
    dir = colon != NULL ? colon + 1 : NULL;
  }
  if (path != stackPath) tarvosaJVMTI_free(path);
  return library;
}

// The library of a library or path agent, its handle kept in the agent; false after the
// message.
static bool openAgent(TarvosaJvmtiAgent* agent) {
  const char* failure = NULL;
  if (agent->kind == TARVOSA_JVMTI_AGENT_PATH) {
    agent->library = dlopen(agent->name, RTLD_NOW | RTLD_LOCAL);
    if (agent->library == NULL) failure = dlerror();
  } else {
    agent->library = openFromLibraryPath(agent->name, &failure);
  }
  if (agent->library != NULL) return true;
  tarvosaPrint_stderr(NULL, "Could not find agent library %s on the library path, with error: %s\n",
                      agent->name, failure != NULL ? failure : "unknown");
  return false;
}

static JavaVM* javaVM(JNIEnv* jni) {
  JavaVM* jvm = NULL;
  return jni->GetJavaVM(&jvm) == JNI_OK ? jvm : NULL;
}

// One agent: its library, its Agent_OnLoad, and the answer 0.
static bool loadAgent(JNIEnv* jni, TarvosaJvmtiAgent* agent) {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  char* options = const_cast<char*>(agent->options);
  JavaVM* jvm = javaVM(jni);
  if (agent->kind == TARVOSA_JVMTI_AGENT_BUILT_IN) {
    if (s->builtInOnLoad == NULL) {
      tarvosaPrint_stderr(NULL, "** ERROR tarvosavm: the debug agent '%s' is not part of this VM\n",
                          agent->name);
      return false;
    }
    if (jvm == NULL || s->builtInOnLoad(jvm, options, NULL) != JNI_OK) {
      tarvosaPrint_stderr(NULL, "error calling agent on load\n");
      return false;
    }
    s->builtInLoaded = 1;
    return true;
  }
  if (!openAgent(agent)) return false;
  TarvosaAgentOnLoad onLoad = reinterpret_cast<TarvosaAgentOnLoad>(
      tarvosaOS_findLibrarySymbol(agent->library, "Agent_OnLoad", ON_LOAD_ARGUMENT_BYTES));
  if (onLoad == NULL) {
    tarvosaPrint_stderr(NULL, "** ERROR tarvosavm: agent library %s has no Agent_OnLoad\n",
                        agent->name);
    return false;
  }
  jint answer = jvm == NULL ? JNI_ERR : onLoad(jvm, options, NULL);
  if (answer == JNI_OK) return true;
  tarvosaPrint_stderr(NULL, "** ERROR tarvosavm: Agent_OnLoad of %s answered %d\n", agent->name,
                      static_cast<int>(answer));
  return false;
}

int32_t tarvosaJVMTI_loadAgents(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  if (!vm->jvmtiEnabled) return TARVOSA_ERROR_NONE;
  // Agents see every class load: none may have happened before them.
  if (vm->bootLoadedClasses != NULL && tarvosaHashTable_size(vm->bootLoadedClasses) > 0)
    return tarvosaError_set(ct, TARVOSA_ERROR_JVMTI,
                            "already found loaded classes before jvmti onload phase");
  __atomic_store_n(&s->phase, JVMTI_PHASE_ONLOAD, __ATOMIC_RELEASE);
  tarvosaThread_enterNative(ct);
  bool loaded = true;
  for (int32_t i = 0; loaded && i < s->agentCount; i++)
    loaded = loadAgent(reinterpret_cast<JNIEnv*>(ct), &s->agents[i]);
  tarvosaThread_leaveNative(ct);
  if (loaded) {
    __atomic_store_n(&s->phase, JVMTI_PHASE_PRIMORDIAL, __ATOMIC_RELEASE);
    return TARVOSA_ERROR_NONE;
  }
  vm->jvmtiEnabled = 0;
  __atomic_store_n(&s->phase, JVMTI_PHASE_DEAD, __ATOMIC_RELEASE);
  return tarvosaError_set(ct, TARVOSA_ERROR_JVMTI, "unable to load agent library");
}

// Agent_OnUnload of every agent that was loaded, in native state; the libraries stay loaded,
// since agent threads may still run their code.
void tarvosaJVMTI_unloadAgents(TarvosaThreadContext* ct) {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  tarvosaThread_enterNative(ct);
  JavaVM* jvm = javaVM(reinterpret_cast<JNIEnv*>(ct));
  if (s->builtInLoaded && s->builtInOnUnload != NULL && jvm != NULL) s->builtInOnUnload(jvm);
  s->builtInLoaded = 0;
  for (int32_t i = 0; jvm != NULL && i < s->agentCount; i++) {
    TarvosaJvmtiAgent* agent = &s->agents[i];
    if (agent->library == NULL) continue;
    TarvosaAgentOnUnload onUnload = reinterpret_cast<TarvosaAgentOnUnload>(
        tarvosaOS_findLibrarySymbol(agent->library, "Agent_OnUnload", ON_UNLOAD_ARGUMENT_BYTES));
    if (onUnload != NULL) onUnload(jvm);
  }
  tarvosaThread_leaveNative(ct);
}
