// Object tags: per environment, chains keyed by the object's address (objects never move). Each
// node watches its object through a WeakGlobalRef kept by a root node: once the collector has
// cleared that reference, or it refers to another object, the object is gone and the node is
// purged, so an address reused by a new object never inherits a tag. The tag monitor guards the
// tables while they change, since making a weak reference runs Java code.
#include <string.h>

#include "jvmti_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/exception.h"
#include "tarvosa/heap.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/monitor.h"
#include "tarvosa/resources.h"

struct TarvosaJvmtiTagNode {
  TarvosaWord object;      // the tagged object's address: a key, followed only once confirmed
  TarvosaObject rootNode;  // root node keeping the WeakGlobalRef that watches the object
  jlong tag;
  TarvosaJvmtiTagNode* next;
};

// Chains of the first table; the table doubles when it holds twice as many nodes as chains.
constexpr int32_t FIRST_BUCKETS = 64;
constexpr int32_t NODES_PER_BUCKET = 2;

// ---- Nodes (VM state) ------------------------------------------------------------------------

static uint32_t bucketOf(const TarvosaJvmtiTagTable* t, TarvosaWord object) {
  return tarvosaJVMTI_hashBlock(object) & static_cast<uint32_t>(t->bucketCount - 1);
}

// The node's object while it lives, else NULL.
static TarvosaObject liveObject(const TarvosaJvmtiTagNode* n) {
  TarvosaObject weak = tarvosaGC_rootNodeObject(n->rootNode);
  TarvosaWord referent = tarvosaGC_getField(weak, TARVOSA_REFERENCE_REFERENT);
  return referent == n->object ? tarvosaGC_toBlock(referent) : NULL;
}

static void freeNode(TarvosaThreadContext* ct, TarvosaJvmtiTagNode* n) {
  tarvosaGC_removeRoot(ct, n->rootNode);
  tarvosaJVMTI_free(n);
}

// ObjectFree for a tag whose object is gone, when the table's environment enabled it: the
// callback runs in native state (it may use raw monitors and memory functions only), with the
// tag monitor held, so the table does not change under the purge.
static void postObjectFree(TarvosaThreadContext* ct, const TarvosaJvmtiTagTable* t, jlong tag) {
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  for (int32_t i = 0; i < s->environmentCount; i++) {
    TarvosaJvmtiEnv* env = &s->environments[i];
    if (&env->tags != t) continue;
    jvmtiEventObjectFree callback = env->callbacks.ObjectFree;
    if (callback == NULL || env->functions == NULL ||
        (env->enabled & tarvosaJVMTI_eventBit(JVMTI_EVENT_OBJECT_FREE)) == 0)
      return;
    tarvosaThread_enterNative(ct);
    callback(reinterpret_cast<jvmtiEnv*>(env), tag);
    tarvosaThread_leaveNative(ct);
    return;
  }
}

// Unlinks and frees every node of a chain whose object is gone.
static void purgeChain(TarvosaThreadContext* ct, TarvosaJvmtiTagTable* t, uint32_t bucket) {
  TarvosaJvmtiTagNode** link = &t->buckets[bucket];
  while (*link != NULL) {
    TarvosaJvmtiTagNode* n = *link;
    if (liveObject(n) != NULL) {
      link = &n->next;
      continue;
    }
    *link = n->next;
    t->count--;
    jlong tag = n->tag;
    freeNode(ct, n);
    postObjectFree(ct, t, tag);
  }
}

// A whole purge once per collector cycle keeps the cost of the purges in proportion to the
// collector's own work.
static void purgeTable(TarvosaThreadContext* ct, TarvosaJvmtiTagTable* t, bool always) {
  int32_t cycle = ct->heap->cycleCount;
  if (t->buckets == NULL || (!always && t->purgedCycle == cycle)) return;
  t->purgedCycle = cycle;
  for (int32_t b = 0; b < t->bucketCount; b++) purgeChain(ct, t, static_cast<uint32_t>(b));
}

static TarvosaJvmtiTagNode* findNode(TarvosaThreadContext* ct, TarvosaJvmtiTagTable* t,
                                     TarvosaObject object) {
  if (t->buckets == NULL) return NULL;
  TarvosaWord key = tarvosaGC_toWord(object);
  uint32_t bucket = bucketOf(t, key);
  purgeChain(ct, t, bucket);
  for (TarvosaJvmtiTagNode* n = t->buckets[bucket]; n != NULL; n = n->next) {
    if (n->object == key) return n;
  }
  return NULL;
}

static void unlinkNode(TarvosaThreadContext* ct, TarvosaJvmtiTagTable* t, TarvosaJvmtiTagNode* n) {
  TarvosaJvmtiTagNode** link = &t->buckets[bucketOf(t, n->object)];
  while (*link != n) link = &(*link)->next;
  *link = n->next;
  t->count--;
  freeNode(ct, n);
}

// Doubles the chains (or makes the first ones); false when memory is short.
static bool growTable(TarvosaJvmtiTagTable* t) {
  int32_t count = t->bucketCount == 0 ? FIRST_BUCKETS : 2 * t->bucketCount;
  TarvosaJvmtiTagNode** buckets = static_cast<TarvosaJvmtiTagNode**>(tarvosaResources_calloc(
      static_cast<size_t>(count), sizeof *buckets, TARVOSA_JVMTI_TAG, __LINE__));
  if (buckets == NULL) return false;
  TarvosaJvmtiTagTable grown = *t;
  grown.buckets = buckets;
  grown.bucketCount = count;
  for (int32_t b = 0; b < t->bucketCount; b++) {
    for (TarvosaJvmtiTagNode* n = t->buckets[b]; n != NULL;) {
      TarvosaJvmtiTagNode* next = n->next;
      uint32_t to = bucketOf(&grown, n->object);
      n->next = buckets[to];
      buckets[to] = n;
      n = next;
    }
  }
  tarvosaJVMTI_free(t->buckets);
  *t = grown;
  return true;
}

// A WeakGlobalRef to object kept by a root node in the heap; NULL when memory is short. The
// caller's pending exception survives the Java call, which posts no events.
static TarvosaObject newWatch(TarvosaThreadContext* ct, TarvosaObject object) {
  TarvosaObject pending = tarvosaGC_pushRoot(ct, tarvosaException_getPending(ct));
  tarvosaException_setPending(ct, NULL);
  TarvosaObject create = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_WEAK_GLOBAL_REF_CREATE);
  TarvosaObject node = NULL;
  tarvosaJVMTIevent_disableForThread(ct);
  tarvosaInterpreter_pushRef(ct, object);
  if (create != NULL && tarvosaInvoke_callMethodChecked(ct, create) == TARVOSA_ERROR_NONE) {
    TarvosaObject weak = tarvosaInterpreter_popRef(ct);
    TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
    node = tarvosaGC_addRoot(ct, weak);
    tarvosaAlloc_restoreArea(ct, area);
  }
  tarvosaJVMTIevent_enableForThread(ct);
  tarvosaException_setPending(ct, pending);
  tarvosaGC_popRoot(ct);
  return node;
}

static jvmtiError addNode(TarvosaThreadContext* ct, TarvosaJvmtiTagTable* t, TarvosaObject object,
                          jlong tag) {
  if (t->count >= NODES_PER_BUCKET * t->bucketCount && !growTable(t) && t->buckets == NULL)
    return JVMTI_ERROR_OUT_OF_MEMORY;
  TarvosaJvmtiTagNode* n = static_cast<TarvosaJvmtiTagNode*>(
      tarvosaResources_calloc(1, sizeof *n, TARVOSA_JVMTI_TAG, __LINE__));
  tarvosaGC_pushRoot(ct, object);
  TarvosaObject watch = n == NULL ? NULL : newWatch(ct, object);
  tarvosaGC_popRoot(ct);
  if (watch == NULL) {
    tarvosaJVMTI_free(n);
    return JVMTI_ERROR_OUT_OF_MEMORY;
  }
  n->object = tarvosaGC_toWord(object);
  n->rootNode = watch;
  n->tag = tag;
  uint32_t bucket = bucketOf(t, n->object);
  n->next = t->buckets[bucket];
  t->buckets[bucket] = n;
  t->count++;
  return JVMTI_ERROR_NONE;
}

// ---- The tag monitor -------------------------------------------------------------------------

TarvosaObject tarvosaJVMTI_lazyMonitor(TarvosaThreadContext* ct, TarvosaObject* slot) {
  if (*slot == NULL) {
    TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
    TarvosaObject monitor = tarvosaAlloc_newMonitorObject(ct);
    tarvosaAlloc_restoreArea(ct, area);
    if (*slot == NULL) *slot = monitor;
  }
  return *slot;
}

static TarvosaObject tagMonitor(TarvosaThreadContext* ct) {
  return tarvosaJVMTI_lazyMonitor(ct, &tarvosaJVMTI_state.tagMonitor);
}

jlong tarvosaJVMTI_peekTag(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, TarvosaObject object) {
  TARVOSA_UNUSED(ct);
  const TarvosaJvmtiTagTable* t = &env->tags;
  if (t->buckets == NULL) return 0;
  TarvosaWord key = tarvosaGC_toWord(object);
  for (TarvosaJvmtiTagNode* n = t->buckets[bucketOf(t, key)]; n != NULL; n = n->next) {
    if (n->object == key && liveObject(n) != NULL) return n->tag;
  }
  return 0;
}

jlong tarvosaJVMTI_getTag(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, TarvosaObject object) {
  TarvosaObject monitor = tagMonitor(ct);
  if (monitor == NULL) return 0;
  tarvosaMonitor_enterChecked(ct, monitor);
  TarvosaJvmtiTagNode* n = findNode(ct, &env->tags, object);
  jlong tag = n == NULL ? 0 : n->tag;
  tarvosaMonitor_exitChecked(ct, monitor);
  return tag;
}

jvmtiError tarvosaJVMTI_setTag(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, TarvosaObject object,
                               jlong tag) {
  TarvosaObject monitor = tagMonitor(ct);
  if (monitor == NULL) return JVMTI_ERROR_OUT_OF_MEMORY;
  tarvosaGC_pushRoot(ct, object);
  tarvosaMonitor_enterChecked(ct, monitor);
  TarvosaJvmtiTagTable* t = &env->tags;
  purgeTable(ct, t, false);
  TarvosaJvmtiTagNode* n = findNode(ct, t, object);
  jvmtiError error = JVMTI_ERROR_NONE;
  if (n != NULL && tag == 0) unlinkNode(ct, t, n);
  else if (n != NULL) n->tag = tag;
  else if (tag != 0) error = addNode(ct, t, object, tag);
  tarvosaMonitor_exitChecked(ct, monitor);
  tarvosaGC_popRoot(ct);
  return error;
}

// The visitor runs with the tag monitor held and must neither allocate nor yield.
void tarvosaJVMTI_forEachTag(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env,
                             TarvosaJvmtiTagVisitor visit, void* data) {
  TarvosaObject monitor = tagMonitor(ct);
  if (monitor == NULL) return;
  tarvosaMonitor_enterChecked(ct, monitor);
  TarvosaJvmtiTagTable* t = &env->tags;
  purgeTable(ct, t, true);
  bool going = true;
  for (int32_t b = 0; going && b < t->bucketCount; b++) {
    for (TarvosaJvmtiTagNode* n = t->buckets[b]; going && n != NULL; n = n->next)
      going = visit(ct, tarvosaGC_toBlock(n->object), n->tag, data);
  }
  tarvosaMonitor_exitChecked(ct, monitor);
}

void tarvosaJVMTI_purgeAllTags(TarvosaThreadContext* ct) {
  TarvosaObject monitor = tagMonitor(ct);
  if (monitor == NULL) return;
  tarvosaMonitor_enterChecked(ct, monitor);
  TarvosaJvmtiState* s = &tarvosaJVMTI_state;
  for (int32_t i = 0; i < s->environmentCount; i++) purgeTable(ct, &s->environments[i].tags, true);
  tarvosaMonitor_exitChecked(ct, monitor);
}

// ---- The functions ---------------------------------------------------------------------------

// The checks of GetTag and SetTag: phase, object, capability; the object in VM state.
static jvmtiError checkTagged(jvmtiEnv* jenv, TarvosaThreadContext* ct, jobject object,
                              TarvosaObject* resolved) {
  jvmtiError error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_START, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE && object == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  *resolved = tarvosaJNI_resolveIfWeak(ct, object);
  if (*resolved == NULL || tarvosaGC_checkObject(ct, *resolved) != NULL)
    return JVMTI_ERROR_INVALID_OBJECT;
  return tarvosaJVMTI_requireCapability(tarvosaJVMTI_envOf(jenv)->capabilities.can_tag_objects);
}

static jvmtiError JNICALL GetTag(jvmtiEnv* jenv, jobject object, jlong* result) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE && result == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject resolved = NULL;
  error = checkTagged(jenv, ct, object, &resolved);
  if (error == JVMTI_ERROR_NONE)
    *result = tarvosaJVMTI_getTag(ct, tarvosaJVMTI_envOf(jenv), resolved);
  tarvosaThread_enterNative(ct);
  return error;
}

static jvmtiError JNICALL SetTag(jvmtiEnv* jenv, jobject object, jlong tag) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject resolved = NULL;
  error = checkTagged(jenv, ct, object, &resolved);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_setTag(ct, tarvosaJVMTI_envOf(jenv), resolved, tag);
  tarvosaThread_enterNative(ct);
  return error;
}

// ---- GetObjectsWithTags ----------------------------------------------------------------------

struct TagQuery {
  jint tagCount;
  const jlong* tags;
  jint found;
  jobject* objects;  // NULL while counting
  jlong* foundTags;
};

static bool matchTag(TarvosaThreadContext* ct, TarvosaObject object, jlong tag, void* data) {
  TagQuery* q = static_cast<TagQuery*>(data);
  for (jint i = 0; i < q->tagCount; i++) {
    if (q->tags[i] != tag) continue;
    if (q->objects != NULL)
      q->objects[q->found] = tarvosaJNI_handle(tarvosaJNI_pushLocalRef(ct, object));
    if (q->foundTags != NULL) q->foundTags[q->found] = tag;
    q->found++;
    break;
  }
  return true;
}

// Counts, allocates, then collects: nothing yields in between, so the two walks agree.
static jvmtiError objectsWithTags(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, TagQuery* q,
                                  bool wantObjects, bool wantTags) {
  tarvosaJVMTI_forEachTag(ct, env, matchTag, q);
  jint n = q->found;
  size_t slots = static_cast<size_t>(n > 0 ? n : 1);
  jobject* objects =
      wantObjects ? static_cast<jobject*>(tarvosaJVMTI_allocZeroed(sizeof(jobject) * slots)) : NULL;
  jlong* tags =
      wantTags ? static_cast<jlong*>(tarvosaJVMTI_allocZeroed(sizeof(jlong) * slots)) : NULL;
  if ((wantObjects && objects == NULL) || (wantTags && tags == NULL)) {
    tarvosaJVMTI_free(objects);
    tarvosaJVMTI_free(tags);
    return JVMTI_ERROR_OUT_OF_MEMORY;
  }
  if (!tarvosaInterpreter_hasStackRoom(ct, n)) {
    tarvosaJVMTI_free(objects);
    tarvosaJVMTI_free(tags);
    return JVMTI_ERROR_OUT_OF_MEMORY;
  }
  q->found = 0;
  q->objects = objects;
  q->foundTags = tags;
  if (wantObjects || wantTags) tarvosaJVMTI_forEachTag(ct, env, matchTag, q);
  return JVMTI_ERROR_NONE;
}

static jvmtiError JNICALL GetObjectsWithTags(jvmtiEnv* jenv, jint tagCount, const jlong* tags,
                                             jint* count, jobject** objects, jlong** foundTags) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, &ct);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(tarvosaJVMTI_envOf(jenv)->capabilities.can_tag_objects);
  if (error == JVMTI_ERROR_NONE && tagCount < 0) error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  if (error == JVMTI_ERROR_NONE && (tags == NULL || count == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  for (jint i = 0; error == JVMTI_ERROR_NONE && i < tagCount; i++) {
    if (tags[i] == 0) error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  }
  if (error != JVMTI_ERROR_NONE) return error;
  TagQuery q = {tagCount, tags, 0, NULL, NULL};
  tarvosaThread_leaveNative(ct);
  error = objectsWithTags(ct, tarvosaJVMTI_envOf(jenv), &q, objects != NULL, foundTags != NULL);
  tarvosaThread_enterNative(ct);
  if (error != JVMTI_ERROR_NONE) return error;
  *count = q.found;
  if (objects != NULL) *objects = q.objects;
  if (foundTags != NULL) *foundTags = q.foundTags;
  return JVMTI_ERROR_NONE;
}

void tarvosaJVMTI_fillTagFunctions(jvmtiInterface_1* t) {
  t->GetTag = GetTag;
  t->SetTag = SetTag;
  t->GetObjectsWithTags = GetObjectsWithTags;
}
