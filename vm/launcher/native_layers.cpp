// Native support layers: the platform services started before the VM set-up, undone in reverse
// order at the end; the graphics hooks; the check of the floating-point byte order.
#include <stdio.h>
#include <string.h>

#include "tarvosa/error.h"
#include "tarvosa/launch.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/platform.h"
#include "tarvosa/signal_thread.h"
#include "tarvosa/socket.h"

// The hooks fetched when the layers start, kept for their undo.
static TarvosaGraphicsHooks graphicsHooks;

// On Linux most layers have little to do: the string heap is a counter, the wall clock needs
// no epoch base, descriptors are binary already ("file" raises their limit), "network" only
// keeps SIGPIPE from ending the process, platform signals are eventfds made on demand, "signal"
// starts the signal thread, and the timer resolution is fine already. "affinity" pins the
// launcher thread, whose affinity the VM's threads inherit.
static int32_t layerResult(int32_t ok) { return ok ? 0 : TARVOSA_ERROR_NATIVE_INIT; }
static int32_t startGeneral(void*) { return layerResult(tarvosaOS_initGeneralSupport()); }
static void undoGeneral(void*) { tarvosaOS_destroyStringHeap(); }
static int32_t startTime(void*) { return layerResult(tarvosaTime_init()); }
static int32_t startFile(void*) { return layerResult(tarvosaOS_initFileSupport()); }
static int32_t startNetwork(void*) { return layerResult(tarvosaResourcesSocket_startup()); }
static int32_t startGraphics(void* args) {
  if (graphicsHooks.init == NULL) return 0;
  return layerResult(graphicsHooks.init(static_cast<TarvosaLauncherArgs*>(args)));
}
static void undoGraphics(void* args) {
  if (graphicsHooks.shutdown != NULL)
    graphicsHooks.shutdown(static_cast<TarvosaLauncherArgs*>(args));
}
static int32_t startSignal(void*) {
  return layerResult(TARVOSA_NATIVE_SIGNAL_INIT() && tarvosaSignal_startThread());
}
static void stopSignal(void*) { tarvosaSignal_stopThread(); }
static int32_t startThread(void* args) { return layerResult(tarvosaOS_initThreadSupport(args)); }
static int32_t startAffinity(void*) { return layerResult(tarvosaOS_initAffinitySupport()); }

static const TarvosaStep LAYERS[] = {
    {"general", startGeneral, undoGeneral},
    {"time", startTime, NULL},
    {"file", startFile, NULL},
    {"network", startNetwork, NULL},
    {"graphics", startGraphics, undoGraphics},
    {"signal", startSignal, stopSignal},
    {"thread", startThread, NULL},
    {"affinity", startAffinity, NULL},
};
constexpr int32_t LAYER_COUNT = sizeof LAYERS / sizeof LAYERS[0];

int32_t tarvosaGraphics_initHook(TarvosaLauncherArgs*) { return 1; }
void tarvosaGraphics_shutdownHook(TarvosaLauncherArgs*) {}

// No graphics layer is built on this platform: the hooks are the empty ones.
void tarvosaVM_getGraphicsHooks(TarvosaGraphicsHooks* hooks) {
  hooks->init = tarvosaGraphics_initHook;
  hooks->shutdown = tarvosaGraphics_shutdownHook;
}

int32_t tarvosaVM_startLayers(const TarvosaStep* layers, int32_t count, TarvosaLauncherArgs* args) {
  int32_t failed = 0;
  if (tarvosaVM_runSteps(layers, count, args, TARVOSA_STEPS_START, &failed) == 0) return 0;
  fprintf(stderr, "** ERROR tarvosavm: cannot initialize native %s support\n", layers[failed].name);
  return TARVOSA_ERROR_NATIVE_INIT;
}

int32_t tarvosaVM_initNativeLayers(TarvosaLauncherArgs* args) {
  tarvosaVM_getGraphicsHooks(&graphicsHooks);
  return tarvosaVM_startLayers(LAYERS, LAYER_COUNT, args);
}

void tarvosaVM_stopNativeLayers(TarvosaLauncherArgs* args) {
  tarvosaVM_runSteps(LAYERS, LAYER_COUNT, args, TARVOSA_STEPS_STOP, NULL);
}

// The values the bit patterns 0x3DA34567 and 0x3FE3456789ABCDEF stand for, exactly.
constexpr uint32_t FLOAT_PATTERN = 0x3DA34567u;
constexpr float FLOAT_VALUE = 0.079722218215465545654296875f;
constexpr uint64_t DOUBLE_PATTERN = 0x3FE3456789ABCDEFull;
constexpr double DOUBLE_VALUE = 0.60222222222222210330500047348323278129100799560546875;

// An unordered comparison (a NaN read) fails as well.
static void checkRead(bool equal, const char* type, const char* expected, double got) {
  if (!equal)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL,
                       "System check for endian type of '%s' failed (expected %s, got %lf). You "
                       "might be using a wrong Tarvosa distribution for your system.",
                       type, expected, got);
}

void tarvosaVM_checkFloatLayout() {
  float f;
  memcpy(&f, &FLOAT_PATTERN, sizeof f);
  checkRead(f == FLOAT_VALUE, "float", "0.079722218215465545654296875", static_cast<double>(f));
  double d;
  memcpy(&d, &DOUBLE_PATTERN, sizeof d);
  checkRead(d == DOUBLE_VALUE, "double", "0.60222222222222210330500047348323278129100799560546875",
            d);
}

// Steps around the layers. Step 0 would reset the built-in debug agent's globals and the class
// library's cached SecurityManager field: no agent is built, and the cache is still unset in
// the one VM of the process.
static int32_t startLayers(void* args) {
  return tarvosaVM_initNativeLayers(static_cast<TarvosaLauncherArgs*>(args));
}
static void stopLayers(void* args) {
  tarvosaVM_stopNativeLayers(static_cast<TarvosaLauncherArgs*>(args));
}
static int32_t checkFloats(void*) {
  tarvosaVM_checkFloatLayout();
  return 0;
}

static const TarvosaStep NATIVE_SUPPORT[] = {
    {"layers", startLayers, stopLayers},
    {"float check", checkFloats, NULL},
};

int32_t tarvosaVM_runNativeSupport(TarvosaLauncherArgs* args, int32_t phase) {
  int32_t steps = phase == TARVOSA_NATIVE_START ? TARVOSA_STEPS_START : TARVOSA_STEPS_STOP;
  return tarvosaVM_runSteps(NATIVE_SUPPORT, sizeof NATIVE_SUPPORT / sizeof NATIVE_SUPPORT[0], args,
                            steps, NULL);
}
