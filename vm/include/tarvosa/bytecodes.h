// Bytecodes: every opcode the VM runs (the class file's and the VM's own), instruction lengths,
// jump targets, and the fused steps that the class reader and the builder write over runs of
// instructions. The VM, the builder and the tests read these tables; no other copy exists.
#pragma once

#include <stdint.h>

// ---- Opcodes ------------------------------------------------------------------------------

// clang-format off
enum TarvosaOpcode : uint8_t {
  /* 0x00 */ TARVOSA_OP_NOP, TARVOSA_OP_ACONST_NULL, TARVOSA_OP_ICONST_M1, TARVOSA_OP_ICONST_0,
  /* 0x04 */ TARVOSA_OP_ICONST_1, TARVOSA_OP_ICONST_2, TARVOSA_OP_ICONST_3, TARVOSA_OP_ICONST_4,
  /* 0x08 */ TARVOSA_OP_ICONST_5, TARVOSA_OP_LCONST_0, TARVOSA_OP_LCONST_1, TARVOSA_OP_FCONST_0,
  /* 0x0c */ TARVOSA_OP_FCONST_1, TARVOSA_OP_FCONST_2, TARVOSA_OP_DCONST_0, TARVOSA_OP_DCONST_1,
  /* 0x10 */ TARVOSA_OP_BIPUSH, TARVOSA_OP_SIPUSH, TARVOSA_OP_LDC, TARVOSA_OP_LDC_W,
  /* 0x14 */ TARVOSA_OP_LDC2_W, TARVOSA_OP_ILOAD, TARVOSA_OP_LLOAD, TARVOSA_OP_FLOAD,
  /* 0x18 */ TARVOSA_OP_DLOAD, TARVOSA_OP_ALOAD, TARVOSA_OP_ILOAD_0, TARVOSA_OP_ILOAD_1,
  /* 0x1c */ TARVOSA_OP_ILOAD_2, TARVOSA_OP_ILOAD_3, TARVOSA_OP_LLOAD_0, TARVOSA_OP_LLOAD_1,
  /* 0x20 */ TARVOSA_OP_LLOAD_2, TARVOSA_OP_LLOAD_3, TARVOSA_OP_FLOAD_0, TARVOSA_OP_FLOAD_1,
  /* 0x24 */ TARVOSA_OP_FLOAD_2, TARVOSA_OP_FLOAD_3, TARVOSA_OP_DLOAD_0, TARVOSA_OP_DLOAD_1,
  /* 0x28 */ TARVOSA_OP_DLOAD_2, TARVOSA_OP_DLOAD_3, TARVOSA_OP_ALOAD_0, TARVOSA_OP_ALOAD_1,
  /* 0x2c */ TARVOSA_OP_ALOAD_2, TARVOSA_OP_ALOAD_3, TARVOSA_OP_IALOAD, TARVOSA_OP_LALOAD,
  /* 0x30 */ TARVOSA_OP_FALOAD, TARVOSA_OP_DALOAD, TARVOSA_OP_AALOAD, TARVOSA_OP_BALOAD,
  /* 0x34 */ TARVOSA_OP_CALOAD, TARVOSA_OP_SALOAD, TARVOSA_OP_ISTORE, TARVOSA_OP_LSTORE,
  /* 0x38 */ TARVOSA_OP_FSTORE, TARVOSA_OP_DSTORE, TARVOSA_OP_ASTORE, TARVOSA_OP_ISTORE_0,
  /* 0x3c */ TARVOSA_OP_ISTORE_1, TARVOSA_OP_ISTORE_2, TARVOSA_OP_ISTORE_3, TARVOSA_OP_LSTORE_0,
  /* 0x40 */ TARVOSA_OP_LSTORE_1, TARVOSA_OP_LSTORE_2, TARVOSA_OP_LSTORE_3, TARVOSA_OP_FSTORE_0,
  /* 0x44 */ TARVOSA_OP_FSTORE_1, TARVOSA_OP_FSTORE_2, TARVOSA_OP_FSTORE_3, TARVOSA_OP_DSTORE_0,
  /* 0x48 */ TARVOSA_OP_DSTORE_1, TARVOSA_OP_DSTORE_2, TARVOSA_OP_DSTORE_3, TARVOSA_OP_ASTORE_0,
  /* 0x4c */ TARVOSA_OP_ASTORE_1, TARVOSA_OP_ASTORE_2, TARVOSA_OP_ASTORE_3, TARVOSA_OP_IASTORE,
  /* 0x50 */ TARVOSA_OP_LASTORE, TARVOSA_OP_FASTORE, TARVOSA_OP_DASTORE, TARVOSA_OP_AASTORE,
  /* 0x54 */ TARVOSA_OP_BASTORE, TARVOSA_OP_CASTORE, TARVOSA_OP_SASTORE, TARVOSA_OP_POP,
  /* 0x58 */ TARVOSA_OP_POP2, TARVOSA_OP_DUP, TARVOSA_OP_DUP_X1, TARVOSA_OP_DUP_X2,
  /* 0x5c */ TARVOSA_OP_DUP2, TARVOSA_OP_DUP2_X1, TARVOSA_OP_DUP2_X2, TARVOSA_OP_SWAP,
  /* 0x60 */ TARVOSA_OP_IADD, TARVOSA_OP_LADD, TARVOSA_OP_FADD, TARVOSA_OP_DADD,
  /* 0x64 */ TARVOSA_OP_ISUB, TARVOSA_OP_LSUB, TARVOSA_OP_FSUB, TARVOSA_OP_DSUB,
  /* 0x68 */ TARVOSA_OP_IMUL, TARVOSA_OP_LMUL, TARVOSA_OP_FMUL, TARVOSA_OP_DMUL,
  /* 0x6c */ TARVOSA_OP_IDIV, TARVOSA_OP_LDIV, TARVOSA_OP_FDIV, TARVOSA_OP_DDIV,
  /* 0x70 */ TARVOSA_OP_IREM, TARVOSA_OP_LREM, TARVOSA_OP_FREM, TARVOSA_OP_DREM,
  /* 0x74 */ TARVOSA_OP_INEG, TARVOSA_OP_LNEG, TARVOSA_OP_FNEG, TARVOSA_OP_DNEG,
  /* 0x78 */ TARVOSA_OP_ISHL, TARVOSA_OP_LSHL, TARVOSA_OP_ISHR, TARVOSA_OP_LSHR,
  /* 0x7c */ TARVOSA_OP_IUSHR, TARVOSA_OP_LUSHR, TARVOSA_OP_IAND, TARVOSA_OP_LAND,
  /* 0x80 */ TARVOSA_OP_IOR, TARVOSA_OP_LOR, TARVOSA_OP_IXOR, TARVOSA_OP_LXOR,
  /* 0x84 */ TARVOSA_OP_IINC, TARVOSA_OP_I2L, TARVOSA_OP_I2F, TARVOSA_OP_I2D,
  /* 0x88 */ TARVOSA_OP_L2I, TARVOSA_OP_L2F, TARVOSA_OP_L2D, TARVOSA_OP_F2I,
  /* 0x8c */ TARVOSA_OP_F2L, TARVOSA_OP_F2D, TARVOSA_OP_D2I, TARVOSA_OP_D2L,
  /* 0x90 */ TARVOSA_OP_D2F, TARVOSA_OP_I2B, TARVOSA_OP_I2C, TARVOSA_OP_I2S,
  /* 0x94 */ TARVOSA_OP_LCMP, TARVOSA_OP_FCMPL, TARVOSA_OP_FCMPG, TARVOSA_OP_DCMPL,
  /* 0x98 */ TARVOSA_OP_DCMPG, TARVOSA_OP_IFEQ, TARVOSA_OP_IFNE, TARVOSA_OP_IFLT,
  /* 0x9c */ TARVOSA_OP_IFGE, TARVOSA_OP_IFGT, TARVOSA_OP_IFLE, TARVOSA_OP_IF_ICMPEQ,
  /* 0xa0 */ TARVOSA_OP_IF_ICMPNE, TARVOSA_OP_IF_ICMPLT, TARVOSA_OP_IF_ICMPGE, TARVOSA_OP_IF_ICMPGT,
  /* 0xa4 */ TARVOSA_OP_IF_ICMPLE, TARVOSA_OP_IF_ACMPEQ, TARVOSA_OP_IF_ACMPNE, TARVOSA_OP_GOTO,
  /* 0xa8 */ TARVOSA_OP_JSR, TARVOSA_OP_RET, TARVOSA_OP_TABLESWITCH, TARVOSA_OP_LOOKUPSWITCH,
  /* 0xac */ TARVOSA_OP_IRETURN, TARVOSA_OP_LRETURN, TARVOSA_OP_FRETURN, TARVOSA_OP_DRETURN,
  /* 0xb0 */ TARVOSA_OP_ARETURN, TARVOSA_OP_RETURN, TARVOSA_OP_GETSTATIC, TARVOSA_OP_PUTSTATIC,
  /* 0xb4 */ TARVOSA_OP_GETFIELD, TARVOSA_OP_PUTFIELD, TARVOSA_OP_INVOKEVIRTUAL,
             TARVOSA_OP_INVOKESPECIAL,
  /* 0xb8 */ TARVOSA_OP_INVOKESTATIC, TARVOSA_OP_INVOKEINTERFACE, TARVOSA_OP_INVOKEDYNAMIC,
             TARVOSA_OP_NEW,
  /* 0xbc */ TARVOSA_OP_NEWARRAY, TARVOSA_OP_ANEWARRAY, TARVOSA_OP_ARRAYLENGTH, TARVOSA_OP_ATHROW,
  /* 0xc0 */ TARVOSA_OP_CHECKCAST, TARVOSA_OP_INSTANCEOF, TARVOSA_OP_MONITORENTER,
             TARVOSA_OP_MONITOREXIT,
  /* 0xc4 */ TARVOSA_OP_WIDE, TARVOSA_OP_MULTIANEWARRAY, TARVOSA_OP_IFNULL, TARVOSA_OP_IFNONNULL,
  /* 0xc8 */ TARVOSA_OP_GOTO_W, TARVOSA_OP_JSR_W,
  // A tool's breakpoint, written over an instruction while the code runs.
  /* 0xca */ TARVOSA_OP_BREAKPOINT,
  // A fused step (TARVOSA_FUSED_STEPS below): aload_0 with the getfield after it.
  /* 0xcc */ TARVOSA_OP_ALOAD_0_GETFIELD = 0xcc,
  // A dastore written back where a SELF_DUP2_DALOAD step read the element (TARVOSA_OP_DASTORE_BACK
  // below).
  /* 0xcd */ TARVOSA_OP_DASTORE_BACK,
  // Fused steps (TARVOSA_FUSED_STEPS below): aload with an int local, an int constant and iadd
  // when the index is a sum, and the element load after them (of one word where a sum).
  /* 0xce */ TARVOSA_OP_ALOAD_ELEMENT = 0xce, TARVOSA_OP_ALOAD_ELEMENT_PLUS,

  // The VM's own opcodes; class files never hold them. Field loads of the object on the stack
  // by unit (byte offset, halfword or word index), whose opcodes are also the forms of
  // QUICK_SELF (local 0's field: form, u2 operand).
  /* 0xd0 */ TARVOSA_OP_QUICK_BOOLEAN = 0xd0, TARVOSA_OP_QUICK_BYTE, TARVOSA_OP_QUICK_CHAR,
  /* 0xd3 */ TARVOSA_OP_QUICK_SHORT, TARVOSA_OP_QUICK_INT, TARVOSA_OP_QUICK_LONG,
  /* 0xd6 */ TARVOSA_OP_QUICK_REF, TARVOSA_OP_QUICK_SELF,
  // A null check; the class initialisation of pool entry u2 after a pop of one or two slots.
  /* 0xd8 */ TARVOSA_OP_CHKNULL, TARVOSA_OP_INIT_POP, TARVOSA_OP_INIT_POP2,
  // Field stores by unit.
  /* 0xdb */ TARVOSA_OP_QUICK_PUT_BOOLEAN, TARVOSA_OP_QUICK_PUT_BYTE, TARVOSA_OP_QUICK_PUT_CHAR,
  /* 0xde */ TARVOSA_OP_QUICK_PUT_SHORT, TARVOSA_OP_QUICK_PUT_INT, TARVOSA_OP_QUICK_PUT_LONG,
  /* 0xe1 */ TARVOSA_OP_QUICK_PUT_REF,

  // Fused steps (TARVOSA_FUSED_STEPS below): dload and dload_<n> with the double arithmetic
  // after them; dadd to ddiv with the dstore, dstore_<n> or dastore after them; the receiver's
  // array field at an index in iload_<n>, with the element load after it; iinc with the goto
  // after it; iload and iload_<n> with an int constant or local and the if_icmp<cond> after
  // them; ldc2_w with the dload or dload_<n> after it; dload and dload_<n> with a dload or
  // dload_<n> and the double arithmetic after them; dconst_0 with the dcmpl or dcmpg and the
  // if<cond> after them; aload_0 with the two getfields after it; aload_0 with the dup, getfield,
  // int constant, iadd or isub and putfield after it; aload_<n> and aload with the getfield after
  // them; iload with the element load after it; aload_0 with the getfield of a reference field,
  // an iload_<n>, a dup2 or not, and the element load after it (the receiver's array field).
  /* 0xe2 */ TARVOSA_OP_DLOAD_ARITH, TARVOSA_OP_DLOAD_2_ARITH, TARVOSA_OP_DLOAD_3_ARITH,
  /* 0xe5 */ TARVOSA_OP_DADD_STORE, TARVOSA_OP_DSUB_STORE, TARVOSA_OP_DMUL_STORE,
  /* 0xe8 */ TARVOSA_OP_DDIV_STORE, TARVOSA_OP_SELF_LALOAD, TARVOSA_OP_SELF_DUP2_DALOAD,
  /* 0xeb */ TARVOSA_OP_SELF_DALOAD_ARITH, TARVOSA_OP_IINC_GOTO, TARVOSA_OP_ILOAD_IF,
  /* 0xee */ TARVOSA_OP_ILOAD_0_IF, TARVOSA_OP_ILOAD_1_IF, TARVOSA_OP_ILOAD_2_IF,
  /* 0xf1 */ TARVOSA_OP_ILOAD_3_IF, TARVOSA_OP_LDC2_W_DLOAD, TARVOSA_OP_DLOAD_PAIR_ARITH,
  /* 0xf4 */ TARVOSA_OP_DLOAD_0_PAIR_ARITH, TARVOSA_OP_DLOAD_1_PAIR_ARITH,
  /* 0xf6 */ TARVOSA_OP_DLOAD_3_PAIR_ARITH, TARVOSA_OP_DCONST_0_CMP_IF,
  /* 0xf8 */ TARVOSA_OP_ALOAD_0_GETFIELD_GETFIELD, TARVOSA_OP_ALOAD_0_INCREMENT,
  /* 0xfa */ TARVOSA_OP_ALOAD_1_GETFIELD, TARVOSA_OP_ALOAD_2_GETFIELD, TARVOSA_OP_ALOAD_3_GETFIELD,
  /* 0xfd */ TARVOSA_OP_ALOAD_GETFIELD, TARVOSA_OP_ILOAD_ELEMENT, TARVOSA_OP_ALOAD_0_SELF_ELEMENT,
};
// clang-format on

// Class files end their instruction set here; above it only the VM's own opcodes exist.
constexpr uint32_t TARVOSA_LAST_CLASS_FILE_OPCODE = TARVOSA_OP_JSR_W;
// An opcode that no instruction has.
constexpr uint32_t TARVOSA_FREE_OPCODE = 0xcb;

// Rows of the enumeration that stand where their comments say.
static_assert(TARVOSA_OP_BIPUSH == 0x10 && TARVOSA_OP_IALOAD == 0x2e);
static_assert(TARVOSA_OP_ISTORE_0 == 0x3b && TARVOSA_OP_IADD == 0x60 && TARVOSA_OP_IINC == 0x84);
static_assert(TARVOSA_OP_IFEQ == 0x99 && TARVOSA_OP_GETFIELD == 0xb4 && TARVOSA_OP_JSR_W == 0xc9);
static_assert(TARVOSA_OP_QUICK_SELF == 0xd7 && TARVOSA_OP_QUICK_PUT_REF == 0xe1);

// ---- Instruction lengths ------------------------------------------------------------------

// Opcodes first to last are length bytes long with their operands; length 0: the operands give
// the length (tableswitch, lookupswitch, wide).
struct TarvosaOpcodeRange {
  uint8_t first, last, length;
};
// clang-format off
constexpr TarvosaOpcodeRange TARVOSA_OPCODE_LENGTHS[] = {
    {0x00, 0x0F, 1}, {0x10, 0x10, 2}, {0x11, 0x11, 3}, {0x12, 0x12, 2}, {0x13, 0x14, 3},
    {0x15, 0x19, 2}, {0x1A, 0x35, 1}, {0x36, 0x3A, 2}, {0x3B, 0x83, 1}, {0x84, 0x84, 3},
    {0x85, 0x98, 1}, {0x99, 0xA8, 3}, {0xA9, 0xA9, 2}, {0xAA, 0xAB, 0}, {0xAC, 0xB1, 1},
    {0xB2, 0xB8, 3}, {0xB9, 0xBA, 5}, {0xBB, 0xBB, 3}, {0xBC, 0xBC, 2}, {0xBD, 0xBD, 3},
    {0xBE, 0xBF, 1}, {0xC0, 0xC1, 3}, {0xC2, 0xC3, 1}, {0xC4, 0xC4, 0}, {0xC5, 0xC5, 4},
    {0xC6, 0xC7, 3}, {0xC8, 0xC9, 5},
    // The breakpoint; the unassigned 0xcb, which stops a program as illegal; the fused step
    // written over aload_0 and the store back written over dastore; fused steps written over aload.
    {0xCA, 0xCD, 1}, {0xCE, 0xCF, 2},
    // The VM's own: quick loads, QUICK_SELF, CHKNULL, INIT_POP and INIT_POP2, quick stores.
    {0xD0, 0xD6, 3}, {0xD7, 0xD7, 4}, {0xD8, 0xD8, 1}, {0xD9, 0xDA, 3}, {0xDB, 0xE1, 3},
    // Fused steps: as long as the instruction each is written over.
    {0xE2, 0xE2, 2}, {0xE3, 0xE8, 1}, {0xE9, 0xEB, 4}, {0xEC, 0xEC, 3}, {0xED, 0xED, 2},
    {0xEE, 0xF1, 1}, {0xF2, 0xF2, 3}, {0xF3, 0xF3, 2}, {0xF4, 0xFC, 1}, {0xFD, 0xFE, 2},
    {0xFF, 0xFF, 1},
};
// clang-format on

// The ranges spread over all 256 opcodes, -1 where no range holds one: looked up per instruction.
struct TarvosaLengthTable {
  int8_t length[256];
};
constexpr TarvosaLengthTable tarvosaBytecode_spreadLengths() {
  TarvosaLengthTable t = {};
  for (int32_t op = 0; op < 256; op++) t.length[op] = -1;
  for (const TarvosaOpcodeRange& r : TARVOSA_OPCODE_LENGTHS) {
    for (int32_t op = r.first; op <= r.last; op++) t.length[op] = static_cast<int8_t>(r.length);
  }
  return t;
}
inline constexpr TarvosaLengthTable TARVOSA_LENGTH_TABLE = tarvosaBytecode_spreadLengths();

// -1 for an unknown opcode; 0 for one whose length its operands give.
constexpr int32_t tarvosaBytecode_fixedLength(uint32_t op) {
  return TARVOSA_LENGTH_TABLE.length[op & 0xFF];
}

// wide before iinc (u2 local, s2 increment) and before the loads, stores and ret (u2 local).
constexpr int32_t TARVOSA_WIDE_IINC_LENGTH = 6;
constexpr int32_t TARVOSA_WIDE_LENGTH = 4;
constexpr bool tarvosaBytecode_isWideOperand(uint32_t op) {
  return (op >= TARVOSA_OP_ILOAD && op <= TARVOSA_OP_ALOAD) ||
         (op >= TARVOSA_OP_ISTORE && op <= TARVOSA_OP_ASTORE) || op == TARVOSA_OP_RET ||
         op == TARVOSA_OP_IINC;
}
// Switch operands start at the next multiple of four after the opcode.
constexpr int64_t tarvosaBytecode_switchOperands(int64_t pc) { return (pc + 4) & ~int64_t{3}; }
// default, low and high; default and the pair count. Each is an s4.
constexpr int64_t TARVOSA_TABLESWITCH_HEAD = 12, TARVOSA_LOOKUPSWITCH_HEAD = 8;

template <class Code>
int32_t tarvosaBytecode_s4(const Code& code, int64_t at) {
  uint32_t v = (code.u1(at) << 24) | (code.u1(at + 1) << 16) | (code.u1(at + 2) << 8);
  return static_cast<int32_t>(v | code.u1(at + 3));
}

// The length of the instruction at pc of code (whose u1(i) answers byte i) of limit bytes; -1
// for an unknown opcode, a wide before an opcode it cannot modify, a switch whose bounds are
// out of order, or an instruction that runs past limit. No byte past limit is read.
template <class Code>
int64_t tarvosaBytecode_lengthAt(const Code& code, int64_t limit, int64_t pc) {
  uint32_t op = code.u1(pc);
  int64_t length = tarvosaBytecode_fixedLength(op);
  if (length < 0) return -1;
  if (op == TARVOSA_OP_WIDE) {
    if (pc + 1 >= limit || !tarvosaBytecode_isWideOperand(code.u1(pc + 1))) return -1;
    length = code.u1(pc + 1) == TARVOSA_OP_IINC ? TARVOSA_WIDE_IINC_LENGTH : TARVOSA_WIDE_LENGTH;
  } else if (op == TARVOSA_OP_TABLESWITCH || op == TARVOSA_OP_LOOKUPSWITCH) {
    bool table = op == TARVOSA_OP_TABLESWITCH;
    int64_t at = tarvosaBytecode_switchOperands(pc);
    int64_t head = table ? TARVOSA_TABLESWITCH_HEAD : TARVOSA_LOOKUPSWITCH_HEAD;
    if (at + head > limit) return -1;
    // tableswitch: low and high, then one offset per key; lookupswitch: the pairs.
    int64_t low = tarvosaBytecode_s4(code, at + 4);
    int64_t high = table ? tarvosaBytecode_s4(code, at + 8) : 0;
    if (table ? high < low : low < 0) return -1;
    length = at - pc + head + (table ? 4 * (high - low + 1) : 8 * low);
  }
  return pc + length > limit ? -1 : length;
}

// Code in a plain buffer, for tarvosaBytecode_lengthAt.
struct TarvosaCodeBytes {
  const uint8_t* bytes;
  uint32_t u1(int64_t i) const { return bytes[i]; }
};

// ---- Fused steps --------------------------------------------------------------------------

// An instruction and the one or two after it, run by one handler with one dispatch. The fused
// opcode is written over the first instruction's opcode and stands for it; the instructions
// after it stay in place, so that each keeps its pc and the loop can still run them one by one.
// The handler reads their opcodes as its operands, as wide reads the opcode it modifies.
// Conditions of the rewrite: bytecodes.cpp.

// Opcodes one of which an instruction of a step has; the set ends at the first 0 (a nop never
// takes part in a step).
constexpr int32_t TARVOSA_FUSED_CHOICES = 12;
struct TarvosaOpcodeSet {
  uint8_t opcodes[TARVOSA_FUSED_CHOICES];
};
// Instructions after the first; an empty set ends them.
constexpr int32_t TARVOSA_FUSED_AFTER = 5;
struct TarvosaFusedStep {
  uint8_t fused;  // written over the first instruction's opcode
  uint8_t first;  // the opcode that the fused one stands for
  uint8_t form;   // the byte after the first's opcode must be this one; 0 for any
  TarvosaOpcodeSet after[TARVOSA_FUSED_AFTER];
};

constexpr TarvosaOpcodeSet TARVOSA_DOUBLE_ARITH = {
    {TARVOSA_OP_DADD, TARVOSA_OP_DSUB, TARVOSA_OP_DMUL, TARVOSA_OP_DDIV}};
constexpr TarvosaOpcodeSet TARVOSA_DOUBLE_STORES = {{TARVOSA_OP_DSTORE, TARVOSA_OP_DSTORE_0,
                                                     TARVOSA_OP_DSTORE_1, TARVOSA_OP_DSTORE_2,
                                                     TARVOSA_OP_DSTORE_3, TARVOSA_OP_DASTORE}};
constexpr TarvosaOpcodeSet TARVOSA_INT_LOCAL_LOADS = {
    {TARVOSA_OP_ILOAD_0, TARVOSA_OP_ILOAD_1, TARVOSA_OP_ILOAD_2, TARVOSA_OP_ILOAD_3}};
// The right operand of a loop's test: a constant -1 to 5 or an int local.
constexpr TarvosaOpcodeSet TARVOSA_INT_OPERANDS = {
    {TARVOSA_OP_ICONST_M1, TARVOSA_OP_ICONST_0, TARVOSA_OP_ICONST_1, TARVOSA_OP_ICONST_2,
     TARVOSA_OP_ICONST_3, TARVOSA_OP_ICONST_4, TARVOSA_OP_ICONST_5, TARVOSA_OP_ILOAD,
     TARVOSA_OP_ILOAD_0, TARVOSA_OP_ILOAD_1, TARVOSA_OP_ILOAD_2, TARVOSA_OP_ILOAD_3}};
constexpr TarvosaOpcodeSet TARVOSA_INT_COMPARES = {{TARVOSA_OP_IF_ICMPEQ, TARVOSA_OP_IF_ICMPNE,
                                                    TARVOSA_OP_IF_ICMPLT, TARVOSA_OP_IF_ICMPGE,
                                                    TARVOSA_OP_IF_ICMPGT, TARVOSA_OP_IF_ICMPLE}};
// A double compared with zero: the compare and the if<cond> that takes its result.
constexpr TarvosaOpcodeSet TARVOSA_DOUBLE_COMPARES = {{TARVOSA_OP_DCMPL, TARVOSA_OP_DCMPG}};
constexpr TarvosaOpcodeSet TARVOSA_ZERO_TESTS = {{TARVOSA_OP_IFEQ, TARVOSA_OP_IFNE, TARVOSA_OP_IFLT,
                                                  TARVOSA_OP_IFGE, TARVOSA_OP_IFGT,
                                                  TARVOSA_OP_IFLE}};
constexpr TarvosaOpcodeSet TARVOSA_DOUBLE_LOADS = {{TARVOSA_OP_DLOAD, TARVOSA_OP_DLOAD_0,
                                                    TARVOSA_OP_DLOAD_1, TARVOSA_OP_DLOAD_2,
                                                    TARVOSA_OP_DLOAD_3}};
constexpr TarvosaOpcodeSet TARVOSA_INT_LOADS = {{TARVOSA_OP_ILOAD, TARVOSA_OP_ILOAD_0,
                                                 TARVOSA_OP_ILOAD_1, TARVOSA_OP_ILOAD_2,
                                                 TARVOSA_OP_ILOAD_3}};
constexpr TarvosaOpcodeSet TARVOSA_SMALL_INTS = {
    {TARVOSA_OP_ICONST_M1, TARVOSA_OP_ICONST_0, TARVOSA_OP_ICONST_1, TARVOSA_OP_ICONST_2,
     TARVOSA_OP_ICONST_3, TARVOSA_OP_ICONST_4, TARVOSA_OP_ICONST_5}};
// Element loads that push one word.
constexpr TarvosaOpcodeSet TARVOSA_WORD_ELEMENTS = {{TARVOSA_OP_IALOAD, TARVOSA_OP_FALOAD,
                                                     TARVOSA_OP_BALOAD, TARVOSA_OP_CALOAD,
                                                     TARVOSA_OP_SALOAD}};
// Element loads of every primitive type; of every type.
constexpr TarvosaOpcodeSet TARVOSA_PRIMITIVE_ELEMENTS = {
    {TARVOSA_OP_IALOAD, TARVOSA_OP_FALOAD, TARVOSA_OP_BALOAD, TARVOSA_OP_CALOAD, TARVOSA_OP_SALOAD,
     TARVOSA_OP_LALOAD, TARVOSA_OP_DALOAD}};
constexpr TarvosaOpcodeSet TARVOSA_ELEMENTS = {
    {TARVOSA_OP_IALOAD, TARVOSA_OP_FALOAD, TARVOSA_OP_BALOAD, TARVOSA_OP_CALOAD, TARVOSA_OP_SALOAD,
     TARVOSA_OP_LALOAD, TARVOSA_OP_DALOAD, TARVOSA_OP_AALOAD}};

// Tried in order at each instruction: a longer step before a shorter one with the same start.
// clang-format off
constexpr TarvosaFusedStep TARVOSA_FUSED_STEPS[] = {
    {TARVOSA_OP_DLOAD_PAIR_ARITH, TARVOSA_OP_DLOAD, 0, {TARVOSA_DOUBLE_LOADS, TARVOSA_DOUBLE_ARITH}},
    {TARVOSA_OP_DLOAD_0_PAIR_ARITH, TARVOSA_OP_DLOAD_0, 0,
     {TARVOSA_DOUBLE_LOADS, TARVOSA_DOUBLE_ARITH}},
    {TARVOSA_OP_DLOAD_1_PAIR_ARITH, TARVOSA_OP_DLOAD_1, 0,
     {TARVOSA_DOUBLE_LOADS, TARVOSA_DOUBLE_ARITH}},
    {TARVOSA_OP_DLOAD_3_PAIR_ARITH, TARVOSA_OP_DLOAD_3, 0,
     {TARVOSA_DOUBLE_LOADS, TARVOSA_DOUBLE_ARITH}},
    {TARVOSA_OP_DLOAD_ARITH, TARVOSA_OP_DLOAD, 0, {TARVOSA_DOUBLE_ARITH}},
    {TARVOSA_OP_DLOAD_2_ARITH, TARVOSA_OP_DLOAD_2, 0, {TARVOSA_DOUBLE_ARITH}},
    {TARVOSA_OP_DLOAD_3_ARITH, TARVOSA_OP_DLOAD_3, 0, {TARVOSA_DOUBLE_ARITH}},
    {TARVOSA_OP_DADD_STORE, TARVOSA_OP_DADD, 0, {TARVOSA_DOUBLE_STORES}},
    {TARVOSA_OP_DSUB_STORE, TARVOSA_OP_DSUB, 0, {TARVOSA_DOUBLE_STORES}},
    {TARVOSA_OP_DMUL_STORE, TARVOSA_OP_DMUL, 0, {TARVOSA_DOUBLE_STORES}},
    {TARVOSA_OP_DDIV_STORE, TARVOSA_OP_DDIV, 0, {TARVOSA_DOUBLE_STORES}},
    // this.array[i]: local 0's reference field, an int local and the element load.
    {TARVOSA_OP_SELF_DALOAD_ARITH, TARVOSA_OP_QUICK_SELF, TARVOSA_OP_QUICK_REF,
     {TARVOSA_INT_LOCAL_LOADS, {{TARVOSA_OP_DALOAD}}, TARVOSA_DOUBLE_ARITH}},
    {TARVOSA_OP_SELF_DUP2_DALOAD, TARVOSA_OP_QUICK_SELF, TARVOSA_OP_QUICK_REF,
     {TARVOSA_INT_LOCAL_LOADS, {{TARVOSA_OP_DUP2}}, {{TARVOSA_OP_DALOAD}}}},
    {TARVOSA_OP_SELF_LALOAD, TARVOSA_OP_QUICK_SELF, TARVOSA_OP_QUICK_REF,
     {TARVOSA_INT_LOCAL_LOADS, {{TARVOSA_OP_LALOAD, TARVOSA_OP_DALOAD}}}},
    // The same where the field load is class-file code's aload_0 and getfield: one opcode, whose
    // handler tells the two by the opcode after the index load.
    {TARVOSA_OP_ALOAD_0_SELF_ELEMENT, TARVOSA_OP_ALOAD_0, 0,
     {{{TARVOSA_OP_GETFIELD}}, TARVOSA_INT_LOCAL_LOADS, {{TARVOSA_OP_DUP2}}, {{TARVOSA_OP_DALOAD}}}},
    {TARVOSA_OP_ALOAD_0_SELF_ELEMENT, TARVOSA_OP_ALOAD_0, 0,
     {{{TARVOSA_OP_GETFIELD}}, TARVOSA_INT_LOCAL_LOADS, {{TARVOSA_OP_LALOAD, TARVOSA_OP_DALOAD}}}},
    // this.x += k, a field of the object in local 0's field, and a field of the object in a
    // local.
    {TARVOSA_OP_ALOAD_0_INCREMENT, TARVOSA_OP_ALOAD_0, 0,
     {{{TARVOSA_OP_DUP}}, {{TARVOSA_OP_GETFIELD}}, TARVOSA_SMALL_INTS,
      {{TARVOSA_OP_IADD, TARVOSA_OP_ISUB}}, {{TARVOSA_OP_PUTFIELD}}}},
    {TARVOSA_OP_ALOAD_0_GETFIELD_GETFIELD, TARVOSA_OP_ALOAD_0, 0,
     {{{TARVOSA_OP_GETFIELD}}, {{TARVOSA_OP_GETFIELD}}}},
    {TARVOSA_OP_ALOAD_0_GETFIELD, TARVOSA_OP_ALOAD_0, 0, {{{TARVOSA_OP_GETFIELD}}}},
    {TARVOSA_OP_ALOAD_1_GETFIELD, TARVOSA_OP_ALOAD_1, 0, {{{TARVOSA_OP_GETFIELD}}}},
    {TARVOSA_OP_ALOAD_2_GETFIELD, TARVOSA_OP_ALOAD_2, 0, {{{TARVOSA_OP_GETFIELD}}}},
    {TARVOSA_OP_ALOAD_3_GETFIELD, TARVOSA_OP_ALOAD_3, 0, {{{TARVOSA_OP_GETFIELD}}}},
    {TARVOSA_OP_ALOAD_GETFIELD, TARVOSA_OP_ALOAD, 0, {{{TARVOSA_OP_GETFIELD}}}},
    // A loop's step and test.
    {TARVOSA_OP_IINC_GOTO, TARVOSA_OP_IINC, 0, {{{TARVOSA_OP_GOTO}}}},
    {TARVOSA_OP_ILOAD_IF, TARVOSA_OP_ILOAD, 0, {TARVOSA_INT_OPERANDS, TARVOSA_INT_COMPARES}},
    {TARVOSA_OP_ILOAD_0_IF, TARVOSA_OP_ILOAD_0, 0, {TARVOSA_INT_OPERANDS, TARVOSA_INT_COMPARES}},
    {TARVOSA_OP_ILOAD_1_IF, TARVOSA_OP_ILOAD_1, 0, {TARVOSA_INT_OPERANDS, TARVOSA_INT_COMPARES}},
    {TARVOSA_OP_ILOAD_2_IF, TARVOSA_OP_ILOAD_2, 0, {TARVOSA_INT_OPERANDS, TARVOSA_INT_COMPARES}},
    {TARVOSA_OP_ILOAD_3_IF, TARVOSA_OP_ILOAD_3, 0, {TARVOSA_INT_OPERANDS, TARVOSA_INT_COMPARES}},
    // a[i] with the array on the stack and the index in a local.
    {TARVOSA_OP_ILOAD_ELEMENT, TARVOSA_OP_ILOAD, 0, {TARVOSA_ELEMENTS}},
    {TARVOSA_OP_LDC2_W_DLOAD, TARVOSA_OP_LDC2_W, 0, {TARVOSA_DOUBLE_LOADS}},
    {TARVOSA_OP_DCONST_0_CMP_IF, TARVOSA_OP_DCONST_0, 0,
     {TARVOSA_DOUBLE_COMPARES, TARVOSA_ZERO_TESTS}},
    // a[i + k] and a[i]: an array local, an int local (plus a constant) and the element load.
    {TARVOSA_OP_ALOAD_ELEMENT_PLUS, TARVOSA_OP_ALOAD, 0,
     {TARVOSA_INT_LOADS, TARVOSA_SMALL_INTS, {{TARVOSA_OP_IADD}}, TARVOSA_WORD_ELEMENTS}},
    {TARVOSA_OP_ALOAD_ELEMENT, TARVOSA_OP_ALOAD, 0,
     {TARVOSA_INT_LOADS, TARVOSA_PRIMITIVE_ELEMENTS}},
};
// clang-format on

// this.a[i] op= v on doubles: the dastore that takes the array and index that a SELF_DUP2_DALOAD
// step (or an ALOAD_0_SELF_ELEMENT step with its dup2) left below the element, written as
// DASTORE_BACK, stores at the element's address that the step found. Written where the instructions
// between keep the pair and run forward in one frame; conditions: bytecodes.cpp.

// The opcode that each one stands for: a fused opcode's first instruction, the store back the
// dastore, any other itself. The loop runs an opcode as this one where the instructions must
// run one by one.
struct TarvosaStandInTable {
  uint8_t opcode[256];
};
constexpr TarvosaStandInTable tarvosaBytecode_spreadStandIns() {
  TarvosaStandInTable t = {};
  for (int32_t op = 0; op < 256; op++) t.opcode[op] = static_cast<uint8_t>(op);
  for (const TarvosaFusedStep& s : TARVOSA_FUSED_STEPS) t.opcode[s.fused] = s.first;
  t.opcode[TARVOSA_OP_DASTORE_BACK] = TARVOSA_OP_DASTORE;
  return t;
}
inline constexpr TarvosaStandInTable TARVOSA_STAND_INS = tarvosaBytecode_spreadStandIns();
constexpr uint32_t tarvosaBytecode_standIn(uint32_t op) {
  return TARVOSA_STAND_INS.opcode[op & 0xFF];
}

// Every fused opcode is as long as the instruction it is written over, and only fused opcodes
// stand for another one.
constexpr bool tarvosaBytecode_fusedStepsFit() {
  for (const TarvosaFusedStep& s : TARVOSA_FUSED_STEPS) {
    if (tarvosaBytecode_fixedLength(s.fused) != tarvosaBytecode_fixedLength(s.first) ||
        tarvosaBytecode_fixedLength(s.fused) <= 0)
      return false;
  }
  for (uint32_t op = TARVOSA_OP_DLOAD_ARITH; op <= TARVOSA_OP_ALOAD_0_SELF_ELEMENT; op++) {
    if (tarvosaBytecode_standIn(op) == op) return false;
  }
  for (uint32_t op = TARVOSA_OP_ALOAD_ELEMENT; op < TARVOSA_OP_QUICK_BOOLEAN; op++) {
    if (tarvosaBytecode_standIn(op) == op) return false;
  }
  return tarvosaBytecode_standIn(TARVOSA_OP_ALOAD_0_GETFIELD) != TARVOSA_OP_ALOAD_0_GETFIELD &&
         tarvosaBytecode_fixedLength(TARVOSA_OP_DASTORE_BACK) ==
             tarvosaBytecode_fixedLength(TARVOSA_OP_DASTORE);
}
static_assert(tarvosaBytecode_fusedStepsFit());

// Adds to marks (length + 1 bytes, one per pc and one past the end) a 1 at every pc that a
// branch, jsr or switch of code may jump to.
void tarvosaBytecode_markTargets(const uint8_t* code, int32_t length, uint8_t* marks);

// Writes the fused steps and the stores back over code (length bytes of whole instructions);
// marks holds a 1 where a handler range starts or ends or a handler starts, and gets the jump
// targets too. Answers the number of steps and stores back written.
int32_t tarvosaBytecode_fuseSteps(uint8_t* code, int32_t length, uint8_t* marks);
