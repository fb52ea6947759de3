// Fused steps written over code: each step where its instructions follow each other, none where a
// jump or a handler bound lands after the first instruction, no overlaps, and code cut short is
// neither read past nor changed.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tarvosa/bytecodes.h"

namespace {

#define OP(name) TARVOSA_OP_##name

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes s4(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
}

// code after the rewrite; bounds are handler bounds.
Bytes fuse(Bytes code, const std::vector<uint16_t>& bounds = {}) {
  std::vector<uint8_t> marks(code.size() + 1, 0);
  for (uint16_t at : bounds) marks[at] = 1;
  tarvosaBytecode_fuseSteps(code.data(), static_cast<int32_t>(code.size()), marks.data());
  return code;
}

// code with the fused opcodes written at their pcs.
Bytes with(Bytes code, const std::vector<std::pair<size_t, uint8_t>>& steps) {
  for (const auto& [pc, fused] : steps) code[pc] = fused;
  return code;
}

TEST(FusedSteps, EachPairBecomesItsStepAndRunningAgainChangesNothing) {
  struct Case {
    const char* what;
    Bytes code;
    std::vector<std::pair<size_t, uint8_t>> steps;
  } cases[] = {
      {"a double load before each arithmetic",
       {OP(DLOAD_2), OP(DMUL), OP(DLOAD_3), OP(DDIV), OP(DLOAD), 7, OP(DADD)},
       {{0, OP(DLOAD_2_ARITH)}, {2, OP(DLOAD_3_ARITH)}, {4, OP(DLOAD_ARITH)}}},
      {"arithmetic before each double store",
       {OP(DADD), OP(DSTORE_0), OP(DSUB), OP(DSTORE_1), OP(DMUL), OP(DSTORE_2), OP(DDIV),
        OP(DSTORE_3), OP(DADD), OP(DSTORE), 9, OP(DADD), OP(DASTORE)},
       {{0, OP(DADD_STORE)},
        {2, OP(DSUB_STORE)},
        {4, OP(DMUL_STORE)},
        {6, OP(DDIV_STORE)},
        {8, OP(DADD_STORE)},
        {11, OP(DADD_STORE)}}},
      {"other neighbours",
       {OP(LLOAD_0), OP(DADD),
        OP(DLOAD_0), OP(DREM),
        OP(DNEG),    OP(DSTORE_0),
        OP(DADD),    OP(LSTORE_0),
        OP(DADD),    OP(DRETURN),
        OP(ILOAD_0), OP(DADD),
        OP(WIDE),    OP(DLOAD),
        0,           1,
        OP(DADD),    OP(DSUB),
        OP(WIDE),    OP(DSTORE),
        0,           1},
       {}},
      {"steps do not overlap",
       {OP(DLOAD_2), OP(DADD), OP(DSTORE_2), OP(DLOAD_3), OP(DLOAD_3), OP(DMUL), OP(DDIV),
        OP(DSTORE_3)},
       {{0, OP(DLOAD_2_ARITH)}, {3, OP(DLOAD_3_PAIR_ARITH)}, {6, OP(DDIV_STORE)}}},
      {"two double loads before each arithmetic",
       {OP(DLOAD_3), OP(DLOAD_3), OP(DMUL), OP(DLOAD_0), OP(DLOAD), 4, OP(DDIV), OP(DLOAD), 5,
        OP(DLOAD_1), OP(DSUB), OP(DLOAD_1), OP(DLOAD), 5, OP(DADD), OP(DLOAD_2), OP(DLOAD_2),
        OP(DADD)},
       {{0, OP(DLOAD_3_PAIR_ARITH)},
        {3, OP(DLOAD_0_PAIR_ARITH)},
        {7, OP(DLOAD_PAIR_ARITH)},
        {11, OP(DLOAD_1_PAIR_ARITH)},
        {16, OP(DLOAD_2_ARITH)}}},
      {"a field of each local",
       {OP(ALOAD_0),
        OP(GETFIELD),
        0,
        7,
        OP(ALOAD_1),
        OP(GETFIELD),
        0,
        7,
        OP(ALOAD_0),
        OP(ARRAYLENGTH),
        OP(ALOAD_2),
        OP(GETFIELD),
        0,
        8,
        OP(ALOAD_3),
        OP(GETFIELD),
        0,
        8,
        OP(ALOAD),
        9,
        OP(GETFIELD),
        0,
        8,
        OP(ALOAD_1),
        OP(PUTFIELD),
        0,
        8},
       {{0, OP(ALOAD_0_GETFIELD)},
        {4, OP(ALOAD_1_GETFIELD)},
        {10, OP(ALOAD_2_GETFIELD)},
        {14, OP(ALOAD_3_GETFIELD)},
        {18, OP(ALOAD_GETFIELD)}}},
      {"an int field of local 0 plus or minus a constant, and not times one",
       {OP(ALOAD_0),
        OP(DUP),
        OP(GETFIELD),
        0,
        7,
        OP(ICONST_1),
        OP(IADD),
        OP(PUTFIELD),
        0,
        7,
        OP(ALOAD_0),
        OP(DUP),
        OP(GETFIELD),
        0,
        7,
        OP(ICONST_M1),
        OP(ISUB),
        OP(PUTFIELD),
        0,
        8,
        OP(ALOAD_0),
        OP(DUP),
        OP(GETFIELD),
        0,
        7,
        OP(ICONST_2),
        OP(IMUL),
        OP(PUTFIELD),
        0,
        7,
        OP(ALOAD_0),
        OP(DUP),
        OP(GETFIELD),
        0,
        7,
        OP(BIPUSH),
        9,
        OP(IADD),
        OP(PUTFIELD),
        0,
        7},
       {{0, OP(ALOAD_0_INCREMENT)}, {10, OP(ALOAD_0_INCREMENT)}}},
      {"a field of local 0's field, then a field of local 0",
       {OP(ALOAD_0), OP(GETFIELD), 0, 7, OP(GETFIELD), 0, 8, OP(ALOAD_0), OP(GETFIELD), 0, 7,
        OP(ARETURN)},
       {{0, OP(ALOAD_0_GETFIELD_GETFIELD)}, {7, OP(ALOAD_0_GETFIELD)}}},
      {"an element of the array on the stack at an int local; not a store, nor after aload",
       {OP(ILOAD), 4,          OP(DALOAD), OP(ILOAD), 5,           OP(AALOAD), OP(ILOAD),
        6,         OP(CALOAD), OP(ILOAD),  4,         OP(IASTORE), OP(ILOAD),  4,
        OP(IADD),  OP(ALOAD),  7,          OP(ILOAD), 4,           OP(LALOAD)},
       {{0, OP(ILOAD_ELEMENT)},
        {3, OP(ILOAD_ELEMENT)},
        {6, OP(ILOAD_ELEMENT)},
        {15, OP(ALOAD_ELEMENT)}}},
      {"a third double load or a drem keeps a load apart",
       {OP(DLOAD_0), OP(DLOAD_1), OP(DLOAD_2), OP(DMUL), OP(DLOAD_1), OP(DLOAD_2), OP(DREM)},
       {{1, OP(DLOAD_1_PAIR_ARITH)}}},
  };
  for (const auto& c : cases) {
    Bytes once = fuse(c.code);
    EXPECT_EQ(once, with(c.code, c.steps)) << c.what;
    EXPECT_EQ(fuse(once), once) << c.what;
  }
}

// The receiver's array field loaded as the builder writes it (QUICK_SELF) and as class files
// hold it (aload_0, getfield): the class-file form has one step for the element loads, with or
// without dup2, and none with the arithmetic after them.
TEST(FusedSteps, TheReceiversArrayAtAnIntLocalFusesWithTheElementLoad) {
  const Bytes quick = {OP(QUICK_SELF), OP(QUICK_REF), 0, 9};
  const Bytes file = {OP(ALOAD_0), OP(GETFIELD), 0, 9};
  struct Case {
    Bytes after;
    uint8_t quickAt0;  // the opcode at pc 0 afterwards, of each form
    uint8_t fileAt0;
    uint8_t at4 = 0;  // a step of the instructions after the field load
  } cases[] = {
      {{OP(ILOAD_2), OP(LALOAD)}, OP(SELF_LALOAD), OP(ALOAD_0_SELF_ELEMENT)},
      {{OP(ILOAD_3), OP(DALOAD)}, OP(SELF_LALOAD), OP(ALOAD_0_SELF_ELEMENT)},
      {{OP(ILOAD_1), OP(DUP2), OP(DALOAD)}, OP(SELF_DUP2_DALOAD), OP(ALOAD_0_SELF_ELEMENT)},
      {{OP(ILOAD_2), OP(DALOAD), OP(DSUB)}, OP(SELF_DALOAD_ARITH), OP(ALOAD_0_SELF_ELEMENT)},
      {{OP(ILOAD_2), OP(LALOAD), OP(LADD)}, OP(SELF_LALOAD), OP(ALOAD_0_SELF_ELEMENT)},
      {{OP(ILOAD_1), OP(SALOAD)}, OP(QUICK_SELF), OP(ALOAD_0_GETFIELD)},
      {{OP(ILOAD_1), OP(AALOAD)}, OP(QUICK_SELF), OP(ALOAD_0_GETFIELD)},
      {{OP(ILOAD), 1, OP(LALOAD)}, OP(QUICK_SELF), OP(ALOAD_0_GETFIELD), OP(ILOAD_ELEMENT)},
      {{OP(ILOAD_1), OP(DUP2), OP(LALOAD)}, OP(QUICK_SELF), OP(ALOAD_0_GETFIELD)},
      {{OP(ALOAD_1), OP(LALOAD)}, OP(QUICK_SELF), OP(ALOAD_0_GETFIELD)},
  };
  for (const Case& c : cases) {
    for (const Bytes& field : {quick, file}) {
      Bytes code = field + c.after;
      Bytes expected = with(code, {{0, field == quick ? c.quickAt0 : c.fileAt0}});
      if (c.at4 != 0) expected[4] = c.at4;
      Bytes once = fuse(code);
      EXPECT_EQ(once, expected) << testing::PrintToString(code);
      EXPECT_EQ(fuse(once), once) << testing::PrintToString(code);
    }
  }
  // Another form of the receiver load: a field of another type.
  Bytes word = Bytes{OP(QUICK_SELF), OP(QUICK_INT), 0, 9, OP(ILOAD_1), OP(LALOAD)};
  EXPECT_EQ(fuse(word), word);
  // A bound on the dup2 or on the daload after it leaves the field load's step alone.
  Bytes dup2 = file + Bytes{OP(ILOAD_1), OP(DUP2), OP(DALOAD)};
  for (uint16_t at : {5, 6})
    EXPECT_EQ(fuse(dup2, {at}), with(dup2, {{0, OP(ALOAD_0_GETFIELD)}})) << at;
}

// this.a[i] op= v: the dastore that takes the array and index that SELF_DUP2_DALOAD left below
// the element becomes its store back where only loads, arithmetic and local stores lie between
// and the element's result lies just above the pair.
TEST(FusedSteps, TheDastoreOfTheReceiversElementBecomesItsStoreBack) {
  const Bytes quick = {OP(QUICK_SELF), OP(QUICK_REF), 0, 9, OP(ILOAD_1), OP(DUP2), OP(DALOAD)};
  const Bytes file = {OP(ALOAD_0), OP(GETFIELD), 0, 9, OP(ILOAD_1), OP(DUP2), OP(DALOAD)};
  struct Case {
    const char* what;
    Bytes between;  // before the dastore
    bool back;
  } cases[] = {
      {"a product with another element",
       {OP(DLOAD_3), OP(QUICK_SELF), OP(QUICK_REF), 0, 8, OP(ILOAD_2), OP(DALOAD), OP(DMUL),
        OP(DLOAD), 13, OP(DMUL), OP(DSUB)},
       true},
      {"a constant times an element",
       {OP(LDC2_W), 0, 5, OP(QUICK_SELF), OP(QUICK_REF), 0, 8, OP(ILOAD_1), OP(DALOAD), OP(DMUL),
        OP(DADD)},
       true},
      {"the result kept below the pair", {OP(DLOAD_2), OP(DADD), OP(DUP2_X2)}, false},
      {"an int widened", {OP(ILOAD_3), OP(I2D), OP(DADD)}, true},
      {"a long field", {OP(QUICK_SELF), OP(QUICK_LONG), 0, 6, OP(L2D), OP(DADD)}, true},
      {"half the result stored away",
       {OP(QUICK_SELF), OP(QUICK_LONG), 0, 6, OP(L2D), OP(DADD), OP(ISTORE), 5},
       false},
      {"a double local stored", {OP(DLOAD_2), OP(DSTORE), 7, OP(DLOAD_2), OP(DADD)}, true},
      {"the element turned into the index", {OP(D2I), OP(IADD), OP(DLOAD_2)}, false},
      {"a call", {OP(DLOAD_2), OP(INVOKESTATIC), 0, 4, OP(DADD)}, false},
      {"a field of another object", {OP(ALOAD_2), OP(GETFIELD), 0, 4, OP(DADD)}, false},
      {"another array's store first",
       {OP(ALOAD_2), OP(ILOAD_3), OP(DLOAD_0), OP(DASTORE), OP(DLOAD_0), OP(DADD)},
       false},
  };
  for (const Case& c : cases) {
    for (const Bytes& read : {quick, file}) {
      Bytes code = read + c.between + Bytes{OP(DASTORE), OP(RETURN)};
      size_t store = code.size() - 2;
      Bytes once = fuse(code);
      EXPECT_EQ(once[store], c.back ? OP(DASTORE_BACK) : OP(DASTORE)) << c.what;
      EXPECT_EQ(once[0], read == quick ? OP(SELF_DUP2_DALOAD) : OP(ALOAD_0_SELF_ELEMENT)) << c.what;
      EXPECT_EQ(fuse(once), once) << c.what;
      // A jump target or a handler bound after the step, up to the dastore, keeps the dastore.
      for (size_t at : {read.size(), store})
        EXPECT_EQ(fuse(code, {static_cast<uint16_t>(at)})[store], OP(DASTORE)) << c.what << at;
    }
  }
  // Without the dup2 the element step leaves no pair: its dastore stays.
  Bytes plain = {OP(ALOAD_0), OP(GETFIELD), 0,        9,           OP(ILOAD_1),
                 OP(DALOAD),  OP(DLOAD_2),  OP(DADD), OP(DASTORE), OP(RETURN)};
  EXPECT_EQ(fuse(plain)[8], OP(DASTORE));
}

// A loop's test (an int local against a constant or a local), its step (iinc before goto), a
// double constant before a double local and a double against zero (dconst_0, dcmpl or dcmpg,
// if<cond>); a wide operand or another neighbour keeps them apart.
TEST(FusedSteps, LoopTestsStepsAndConstantLoadsBecomeTheirSteps) {
  struct Case {
    Bytes code;
    uint8_t at0;  // the opcode at pc 0 afterwards
  } cases[] = {
      {{OP(ILOAD), 6, OP(ICONST_4), OP(IF_ICMPGE), 0, 9}, OP(ILOAD_IF)},
      {{OP(ILOAD_0), OP(ICONST_M1), OP(IF_ICMPEQ), 0, 9}, OP(ILOAD_0_IF)},
      {{OP(ILOAD_1), OP(ILOAD), 200, OP(IF_ICMPNE), 0, 9}, OP(ILOAD_1_IF)},
      {{OP(ILOAD_2), OP(ILOAD_3), OP(IF_ICMPLT), 0xff, 0xfe}, OP(ILOAD_2_IF)},
      {{OP(ILOAD_3), OP(ICONST_5), OP(IF_ICMPLE), 0, 9}, OP(ILOAD_3_IF)},
      {{OP(ILOAD_3), OP(ILOAD_0), OP(IF_ICMPGT), 0, 9}, OP(ILOAD_3_IF)},
      {{OP(IINC), 1, 0xff, OP(GOTO), 0xff, 0xf0}, OP(IINC_GOTO)},
      {{OP(LDC2_W), 0, 4, OP(DLOAD), 5}, OP(LDC2_W_DLOAD)},
      {{OP(LDC2_W), 0, 4, OP(DLOAD_3)}, OP(LDC2_W_DLOAD)},
      {{OP(DCONST_0), OP(DCMPL), OP(IFLE), 0, 9}, OP(DCONST_0_CMP_IF)},
      {{OP(DCONST_0), OP(DCMPL), OP(IFEQ), 0xff, 0xf0}, OP(DCONST_0_CMP_IF)},
      {{OP(DCONST_0), OP(DCMPG), OP(IFGE), 0, 9}, OP(DCONST_0_CMP_IF)},
      {{OP(DCONST_0), OP(DCMPG), OP(IFNE), 0, 9}, OP(DCONST_0_CMP_IF)},
      {{OP(DCONST_0), OP(DCMPL), OP(IFLT), 0, 9}, OP(DCONST_0_CMP_IF)},
      {{OP(DCONST_0), OP(DCMPG), OP(IFGT), 0, 9}, OP(DCONST_0_CMP_IF)},
      // Neighbours that stay apart.
      {{OP(ILOAD_1), OP(BIPUSH), 9, OP(IF_ICMPGE), 0, 9}, OP(ILOAD_1)},
      {{OP(ILOAD_1), OP(ICONST_2), OP(IF_ACMPEQ), 0, 9}, OP(ILOAD_1)},
      {{OP(ILOAD_1), OP(ICONST_2), OP(IFEQ), 0, 9}, OP(ILOAD_1)},
      {{OP(ILOAD_1), OP(WIDE), OP(ILOAD), 1, 0, OP(IF_ICMPGE), 0, 9}, OP(ILOAD_1)},
      {{OP(WIDE), OP(ILOAD), 0, 6, OP(ICONST_4), OP(IF_ICMPGE), 0, 9}, OP(WIDE)},
      {{OP(WIDE), OP(IINC), 0, 1, 3, 0xe8, OP(GOTO), 0xff, 0xf0}, OP(WIDE)},
      {{OP(IINC), 1, 1, OP(GOTO_W), 0xff, 0xff, 0xff, 0xf0}, OP(IINC)},
      {{OP(LDC2_W), 0, 4, OP(LLOAD_1)}, OP(LDC2_W)},
      {{OP(LDC), 4, OP(DLOAD_1)}, OP(LDC)},
      {{OP(DCONST_1), OP(DCMPL), OP(IFLE), 0, 9}, OP(DCONST_1)},
      {{OP(DCONST_0), OP(DCMPL), OP(IF_ICMPLT), 0, 9}, OP(DCONST_0)},
      {{OP(DCONST_0), OP(DCMPL), OP(IFNULL), 0, 9}, OP(DCONST_0)},
      {{OP(DCONST_0), OP(LCMP), OP(IFLE), 0, 9}, OP(DCONST_0)},
      {{OP(DCONST_0), OP(FCMPL), OP(IFLE), 0, 9}, OP(DCONST_0)},
      {{OP(DCONST_0), OP(DCMPG), OP(DRETURN)}, OP(DCONST_0)},
  };
  for (const Case& c : cases) {
    Bytes once = fuse(c.code);
    EXPECT_EQ(once, with(c.code, {{0, c.at0}})) << testing::PrintToString(c.code);
    EXPECT_EQ(fuse(once), once) << testing::PrintToString(c.code);
  }
  // A jump to the operand or to the if_icmp keeps the test apart; one to the iload does not.
  const Bytes test = {OP(ILOAD_1), OP(ICONST_3), OP(IF_ICMPLT), 0, 5};
  for (uint8_t back : {0xfc, 0xfd}) {
    Bytes code = test + Bytes{OP(GOTO), 0xff, back};
    EXPECT_EQ(fuse(code), code) << int{back};
  }
  Bytes code = test + Bytes{OP(GOTO), 0xff, 0xfb};
  EXPECT_EQ(fuse(code), with(code, {{0, OP(ILOAD_1_IF)}}));
  // A handler bound on the goto keeps the step apart.
  const Bytes step = {OP(IINC), 1, 1, OP(GOTO), 0xff, 0xfd};
  EXPECT_EQ(fuse(step, {3}), step);
  // A jump to the dcmpl or to the ifle keeps the compare with zero apart; one to dconst_0 does
  // not.
  const Bytes zero = {OP(DCONST_0), OP(DCMPL), OP(IFLE), 0, 5};
  for (uint8_t back : {0xfc, 0xfd}) {
    Bytes code = zero + Bytes{OP(GOTO), 0xff, back};
    EXPECT_EQ(fuse(code), code) << int{back};
  }
  code = zero + Bytes{OP(GOTO), 0xff, 0xfb};
  EXPECT_EQ(fuse(code), with(code, {{0, OP(DCONST_0_CMP_IF)}}));
}

// a[i + k] and a[i]: an array local by aload, an int local of any form (plus a constant from -1
// to 5 and iadd) and an element load that pushes one word. Other shapes stay apart, and so does
// one with a jump onto an instruction after the aload.
TEST(FusedSteps, AnArrayLocalAtAnIntLocalPlusAConstantFusesWithTheElementLoad) {
  struct Case {
    Bytes code;
    uint8_t at0;  // the opcode at pc 0 afterwards
  } cases[] = {
      {{OP(ALOAD), 4, OP(ILOAD), 5, OP(ICONST_1), OP(IADD), OP(BALOAD)}, OP(ALOAD_ELEMENT_PLUS)},
      {{OP(ALOAD), 4, OP(ILOAD_0), OP(ICONST_M1), OP(IADD), OP(CALOAD)}, OP(ALOAD_ELEMENT_PLUS)},
      {{OP(ALOAD), 4, OP(ILOAD_3), OP(ICONST_5), OP(IADD), OP(SALOAD)}, OP(ALOAD_ELEMENT_PLUS)},
      {{OP(ALOAD), 9, OP(ILOAD_1), OP(ICONST_0), OP(IADD), OP(IALOAD)}, OP(ALOAD_ELEMENT_PLUS)},
      {{OP(ALOAD), 9, OP(ILOAD_2), OP(ICONST_2), OP(IADD), OP(FALOAD)}, OP(ALOAD_ELEMENT_PLUS)},
      {{OP(ALOAD), 4, OP(ILOAD), 5, OP(BALOAD)}, OP(ALOAD_ELEMENT)},
      {{OP(ALOAD), 4, OP(ILOAD_1), OP(CALOAD)}, OP(ALOAD_ELEMENT)},
      {{OP(ALOAD), 4, OP(ILOAD_2), OP(SALOAD)}, OP(ALOAD_ELEMENT)},
      {{OP(ALOAD), 4, OP(ILOAD_3), OP(IALOAD)}, OP(ALOAD_ELEMENT)},
      {{OP(ALOAD), 4, OP(ILOAD_0), OP(FALOAD)}, OP(ALOAD_ELEMENT)},
      {{OP(ALOAD), 4, OP(ILOAD_1), OP(LALOAD)}, OP(ALOAD_ELEMENT)},
      {{OP(ALOAD), 4, OP(ILOAD), 5, OP(DALOAD)}, OP(ALOAD_ELEMENT)},
      // Neighbours that stay apart: reference elements, two-word elements at a sum, other index
      // sums, another load of the array or the index, a wide index.
      {{OP(ALOAD), 4, OP(ILOAD_1), OP(AALOAD)}, OP(ALOAD)},
      {{OP(ALOAD), 4, OP(ILOAD_1), OP(ICONST_1), OP(ISUB), OP(BALOAD)}, OP(ALOAD)},
      {{OP(ALOAD), 4, OP(ILOAD_1), OP(BIPUSH), 6, OP(IADD), OP(BALOAD)}, OP(ALOAD)},
      {{OP(ALOAD), 4, OP(ILOAD_1), OP(ICONST_1), OP(IADD), OP(LALOAD)}, OP(ALOAD)},
      {{OP(ALOAD), 4, OP(ILOAD_1), OP(ILOAD_2), OP(IADD), OP(BALOAD)}, OP(ALOAD)},
      {{OP(ALOAD_1), OP(ILOAD_2), OP(IALOAD)}, OP(ALOAD_1)},
      {{OP(ALOAD), 4, OP(FLOAD_1), OP(IALOAD)}, OP(ALOAD)},
      {{OP(ALOAD), 4, OP(WIDE), OP(ILOAD), 1, 0, OP(IALOAD)}, OP(ALOAD)},
  };
  for (const Case& c : cases) {
    Bytes once = fuse(c.code);
    EXPECT_EQ(once, with(c.code, {{0, c.at0}})) << testing::PrintToString(c.code);
    EXPECT_EQ(fuse(once), once) << testing::PrintToString(c.code);
  }
  // A jump back to the iload, the iconst, the iadd or the element load keeps the step apart;
  // one to the aload does not.
  const Bytes sum = {OP(ALOAD), 4, OP(ILOAD_1), OP(ICONST_2), OP(IADD), OP(BALOAD), OP(POP)};
  for (uint8_t back : {0xfb, 0xfc, 0xfd, 0xfe}) {
    Bytes code = sum + Bytes{OP(GOTO), 0xff, back};
    EXPECT_EQ(fuse(code), code) << int{back};
  }
  Bytes code = sum + Bytes{OP(GOTO), 0xff, 0xf9};
  EXPECT_EQ(fuse(code), with(code, {{0, OP(ALOAD_ELEMENT_PLUS)}}));
  // A handler range that ends on the element load keeps a[i] apart.
  const Bytes at = {OP(ALOAD), 4, OP(ILOAD_1), OP(IALOAD)};
  EXPECT_EQ(fuse(at, {3}), at);
}

// dload_2; dadd at 0 and 1, then a jump at 2 to the dadd (offset -1) or to the dload (-2).
TEST(FusedSteps, AJumpOrAHandlerBoundAfterTheFirstInstructionKeepsThePair) {
  const Bytes pair = {OP(DLOAD_2), OP(DADD)};
  auto jumps = [&](int32_t offset) {
    uint8_t high = static_cast<uint8_t>(offset >> 8), low = static_cast<uint8_t>(offset);
    // tableswitch and lookupswitch at 2: one padding byte, the default to themselves.
    return std::vector<std::pair<const char*, Bytes>>{
        {"ifeq", {OP(IFEQ), high, low}},
        {"ifnonnull", {OP(IFNONNULL), high, low}},
        {"goto", {OP(GOTO), high, low}},
        {"jsr", {OP(JSR), high, low}},
        {"goto_w", Bytes{OP(GOTO_W)} + s4(offset)},
        {"jsr_w", Bytes{OP(JSR_W)} + s4(offset)},
        {"tableswitch", Bytes{OP(TABLESWITCH), 0} + s4(0) + s4(5) + s4(5) + s4(offset)},
        {"lookupswitch", Bytes{OP(LOOKUPSWITCH), 0} + s4(0) + s4(1) + s4(7) + s4(offset)},
    };
  };
  for (const auto& [what, jump] : jumps(-1)) EXPECT_EQ(fuse(pair + jump), pair + jump) << what;
  for (const auto& [what, jump] : jumps(-2)) {
    EXPECT_EQ(fuse(pair + jump), with(pair + jump, {{0, OP(DLOAD_2_ARITH)}})) << what;
  }
  Bytes code = pair + Bytes{OP(DRETURN)};
  EXPECT_EQ(fuse(code, {1}), code);
  EXPECT_EQ(fuse(code, {0, 2}), with(code, {{0, OP(DLOAD_2_ARITH)}}));
  // A bound on the second of two getfields leaves the shorter step.
  Bytes fields = {OP(ALOAD_0), OP(GETFIELD), 0, 7, OP(GETFIELD), 0, 8, OP(ARETURN)};
  EXPECT_EQ(fuse(fields, {4}), with(fields, {{0, OP(ALOAD_0_GETFIELD)}}));
}

TEST(FusedSteps, CodeCutShortIsNeitherReadPastNorChanged) {
  const Bytes cases[] = {
      {OP(DLOAD_1)},
      {OP(DLOAD)},
      {OP(DADD), OP(DSTORE)},
      {OP(QUICK_SELF), OP(QUICK_REF), 0, 9, OP(ILOAD_1)},
      {OP(QUICK_SELF), OP(QUICK_REF)},
      {OP(ALOAD_0_SELF_ELEMENT), OP(GETFIELD), 0, 9, OP(ILOAD_1)},
      {OP(DLOAD_0), OP(TABLESWITCH), 0, 0},
      {OP(DLOAD_0), OP(GOTO_W), 0},
      {OP(ALOAD), 1, OP(GETFIELD), 0},
      {OP(ALOAD_0), OP(DUP), OP(GETFIELD), 0, 7, OP(ICONST_1), OP(IADD), OP(PUTFIELD), 0},
  };
  // fuse works on a copy of exactly the code's size: the address checker sees a read past it.
  for (const Bytes& code : cases) EXPECT_EQ(fuse(code), code) << testing::PrintToString(code);
}

}  // namespace
