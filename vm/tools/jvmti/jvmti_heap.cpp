// The heap functions over the block heap: object size and hash code, ForceGarbageCollection,
// IterateThroughHeap over every object of the chunks and FollowReferences over what the
// collector's roots reach. The walks hold the CPU and never poll, so the heap stays as it is;
// their callbacks run in VM state and may call only Allocate and Deallocate. Tags the callbacks
// change are set after the walk: the objects are shaded first and kept by a rooted array.
#include <string.h>

#include "jvmti_internal.h"
#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/class.h"
#include "tarvosa/heap.h"
#include "tarvosa/resources.h"
#include "tarvosa/scheduler.h"

// Slots of the first traversal stack and visited set of FollowReferences; each doubles.
constexpr int32_t FIRST_STACK_ENTRIES = 256;
constexpr int32_t FIRST_VISITED_SLOTS = 1024;

// ---- Objects ---------------------------------------------------------------------------------

// A Java object at the start of a block in use, NULL for any other block (the VM's records,
// method tables among them, may name a class too).
static TarvosaObject javaObjectAt(TarvosaThreadContext* ct, TarvosaWord* block) {
  return tarvosaClass_ofObjectBlock(ct, block) != NULL ? block : NULL;
}

static jlong sizeOf(TarvosaThreadContext* ct, TarvosaObject object) {
  return jlong{tarvosaClass_objectBlocks(ct, object, tarvosaObject_class(object))} *
         TARVOSA_BLOCK_BYTES;
}

static jint lengthOf(TarvosaObject object) {
  return tarvosaClass_isArray(tarvosaObject_class(object)) ? tarvosaArray_length(object) : -1;
}

// An object argument: NULL gives nullError, anything but a Java object of the heap 20.
static jvmtiError objectArgument(TarvosaThreadContext* ct, jobject object, jvmtiError nullError,
                                 TarvosaObject* resolved) {
  if (object == NULL) return nullError;
  *resolved = tarvosaJNI_resolveIfWeak(ct, object);
  if (*resolved == NULL || tarvosaGC_checkObject(ct, *resolved) != NULL)
    return JVMTI_ERROR_INVALID_OBJECT;
  return JVMTI_ERROR_NONE;
}

// GetObjectSize and GetObjectHashCode: the one of size and hash that is asked for. A NULL
// object gives nullError. Objects never move: the address is the hash code.
static jvmtiError objectQuery(jvmtiEnv* jenv, jobject object, jvmtiError nullError, jlong* size,
                              jint* hash, bool wantSize) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_START, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  TarvosaObject resolved = NULL;
  error = objectArgument(ct, object, nullError, &resolved);
  if (error == JVMTI_ERROR_NONE && (wantSize ? size == NULL : hash == NULL))
    error = JVMTI_ERROR_NULL_POINTER;
  if (error == JVMTI_ERROR_NONE && wantSize) *size = sizeOf(ct, resolved);
  if (error == JVMTI_ERROR_NONE && !wantSize) *hash = static_cast<jint>(tarvosaGC_toWord(resolved));
  tarvosaThread_enterNative(ct);
  return error;
}

static jvmtiError JNICALL GetObjectSize(jvmtiEnv* jenv, jobject object, jlong* result) {
  return objectQuery(jenv, object, JVMTI_ERROR_INVALID_OBJECT, result, NULL, true);
}

static jvmtiError JNICALL GetObjectHashCode(jvmtiEnv* jenv, jobject object, jint* result) {
  return objectQuery(jenv, object, JVMTI_ERROR_NULL_POINTER, NULL, result, false);
}

// A full collection, after which the tags of collected objects are gone.
static jvmtiError JNICALL ForceGarbageCollection(jvmtiEnv* jenv) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = tarvosaJVMTI_enter(jenv, &ct, JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE,
                                        TARVOSA_JVMTI_NOTHING_NEEDED);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  tarvosaGC_collect(ct);
  tarvosaJVMTI_purgeAllTags(ct);
  tarvosaThread_enterNative(ct);
  return JVMTI_ERROR_NONE;
}

// ---- Tag changes made by callbacks -----------------------------------------------------------

struct TagChange {
  TarvosaWord object;
  jlong tag;
};

// The changes a walk's callbacks asked for; failed is set when one could not be kept.
struct TagChanges {
  TagChange* entries;
  int32_t count, capacity;
  bool failed;
};

// Records a change; the object is shaded so that it outlives this collector cycle.
static void noteChange(TarvosaThreadContext* ct, TagChanges* c, TarvosaObject object, jlong tag) {
  void* entries = c->entries;
  bool room = tarvosaJVMTI_ensureRoom(&entries, c->count, &c->capacity, sizeof(TagChange),
                                      FIRST_STACK_ENTRIES);
  c->entries = static_cast<TagChange*>(entries);
  if (!room) {
    c->failed = true;
    return;
  }
  tarvosaGC_shadeObject(ct->heap, object);
  c->entries[c->count++] = {tarvosaGC_toWord(object), tag};
}

// Keeps the changed objects in a rooted array (made while no other thread may run, so that the
// shaded objects cannot be collected first), then sets each tag.
static jvmtiError applyChanges(TarvosaThreadContext* ct, TarvosaJvmtiEnv* env, TagChanges* c) {
  jvmtiError error = c->failed ? JVMTI_ERROR_OUT_OF_MEMORY : JVMTI_ERROR_NONE;
  if (c->count > 0) {
    tarvosaScheduler_disablePreemption(ct);
    TarvosaObject area = tarvosaAlloc_saveAndClearArea(ct);
    TarvosaObject holder = tarvosaAlloc_allocRefArray(ct, c->count);
    tarvosaAlloc_restoreArea(ct, area);
    for (int32_t i = 0; holder != NULL && i < c->count; i++)
      tarvosaArray_setRef(ct, holder, i, tarvosaGC_toBlock(c->entries[i].object));
    tarvosaGC_pushRoot(ct, holder);
    tarvosaScheduler_enablePreemption(ct);
    for (int32_t i = 0; holder != NULL && i < c->count; i++) {
      jvmtiError set =
          tarvosaJVMTI_setTag(ct, env, tarvosaArray_getRef(holder, i), c->entries[i].tag);
      if (set != JVMTI_ERROR_NONE) error = set;
    }
    if (holder == NULL) error = JVMTI_ERROR_OUT_OF_MEMORY;
    tarvosaGC_popRoot(ct);
    tarvosaScheduler_poll(ct);
  }
  tarvosaJVMTI_free(c->entries);
  return error;
}

// The tag of an object during a walk, read without the tag monitor: nothing changes a table
// while the walk holds the CPU.
struct ObjectTags {
  TarvosaJvmtiEnv* env;
  TagChanges changes;
};

static jlong tagOf(TarvosaThreadContext* ct, ObjectTags* t, TarvosaObject object) {
  return object == NULL ? 0 : tarvosaJVMTI_peekTag(ct, t->env, object);
}

static void keepTag(TarvosaThreadContext* ct, ObjectTags* t, TarvosaObject object, jlong before,
                    jlong after) {
  if (after != before) noteChange(ct, &t->changes, object, after);
}

// Whether heap_filter lets an object with these tags through.
static bool passesFilter(jint filter, jlong tag, jlong classTag) {
  if ((filter & JVMTI_HEAP_FILTER_TAGGED) && tag != 0) return false;
  if ((filter & JVMTI_HEAP_FILTER_UNTAGGED) && tag == 0) return false;
  if ((filter & JVMTI_HEAP_FILTER_CLASS_TAGGED) && classTag != 0) return false;
  if ((filter & JVMTI_HEAP_FILTER_CLASS_UNTAGGED) && classTag == 0) return false;
  return true;
}

// ---- The checks both walks make --------------------------------------------------------------

// Only the object callbacks are offered: primitive fields, array and string contents are not.
static jvmtiError checkWalk(jvmtiEnv* jenv, TarvosaThreadContext** ct,
                            const jvmtiHeapCallbacks* callbacks) {
  jvmtiError error = tarvosaJVMTI_enterFunction(jenv, ct);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requirePhase(JVMTI_PHASE_LIVE, JVMTI_PHASE_LIVE);
  if (error == JVMTI_ERROR_NONE)
    error = tarvosaJVMTI_requireCapability(tarvosaJVMTI_envOf(jenv)->capabilities.can_tag_objects);
  if (error == JVMTI_ERROR_NONE && callbacks == NULL) error = JVMTI_ERROR_NULL_POINTER;
  if (error == JVMTI_ERROR_NONE && (callbacks->primitive_field_callback != NULL ||
                                    callbacks->array_primitive_value_callback != NULL ||
                                    callbacks->string_primitive_value_callback != NULL))
    error = JVMTI_ERROR_ILLEGAL_ARGUMENT;
  return error;
}

// A klass argument in VM state: NULL for none, else a class object.
static jvmtiError classArgument(TarvosaThreadContext* ct, jclass klass, TarvosaObject* cls) {
  *cls = NULL;
  if (klass == NULL) return JVMTI_ERROR_NONE;
  TarvosaObject object = tarvosaJNI_resolveIfWeak(ct, klass);
  if (object == NULL || tarvosaGC_checkObject(ct, object) != NULL ||
      tarvosaObject_class(object) != tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS))
    return JVMTI_ERROR_INVALID_CLASS;
  *cls = object;
  return JVMTI_ERROR_NONE;
}

// ---- IterateThroughHeap ----------------------------------------------------------------------

struct HeapIteration {
  jint filter;
  TarvosaObject cls;
  const jvmtiHeapCallbacks* callbacks;
  const void* userData;
  ObjectTags tags;
  bool aborted;
};

// Every Java object of the chunks; in the sweep, the unmarked ones are garbage on their way out
// and are left alone.
static void iterateBlock(TarvosaThreadContext* ct, TarvosaWord* block, TarvosaBlockPlace at,
                         void* arg) {
  HeapIteration* it = static_cast<HeapIteration*>(arg);
  const TarvosaHeap* heap = ct->heap;
  if (it->aborted || !(tarvosaGC_nibble(at) & TARVOSA_NIBBLE_START)) return;
  if (heap->phase == GC_PHASE_SWEEP &&
      (tarvosaGC_nibble(at) & TARVOSA_COLOUR_MASK) == heap->whiteCode)
    return;
  TarvosaObject object = javaObjectAt(ct, block);
  if (object == NULL) return;
  TarvosaObject cls = tarvosaObject_class(object);
  if (it->cls != NULL && cls != it->cls) return;
  jlong tag = tagOf(ct, &it->tags, object);
  jlong classTag = tagOf(ct, &it->tags, cls);
  if (!passesFilter(it->filter, tag, classTag) || it->callbacks->heap_iteration_callback == NULL)
    return;
  jlong asked = tag;
  jint control = it->callbacks->heap_iteration_callback(
      classTag, sizeOf(ct, object), &asked, lengthOf(object), const_cast<void*>(it->userData));
  keepTag(ct, &it->tags, object, tag, asked);
  it->aborted = (control & JVMTI_VISIT_ABORT) != 0;
}

static jvmtiError JNICALL IterateThroughHeap(jvmtiEnv* jenv, jint filter, jclass klass,
                                             const jvmtiHeapCallbacks* callbacks,
                                             const void* userData) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = checkWalk(jenv, &ct, callbacks);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  HeapIteration it = {filter, NULL, callbacks, userData, {tarvosaJVMTI_envOf(jenv), {}}, false};
  error = classArgument(ct, klass, &it.cls);
  if (error == JVMTI_ERROR_NONE) {
    tarvosaClass_forEachUsedBlock(ct, iterateBlock, &it);
    error = applyChanges(ct, it.tags.env, &it.tags.changes);
  }
  tarvosaThread_enterNative(ct);
  return error;
}

// ---- FollowReferences ------------------------------------------------------------------------

// A block to scan, with the last Java object on the way to it (0 for the roots).
struct Pending {
  TarvosaWord block;
  TarvosaWord referrer;
};

struct Traversal {
  HeapIteration it;  // filter, class, callbacks and tags as for IterateThroughHeap
  Pending* stack;
  int32_t depth, capacity;
  TarvosaWord* visited;  // open addressing, 0 = free
  int32_t visitedCount, visitedSlots;
  bool failed;
};

static bool growVisited(Traversal* t) {
  int32_t slots = t->visitedSlots == 0 ? FIRST_VISITED_SLOTS : 2 * t->visitedSlots;
  TarvosaWord* table = static_cast<TarvosaWord*>(tarvosaResources_calloc(
      static_cast<size_t>(slots), sizeof(TarvosaWord), TARVOSA_JVMTI_TAG, __LINE__));
  if (table == NULL) return false;
  for (int32_t i = 0; i < t->visitedSlots; i++) {
    TarvosaWord w = t->visited[i];
    if (w == 0) continue;
    uint32_t h = tarvosaJVMTI_hashBlock(w);
    while (table[h & (slots - 1)] != 0) h++;
    table[h & (slots - 1)] = w;
  }
  tarvosaJVMTI_free(t->visited);
  t->visited = table;
  t->visitedSlots = slots;
  return true;
}

// Marks block seen: true the first time.
static bool firstVisit(Traversal* t, TarvosaWord block) {
  if (2 * (t->visitedCount + 1) > t->visitedSlots && !growVisited(t)) {
    t->failed = true;
    return false;
  }
  uint32_t h = tarvosaJVMTI_hashBlock(block);
  for (;; h++) {
    TarvosaWord* slot = &t->visited[h & (t->visitedSlots - 1)];
    if (*slot == block) return false;
    if (*slot == 0) {
      *slot = block;
      t->visitedCount++;
      return true;
    }
  }
}

static void push(Traversal* t, TarvosaWord block, TarvosaWord referrer) {
  void* stack = t->stack;
  bool room =
      tarvosaJVMTI_ensureRoom(&stack, t->depth, &t->capacity, sizeof(Pending), FIRST_STACK_ENTRIES);
  t->stack = static_cast<Pending*>(stack);
  if (!room) {
    t->failed = true;
    return;
  }
  t->stack[t->depth++] = {block, referrer};
}

// The kind of a reference from referrer; word is its position in the referrer's start block and
// the run that block continues into, -1 for a word of an inner block of the object's tree.
static jvmtiHeapReferenceKind kindOf(TarvosaObject referrer, int32_t word,
                                     jvmtiHeapReferenceInfo* info) {
  memset(info, 0, sizeof *info);
  if (referrer == NULL) return JVMTI_HEAP_REFERENCE_OTHER;
  if (word == OBJECT_JAVA_CLASS) return JVMTI_HEAP_REFERENCE_CLASS;
  if (tarvosaClass_isArray(tarvosaObject_class(referrer))) {
    info->array.index = word >= ARRAY_ELEMENTS ? word - ARRAY_ELEMENTS : 0;
    return JVMTI_HEAP_REFERENCE_ARRAY_ELEMENT;
  }
  info->field.index = word >= 0 ? word : 0;
  return JVMTI_HEAP_REFERENCE_FIELD;
}

// Reports the reference to a Java object; answers whether to follow the object's references.
static bool report(TarvosaThreadContext* ct, Traversal* t, TarvosaObject referrer, int32_t word,
                   TarvosaObject object) {
  HeapIteration* it = &t->it;
  TarvosaObject cls = tarvosaObject_class(object);
  if (it->callbacks->heap_reference_callback == NULL) return true;
  if (it->cls != NULL && cls != it->cls) return true;
  jlong tag = tagOf(ct, &it->tags, object);
  jlong classTag = tagOf(ct, &it->tags, cls);
  if (!passesFilter(it->filter, tag, classTag)) return true;
  jlong referrerTag = tagOf(ct, &it->tags, referrer);
  jlong referrerClassTag =
      referrer == NULL ? 0 : tagOf(ct, &it->tags, tarvosaObject_class(referrer));
  jlong asked = tag, referrerAsked = referrerTag;
  jvmtiHeapReferenceInfo info;
  jvmtiHeapReferenceKind kind = kindOf(referrer, word, &info);
  bool hasInfo = kind == JVMTI_HEAP_REFERENCE_FIELD || kind == JVMTI_HEAP_REFERENCE_ARRAY_ELEMENT;
  jint control = it->callbacks->heap_reference_callback(
      kind, hasInfo ? &info : NULL, classTag, referrerClassTag, sizeOf(ct, object), &asked,
      referrer == NULL ? NULL : (referrer == object ? &asked : &referrerAsked), lengthOf(object),
      const_cast<void*>(it->userData));
  keepTag(ct, &it->tags, object, tag, asked);
  if (referrer != NULL && referrer != object)
    keepTag(ct, &it->tags, referrer, referrerTag, referrerAsked);
  it->aborted = (control & JVMTI_VISIT_ABORT) != 0;
  return (control & JVMTI_VISIT_OBJECTS) != 0;
}

// One traced word: a Java object is reported on every reference and followed once; anything
// else (an inner block, a VM record) is passed through on behalf of the same referrer.
static void traceWord(TarvosaThreadContext* ct, Traversal* t, TarvosaWord referrer, int32_t word,
                      TarvosaWord value) {
  const TarvosaHeap* heap = ct->heap;
  TarvosaWord* target = tarvosaGC_toBlock(value);
  if (value == 0 || tarvosaGC_checkPointer(heap, target) != NULL) return;
  if ((tarvosaGC_nibble(tarvosaGC_blockPlace(heap, target)) & TARVOSA_COLOUR_MASK) == 0) return;
  TarvosaObject object = javaObjectAt(ct, target);
  if (object == NULL) {
    if (firstVisit(t, value)) push(t, value, referrer);
    return;
  }
  bool follow = report(ct, t, tarvosaGC_toBlock(referrer), word, object);
  if (follow && firstVisit(t, value)) push(t, value, value);
}

// The traced words of a block and of the blocks its run continues into. A Reference's referent
// is not followed: only what is strongly reachable counts.
static void scan(TarvosaThreadContext* ct, Traversal* t, const Pending* p) {
  const TarvosaHeap* heap = ct->heap;
  TarvosaWord* s = tarvosaGC_toBlock(p->block);
  TarvosaBlockPlace at = tarvosaGC_blockPlace(heap, s);
  bool first = (tarvosaGC_nibble(at) & TARVOSA_NIBBLE_START) != 0;
  // Words of the referrer's own start block and run have positions; tree blocks do not.
  bool ownStart = first && p->block == p->referrer;
  for (int32_t run = 0; !t->it.aborted; run++) {
    uint32_t refs = tarvosaGC_refByte(at);
    if (run == 0 && first) {
      if (refs & TARVOSA_REFS_REFERENCE) refs &= ~(1u << TARVOSA_REFERENCE_REFERENT);
      refs &= ~uint32_t{TARVOSA_REFS_REFERENCE};
    } else if (s[TARVOSAGC_HEAD_COLOR] == TARVOSA_AREA_OBJECT_COLOR) {
      refs &= ~uint32_t{TARVOSA_REFS_REFERENCE};
    }
    for (; refs != 0 && !t->it.aborted; refs &= refs - 1) {
      int32_t word = __builtin_ctz(refs);
      int32_t position = ownStart ? run * static_cast<int32_t>(TARVOSA_BLOCK_WORDS) + word : -1;
      traceWord(ct, t, p->referrer, position, s[word]);
    }
    if (!(tarvosaGC_nibble(at) & TARVOSA_NIBBLE_CONTINUES)) return;
    s += TARVOSA_BLOCK_WORDS;
    at = tarvosaGC_blockPlace(heap, s);
  }
}

// From the initial object, or from the collector's root list (whose own blocks are VM records,
// so the first Java objects met are the roots).
static void traverse(TarvosaThreadContext* ct, Traversal* t, TarvosaObject initial) {
  TarvosaWord start = tarvosaGC_toWord(initial != NULL ? initial : ct->heap->rootList);
  TarvosaWord referrer = initial != NULL ? start : 0;
  firstVisit(t, start);
  push(t, start, referrer);
  while (t->depth > 0 && !t->it.aborted && !t->failed) {
    Pending p = t->stack[--t->depth];
    scan(ct, t, &p);
  }
}

static jvmtiError JNICALL FollowReferences(jvmtiEnv* jenv, jint filter, jclass klass,
                                           jobject initialObject,
                                           const jvmtiHeapCallbacks* callbacks,
                                           const void* userData) {
  TarvosaThreadContext* ct = NULL;
  jvmtiError error = checkWalk(jenv, &ct, callbacks);
  if (error != JVMTI_ERROR_NONE) return error;
  tarvosaThread_leaveNative(ct);
  Traversal t = {};
  t.it = {filter, NULL, callbacks, userData, {tarvosaJVMTI_envOf(jenv), {}}, false};
  error = classArgument(ct, klass, &t.it.cls);
  TarvosaObject initial = NULL;
  if (error == JVMTI_ERROR_NONE && initialObject != NULL)
    error = objectArgument(ct, initialObject, JVMTI_ERROR_INVALID_OBJECT, &initial);
  if (error == JVMTI_ERROR_NONE) {
    traverse(ct, &t, initial);
    error = applyChanges(ct, t.it.tags.env, &t.it.tags.changes);
    if (error == JVMTI_ERROR_NONE && t.failed) error = JVMTI_ERROR_OUT_OF_MEMORY;
  }
  tarvosaJVMTI_free(t.stack);
  tarvosaJVMTI_free(t.visited);
  tarvosaThread_enterNative(ct);
  return error;
}

void tarvosaJVMTI_fillHeapFunctions(jvmtiInterface_1* t) {
  t->GetObjectHashCode = GetObjectHashCode;
  t->GetObjectSize = GetObjectSize;
  t->ForceGarbageCollection = ForceGarbageCollection;
  t->IterateThroughHeap = IterateThroughHeap;
  t->FollowReferences = FollowReferences;
}
