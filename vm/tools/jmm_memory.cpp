// The management interface's memory: the heap's usage, its one pool "default" with its peak and
// the usage the last cycle left, and the collector that manages it with its count and time.
#include "jmm_internal.h"
#include "tarvosa/heap.h"
#include "tarvosa/object.h"
#include "tarvosa/vm.h"

// The names the beans carry.
static constexpr char POOL_NAME[] = "default";
static constexpr char COLLECTOR_NAME[] = "Incremental Mark-Sweep";
static constexpr char COLLECTOR_TYPE[] = "incremental";
// A pool threshold that is not supported.
constexpr jlong NO_THRESHOLD = -1;
// The size of memory without a bound.
constexpr jlong UNDEFINED_SIZE = -1;
constexpr jlong NANOS_PER_MILLI = 1000000;

struct Usage {
  jlong init, used, committed, max;
};

// The heap's figures, read in VM state; used is what tarvosaGC_usedBlocks counts.
static Usage heapUsage(TarvosaThreadContext* ct, int32_t usedBlocks) {
  TarvosaVMData* vm = ct->vm;
  Usage u;
  u.init = vm->initialHeapBytes;
  u.used = jlong{usedBlocks} * TARVOSA_BLOCK_BYTES;
  u.committed = vm->currentHeapSize > u.used ? vm->currentHeapSize : u.used;
  u.max = vm->config.maxHeapSize > u.committed ? vm->config.maxHeapSize : u.committed;
  return u;
}

enum UsageKind { USAGE_NOW, USAGE_PEAK, USAGE_AFTER_CYCLE };

static Usage readUsage(JNIEnv* env, UsageKind kind) {
  TarvosaThreadContext* ct = reinterpret_cast<TarvosaThreadContext*>(env);
  tarvosaThread_leaveNative(ct);
  const TarvosaHeap* heap = ct->heap;
  int32_t blocks = tarvosaGC_usedBlocks(heap);
  if (kind == USAGE_PEAK && heap->peakUsedBlocks > blocks) blocks = heap->peakUsedBlocks;
  if (kind == USAGE_AFTER_CYCLE) blocks = heap->usedAfterCycle;
  Usage u = heapUsage(ct, blocks);
  tarvosaThread_enterNative(ct);
  return u;
}

static jobject newUsage(JNIEnv* env, Usage u) {
  jclass cls = env->FindClass("java/lang/management/MemoryUsage");
  if (cls == NULL) return NULL;
  jmethodID constructor = env->GetMethodID(cls, "<init>", "(JJJJ)V");
  if (constructor == NULL) return NULL;
  return env->NewObject(cls, constructor, u.init, u.used, u.committed, u.max);
}

// Memory outside the heap is not accounted: nothing used, no bound.
jobject JNICALL tarvosaJMM_GetMemoryUsage(JNIEnv* env, jboolean heap) {
  Usage none = {0, 0, 0, UNDEFINED_SIZE};
  return newUsage(env, heap ? readUsage(env, USAGE_NOW) : none);
}

jobject JNICALL tarvosaJMM_GetMemoryPoolUsage(JNIEnv* env, jobject) {
  return newUsage(env, readUsage(env, USAGE_NOW));
}

jobject JNICALL tarvosaJMM_GetPeakMemoryPoolUsage(JNIEnv* env, jobject) {
  return newUsage(env, readUsage(env, USAGE_PEAK));
}

jobject JNICALL tarvosaJMM_GetPoolCollectionUsage(JNIEnv* env, jobject) {
  return newUsage(env, readUsage(env, USAGE_AFTER_CYCLE));
}

// A one-element array of elementClass holding what the factory method of
// sun.management.ManagementFactory makes.
static jobjectArray oneBean(JNIEnv* env, const char* elementClass, jobject bean) {
  if (bean == NULL) return NULL;
  jclass cls = env->FindClass(elementClass);
  if (cls == NULL) return NULL;
  return env->NewObjectArray(1, cls, bean);
}

static jclass factoryClass(JNIEnv* env) {
  return env->FindClass("sun/management/ManagementFactory");
}

// The heap's one pool, whatever the manager; its thresholds are not supported.
jobjectArray JNICALL tarvosaJMM_GetMemoryPools(JNIEnv* env, jobject) {
  jclass factory = factoryClass(env);
  if (factory == NULL) return NULL;
  jmethodID create =
      env->GetStaticMethodID(factory, "createMemoryPool",
                             "(Ljava/lang/String;ZJJ)Ljava/lang/management/MemoryPoolMXBean;");
  jstring name = create == NULL ? NULL : env->NewStringUTF(POOL_NAME);
  if (name == NULL) return NULL;
  jobject pool =
      env->CallStaticObjectMethod(factory, create, name, JNI_TRUE, NO_THRESHOLD, NO_THRESHOLD);
  return oneBean(env, "java/lang/management/MemoryPoolMXBean", pool);
}

// The collector, whatever the pool.
jobjectArray JNICALL tarvosaJMM_GetMemoryManagers(JNIEnv* env, jobject) {
  jclass factory = factoryClass(env);
  if (factory == NULL) return NULL;
  jmethodID create = env->GetStaticMethodID(
      factory, "createGarbageCollector",
      "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/management/GarbageCollectorMXBean;");
  jstring name = create == NULL ? NULL : env->NewStringUTF(COLLECTOR_NAME);
  jstring type = name == NULL ? NULL : env->NewStringUTF(COLLECTOR_TYPE);
  if (type == NULL) return NULL;
  jobject collector = env->CallStaticObjectMethod(factory, create, name, type);
  return oneBean(env, "java/lang/management/MemoryManagerMXBean", collector);
}

jlong tarvosaJMM_collectionCount(JNIEnv* env) {
  return reinterpret_cast<TarvosaThreadContext*>(env)->heap->cyclesCompleted;
}

jlong tarvosaJMM_collectionMillis(JNIEnv* env) {
  return reinterpret_cast<TarvosaThreadContext*>(env)->heap->counters.workNanos / NANOS_PER_MILLI;
}
