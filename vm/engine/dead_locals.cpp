// Dead reference locals of interpreted frames: at each flip of the collector, the map entries of
// locals that no path from a frame's call reads again before writing them are cleared, so that
// an object a method no longer uses is not kept by its slot. A method's liveness at its calls is
// computed the first time a frame of it is met and kept for the VM's life, in the tracked
// native heap (the flip runs inside the collector, where the Java heap cannot be used).
//
// Only frames stopped at a call are touched: an interpreted frame whose callee is an
// interpreted frame that an invoke entered. Its saved pc then stands behind that invoke, and
// the table answers only for pcs that follow an invoke. Every other frame (the top frame of a
// thread, one below a native or a frame the VM entered, a class initialiser's caller) keeps all
// its locals. Code that the analysis does not follow (jsr and ret, monitorenter, a breakpoint,
// an opcode or target it does not know) keeps all its locals too. While a tool may read locals
// nothing is cleared.
#include "tarvosa/bytecodes.h"
#include "tarvosa/cpool.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/resources.h"
#include "tarvosa/vm.h"

namespace {

// A method's liveness at its calls: for each call, the pc after the invoke and one bit per
// local, set when the local may be read again. calls == -1: not analysed, every local lives.
struct LiveTable {
  int32_t calls;
  int32_t words;  // bit-set words per call
  int32_t* returnPcs;
  uint32_t* live;
};

// The cache: open addressing keyed by the method record and its code, whose length is a
// power of two; a redefined method has new code and gets a new entry.
struct CacheEntry {
  TarvosaObject method;
  const uint8_t* code;
  LiveTable* table;
};
struct Cache {
  int32_t length;
  int32_t used;
  CacheEntry* entries;
};

constexpr int32_t FIRST_CACHE_LENGTH = 256;
constexpr int32_t BITS = 32;

LiveTable noTable = {-1, 0, NULL, NULL};

// What one instruction does to the locals and where control goes after it.
struct Step {
  int32_t length;
  int32_t use, useWidth;  // a local read (width 0: none)
  int32_t def, defWidth;  // a local written
  bool fallsThrough;
  bool call;
  bool unknown;  // the analysis does not follow this instruction
};

int32_t s2At(const uint8_t* code, int32_t at) {
  return static_cast<int16_t>((code[at] << 8) | code[at + 1]);
}
int32_t s4At(const uint8_t* code, int64_t at) {
  return tarvosaBytecode_s4(TarvosaCodeBytes{code}, at);
}

// Width of the value that a load or store opcode moves: 2 for long and double.
int32_t widthOf(uint32_t kind) { return kind == 1 || kind == 3 ? 2 : 1; }

void decodeLocal(uint32_t op, int32_t index, Step* s) {
  if (op >= TARVOSA_OP_ILOAD && op <= TARVOSA_OP_ALOAD) {
    s->use = index;
    s->useWidth = widthOf(op - TARVOSA_OP_ILOAD);
  } else if (op >= TARVOSA_OP_ISTORE && op <= TARVOSA_OP_ASTORE) {
    s->def = index;
    s->defWidth = widthOf(op - TARVOSA_OP_ISTORE);
  } else if (op == TARVOSA_OP_IINC) {
    s->use = index;
    s->useWidth = 1;
  } else {
    s->unknown = true;  // ret
  }
}

Step decode(const uint8_t* code, int32_t length, int32_t pc) {
  Step s = {0, -1, 0, -1, 0, true, false, false};
  int64_t n = tarvosaBytecode_lengthAt(TarvosaCodeBytes{code}, length, pc);
  if (n <= 0) {
    s.unknown = true;
    return s;
  }
  s.length = static_cast<int32_t>(n);
  uint32_t op = tarvosaBytecode_standIn(code[pc]);
  if (op == TARVOSA_OP_WIDE) {
    decodeLocal(code[pc + 1], (code[pc + 2] << 8) | code[pc + 3], &s);
  } else if ((op >= TARVOSA_OP_ILOAD && op <= TARVOSA_OP_ALOAD) ||
             (op >= TARVOSA_OP_ISTORE && op <= TARVOSA_OP_ASTORE) || op == TARVOSA_OP_IINC ||
             op == TARVOSA_OP_RET) {
    decodeLocal(op, code[pc + 1], &s);
  } else if (op >= TARVOSA_OP_ILOAD_0 && op <= TARVOSA_OP_ALOAD_3) {
    uint32_t k = op - TARVOSA_OP_ILOAD_0;
    s.use = static_cast<int32_t>(k % 4);
    s.useWidth = widthOf(k / 4);
  } else if (op >= TARVOSA_OP_ISTORE_0 && op <= TARVOSA_OP_ASTORE_3) {
    uint32_t k = op - TARVOSA_OP_ISTORE_0;
    s.def = static_cast<int32_t>(k % 4);
    s.defWidth = widthOf(k / 4);
  } else if (op == TARVOSA_OP_QUICK_SELF) {
    s.use = 0;
    s.useWidth = 1;
  } else if (op == TARVOSA_OP_GOTO || op == TARVOSA_OP_GOTO_W || op == TARVOSA_OP_TABLESWITCH ||
             op == TARVOSA_OP_LOOKUPSWITCH ||
             (op >= TARVOSA_OP_IRETURN && op <= TARVOSA_OP_RETURN) || op == TARVOSA_OP_ATHROW) {
    s.fallsThrough = false;
  } else if (op >= TARVOSA_OP_INVOKEVIRTUAL && op <= TARVOSA_OP_INVOKEDYNAMIC) {
    s.call = true;
  } else if (op == TARVOSA_OP_JSR || op == TARVOSA_OP_JSR_W || op == TARVOSA_OP_MONITORENTER ||
             (op >= TARVOSA_OP_BREAKPOINT && op < TARVOSA_OP_QUICK_BOOLEAN)) {
    s.unknown = true;
  }
  return s;
}

// Calls visit(target) for each jump target of the instruction at pc.
template <class Visit>
void forEachTarget(const uint8_t* code, int32_t pc, Visit visit) {
  uint32_t op = tarvosaBytecode_standIn(code[pc]);
  if ((op >= TARVOSA_OP_IFEQ && op <= TARVOSA_OP_GOTO) || op == TARVOSA_OP_IFNULL ||
      op == TARVOSA_OP_IFNONNULL) {
    visit(int64_t{pc} + s2At(code, pc + 1));
  } else if (op == TARVOSA_OP_GOTO_W) {
    visit(int64_t{pc} + s4At(code, pc + 1));
  } else if (op == TARVOSA_OP_TABLESWITCH || op == TARVOSA_OP_LOOKUPSWITCH) {
    bool table = op == TARVOSA_OP_TABLESWITCH;
    int64_t at = tarvosaBytecode_switchOperands(pc);
    visit(int64_t{pc} + s4At(code, at));
    int64_t low = s4At(code, at + 4);
    int64_t count = table ? s4At(code, at + 8) - low + 1 : low;
    int64_t first = table ? at + TARVOSA_TABLESWITCH_HEAD : at + TARVOSA_LOOKUPSWITCH_HEAD + 4;
    int64_t stride = table ? 4 : 8;
    for (int64_t i = 0; i < count; i++) visit(int64_t{pc} + s4At(code, first + i * stride));
  }
}

void setBits(uint32_t* set, int32_t first, int32_t width, int32_t maxLocals) {
  for (int32_t i = first; i < first + width && i < maxLocals; i++)
    set[i / BITS] |= 1u << (i % BITS);
}

// The work arrays of one analysis, all from the tracked native heap.
struct Analysis {
  const uint8_t* code;
  int32_t length, maxLocals, words, count;
  int32_t* indexAt;  // instruction index of each pc, -1 inside an instruction
  int32_t* pcs;
  Step* steps;
  uint32_t* live;  // count * words: the locals live before each instruction
  TarvosaExceptionEntry* handlers;
  int32_t handlerCount;
};

void release(void* block) {
  if (block != NULL) tarvosaResources_free(block);
}

void freeAnalysis(Analysis* a) {
  release(a->indexAt);
  release(a->pcs);
  release(a->steps);
  release(a->live);
  release(a->handlers);
}

// Decodes every instruction; false when one is not followed or a target or handler is not an
// instruction of the code.
bool decodeAll(Analysis* a) {
  for (int32_t pc = 0; pc < a->length; a->count++) {
    Step s = decode(a->code, a->length, pc);
    if (s.unknown) return false;
    a->indexAt[pc] = a->count;
    a->pcs[a->count] = pc;
    a->steps[a->count] = s;
    pc += s.length;
  }
  bool whole = true;
  for (int32_t i = 0; i < a->count && whole; i++) {
    forEachTarget(a->code, a->pcs[i], [&](int64_t t) {
      if (t < 0 || t >= a->length || a->indexAt[t] < 0) whole = false;
    });
    if (a->steps[i].fallsThrough && a->pcs[i] + a->steps[i].length >= a->length) whole = false;
  }
  for (int32_t h = 0; h < a->handlerCount && whole; h++) {
    int32_t target = a->handlers[h].handlerPc;
    if (target < 0 || target >= a->length || a->indexAt[target] < 0) whole = false;
  }
  return whole;
}

// live |= the locals live before instruction j; answers whether a bit was added.
bool mergeInto(uint32_t* live, const Analysis* a, int32_t j) {
  const uint32_t* from = a->live + static_cast<int64_t>(j) * a->words;
  bool added = false;
  for (int32_t w = 0; w < a->words; w++) {
    uint32_t before = live[w];
    live[w] |= from[w];
    added |= live[w] != before;
  }
  return added;
}

// One backward pass over the code; answers whether any set grew. A set only grows, so the
// passes end.
bool pass(const Analysis* a, uint32_t* out) {
  bool changed = false;
  for (int32_t i = a->count - 1; i >= 0; i--) {
    const Step& s = a->steps[i];
    int32_t pc = a->pcs[i];
    for (int32_t w = 0; w < a->words; w++) out[w] = 0;
    if (s.fallsThrough) mergeInto(out, a, a->indexAt[pc + s.length]);
    forEachTarget(a->code, pc, [&](int64_t t) { mergeInto(out, a, a->indexAt[t]); });
    for (int32_t b = s.def; b >= 0 && b < s.def + s.defWidth && b < a->maxLocals; b++)
      out[b / BITS] &= ~(1u << (b % BITS));
    if (s.useWidth > 0) setBits(out, s.use, s.useWidth, a->maxLocals);
    // A handler may be entered before the instruction's own store.
    for (int32_t h = 0; h < a->handlerCount; h++) {
      const TarvosaExceptionEntry& e = a->handlers[h];
      if (pc >= e.startPc && pc < e.endPc) mergeInto(out, a, a->indexAt[e.handlerPc]);
    }
    uint32_t* mine = a->live + static_cast<int64_t>(i) * a->words;
    for (int32_t w = 0; w < a->words; w++) {
      if ((out[w] | mine[w]) != mine[w]) changed = true;
      mine[w] |= out[w];
    }
  }
  return changed;
}

// The table of a method's calls, or NULL when memory ran out.
LiveTable* tableOf(const Analysis* a) {
  int32_t calls = 0;
  for (int32_t i = 0; i < a->count; i++) calls += a->steps[i].call ? 1 : 0;
  size_t bytes = sizeof(LiveTable) + sizeof(int32_t) * static_cast<size_t>(calls) +
                 sizeof(uint32_t) * static_cast<size_t>(calls) * static_cast<size_t>(a->words);
  LiveTable* t = static_cast<LiveTable*>(tarvosaResources_malloc(bytes, "VM", __LINE__));
  if (t == NULL) return NULL;
  t->calls = calls;
  t->words = a->words;
  t->returnPcs = reinterpret_cast<int32_t*>(t + 1);
  t->live = reinterpret_cast<uint32_t*>(t->returnPcs + calls);
  int32_t k = 0;
  for (int32_t i = 0; i < a->count; i++) {
    if (!a->steps[i].call) continue;
    t->returnPcs[k] = a->pcs[i] + a->steps[i].length;
    const uint32_t* from = a->live + static_cast<int64_t>(i) * a->words;
    for (int32_t w = 0; w < a->words; w++)
      t->live[static_cast<int64_t>(k) * a->words + w] = from[w];
    k++;
  }
  return t;
}

void* zeroed(size_t count, size_t size) {
  return tarvosaResources_calloc(count == 0 ? 1 : count, size, "VM", __LINE__);
}

// The liveness of method's locals at its calls; &noTable when the code is not followed, NULL
// when memory ran out.
LiveTable* analyse(TarvosaThreadContext* ct, TarvosaObject method, const uint8_t* code) {
  Analysis a = {};
  a.code = code;
  a.length = tarvosaClass_codeLength(ct, method);
  a.maxLocals = tarvosaClass_methodMaxLocalsCached(ct, method);
  if (a.length <= 0 || a.maxLocals <= 0) return &noTable;
  a.words = (a.maxLocals + BITS - 1) / BITS;
  int32_t cursor = 0;
  a.handlerCount = tarvosaClass_exceptionTableLength(ct, method, &cursor);
  size_t n = static_cast<size_t>(a.length);
  a.indexAt = static_cast<int32_t*>(tarvosaResources_malloc(sizeof(int32_t) * n, "VM", __LINE__));
  a.pcs = static_cast<int32_t*>(zeroed(n, sizeof(int32_t)));
  a.steps = static_cast<Step*>(zeroed(n, sizeof(Step)));
  a.live = static_cast<uint32_t*>(zeroed(n * static_cast<size_t>(a.words), sizeof(uint32_t)));
  a.handlers = static_cast<TarvosaExceptionEntry*>(
      zeroed(static_cast<size_t>(a.handlerCount), sizeof(TarvosaExceptionEntry)));
  uint32_t* out = static_cast<uint32_t*>(zeroed(static_cast<size_t>(a.words), sizeof(uint32_t)));
  LiveTable* result = NULL;
  if (a.indexAt != NULL && a.pcs != NULL && a.steps != NULL && a.live != NULL &&
      a.handlers != NULL && out != NULL) {
    for (size_t pc = 0; pc < n; pc++) a.indexAt[pc] = -1;
    for (int32_t h = 0; h < a.handlerCount; h++)
      tarvosaClass_nextExceptionTableEntry(ct, method, &cursor, &a.handlers[h]);
    if (decodeAll(&a)) {
      while (pass(&a, out)) {}
      result = tableOf(&a);
    } else {
      result = &noTable;
    }
  }
  freeAnalysis(&a);
  release(out);
  return result;
}

uint32_t hashOf(TarvosaObject method, int32_t length) {
  uint32_t h = tarvosaGC_toWord(method) * 0x9E3779B1u;
  return (h ^ (h >> 15)) & static_cast<uint32_t>(length - 1);
}

CacheEntry* probe(Cache* cache, TarvosaObject method, const uint8_t* code) {
  for (uint32_t i = hashOf(method, cache->length);; i = (i + 1) & (cache->length - 1)) {
    CacheEntry* e = &cache->entries[i];
    if (e->method == NULL || (e->method == method && e->code == code)) return e;
  }
}

// A cache with room for one more entry, or NULL when memory ran out.
Cache* roomyCache(TarvosaVMData* vm) {
  Cache* cache = static_cast<Cache*>(vm->localLiveness);
  if (cache != NULL && 2 * (cache->used + 1) <= cache->length) return cache;
  int32_t length = cache == NULL ? FIRST_CACHE_LENGTH : 2 * cache->length;
  CacheEntry* entries = static_cast<CacheEntry*>(
      tarvosaResources_calloc(static_cast<size_t>(length), sizeof(CacheEntry), "VM", __LINE__));
  if (entries == NULL) return NULL;
  if (cache == NULL) {
    cache = static_cast<Cache*>(tarvosaResources_calloc(1, sizeof(Cache), "VM", __LINE__));
    if (cache == NULL) {
      release(entries);
      return NULL;
    }
    vm->localLiveness = cache;
  }
  Cache grown = {length, cache->used, entries};
  for (int32_t i = 0; i < cache->length; i++) {
    const CacheEntry& e = cache->entries[i];
    if (e.method != NULL) *probe(&grown, e.method, e.code) = e;
  }
  release(cache->entries);
  *cache = grown;
  return cache;
}

const LiveTable* liveTableOf(TarvosaThreadContext* ct, TarvosaObject method, const uint8_t* code) {
  Cache* cache = roomyCache(ct->vm);
  if (cache == NULL) return &noTable;
  CacheEntry* e = probe(cache, method, code);
  if (e->method != NULL) return e->table;
  LiveTable* table = analyse(ct, method, code);
  if (table == NULL) return &noTable;  // tried again at the next flip
  *e = CacheEntry{method, code, table};
  cache->used++;
  return table;
}

// The live bits at the call that returns to pc, NULL when pc follows no invoke.
const uint32_t* liveAt(const LiveTable* t, int32_t pc) {
  int32_t low = 0, high = t->calls - 1;
  while (low <= high) {
    int32_t mid = (low + high) / 2;
    if (t->returnPcs[mid] == pc) return t->live + static_cast<int64_t>(mid) * t->words;
    if (t->returnPcs[mid] < pc) low = mid + 1;
    else high = mid - 1;
  }
  return NULL;
}

// Whether frame f, whose callee is the frame above it, is stopped at an invoke.
bool stoppedAtCall(TarvosaThreadContext* target, int32_t f, int32_t callee) {
  if (!tarvosaFrame_isInterpreted(target, f) || !tarvosaFrame_isInterpreted(target, callee))
    return false;
  if (tarvosaFrame_link(target, callee) & TARVOSA_FRAME_NATIVE_CALLER) return false;
  TarvosaObject calleeMethod = tarvosaFrame_method(target, callee);
  return calleeMethod != NULL && !(tarvosaClass_memberFlags(calleeMethod) & ACC_CLASS_INITIALIZER);
}

void dropInFrame(TarvosaThreadContext* ct, TarvosaThreadContext* target, int32_t f) {
  TarvosaObject method = tarvosaFrame_method(target, f);
  TarvosaWord codeWord = target->stackBase[f + TARVOSA_FRAME_CODE];
  if (method == NULL || codeWord == 0 ||
      (tarvosaClass_memberFlags(method) & (ACC_NATIVE | ACC_ABSTRACT | ACC_TARVOSA_CODE_ENTRY)))
    return;
  const uint8_t* code = tarvosaWord_toPointer<const uint8_t>(codeWord);
  const LiveTable* table = liveTableOf(ct, method, code);
  if (table->calls < 0) return;
  const uint32_t* live =
      liveAt(table, static_cast<int32_t>(target->stackBase[f + TARVOSA_FRAME_SAVED_PC]));
  if (live == NULL) return;
  int32_t maxLocals = tarvosaClass_methodMaxLocalsCached(ct, method);
  int32_t base = f - maxLocals;
  for (int32_t i = 0; i < maxLocals; i++) {
    if (target->refMap[base + i] == 0 || (live[i / BITS] & (1u << (i % BITS)))) continue;
    target->refMap[base + i] = 0;
    target->stackBase[base + i] = 0;
  }
}

void dropInThread(TarvosaThreadContext* ct, TarvosaThreadContext* target) {
  if (target->stackBase == NULL || target->refMapHolder == NULL) return;
  int32_t callee = target->frameIndex;
  if (callee == TARVOSA_NO_FRAME) return;
  for (int32_t f = tarvosaFrame_previous(target, callee); f != TARVOSA_NO_FRAME;
       callee = f, f = tarvosaFrame_previous(target, f)) {
    if (stoppedAtCall(target, f, callee)) dropInFrame(ct, target, f);
  }
}

}  // namespace

void tarvosaInterpreter_dropDeadLocals(TarvosaThreadContext* ct) {
  TarvosaVMData* vm = ct->vm;
  if (vm == NULL || vm->toolsReadLocals) return;
  for (TarvosaThreadContext* t = vm->allThreads; t != NULL; t = t->allThreadsNext)
    dropInThread(ct, t);
}
