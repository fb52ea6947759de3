// The hook records, one per layer that fills one; all start empty and tarvosaVM_fillHooks fills
// them at start-up.
#include "tarvosa/hooks.h"

TarvosaCpuHooks tarvosaHooks_cpu;
TarvosaHeapHooks tarvosaHooks_heap;
TarvosaClassHooks tarvosaHooks_classes;
TarvosaEngineHooks tarvosaHooks_engine;
TarvosaJniHooks tarvosaHooks_jni;
TarvosaToolHooks tarvosaHooks_tools;
TarvosaLauncherHooks tarvosaHooks_launcher;
