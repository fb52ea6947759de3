// Bytecode verifier, method verification: the abstract frame, the work list of merged frames by
// pc, the walk over straight-line code, exception handlers, jsr/ret subroutines and the error
// path. Types are verifier_types.cpp, instructions verifier_rules.cpp. A failure formats its
// message and leaves through the caller's failure function, which never returns: nothing here
// holds a resource that a long jump would lose (the working memory stays in the record).
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "tarvosa/bytecodes.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/object.h"
#include "tarvosa/resources.h"
#include "verifier_internal.h"

// A protected local's subroutine start is a 24-bit number.
static constexpr int32_t MAX_PROTECTED_PC = 0xFFFFFF;
// Smallest block a growing array starts with.
static constexpr int32_t FIRST_ELEMENTS = 16;
// Most ints the handlers' feed records of one method take; a method that needs more keeps none.
static constexpr int64_t MAX_FED_INTS = 1 << 18;
// A non-static method with this name is verified as a constructor, see prepareMethod.
static const char CONSTRUCTOR_NAME[] = "<init>";
// The constructor of this class has no superclass constructor to call, so initialFrame gives it an
// already initialized this.
static const char OBJECT_NAME[] = "java/lang/Object";

// ---- Memory and errors --------------------------------------------------------------------------

int32_t verifierGrow(TarvosaVerifier* v, void** block, int32_t* capacity, int32_t needed,
                     size_t elementSize) {
  TARVOSA_UNUSED(v);
  // Success leaves the block at least needed elements long, and a failure (0) leaves block and
  // capacity as they were, so the caller still owns the old block.
  if (needed <= *capacity) return 1;
  // Doubling keeps repeated small requests cheap. From capacity 0 a request for 5 gives 16, from
  // 16 a request for 17 gives 32, and from 32 a request for 100 gives 100, because doubling alone
  // would stop at 64.
  int64_t grown = *capacity < FIRST_ELEMENTS ? FIRST_ELEMENTS : 2 * int64_t{*capacity};
  if (grown < needed) grown = needed;
  if (grown > INT32_MAX / 8) return 0;
  void* bigger = tarvosaResources_realloc(*block, *capacity * elementSize, grown * elementSize,
                                          "VERIFY", __LINE__);
  if (bigger == NULL) return 0;
  *block = bigger;
  *capacity = static_cast<int32_t>(grown);
  return 1;
}

// Returns an offset, not a pointer, because the next allocation may move the block. Callers keep
// the offset and add it to words again after anything that can allocate. The new ints are not
// cleared.
int32_t verifierAllocInts(TarvosaVerifier* v, VerifierInts* ints, int32_t n) {
  void* block = ints->words;
  if (!verifierGrow(v, &block, &ints->capacity, ints->used + n, sizeof(int32_t)))
    verifierFail(v, "out of memory");
  ints->words = static_cast<int32_t*>(block);
  ints->used += n;
  return ints->used - n;
}

// The text is formatted into the record, so it outlives this stack frame when the failure function
// jumps away.
void verifierFail(TarvosaVerifier* v, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(v->message, sizeof v->message, format, args);
  va_end(args);
  v->fail(v, v->message);
  // Callers have no path for carrying on after a failed check, so a failure function that does
  // return ends in a fatal error here.
  tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "%s", "verifier failure returned");
}

// The address of a local stands for the current stack depth, on a stack that grows downwards. The
// recursive functions verifierResolveLocal and retTo call this before going deeper.
void verifierCheckStack(TarvosaVerifier* v) {
  char here = 0;
  if (reinterpret_cast<uintptr_t>(&here) <= v->ct->nativeStackLimit)
    verifierFail(v, "native stack overflow");
}

void verifierPoll(TarvosaVerifier* v) { tarvosaScheduler_poll(v->ct); }

// ---- Life of a verifier -------------------------------------------------------------------------

TarvosaVerifier* tarvosaVerifier_new(TarvosaThreadContext* ct) {
  // The zeroed record gives each growing array a NULL block and capacity 0, the state verifierGrow
  // starts from.
  TarvosaVerifier* v = static_cast<TarvosaVerifier*>(
      tarvosaResources_calloc(1, sizeof(TarvosaVerifier), "VERIFY", __LINE__));
  if (v == NULL) return NULL;
  v->ct = ct;
  v->chainLength = -1;
  v->generation = 1;
  return v;
}

void tarvosaVerifier_free(TarvosaVerifier* v) {
  if (v == NULL) return;
  // These blocks stay in the record from one method to the next and also after a failure, so this
  // is where they are released. One that was never needed is still NULL.
  void* blocks[] = {v->classes, v->names,        v->chain.words, v->frame,      v->starts,
                    v->itemAt,  v->firstHandler, v->items.words, v->siteFrames, v->copies.words,
                    v->sets,    v->covers,       v->fed};
  for (void* block : blocks) {
    if (block != NULL) tarvosaResources_free(block);
  }
  tarvosaResources_free(v);
}

void tarvosaVerifier_beginClass(TarvosaVerifier* v, const TarvosaVerifierClassView* cls,
                                TarvosaVerifierFail fail, void* env) {
  // The failure function must be in place before any check runs, since verifierFail calls through
  // it. The method stays NULL until verifyMethod sets it.
  v->cls = cls;
  v->fail = fail;
  v->env = env;
  v->m = NULL;
  verifierResetClass(v);
}

void* tarvosaVerifier_env(TarvosaVerifier* v) { return v->env; }
const TarvosaVerifierMethodView* tarvosaVerifier_method(TarvosaVerifier* v) { return v->m; }
int32_t tarvosaVerifier_inUse(TarvosaVerifier* v) { return v->inUse; }
void tarvosaVerifier_setInUse(TarvosaVerifier* v, int32_t inUse) { v->inUse = inUse; }

// ---- The frame ----------------------------------------------------------------------------------

void verifierPushRaw(TarvosaVerifier* v, TarvosaVerifyType t) {
  // The limit is an index into the frame, not a depth: it counts the locals and the flag slot
  // below the stack as well as max_stack.
  if (v->top >= v->stackLimit) verifierFail(v, "More than max_stack stack slots used");
  v->frame[v->top++] = t;
}

// A long or double takes two slots, its type below and VERIFY_TYPE_SECOND_HALF on top, so each
// half is counted against max_stack.
void verifierPush(TarvosaVerifier* v, TarvosaVerifyType t) {
  t = verifyComputational(t);
  verifierPushRaw(v, t);
  if (verifyIsCategory2(t)) verifierPushRaw(v, VERIFY_TYPE_SECOND_HALF);
}

TarvosaVerifyType verifierPopRaw(TarvosaVerifier* v) {
  // Locals and the flag slot lie below stackStart in the same array, so without this check a pop
  // on an empty stack would take the flag slot.
  if (v->top <= v->stackStart) verifierFail(v, "stack underflow");
  return v->frame[--v->top];
}

TarvosaVerifyType verifierPop(TarvosaVerifier* v, TarvosaVerifyType expected) {
  TarvosaVerifyType value = verifierPopRaw(v);
  // A second half on top means a two-slot value. Its real type is one slot below, and that is the
  // type checked and returned. The caller thus gets the type found, which may be more specific
  // than the expected one.
  if (value == VERIFY_TYPE_SECOND_HALF) value = verifierPopRaw(v);
  verifierCheckAssignable(v, verifyComputational(expected), value, "on operand stack");
  return value;
}

void verifierPop2(TarvosaVerifier* v, TarvosaVerifyType* lower, TarvosaVerifyType* upper) {
  *upper = verifierPopRaw(v);
  *lower = verifierPopRaw(v);
  // The two slots may be two single values or one whole long or double, whose second half is then
  // the upper slot. With a long below an int, upper is the int and lower the long's second half:
  // the pair would cut the long in two.
  if (*lower == VERIFY_TYPE_SECOND_HALF)
    verifierFail(v, "pop2 detected unaligned two slot value on stack");
}

// The bound matters even inside the array: frame[maxLocals] exists, but it is the flag slot.
static void checkLocalIndex(TarvosaVerifier* v, int32_t index) {
  if (index < 0 || index >= v->maxLocals)
    verifierFail(v, "illegal locals index %d not in 0..%d", index, v->maxLocals);
}

TarvosaVerifyType verifierLoadLocal(TarvosaVerifier* v, int32_t index, TarvosaVerifyType expected) {
  checkLocalIndex(v, index);
  expected = verifyComputational(expected);
  // Inside a subroutine the slot may only stand for the callers' types, so it is resolved before
  // the check. The resolved type is returned, not the expected one.
  TarvosaVerifyType t = verifierResolveLocal(v, v->frame[index], index);
  verifierCheckAssignable(v, expected, t, "in local variable");
  // A long or double holds its second half in the next local, untouched since it was stored.
  if (verifyIsCategory2(expected)) {
    checkLocalIndex(v, index + 1);
    // A store clears the first half below it only if that slot directly holds a long or double. A
    // protected local standing for a caller's long is left alone, so a store over its second half
    // is noticed here.
    TarvosaVerifyType upper = verifierResolveLocal(v, v->frame[index + 1], index + 1);
    verifierCheckAssignable(v, VERIFY_TYPE_SECOND_HALF, upper, "in local variable");
  }
  return t;
}

void verifierStoreLocal(TarvosaVerifier* v, TarvosaVerifyType t, int32_t index) {
  t = verifyComputational(t);
  checkLocalIndex(v, index);
  // Both slots are checked before either is written. With 4 locals, a long at index 3 fails
  // because its second half would need index 4.
  if (verifyIsCategory2(t)) checkLocalIndex(v, index + 1);
  // Overwriting the second half of a long or double leaves its first half unusable.
  if (index > 0 && verifyIsCategory2(v->frame[index - 1]))
    v->frame[index - 1] = VERIFY_TYPE_NOT_INITIALIZED;
  v->frame[index] = t;
  if (verifyIsCategory2(t)) v->frame[index + 1] = VERIFY_TYPE_SECOND_HALF;
}

// The range runs over locals, flag slot and operand stack, so every copy of an object changes
// together. Replacing VERIFY_TYPE_UNINITIALIZED_THIS therefore changes a constructor's flag slot
// too.
void verifierReplaceInFrame(TarvosaVerifier* v, TarvosaVerifyType from, TarvosaVerifyType to) {
  for (int32_t i = 0; i < v->top; i++) {
    if (v->frame[i] == from) v->frame[i] = to;
  }
}

// ---- Protected locals of subroutines --------------------------------------------------------

static int32_t* savedFrame(TarvosaVerifier* v, int32_t site) {
  // A saved frame is a slot count followed by that many types, kept among the work items. An
  // offset of -1 means that no jsr at this site has been walked yet. The pointer holds only until
  // items grows.
  int32_t at = v->siteFrames[site];
  return at < 0 ? NULL : v->items.words + at;
}

// A local that a subroutine has not written stands for what its callers had there: the merge of
// that local over the saved frames of every jsr into the subroutine.
TarvosaVerifyType verifierResolveLocal(TarvosaVerifier* v, TarvosaVerifyType t, int32_t index) {
  if (verifyKind(t) != VERIFY_TYPE_PROTECTED_LOCAL) return t;
  verifierCheckStack(v);
  TarvosaVerifyType merged = VERIFY_TYPE_NONE;
  for (int32_t site = 0; site < v->m->siteCount; site++) {
    int32_t* saved = savedFrame(v, site);
    // Sites not walked yet contribute nothing. When one is reached later, verifierJsr reschedules
    // the items that depend on the result.
    if (saved == NULL || v->m->sites[site].target != verifyProtectedPc(t) || index >= saved[0])
      continue;
    TarvosaVerifyType s =
        verifierResolveLocal(v, static_cast<TarvosaVerifyType>(saved[1 + index]), index);
    merged = merged == VERIFY_TYPE_NONE ? s : verifierMergeTypes(v, merged, s);
  }
  if (merged == VERIFY_TYPE_NONE)
    verifierFail(v, "internal inconsistency: illegal targetPc in protected local");
  return merged;
}

// ---- Work items ---------------------------------------------------------------------------------

static int32_t itemOf(TarvosaVerifier* v, int32_t pc) { return v->itemAt[pc] - 1; }

// The pending list is linked through ITEM_NEXT and its last item points to itself, since
// ITEM_NOT_PENDING is kept for items off the list. Scheduling item 0 and then item 20 gives 20 ->
// 0 -> 0. An item already on the list keeps its place.
static void schedule(TarvosaVerifier* v, int32_t item) {
  int32_t* w = v->items.words + item;
  if (w[ITEM_NEXT] != ITEM_NOT_PENDING) return;
  w[ITEM_NEXT] = v->pending < 0 ? item : v->pending;
  v->pending = item;
}

static int32_t takePending(TarvosaVerifier* v) {
  int32_t item = v->pending;
  if (item < 0) return -1;
  int32_t* w = v->items.words + item;
  v->pending = w[ITEM_NEXT] == item ? -1 : w[ITEM_NEXT];
  // The mark is cleared before the item is walked, so a loop that changes the item during its own
  // walk can schedule it again.
  w[ITEM_NEXT] = ITEM_NOT_PENDING;
  return item;
}

static int32_t newItem(TarvosaVerifier* v, int32_t pc, int32_t n) {
  int32_t item = verifierAllocInts(v, &v->items, n + ITEM_TYPES);
  int32_t* w = v->items.words + item;
  w[ITEM_PC] = pc;
  w[ITEM_NEXT] = ITEM_NOT_PENDING;
  w[ITEM_COUNT] = n;
  w[ITEM_STAMP] = 0;
  memset(w + ITEM_TYPES, 0, sizeof(int32_t) * n);
  // Stored plus one, because the first item has offset 0 while a zeroed table entry must mean that
  // the pc has no item.
  v->itemAt[pc] = item + 1;
  return item;
}

// Control may reach only the start of an instruction.
static void checkTarget(TarvosaVerifier* v, int32_t target, int32_t from) {
  // The range check comes first because the table of starts is only filled for pcs below
  // codeLength.
  if (target < 0 || target >= v->m->codeLength) verifierFail(v, "illegal pc index %d", target);
  if (!v->starts[target])
    verifierFail(v, "jump to %d inside an instruction at pc %d", target, from);
}

// One slot of the item: 1 when it changed.
static int32_t mergeSlot(TarvosaVerifier* v, int32_t item, int32_t i, TarvosaVerifyType t) {
  TarvosaVerifyType old = static_cast<TarvosaVerifyType>(v->items.words[item + ITEM_TYPES + i]);
  // Equal types return before any resolving, so a local the subroutine has not touched stays
  // protected across its inner branches, and ret can still restore each caller's own type.
  if (old == t) return 0;
  TarvosaVerifyType merged = t;
  if (old != VERIFY_TYPE_NONE) {
    // Two different types must both be concrete before they can be merged. Only locals can be
    // protected, so the flag slot and the operand stack are taken as they are.
    TarvosaVerifyType a = i < v->maxLocals ? verifierResolveLocal(v, old, i) : old;
    TarvosaVerifyType b = i < v->maxLocals ? verifierResolveLocal(v, t, i) : t;
    merged = verifierMergeTypes(v, a, b);
  }
  v->items.words[item + ITEM_TYPES + i] = static_cast<int32_t>(merged);
  return merged != old;
}

// A backward branch carries an object before its <init> only where the target holds the same.
static void checkBackwardBranch(TarvosaVerifier* v, int32_t item, int32_t from, int32_t target) {
  for (int32_t i = 0; i < v->top; i++) {
    if (verifyIsUninitialized(v->frame[i]) &&
        v->items.words[item + ITEM_TYPES + i] != static_cast<int32_t>(v->frame[i]))
      verifierFail(v, "uninitialized object in a backward branch from %d to %d", from, target);
  }
}

void verifierMergeInto(TarvosaVerifier* v, int32_t target, TarvosaVerifyType topType,
                       int32_t from) {
  checkTarget(v, target, from);
  // With a given topType the operand stack is replaced by that one type. With 3 locals, stackStart
  // is 4 and n is 5: slots 0 to 3 come from the frame and slot 4 takes topType.
  int32_t n = topType == VERIFY_WHOLE_FRAME ? v->top : v->stackStart + 1;
  int32_t item = itemOf(v, target), changed = 0;
  // The locals and the flag slot are the same number for the whole method, so a different count
  // can only come from the operand stack.
  if (item >= 0 && v->items.words[item + ITEM_COUNT] != n)
    verifierFail(v, "different stack depths at PC %d", target);
  if (item < 0) {
    item = newItem(v, target, n);
    changed = 1;
  }
  for (int32_t i = 0; i < n; i++) {
    if ((i & 63) == 63) verifierPoll(v);
    int32_t last = topType != VERIFY_WHOLE_FRAME && i == n - 1;
    changed |= mergeSlot(v, item, i, last ? topType : v->frame[i]);
  }
  // Runs after the merge, so that the item shows whether the uninitialized type survived it.
  // Callers that pass -1 as from (fall-through, jsr, ret, handlers) skip the check.
  if (from >= 0 && target <= from) checkBackwardBranch(v, item, from, target);
  if (!changed) return;
  // Stamps start at 1 and rise with each change, so an equal nonzero stamp tells feedHandlers that
  // the item has not changed since.
  v->items.words[item + ITEM_STAMP] = static_cast<int32_t>(++v->stamp);
  schedule(v, item);
}

// ---- Subroutines --------------------------------------------------------------------------------

static int32_t codeU2(TarvosaVerifier* v, int32_t at) {
  if (at < 0 || at + 1 >= v->m->codeLength) verifierFail(v, "illegal pc index %d", at + 1);
  return (v->m->code[at] << 8) | v->m->code[at + 1];
}

// What a subroutine's locals stand for changed: every item whose frame holds them is walked again,
// so that the loads and the ret inside see the new callers.
static void rescheduleSubroutine(TarvosaVerifier* v, int32_t target) {
  // The subroutine's start pc sits above the low 8 bits, which hold the kind. Start pc 40 gives 40
  // << 8, or 10240, combined with the kind.
  TarvosaVerifyType protectedType =
      (static_cast<uint32_t>(target) << 8) | VERIFY_TYPE_PROTECTED_LOCAL;
  for (int32_t pc = 0; pc < v->m->codeLength; pc++) {
    int32_t item = itemOf(v, pc);
    if (item < 0) continue;
    const int32_t* w = v->items.words + item;
    for (int32_t i = 0; i < w[ITEM_COUNT] && i < v->maxLocals; i++) {
      if (static_cast<TarvosaVerifyType>(w[ITEM_TYPES + i]) == protectedType) {
        // The item's own types have not changed, only what they stand for, so verifierMergeInto
        // would not have scheduled it.
        schedule(v, item);
        break;
      }
    }
  }
}

// Merges the frame into the site's saved frame; 1 when that changed.
static int32_t saveCallerFrame(TarvosaVerifier* v, int32_t site) {
  int32_t n = v->top;
  if (v->siteFrames[site] < 0) {
    int32_t at = verifierAllocInts(v, &v->items, n + 1);
    v->items.words[at] = n;
    memset(v->items.words + at + 1, 0, sizeof(int32_t) * n);
    v->siteFrames[site] = at;
  }
  // The operand stack at one jsr must have the same depth on each path that reaches it.
  if (savedFrame(v, site)[0] != n) verifierFail(v, "stack depth changed");
  int32_t changed = 0;
  for (int32_t i = 0; i < n; i++) {
    // Locals are resolved before saving, so the frame of a jsr inside another subroutine holds
    // concrete types from the outer callers.
    TarvosaVerifyType t = i < v->maxLocals ? verifierResolveLocal(v, v->frame[i], i) : v->frame[i];
    TarvosaVerifyType old = static_cast<TarvosaVerifyType>(savedFrame(v, site)[1 + i]);
    TarvosaVerifyType merged = old == VERIFY_TYPE_NONE ? t : verifierMergeTypes(v, old, t);
    if (merged == old) continue;
    savedFrame(v, site)[1 + i] = static_cast<int32_t>(merged);
    changed = 1;
  }
  return changed;
}

void verifierJsr(TarvosaVerifier* v, int32_t pc) {
  // The two operand bytes are read as an index into the method's jsr sites, not as a branch
  // distance. The site must name this very pc.
  int32_t site = codeU2(v, pc + 1);
  if (site >= v->m->siteCount || v->m->sites[site].pc != pc || v->m->sites[site].target < 0)
    verifierFail(v, "illegal jsr site %d at pc %d", site, pc);
  int32_t target = v->m->sites[site].target;
  if (target < 0 || target >= v->m->codeLength)
    verifierFail(v, "Bad relative jump at pc %d delta %d outside bytecode array 0..%d", pc,
                 target - pc, v->m->codeLength - 1);
  if (target > MAX_PROTECTED_PC)
    verifierFail(v, "implementation limitation: max 24-bit target pc in jsr/ret");
  // The caller's frame has to be saved before the loop below overwrites the locals with the
  // protected type.
  int32_t changed = saveCallerFrame(v, site);
  TarvosaVerifyType protectedType =
      verifierMakeType(v, 0, 0, VERIFY_TYPE_PROTECTED_LOCAL) | (static_cast<uint32_t>(target) << 8);
  for (int32_t i = 0; i < v->maxLocals; i++) v->frame[i] = protectedType;
  // Only the locals, the flag slot and the return address enter the subroutine. The caller's
  // operand stack stays in the saved frame until ret. The address names the site, so each caller
  // can be told apart.
  verifierMergeInto(v, target, verifierMakeType(v, 0, site, VERIFY_TYPE_RETURN_ADDRESS), -1);
  // A second caller can leave the entry item unchanged, as it brings the same protected locals. If
  // its saved frame changed, the walk inside must still be repeated.
  if (changed) {
    schedule(v, itemOf(v, target));
    rescheduleSubroutine(v, target);
  }
}

// An address merged from several callers is a set, and each member is followed by itself.
// Returning to one site changes the frame, so the frame is copied for the second member. Copies
// are released in reverse order, which lets copies.used work as a stack.
static void retTo(TarvosaVerifier* v, TarvosaVerifyType address) {
  verifierCheckStack(v);
  TarvosaVerifyType high = 0, low = 0;
  if (verifierSetMembers(v, address, &high, &low)) {
    int32_t top = v->top;
    int32_t copy = verifierAllocInts(v, &v->copies, top);
    memcpy(v->copies.words + copy, v->frame, sizeof(int32_t) * top);
    retTo(v, high);
    memcpy(v->frame, v->copies.words + copy, sizeof(int32_t) * top);
    v->top = top;
    v->copies.used = copy;
    retTo(v, low);
    return;
  }
  if (verifyKind(address) != VERIFY_TYPE_RETURN_ADDRESS)
    verifierFail(v, "illegal argument type for ret: %s",
                 verifierTypeName(v, address, v->nameA, sizeof v->nameA));
  int32_t site = verifyIndex(address);
  if (site >= v->m->siteCount || savedFrame(v, site) == NULL)
    verifierFail(v, "internal inconsistency: illegal return address %d", site);
  TarvosaVerifyType protectedType =
      (static_cast<uint32_t>(v->m->sites[site].target) << 8) | VERIFY_TYPE_PROTECTED_LOCAL;
  int32_t n = savedFrame(v, site)[0], pushed = 0;
  for (int32_t i = 0; i < n; i++) {
    TarvosaVerifyType saved = static_cast<TarvosaVerifyType>(savedFrame(v, site)[1 + i]);
    // Slots above the subroutine's current top come back from the caller's saved operand stack. If
    // the saved frame has 6 slots and top is 4, slots 4 and 5 are pushed, top rising with i.
    if (i >= v->top) {
      verifierPushRaw(v, saved);
      pushed++;
    } else if (v->frame[i] == protectedType) {
      v->frame[i] = saved;
    }
  }
  verifierMergeInto(v, v->m->sites[site].returnPc, VERIFY_WHOLE_FRAME, -1);
  // Takes back just the caller's slots. The locals filled in above stay changed, which is why a
  // set of addresses needs the copy.
  v->top -= pushed;
}

void verifierRetFromLocal(TarvosaVerifier* v, int32_t index) {
  checkLocalIndex(v, index);
  // A return address stored by an outer subroutine can be seen through a protected local, so ret
  // may leave an inner subroutine with the outer one's address.
  retTo(v, verifierResolveLocal(v, v->frame[index], index));
}

// ---- Handlers -----------------------------------------------------------------------------------

static TarvosaVerifyType catchTypeOf(TarvosaVerifier* v, const TarvosaVerifierHandler* h) {
  // Catch type 0 names no class: the handler takes any exception.
  if (h->catchType == 0) return VERIFY_TYPE_THROWABLE;
  verifierCheckTag(v, h->catchType, TARVOSA_CONSTANT_CLASS);
  return verifierCpoolClassType(v, h->catchType, 0);
}

static int32_t isStart(TarvosaVerifier* v, int32_t pc) {
  return pc >= 0 && pc < v->m->codeLength && v->starts[pc];
}

static void buildHandlerMap(TarvosaVerifier* v) {
  const TarvosaVerifierMethodView* m = v->m;
  for (int32_t i = 0; i < m->handlerCount; i++) {
    const TarvosaVerifierHandler* h = &m->handlers[i];
    // The end pc is exclusive, so it may equal the code length, where no instruction starts. An
    // empty range is refused.
    if (!isStart(v, h->startPc) || !isStart(v, h->handlerPc) || h->endPc <= h->startPc ||
        (h->endPc != m->codeLength && !isStart(v, h->endPc)))
      verifierFail(v, "exception handler PCs out of range: %d..%d hdlr %d", h->startPc, h->endPc,
                   h->handlerPc);
    verifierCheckAssignable(v, VERIFY_TYPE_THROWABLE, catchTypeOf(v, h), "in exception table");
    for (int32_t pc = h->startPc; pc < h->endPc; pc++) {
      // Keeps the earliest covering handler plus one, 0 meaning none. With handler 0 over 10..20
      // and handler 1 over 5..30, pcs 10 to 19 hold 1, while 5 to 9 and 20 to 29 hold 2. Later
      // handlers are found by feedHandlers.
      if (v->firstHandler[pc] == 0) v->firstHandler[pc] = i + 1;
    }
  }
}

static int32_t itemStamp(TarvosaVerifier* v, int32_t pc) {
  int32_t item = itemOf(v, pc);
  return item < 0 ? 0 : v->items.words[item + ITEM_STAMP];
}

// Every handler whose range covers pc gets the locals before the instruction and its exception.
// A feed that left the handler's item unchanged does so again for the same item, locals and
// exception: such a repeat is skipped.
static void feedHandlers(TarvosaVerifier* v, int32_t pc) {
  // Counts the flag slot with the locals, so a constructor's change from uninitialized to
  // initialized this is not taken for a repeat.
  size_t localBytes = sizeof(int32_t) * static_cast<size_t>(v->stackStart);
  for (int32_t i = v->firstHandler[pc] - 1; i >= 0 && i < v->m->handlerCount; i++) {
    const TarvosaVerifierHandler* h = &v->m->handlers[i];
    if (pc < h->startPc || pc >= h->endPc) continue;
    TarvosaVerifyType catchType = catchTypeOf(v, h);
    // A record holds the handler item's stamp, the exception type, and then the locals with the
    // flag slot.
    int32_t* fed = v->fedStride > 0 ? v->fed + static_cast<int64_t>(i) * v->fedStride : NULL;
    int32_t stamp = itemStamp(v, h->handlerPc);
    if (fed != NULL && stamp != 0 && fed[0] == stamp && fed[1] == static_cast<int32_t>(catchType) &&
        memcmp(fed + 2, v->frame, localBytes) == 0)
      continue;
    int32_t top = v->top;
    v->top = v->stackStart;
    verifierMergeInto(v, h->handlerPc, catchType, -1);
    v->top = top;
    // Only a merge that changed nothing is recorded. The first feed creates the item with stamp 1
    // and records nothing, a second with the same locals leaves it unchanged and is recorded, and
    // a third is skipped.
    if (fed == NULL || stamp == 0 || itemStamp(v, h->handlerPc) != stamp) continue;
    fed[0] = stamp;
    fed[1] = static_cast<int32_t>(catchType);
    memcpy(fed + 2, v->frame, localBytes);
  }
}

// ---- The walk -----------------------------------------------------------------------------------

// From pc until the path ends. A pc with a work item takes the frame into the item and leaves the
// rest to it: a changed item is pending, an unchanged one was walked with these types already.
static void runFrom(TarvosaVerifier* v, int32_t pc, int32_t fromItem) {
  // A walk that starts from an item must skip the item test once: merging the frame into the item
  // it was just copied from would change nothing and end the walk at once.
  for (int32_t first = fromItem; pc >= 0; first = 0) {
    if (!first && pc < v->m->codeLength && itemOf(v, pc) >= 0) {
      verifierMergeInto(v, pc, VERIFY_WHOLE_FRAME, -1);
      return;
    }
    // Handlers are fed before the instruction runs, because it may throw before any of its own
    // changes to the locals take effect.
    if (pc < v->m->codeLength) feedHandlers(v, pc);
    // The result is the next pc in line, or negative when the path ends. Branch targets are not
    // followed here: their items wait on the pending list.
    pc = verifierCheckInstruction(v, pc);
    verifierPoll(v);
  }
}

static void markStarts(TarvosaVerifier* v) {
  const TarvosaVerifierMethodView* m = v->m;
  TarvosaCodeBytes code = {m->code};
  memset(v->starts, 0, static_cast<size_t>(m->codeLength));
  for (int32_t pc = 0; pc < m->codeLength;) {
    v->starts[pc] = 1;
    int64_t length = tarvosaBytecode_lengthAt(code, m->codeLength, pc);
    // Bytes from an undecodable instruction onwards stay unmarked, so a jump or handler pointing
    // past it fails as not being an instruction start.
    if (length <= 0) break;
    pc += static_cast<int32_t>(length);
  }
}

// ---- The initial frame --------------------------------------------------------------------------

static int32_t textIs(TarvosaVerifier* v, int32_t index, const char* text) {
  int32_t length = 0;
  const uint8_t* bytes = verifierText(v, index, &length);
  return length == static_cast<int32_t>(strlen(text)) &&
         memcmp(bytes, text, static_cast<size_t>(length)) == 0;
}

// Without the bound, a long argument list would run on into the flag slot and the operand stack.
static void setLocal(TarvosaVerifier* v, int32_t index, TarvosaVerifyType t) {
  if (index >= v->maxLocals) verifierFail(v, "arguments can't fit into locals");
  v->frame[index] = t;
}

static void initialFrame(TarvosaVerifier* v) {
  const TarvosaVerifierMethodView* m = v->m;
  for (int32_t i = 0; i < v->stackStart; i++) v->frame[i] = VERIFY_TYPE_NOT_INITIALIZED;
  v->frame[v->flagSlot] = VERIFY_FLAG_READY;
  v->top = v->stackStart;
  int32_t local = 0;
  if (!(m->flags & ACC_STATIC)) {
    TarvosaVerifyType self = verifierThisType(v);
    // In a constructor both this and the flag slot begin as uninitialized. The flag slot is merged
    // like any local, so the state is kept even after local 0 is overwritten.
    if (v->isConstructor && !textIs(v, verifyIndex(self), OBJECT_NAME)) {
      self = VERIFY_TYPE_UNINITIALIZED_THIS;
      v->frame[v->flagSlot] = VERIFY_TYPE_UNINITIALIZED_THIS;
    }
    setLocal(v, local++, self);
  }
  int32_t length = 0;
  const uint8_t* text = verifierText(v, m->descriptorIndex, &length);
  int32_t at = 1;
  if (length == 0 || text[0] != '(')
    verifierFail(v, "illegal method signature '%.*s'", length, reinterpret_cast<const char*>(text));
  // For a non-static (IJ)V, this takes local 0, the int local 1, and the long locals 2 and 3, so
  // the method needs at least 4 locals.
  while (at < length && text[at] != ')') {
    TarvosaVerifyType t = verifierOwnSignatureType(v, at);
    setLocal(v, local++, verifyComputational(t));
    if (verifyIsCategory2(t)) setLocal(v, local++, VERIFY_TYPE_SECOND_HALF);
    at = verifierSkipFieldType(text, length, at);
    if (at < 0)
      verifierFail(v, "illegal method signature '%.*s'", length,
                   reinterpret_cast<const char*>(text));
  }
  int32_t start = verifierReturnTypeStart(v, m->descriptorIndex);
  v->returnType = text[start] == 'V' ? static_cast<TarvosaVerifyType>(TYPE_ID_VOID)
                                     : verifierDescriptorType(v, m->descriptorIndex, start);
}

// ---- Method entry -------------------------------------------------------------------------------

static void* grown(TarvosaVerifier* v, void* block, int32_t* capacity, int32_t needed,
                   size_t elementSize) {
  // A failure leaves before the caller's assignment, so the field still points to the old block,
  // which can be freed later.
  if (!verifierGrow(v, &block, capacity, needed, elementSize)) verifierFail(v, "out of memory");
  return block;
}

// One feed record per handler, all empty; none where the method has jsr sites (a subroutine's
// locals stand for its callers' saved frames, which change apart from the items) or where the
// records would take too much memory.
static void prepareFeedRecords(TarvosaVerifier* v) {
  const TarvosaVerifierMethodView* m = v->m;
  v->fedStride = 0;
  int64_t stride = int64_t{v->stackStart} + 2, ints = stride * m->handlerCount;
  // With 3 locals the stride is 4 + 2 = 6 ints, so 10 handlers take 60. A stride of 0 makes
  // feedHandlers merge every time, which costs time but gives the same result.
  if (m->siteCount > 0 || ints == 0 || ints > MAX_FED_INTS) return;
  void* block = v->fed;
  if (!verifierGrow(v, &block, &v->fedCapacity, static_cast<int32_t>(ints), sizeof(int32_t)))
    return;
  v->fed = static_cast<int32_t*>(block);
  v->fedStride = static_cast<int32_t>(stride);
  // Stamp 0 marks a record as empty, as real stamps start at 1.
  for (int32_t i = 0; i < m->handlerCount; i++) v->fed[i * stride] = 0;
}

// The per-pc tables, the saved frames of the sites and the frame, sized for the method.
static void prepareMethod(TarvosaVerifier* v) {
  const TarvosaVerifierMethodView* m = v->m;
  // Three tables share one recorded capacity, so each grows from a fresh copy of the old value.
  // The field is set only after all three have succeeded; otherwise a failure in between would
  // leave it claiming room that a later table lacks.
  int32_t pcs = m->codeLength + 1, capacity = v->pcCapacity;
  v->starts = static_cast<uint8_t*>(grown(v, v->starts, &capacity, pcs, 1));
  capacity = v->pcCapacity;
  v->itemAt = static_cast<int32_t*>(grown(v, v->itemAt, &capacity, pcs, sizeof(int32_t)));
  capacity = v->pcCapacity;
  v->firstHandler =
      static_cast<int32_t*>(grown(v, v->firstHandler, &capacity, pcs, sizeof(int32_t)));
  v->pcCapacity = capacity;
  memset(v->itemAt, 0, sizeof(int32_t) * pcs);
  memset(v->firstHandler, 0, sizeof(int32_t) * pcs);
  v->siteFrames = static_cast<int32_t*>(
      grown(v, v->siteFrames, &v->siteCapacity, m->siteCount, sizeof(int32_t)));
  for (int32_t i = 0; i < m->siteCount; i++) v->siteFrames[i] = -1;
  // One array holds locals, flag slot and operand stack. With 3 locals and max_stack 2 there are 6
  // slots: locals 0 to 2, flag 3, stack 4 and 5.
  int32_t slots = m->maxLocals + 1 + m->maxStack;
  v->frame = static_cast<TarvosaVerifyType*>(
      grown(v, v->frame, &v->frameCapacity, slots, sizeof(TarvosaVerifyType)));
  v->maxLocals = m->maxLocals;
  v->flagSlot = m->maxLocals;
  v->stackStart = m->maxLocals + 1;
  v->stackLimit = slots;
  v->items.used = 0;
  v->copies.used = 0;
  v->pending = -1;
  v->stamp = 0;
  // Needs stackStart, so it has to follow the layout above.
  prepareFeedRecords(v);
  verifierResetMethodTypes(v);
  v->isConstructor = !(m->flags & ACC_STATIC) && textIs(v, m->nameIndex, CONSTRUCTOR_NAME);
}

// Takes the pending items, the most recently scheduled first, until none is left.
static void drainPending(TarvosaVerifier* v) {
  for (int32_t item; (item = takePending(v)) >= 0;) {
    const int32_t* w = v->items.words + item;
    int32_t n = w[ITEM_COUNT];
    // An item can be larger than the frame: a handler entry has one stack slot even in a method
    // whose max_stack is 0. The check must come before the copy.
    if (n > v->stackLimit) verifierFail(v, "More than max_stack stack slots used");
    // The walk works on a copy, as it may grow the items block or merge new types into this same
    // item.
    memcpy(v->frame, w + ITEM_TYPES, sizeof(int32_t) * n);
    v->top = n;
    runFrom(v, w[ITEM_PC], 1);
  }
}

void tarvosaVerifier_verifyMethod(TarvosaVerifier* v, const TarvosaVerifierMethodView* method) {
  v->m = method;
  int32_t withoutCode = method->flags & (ACC_NATIVE | ACC_ABSTRACT);
  if (method->code == NULL) {
    if (!withoutCode) verifierFail(v, "no code found");
    v->m = NULL;
    return;
  }
  if (withoutCode) verifierFail(v, "found code in native or abstract method");
  if (method->codeLength <= 0) verifierFail(v, "no code found");
  // The order matters: the tables must exist before the starts are marked, the handler map checks
  // its pcs against those starts, and the walk uses both.
  prepareMethod(v);
  markStarts(v);
  buildHandlerMap(v);
  initialFrame(v);
  // The method's entry gets no item of its own. Items appear only where a branch, handler, jsr or
  // ret leads, and a pc already walked in line is walked again when an item is made for it.
  runFrom(v, 0, 0);
  drainPending(v);
  v->m = NULL;
}
