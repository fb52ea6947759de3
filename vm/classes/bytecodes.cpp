// Jump targets of code, shared by the class reader and the builder (this file is compiled into
// both).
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
