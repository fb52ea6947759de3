// Thread dumps on stderr: a thread's blocking state, and its Java stack slot by slot with the
// meaning of every slot (frame header, local, argument, operand) and a guess at what each
// reference points to. The dumper holds the CPU, so the dumped stack does not change under it.
#include "tarvosa/dumps.h"

#include <stdio.h>

#include "tarvosa/array.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/monitor.h"
#include "tarvosa/print.h"
#include "tarvosa/reflect.h"
#include "tarvosa/thread_life.h"
#include "tarvosa/vm.h"

// Index of [C among the primitive array classes ([Z [C [F [D [B [S [I [J).
constexpr int CHAR_ARRAY_CLASS = 1;
// A saved pc stands at most at the end of the instruction that called out of the frame, and
// past its opcode: this far back lies inside it, whatever the instruction's length.
constexpr int32_t BACK_INTO_CALLER = 1;
// What a slot that is no local prints where a local's label would stand.
static const char NO_LOCAL_LABEL[] = "                        ";

void tarvosaMisc_dumpThreadState(TarvosaVMData* vm, TarvosaThreadContext* thread) {
  TARVOSA_UNUSED(vm);
  uint32_t reasons = thread->blockingReasons;
  tarvosaPrint_stderr(NULL, "\n\n thread #%ld: ", static_cast<long>(thread->threadIndex));
  if (reasons & TARVOSA_BLOCKED_UNUSED) {
    tarvosaPrint_stderr(NULL, "*** unused ***\n");
    return;
  }
  if (reasons == 0) {
    tarvosaPrint_stderr(NULL, "not blocked \n");
    return;
  }
  tarvosaPrint_stderr(NULL, "blocked due to ");
  for (int bit = 1; bit < 32; bit++) {
    uint32_t mask = 1u << bit;
    if (!(reasons & mask)) continue;
    const char* name = tarvosaScheduler_blockingReasonName(mask);
    if (name[0] != '\0') tarvosaPrint_stderr(NULL, "%s ", name);
    else tarvosaPrint_stderr(NULL, "%lx ", static_cast<unsigned long>(mask));
  }
  tarvosaPrint_stderr(NULL, "\n");
}

void tarvosaMisc_dumpAllThreads(TarvosaThreadContext* dumper) {
  TarvosaVMData* vm = dumper->vm;
  tarvosaScheduler_disablePreemption(dumper);
  for (int32_t i = 0; i < vm->threadTableUsed; i++) {
    TarvosaThreadContext* target = vm->threads[i];
    if (target == NULL) continue;
    tarvosaMisc_dumpThreadState(vm, target);
    tarvosaMisc_dumpThread(dumper, target);
  }
  tarvosaScheduler_enablePreemption(dumper);
}

// A Java string or char array as plain ASCII: a printable character as itself, any other as
// \uXXXX, so that no stray byte (a NUL of an unused buffer, a name's non-ASCII character cut
// to 8 bits) reaches the text stream.
static void printText(TarvosaObject text) {
  if (text == NULL) {
    tarvosaPrint_stderr(NULL, "<null>");
    return;
  }
  char buffer[256];
  size_t used = 0;
  int32_t length = tarvosaArray_length(text);
  for (int32_t i = 0; i < length; i++) {
    if (used > sizeof buffer - 8) {
      buffer[used] = '\0';
      tarvosaPrint_stderr(NULL, "%s", buffer);
      used = 0;
    }
    uint32_t c = tarvosaArray_getChar(text, i);
    if (c >= 0x20 && c < 0x7f) buffer[used++] = static_cast<char>(c);
    else used += static_cast<size_t>(snprintf(buffer + used, sizeof buffer - used, "\\u%04x", c));
  }
  buffer[used] = '\0';
  tarvosaPrint_stderr(NULL, "%s", buffer);
}

// ---- The walk over a stack ----------------------------------------------------------------

// The frame being walked and what is known of its locals. L counts the local slots still to
// label (-1: none known), A the argument slots among them.
struct Walk {
  TarvosaThreadContext* dumper;
  TarvosaThreadContext* target;
  int32_t top;  // the target's current frame
  int32_t d;    // the frame being walked
  uint32_t link;
  TarvosaObject method;  // NULL when the frame's method word is no valid reference
  uint32_t flags;
  int32_t headerSlots;
  int32_t locals, args;
  bool hasThis;
};

static const char* checkRef(TarvosaThreadContext* ct, TarvosaWord ref) {
  return tarvosaGC_checkPointer(ct->heap, tarvosaGC_toBlock(ref));
}

static void enterFrame(Walk* w, int32_t d) {
  TarvosaThreadContext* t = w->target;
  w->d = d;
  w->link = tarvosaFrame_link(t, d);
  TarvosaWord word = t->stackBase[d + TARVOSA_FRAME_METHOD];
  w->method = word != 0 && checkRef(w->dumper, word) == NULL ? tarvosaGC_toBlock(word) : NULL;
  w->flags = w->method != NULL ? tarvosaClass_memberFlags(w->method) : 0;
  w->headerSlots = (w->link & TARVOSA_FRAME_INTERPRETED) ? tarvosaFrame_headerSlots(w->flags)
                                                         : TARVOSA_NATIVE_FRAME_SLOTS;
}

static bool interpreted(const Walk* w) { return (w->link & TARVOSA_FRAME_INTERPRETED) != 0; }

static void printHeader(TarvosaThreadContext* dumper, TarvosaThreadContext* t, const Walk* w) {
  TarvosaObject thread = t->javaThread;
  TarvosaObject name =
      thread != NULL ? tarvosaGC_toBlock(tarvosaGC_getField(thread, TARVOSA_THREAD_NAME)) : NULL;
  bool daemon = thread != NULL &&
                (tarvosaGC_getField(thread, TARVOSA_THREAD_FLAGS) & TARVOSA_THREAD_FLAG_DAEMON);
  tarvosaPrint_stderr(NULL, "Current thread pointer: 0x%lx java name:'",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)));
  printText(name);
  tarvosaPrint_stderr(NULL, "'%s\n", daemon ? " (daemon thread)" : "");
  int32_t line =
      w->method != NULL ? tarvosaClass_lineNumberForPC(dumper, w->method, t->callMark) : -1;
  tarvosaPrint_stderr(dumper, "Current pc: %d (0x%x) [current source line:%d]\n", t->callMark,
                      t->callMark, line);
  tarvosaPrint_stderr(dumper, "Current frame: %d\n",
                      static_cast<int32_t>(t->frameIndex & TARVOSA_FRAME_INDEX_MASK));
  tarvosaPrint_stderr(dumper, "System thread ID: %d\n", t->systemThreadId);
  tarvosaPrint_stderr(dumper, "Java stack contents:\n");
}

// ---- Labels of frame slots ----------------------------------------------------------------

static void labelMethod(const Walk* w, const char* fault) {
  tarvosaPrint_stderr(NULL, "[METHOD]");
  if (w->method == NULL) {
    tarvosaPrint_stderr(NULL, "[invalid reference:%s]", fault != NULL ? fault : "null");
    return;
  }
  bool stub = !interpreted(w) && (w->flags & ACC_TARVOSA_CODE_ENTRY) &&
              tarvosaFrame_previous(w->target, w->d) != TARVOSA_NO_FRAME &&
              tarvosaFrame_isInterpreted(w->target, tarvosaFrame_previous(w->target, w->d));
  tarvosaPrint_stderr(w->dumper, "[%s: %Q]", stub ? "stub" : "method", w->method);
}

static void labelSyncObject(const Walk* w, TarvosaWord ref, const char* fault) {
  tarvosaPrint_stderr(NULL, "[SYNC_OBJECT ");
  if (ref == 0) {
    tarvosaPrint_stderr(NULL, " null]");
    return;
  }
  if (fault != NULL) {
    tarvosaPrint_stderr(NULL, " invalid reference:%s]", fault);
    return;
  }
  TarvosaThreadContext* owner = tarvosaMonitor_getOwner(w->dumper, tarvosaGC_toBlock(ref));
  if (owner == w->target) {
    tarvosaPrint_stderr(NULL, " owner: currentThread] ");
  } else if (owner == NULL) {
    tarvosaPrint_stderr(NULL, " owner: not owned]");
  } else {
    TarvosaObject name =
        owner->javaThread != NULL
            ? tarvosaGC_toBlock(tarvosaGC_getField(owner->javaThread, TARVOSA_THREAD_NAME))
            : NULL;
    tarvosaPrint_stderr(NULL, " owner: 0x%lx name:'",
                        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner)));
    printText(name);
    tarvosaPrint_stderr(NULL, "']");
  }
}

// Slot d: the link to the caller. It also tells how many local slots lie below.
static void labelLink(Walk* w) {
  tarvosaPrint_stderr(NULL, (w->link & TARVOSA_FRAME_NATIVE_CALLER)
                                ? "[CALLER_FRAME native caller]"
                                : "[CALLER_FRAME interpreted caller]");
  w->locals = w->args = 0;
  w->hasThis = false;
  if (!interpreted(w) || w->method == NULL) return;
  int32_t args = tarvosaClass_methodArgSlots(w->dumper, w->method);
  w->hasThis = !(w->flags & ACC_STATIC);
  w->locals = tarvosaClass_methodMaxLocals(w->dumper, w->method);
  w->args = (args < 0 ? 0 : args) + (w->hasThis ? 1 : 0);
}

// Slot d+1: the pc saved when the frame called out, which points after the instruction that
// called (an invoke, or an ldc or new that ran a loader or class initialiser); a frame below
// the current one is inside that instruction.
static void labelPc(const Walk* w, TarvosaWord value) {
  if (!interpreted(w)) {
    tarvosaPrint_stderr(NULL, "[JUMPBUF]");
    return;
  }
  int32_t pc = static_cast<int32_t>(value);
  tarvosaPrint_stderr(NULL, "[PC %-8d]", pc);
  if (w->method == NULL) return;
  if (w->d != w->top) pc -= BACK_INTO_CALLER;
  tarvosaPrint_stderr(NULL, " [source line:%d]",
                      tarvosaClass_lineNumberForPC(w->dumper, w->method, pc));
}

// A slot below the header: a local of the frame while locals are left to label.
static void labelLocal(Walk* w) {
  if (w->locals <= 0) {
    tarvosaPrint_stderr(NULL, "%s", NO_LOCAL_LABEL);
    return;
  }
  int32_t local = w->locals - 1;
  if (w->locals > w->args) {
    tarvosaPrint_stderr(NULL, " [local%2d]              ", local);
  } else {
    w->args--;
    if (w->hasThis && w->args == 0) tarvosaPrint_stderr(NULL, " [local%2d == this]      ", local);
    else
      tarvosaPrint_stderr(NULL, " [local%2d == argument%2d]", local,
                          w->hasThis ? w->args - 1 : w->args);
  }
  w->locals--;
  TarvosaUTF8 name, descriptor;
  if (w->method != NULL &&
      tarvosaClass_findLocalVariable(w->dumper, w->method, -1, local, &name, &descriptor))
    tarvosaPrint_stderr(w->dumper, " '%U %U'", name.array, name.index, descriptor.array,
                        descriptor.index);
}

// What the object at ref probably is, from its class word.
static void guessObject(const Walk* w, TarvosaObject obj) {
  TarvosaThreadContext* ct = w->dumper;
  TarvosaVMData* vm = ct->vm;
  TarvosaObject cls = tarvosaObject_class(obj);
  if (cls == NULL) {
    tarvosaPrint_stderr(NULL, " [class==null]");
  } else if (cls == tarvosaVM_slotObject(vm, TARVOSA_SLOT_STRING)) {
    tarvosaPrint_stderr(NULL, " [String:\"");
    printText(obj);
    tarvosaPrint_stderr(NULL, "\"]");
  } else if (cls ==
             tarvosaVM_slotObject(vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + CHAR_ARRAY_CLASS)) {
    tarvosaPrint_stderr(NULL, " [char[]:\"");
    printText(obj);
    tarvosaPrint_stderr(NULL, "\"]");
  } else if (cls == tarvosaVM_slotObject(vm, TARVOSA_SLOT_METHOD)) {
    TarvosaObject member = tarvosaReflect_getMember(ct, obj);
    if (member != NULL)
      tarvosaPrint_stderr(ct, " [method:\"%C.%M\"]", tarvosaClass_memberClass(member), member);
    else tarvosaPrint_stderr(NULL, " [method:\"\"]");
  } else if (tarvosaGC_checkPointer(ct->heap, cls) != NULL) {
    tarvosaPrint_stderr(NULL, " [non-object block: invalid class reference]");
  } else if (tarvosaObject_class(cls) == tarvosaVM_slotObject(vm, TARVOSA_SLOT_CLASS)) {
    tarvosaPrint_stderr(ct, " [class guess: %C]", cls);
  } else {
    tarvosaPrint_stderr(NULL, " [non-object block: class reference points to non-class block]");
  }
}

// ---- One slot -----------------------------------------------------------------------------

static const char* kindOf(bool frameSlot, TarvosaWord map, TarvosaWord value) {
  if (frameSlot) return "frame";
  if (map != 0) return " ref ";
  return value != 0 ? " int " : " nul ";
}

static void printSlot(Walk* w, int32_t s) {
  TarvosaThreadContext* t = w->target;
  TarvosaWord map = t->refMap[s], value = t->stackBase[s];
  int32_t offset = s - w->d;
  bool frameSlot = offset >= 0 && offset < w->headerSlots;
  char marker = s == w->top ? '>' : s == w->d ? '*' : ' ';
  const char* fault = map != 0 ? checkRef(w->dumper, map) : NULL;
  tarvosaPrint_stderr(NULL, "%c[%04d]%s:0x%08lx,%10lu: ", marker, s, kindOf(frameSlot, map, value),
                      static_cast<unsigned long>(map), static_cast<unsigned long>(value));
  bool methodSlot = frameSlot && offset == TARVOSA_FRAME_METHOD;
  if (!frameSlot) {
    if (map != 0 && value != map) tarvosaPrint_stderr(NULL, " [SAVED LOCAL]");
    if (fault != NULL) tarvosaPrint_stderr(NULL, " [invalid reference:%s]", fault);
    labelLocal(w);
  } else if (offset == TARVOSA_FRAME_LINK) {
    labelLink(w);
  } else if (offset == TARVOSA_FRAME_SAVED_PC) {
    labelPc(w, value);
  } else if (methodSlot) {
    labelMethod(w, checkRef(w->dumper, value));
  } else if (offset == TARVOSA_FRAME_CODE) {
    tarvosaPrint_stderr(NULL, "[METHOD_CODE]");
  } else if (offset == TARVOSA_FRAME_MONITOR && (w->flags & ACC_SYNCHRONIZED)) {
    labelSyncObject(w, value, fault);
  }
  if (fault != NULL || (methodSlot && map != 0))
    tarvosaPrint_stderr(NULL, " [non-object block: has null class reference]");
  else if (map != 0) guessObject(w, tarvosaGC_toBlock(map));
  tarvosaPrint_stderr(NULL, "\n");
}

// Once the frame's locals are labelled, the walk goes on in its caller.
static void moveToCaller(Walk* w) {
  w->locals = -1;
  int32_t caller = tarvosaFrame_previous(w->target, w->d);
  if (caller != TARVOSA_NO_FRAME) enterFrame(w, caller);
  tarvosaPrint_stderr(NULL, "-------\n");
}

static void walkStack(TarvosaThreadContext* dumper, TarvosaThreadContext* t) {
  Walk w = {};
  w.dumper = dumper;
  w.target = t;
  w.top = t->frameIndex & TARVOSA_FRAME_INDEX_MASK;
  w.locals = -1;
  enterFrame(&w, w.top);
  printHeader(dumper, t, &w);
  for (int32_t s = t->stackTop - 1; s >= 0; s--) {
    tarvosaScheduler_poll(dumper);
    printSlot(&w, s);
    if (w.locals == 0) moveToCaller(&w);
  }
  tarvosaPrint_stderr(NULL, "\n");
}

void tarvosaMisc_dumpThread(TarvosaThreadContext* dumper, TarvosaThreadContext* target) {
  if (tarvosaThread_nativeStackExhausted(dumper)) return;
  tarvosaScheduler_disablePreemption(dumper);
  if (target->stackBase == NULL || target->stackTop == 0)
    tarvosaPrint_stderr(NULL, "Java stack is empty.\n");
  else if (target->frameIndex == TARVOSA_NO_FRAME)
    tarvosaPrint_stderr(NULL, "Java stack top frame is LAST_FRAME\n");
  else walkStack(dumper, target);
  tarvosaScheduler_enablePreemption(dumper);
}
