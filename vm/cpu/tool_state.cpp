// Tool state of the thread record: the words a tool interface keeps per thread and the list of
// monitors the thread owns, which monitor code keeps.
#include "tarvosa/error.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/object.h"
#include "tarvosa/resources.h"

// Words of one owned-monitor entry: the object and the frame index.
constexpr int32_t OWNED_MONITOR_ENTRY_WORDS = 2;

// Clears the tool state of a record; the owned-monitor array is kept for the next run, the tool
// layer's per-thread record (one flat block) is freed.
void tarvosaThread_initToolState(TarvosaThreadContext* ct) {
  uint32_t record = static_cast<uint32_t>(ct->jvmtiState[TARVOSA_JVMTI_THREAD_RECORD]);
  if (record != 0) tarvosaResources_free(tarvosaWord_toPointer<void>(record));
  int32_t owned = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITORS];
  int32_t capacity = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_CAPACITY];
  for (int i = 0; i < TARVOSA_JVMTI_STATE_WORDS; i++) ct->jvmtiState[i] = 0;
  ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITORS] = owned;
  ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_CAPACITY] = capacity;
}

// Monitors of frames are listed only for an agent (agents load at start-up only, before any Java
// code runs, and may add the capabilities that ask for the list later), so without one the list
// holds no frame's monitor; those without a frame (JNI MonitorEnter, synchronized natives) always,
// since detaching a thread releases them.
void tarvosaMonitor_pushOwned(TarvosaThreadContext* ct, TarvosaObject object, bool withFrame) {
  if (object == NULL || (withFrame && ct->vm->jvmtiEnabled == 0)) return;
  int32_t count = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT];
  int32_t capacity = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_CAPACITY];
  TarvosaWord* entries = tarvosaJVMTI_ownedMonitors(ct);
  if (count == capacity) {
    size_t entryBytes = OWNED_MONITOR_ENTRY_WORDS * sizeof(TarvosaWord);
    entries = (TarvosaWord*)tarvosaResources_realloc(
        entries, (size_t)capacity * entryBytes,
        (size_t)(capacity + TARVOSA_JVMTI_OWNED_MONITOR_GROWTH) * entryBytes, "JVMTI", __LINE__);
    if (entries == NULL)
      tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "could not allocate memory for monitorInfoArray");
    ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITORS] =
        static_cast<int32_t>(tarvosaWord_fromPointer(entries));
    ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_CAPACITY] =
        capacity + TARVOSA_JVMTI_OWNED_MONITOR_GROWTH;
  }
  entries[2 * count] = tarvosaGC_toWord(object);
  entries[2 * count + 1] = (TarvosaWord)(withFrame ? ct->frameIndex : TARVOSA_NO_FRAME);
  ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT] = count + 1;
}

void tarvosaMonitor_popOwned(TarvosaThreadContext* ct, TarvosaObject object, bool withFrame) {
  if (object == NULL || (withFrame && ct->vm->jvmtiEnabled == 0)) return;
  int32_t count = ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT];
  TarvosaWord* entries = tarvosaJVMTI_ownedMonitors(ct);
  TarvosaWord frame = (TarvosaWord)(withFrame ? ct->frameIndex : TARVOSA_NO_FRAME);
  for (int32_t i = count - 1; i >= 0; i--) {
    if (entries[2 * i] != tarvosaGC_toWord(object) || entries[2 * i + 1] != frame) continue;
    for (int32_t j = 2 * i; j < 2 * (count - 1); j++) entries[j] = entries[j + 2];
    ct->jvmtiState[TARVOSA_JVMTI_OWNED_MONITOR_COUNT] = count - 1;
    return;
  }
}
