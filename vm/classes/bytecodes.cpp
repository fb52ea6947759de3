// Jump targets and fused steps of code: the class reader writes the steps over class-file code,
// the builder over image code (this file is compiled into both). A step is written only where
// running it as one changes nothing that code or a tool can see:
// - its instructions follow each other in the code, the first is where the step starts and no
//   jump target (branch, jsr or switch target), handler start or handler range bound lies on
//   any after it: control enters a step only at its first instruction, and every instruction of
//   it lies in the same handler ranges;
// - the fused opcode takes the place of the first instruction's opcode only, has its length and
//   stands for it (bytecodes.h), and every other byte stays: each instruction keeps its pc, so
//   line numbers, stack traces, handler ranges and a tool's view of the code stay as they were;
// - ret returns to the instruction after a jsr: no step holds a jsr, so that instruction is
//   never one after a step's first;
// - steps do not overlap, and a step written before keeps the instructions it covers (the
//   rewrite may run over its own output): the instructions after a step's first are the class
//   file's, so that its handler finds the opcodes its operands are;
// - a step's handler runs the first instruction alone, leaving the rest to their own handlers,
//   where they would throw (an element outside its array) and where the loop runs instructions
//   one by one (a tool watching or a pending request), so that an exception, a single step or a
//   yield point falls on the same pc as without the step;
// - the code is whole: class-file code has been checked by the class reader, image code by the
//   builder, before the rewrite runs (a cut instruction ends the walk anyway).
// A store back (bytecodes.h) is the one rewrite of an instruction after a step's first: the
// dastore whose array and index a step with a dup2 before its daload left below the element. It is
// written only where the loop reaches that dastore from the step alone, in the same frame, with the
// pair in place:
// - no jump target, handler start or handler range bound lies after the step up to the dastore;
// - every instruction between has a known stack effect that leaves the pair alone (loads,
//   arithmetic, conversions, element loads, local stores; no call, branch or other store into
//   memory), and the dastore finds the element's double just above the pair;
// - where the step leaves the element load to its own handler, that handler throws; where the
//   loop runs instructions one by one, the store back is a dastore.
#include "tarvosa/bytecodes.h"

static int32_t s2(const uint8_t* code, int64_t at) {
  return static_cast<int16_t>((code[at] << 8) | code[at + 1]);
}

static void mark(uint8_t* marks, int32_t length, int64_t at) {
  if (at >= 0 && at <= length) marks[at] = 1;
}

// The targets of the switch at pc: the default and one offset per key or per pair.
static void markSwitch(const uint8_t* code, int32_t length, int32_t pc, uint8_t* marks) {
  TarvosaCodeBytes bytes = {code};
  bool table = code[pc] == TARVOSA_OP_TABLESWITCH;
  int64_t at = tarvosaBytecode_switchOperands(pc);
  mark(marks, length, int64_t{pc} + tarvosaBytecode_s4(bytes, at));
  int64_t low = tarvosaBytecode_s4(bytes, at + 4);
  int64_t count = table ? tarvosaBytecode_s4(bytes, at + 8) - low + 1 : low;
  int64_t first = table ? at + TARVOSA_TABLESWITCH_HEAD : at + TARVOSA_LOOKUPSWITCH_HEAD + 4;
  int64_t step = table ? 4 : 8;  // an offset, or a match and its offset
  for (int64_t i = 0; i < count; i++)
    mark(marks, length, int64_t{pc} + tarvosaBytecode_s4(bytes, first + i * step));
}

static void markTargetsOf(const uint8_t* code, int32_t length, int32_t pc, uint8_t* marks) {
  uint32_t op = code[pc];
  if ((op >= TARVOSA_OP_IFEQ && op <= TARVOSA_OP_JSR) || op == TARVOSA_OP_IFNULL ||
      op == TARVOSA_OP_IFNONNULL) {
    mark(marks, length, pc + s2(code, pc + 1));
  } else if (op == TARVOSA_OP_GOTO_W || op == TARVOSA_OP_JSR_W) {
    mark(marks, length, int64_t{pc} + tarvosaBytecode_s4(TarvosaCodeBytes{code}, pc + 1));
  } else if (op == TARVOSA_OP_TABLESWITCH || op == TARVOSA_OP_LOOKUPSWITCH) {
    markSwitch(code, length, pc, marks);
  }
}

// The length of the instruction at pc, 0 where the code is not whole.
static int32_t lengthAt(const uint8_t* code, int32_t length, int32_t pc) {
  int64_t n = tarvosaBytecode_lengthAt(TarvosaCodeBytes{code}, length, pc);
  return n > 0 ? static_cast<int32_t>(n) : 0;
}

void tarvosaBytecode_markTargets(const uint8_t* code, int32_t length, uint8_t* marks) {
  for (int32_t pc = 0, n; pc < length && (n = lengthAt(code, length, pc)) > 0; pc += n)
    markTargetsOf(code, length, pc, marks);
}

static bool inSet(const TarvosaOpcodeSet& set, uint32_t op) {
  for (uint8_t member : set.opcodes) {
    if (member == 0) return false;
    if (member == op) return true;
  }
  return false;
}

// The end of step s when its instructions start at pc, 0 when they are not there or control may
// enter it after its first instruction. A step written before ends where it did: its
// instructions, which it kept, tell which of the rows of its opcode it is.
static int32_t stepEnd(const uint8_t* code, int32_t length, const uint8_t* marks, int32_t pc,
                       const TarvosaFusedStep& s) {
  bool written = code[pc] == s.fused;
  if (!written &&
      (code[pc] != s.first || (s.form != 0 && (pc + 1 >= length || code[pc + 1] != s.form))))
    return 0;
  int32_t at = pc + lengthAt(code, length, pc);
  for (const TarvosaOpcodeSet& after : s.after) {
    if (after.opcodes[0] == 0) break;
    if (at >= length || (!written && marks[at]) || !inSet(after, tarvosaBytecode_standIn(code[at])))
      return 0;
    int32_t n = lengthAt(code, length, at);
    if (n == 0) return 0;
    at += n;
  }
  return at;
}

// Slots that i2l to i2s pop and push, by opcode from i2l.
static const uint8_t CONVERSION_EFFECTS[][2] = {
    {1, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 1}, {2, 2}, {1, 1}, {1, 2},
    {1, 2}, {2, 1}, {2, 2}, {2, 1}, {1, 1}, {1, 1}, {1, 1},
};
static_assert(sizeof CONVERSION_EFFECTS / sizeof CONVERSION_EFFECTS[0] ==
              TARVOSA_OP_I2S - TARVOSA_OP_I2L + 1);

// Slots that the instruction at pc pops and pushes; false where a store back may not pass it.
static bool stackEffect(const uint8_t* code, int32_t pc, int32_t& pops, int32_t& pushes) {
  uint32_t op = tarvosaBytecode_standIn(code[pc]);
  pops = 0;
  if ((op >= TARVOSA_OP_ICONST_M1 && op <= TARVOSA_OP_SIPUSH) ||
      (op >= TARVOSA_OP_ILOAD && op <= TARVOSA_OP_ALOAD_3) || op == TARVOSA_OP_LDC2_W) {
    bool pair = op == TARVOSA_OP_LCONST_0 || op == TARVOSA_OP_LCONST_1 ||
                op == TARVOSA_OP_DCONST_0 || op == TARVOSA_OP_DCONST_1 || op == TARVOSA_OP_LDC2_W ||
                op == TARVOSA_OP_LLOAD || op == TARVOSA_OP_DLOAD ||
                (op >= TARVOSA_OP_LLOAD_0 && op <= TARVOSA_OP_LLOAD_3) ||
                (op >= TARVOSA_OP_DLOAD_0 && op <= TARVOSA_OP_DLOAD_3);
    pushes = pair ? 2 : 1;
  } else if (op == TARVOSA_OP_QUICK_SELF) {
    pushes = code[pc + 1] == TARVOSA_OP_QUICK_LONG ? 2 : 1;
  } else if (op >= TARVOSA_OP_IALOAD && op <= TARVOSA_OP_SALOAD) {
    pops = 2;
    pushes = op == TARVOSA_OP_LALOAD || op == TARVOSA_OP_DALOAD ? 2 : 1;
  } else if (op >= TARVOSA_OP_ISTORE && op <= TARVOSA_OP_DSTORE) {
    pops = (op - TARVOSA_OP_ISTORE) % 2 + 1;  // istore, lstore, fstore, dstore
    pushes = 0;
  } else if (op >= TARVOSA_OP_ISTORE_0 && op <= TARVOSA_OP_DSTORE_3) {
    pops = (op - TARVOSA_OP_ISTORE_0) / 4 % 2 + 1;  // the same by fours
    pushes = 0;
  } else if (op >= TARVOSA_OP_IADD && op <= TARVOSA_OP_DNEG) {
    // int, long, float and double in turn; then the negations.
    pushes = static_cast<int32_t>(op - TARVOSA_OP_IADD) % 2 + 1;
    pops = op >= TARVOSA_OP_INEG ? pushes : 2 * pushes;
  } else if (op >= TARVOSA_OP_I2L && op <= TARVOSA_OP_I2S) {
    pops = CONVERSION_EFFECTS[op - TARVOSA_OP_I2L][0];
    pushes = CONVERSION_EFFECTS[op - TARVOSA_OP_I2L][1];
  } else {
    return false;
  }
  return true;
}

// Whether the step at pc leaves the array and index below the element it loads: the receiver's
// field load as QUICK_SELF or as aload_0 and getfield (as long), the index load and a dup2.
static bool leavesPair(const uint8_t* code, int32_t length, int32_t pc) {
  return code[pc] == TARVOSA_OP_SELF_DUP2_DALOAD ||
         (code[pc] == TARVOSA_OP_ALOAD_0_SELF_ELEMENT && pc + 5 < length &&
          code[pc + 5] == TARVOSA_OP_DUP2);
}
static_assert(tarvosaBytecode_fixedLength(TARVOSA_OP_QUICK_SELF) ==
              tarvosaBytecode_fixedLength(TARVOSA_OP_ALOAD_0) +
                  tarvosaBytecode_fixedLength(TARVOSA_OP_GETFIELD));

// The pc of the dastore that takes the pair the step at pc leaves below the element, 0 where no
// store back may be written.
static int32_t storeBackOf(const uint8_t* code, int32_t length, const uint8_t* marks, int32_t pc) {
  // The receiver's field load, the index load, dup2 and daload; the element above the pair.
  int32_t at = pc + tarvosaBytecode_fixedLength(TARVOSA_OP_QUICK_SELF) + 3;
  int32_t above = 2;
  for (int32_t n; at < length && !marks[at] && (n = lengthAt(code, length, at)) > 0; at += n) {
    if (tarvosaBytecode_standIn(code[at]) == TARVOSA_OP_DASTORE) return above == 2 ? at : 0;
    int32_t pops, pushes;
    if (!stackEffect(code, at, pops, pushes) || pops > above) return 0;
    above += pushes - pops;
  }
  return 0;
}

// Writes the store back of every step that leaves the pair; answers how many are new.
static int32_t writeStoresBack(uint8_t* code, int32_t length, const uint8_t* marks) {
  int32_t written = 0;
  for (int32_t pc = 0, n; pc < length && (n = lengthAt(code, length, pc)) > 0; pc += n) {
    if (!leavesPair(code, length, pc)) continue;
    int32_t at = storeBackOf(code, length, marks, pc);
    if (at == 0 || code[at] == TARVOSA_OP_DASTORE_BACK) continue;
    code[at] = TARVOSA_OP_DASTORE_BACK;
    written++;
  }
  return written;
}

// The steps that may start at each opcode (their first instruction's or their own, written
// before), in the order of TARVOSA_FUSED_STEPS: the first that fits is written.
constexpr int32_t MAX_STEPS_PER_OPCODE = 8;
struct StepStarts {
  uint8_t count[256];
  uint8_t steps[256][MAX_STEPS_PER_OPCODE];
};
static constexpr StepStarts spreadStepStarts() {
  StepStarts t = {};
  uint8_t i = 0;
  for (const TarvosaFusedStep& s : TARVOSA_FUSED_STEPS) {
    t.steps[s.first][t.count[s.first]++] = i;
    if (s.fused != s.first) t.steps[s.fused][t.count[s.fused]++] = i;
    i++;
  }
  return t;
}
static constexpr StepStarts STEP_STARTS = spreadStepStarts();

int32_t tarvosaBytecode_fuseSteps(uint8_t* code, int32_t length, uint8_t* marks) {
  tarvosaBytecode_markTargets(code, length, marks);
  int32_t steps = 0;
  for (int32_t pc = 0, next; pc < length; pc = next) {
    int32_t n = lengthAt(code, length, pc);
    if (n == 0) break;
    next = pc + n;
    uint32_t op = code[pc];
    for (int32_t k = 0; k < STEP_STARTS.count[op]; k++) {
      const TarvosaFusedStep& s = TARVOSA_FUSED_STEPS[STEP_STARTS.steps[op][k]];
      int32_t end = stepEnd(code, length, marks, pc, s);
      if (end == 0) continue;
      if (code[pc] != s.fused) steps++;
      code[pc] = s.fused;
      next = end;
      break;
    }
  }
  return steps + writeStoresBack(code, length, marks);
}
