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
// enter it after its first instruction. A step written before ends where it did.
static int32_t stepEnd(const uint8_t* code, int32_t length, const uint8_t* marks, int32_t pc,
                       const TarvosaFusedStep& s) {
  bool written = code[pc] == s.fused;
  if (!written &&
      (code[pc] != s.first || (s.form != 0 && (pc + 1 >= length || code[pc + 1] != s.form))))
    return 0;
  int32_t at = pc + lengthAt(code, length, pc);
  for (const TarvosaOpcodeSet& after : s.after) {
    if (after.opcodes[0] == 0) break;
    if (at >= length || (!written && (marks[at] || !inSet(after, code[at])))) return 0;
    int32_t n = lengthAt(code, length, at);
    if (n == 0) return 0;
    at += n;
  }
  return at;
}

// The opcodes a step may start with: its first instruction's and its own (written before).
struct StepStarts {
  bool at[256];
};
static constexpr StepStarts spreadStepStarts() {
  StepStarts t = {};
  for (const TarvosaFusedStep& s : TARVOSA_FUSED_STEPS) t.at[s.first] = t.at[s.fused] = true;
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
    if (!STEP_STARTS.at[code[pc]]) continue;
    for (const TarvosaFusedStep& s : TARVOSA_FUSED_STEPS) {
      int32_t end = stepEnd(code, length, marks, pc, s);
      if (end == 0) continue;
      if (code[pc] != s.fused) steps++;
      code[pc] = s.fused;
      next = end;
      break;
    }
  }
  return steps;
}
