// The class reader, code side: Code attributes of both sources, line-number and local-variable
// tables, instruction lengths, the jsr and invokedynamic preparation, the fused steps of
// class-file code and image code copied to the heap.
#include "reader_internal.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/resources.h"

// Code of a method is shorter than 64 KB.
static constexpr int32_t MAX_CODE_LENGTH = 0xFFFF;

// ---- Instruction lengths ------------------------------------------------------------------------

// The bytes of a method's code: in the image, or in a byte[] of any layout.
struct CodeView {
  // When this is set, the code is read straight from memory and array is ignored.
  const uint8_t* bytes;
  TarvosaObject array;
  // For image code found through its method this is TARVOSA_RIDER_NO_END, so it gives no real
  // bound there; loops take the code length as a separate argument.
  int32_t length;

  uint32_t u1(int64_t i) const {
    return bytes != NULL ? bytes[i] : tarvosaArray_getByte(array, static_cast<int32_t>(i));
  }
};

// The instruction at pc; checked: only class-file opcodes, operands within the code, sane
// switch bounds (-1 otherwise). Unchecked image code is trusted.
static int32_t lengthAt(const CodeView* code, int32_t pc, int32_t checked) {
  // The opcode itself is read before anything is tested, so pc must lie inside the code.
  if (checked && code->u1(pc) > TARVOSA_LAST_CLASS_FILE_OPCODE) return -1;
  return static_cast<int32_t>(tarvosaBytecode_lengthAt(*code, code->length, pc));
}

int32_t tarvosaClassReader_checkedInstructionLength(const uint8_t* code, int32_t length,
                                                    int32_t pc) {
  CodeView view = {code, NULL, length};
  return lengthAt(&view, pc, 1);
}

// A heap array takes precedence over the image, so once a method's code has been copied, a new
// view sees the copy. A view made before the copy would still point into the image and must not be
// used for writing.
static CodeView codeOf(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaObject array = tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE);
  if (array != NULL) return CodeView{NULL, array, tarvosaArray_length(array)};
  return CodeView{tarvosaClass_methodBytecode(ct, method), NULL, TARVOSA_RIDER_NO_END};
}

// Trusted code holds only known opcodes.
static int32_t trustedLengthAt(const CodeView* code, int32_t pc) {
  int32_t length = lengthAt(code, pc, 0);
  // Code that reaches this point was checked earlier or comes from the image, so an unknown opcode
  // is an internal failure that stops the VM rather than a class format error.
  if (length < 0)
    tarvosaError_fatal(TARVOSA_FATAL_INTERNAL, "Unknown byte code: %lx",
                       static_cast<unsigned long>(code->u1(pc)));
  return length;
}

int32_t tarvosaClassReader_instructionLength(TarvosaThreadContext* ct, TarvosaObject method,
                                             int32_t pc) {
  CodeView code = codeOf(ct, method);
  return trustedLengthAt(&code, pc);
}

// ---- jsr and invokedynamic ----------------------------------------------------------------------

static int32_t isPrepared(uint32_t op) {
  // These are the instructions whose operand bytes are replaced by an index into the method's
  // call-site array.
  return op == TARVOSA_OP_JSR || op == TARVOSA_OP_JSR_W || op == TARVOSA_OP_INVOKEDYNAMIC;
}

// Instructions that need a slot; -1 when class-file code holds an illegal instruction.
static int32_t countPrepared(TarvosaThreadContext* ct, TarvosaObject method, int32_t codeLength,
                             int32_t checked) {
  CodeView code = codeOf(ct, method);
  // For class-file code the view is limited to codeLength, so operands that run past the end are
  // reported instead of read.
  if (checked) code.length = codeLength;
  int32_t count = 0;
  for (int32_t pc = 0; pc < codeLength;) {
    int32_t length = checked ? lengthAt(&code, pc, 1) : trustedLengthAt(&code, pc);
    // A length of 0 is refused along with -1, since pc would otherwise not move on and the loop
    // would not end.
    if (length <= 0) return -1;
    if (isPrepared(code.u1(pc))) count++;
    pc += length;
  }
  return count;
}

// The record keeps the offset, the target and the return pc, since rewriting destroys the operand.
// A jsr at pc 30 with operand bytes FF F6 has offset -10, target 20 and next pc 33. Answers 1 when
// memory is short; the caller sets the error.
static int32_t newJsrRecord(TarvosaThreadContext* ct, const CodeView* code, int32_t pc,
                            TarvosaObject* record) {
  uint32_t op = code->u1(pc);
  int32_t wide = op == TARVOSA_OP_JSR_W;
  // The two operand bytes of jsr are a signed 16-bit number, so the cast to int16_t is what makes
  // backward jumps work; jsr_w has four bytes.
  int32_t offset = wide ? tarvosaBytecode_s4(*code, pc + 1)
                        : static_cast<int16_t>((code->u1(pc + 1) << 8) | code->u1(pc + 2));
  *record = tarvosaAlloc_allocObject(ct, 0, TARVOSA_JSR_RECORD_WORDS);
  if (*record == NULL) return 1;
  tarvosaGC_setField(*record, TARVOSA_JSR_OFFSET, static_cast<TarvosaWord>(offset));
  tarvosaGC_setField(*record, TARVOSA_JSR_TARGET, static_cast<TarvosaWord>(pc + offset));
  tarvosaGC_setField(*record, TARVOSA_JSR_NEXT,
                     static_cast<TarvosaWord>(pc + tarvosaBytecode_fixedLength(op)));
  return 0;
}

// Numbers the prepared instructions in code order; the code is in the heap by now.
static int32_t rewritePrepared(TarvosaThreadContext* ct, TarvosaObject method, TarvosaObject sites,
                               int32_t codeLength) {
  // The view is taken afresh here because image code may just have been copied, and the writes
  // below need the heap array.
  CodeView code = codeOf(ct, method);
  // The step to the next instruction is computed after the operand has been overwritten. That
  // works because the lengths of jsr, jsr_w and invokedynamic depend on the opcode alone.
  for (int32_t pc = 0, k = 0; pc < codeLength; pc += lengthAt(&code, pc, 0)) {
    uint32_t op = code.u1(pc);
    if (!isPrepared(op)) continue;
    // invokedynamic keeps its constant pool index in bytes 1 and 2 and gets the number in bytes 3
    // and 4. For jsr and jsr_w the number replaces the first two offset bytes, which is why the
    // record must be made first.
    int32_t at = op == TARVOSA_OP_INVOKEDYNAMIC ? pc + 3 : pc + 1;
    // An invokedynamic uses up a number too, but its element in sites stays empty here.
    if (op != TARVOSA_OP_INVOKEDYNAMIC) {
      TarvosaObject record = NULL;
      if (newJsrRecord(ct, &code, pc, &record) != 0) return 1;
      tarvosaArray_setRef(ct, sites, k, record);
    }
    // The number is stored high byte first: 300 becomes 1 and 44. Two bytes are enough, as a
    // prepared instruction takes at least three bytes and 65535 bytes of code hold at most 21845
    // of them.
    tarvosaArray_setByte(code.array, at, static_cast<uint32_t>(k >> 8));
    tarvosaArray_setByte(code.array, at + 1, static_cast<uint32_t>(k & 0xFF));
    k++;
  }
  return 0;
}

int32_t tarvosaClassReader_prepareJsrAndCallSites(TarvosaThreadContext* ct, TarvosaObject method,
                                                  int32_t codeLength) {
  // No heap array means the code is still in the image. This decides both whether instructions are
  // checked and whether the code must be copied before it is rewritten.
  int32_t inImage = tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE) == NULL;
  int32_t count = countPrepared(ct, method, codeLength, !inImage);
  if (count < 0) {
    return tarvosaClass_setError(ct, TARVOSA_ERROR_CLASS_FORMAT, "illegal bytecode in '%C'",
                                 tarvosaClass_memberClass(method));
  }
  // Methods without such instructions stop here, so their image code is not copied to the heap.
  if (count == 0) return 0;
  tarvosaGC_pushRoot(ct, method);
  TarvosaObject sites = tarvosaAlloc_allocRefArray(ct, count);
  int32_t failed = sites == NULL;
  // The array is attached to the method at once, so the rooted method keeps it reachable through
  // the allocations that follow.
  if (!failed) tarvosaGC_setRefField(ct, method, TARVOSA_METHOD_CALL_SITES, sites);
  // The operands are rewritten in place, which needs a heap copy; rewritePrepared then finds that
  // copy through codeOf.
  if (!failed && inImage)
    failed = tarvosaClassReader_copyMethodCodeFromROM2RAM(ct, method, codeLength);
  if (!failed) failed = rewritePrepared(ct, method, sites, codeLength);
  tarvosaGC_popRoot(ct);
  return failed ? tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc PCs for JSRs") : 0;
}

// ---- Image code copied to the heap --------------------------------------------------------------

static TarvosaObject imageExceptionTable(TarvosaThreadContext* ct, const uint8_t* data,
                                         int32_t* pos) {
  // The count is followed by four compressed numbers per entry, and *pos moves along with the
  // reading. Without entries the VM's shared empty array is used, so NULL from here means only
  // that memory was short.
  int32_t count = tarvosaClassReader_readCompressedNumber(pos, data);
  if (count == 0) return ct->vm->emptyShortArray;
  TarvosaObject table = tarvosaClasses_newShortArray(ct, 4 * count);
  for (int32_t i = 0; table != NULL && i < 4 * count; i++) {
    tarvosaArray_setChar(table, i,
                         static_cast<uint32_t>(tarvosaClassReader_readCompressedNumber(pos, data)));
  }
  return table;
}

int32_t tarvosaClassReader_copyMethodCodeFromROM2RAM(TarvosaThreadContext* ct, TarvosaObject method,
                                                     int32_t codeLength) {
  // The code and exception-table fields need the long form of the method record. Testing its last
  // word shows whether this record has them, and a short record stops the VM.
  if (!tarvosaClass_recordHasWord(method, TARVOSA_METHOD_WORDS - 1)) {
    tarvosaError_fatal(
        TARVOSA_FATAL_INTERNAL, "%s",
        "BUG IN tarvosaClassReader_copyMethodCodeFromROM2RAM: Code only works for LONG METHOD");
  }
  const uint8_t* bytecode = tarvosaClass_methodBytecode(ct, method);
  // A method without image code has nothing to copy, which counts as success.
  if (bytecode == NULL) return 0;
  tarvosaGC_pushRoot(ct, method);
  TarvosaObject bytes = tarvosaClasses_newByteArray(ct, bytecode, codeLength);
  if (bytes != NULL) tarvosaGC_setRefField(ct, method, TARVOSA_METHOD_BYTECODE, bytes);
  // The exception table follows the last code byte directly, so its reading starts at offset
  // codeLength from the code.
  int32_t pos = codeLength;
  TarvosaObject table = bytes == NULL ? NULL : imageExceptionTable(ct, bytecode, &pos);
  if (table != NULL) tarvosaGC_setRefField(ct, method, TARVOSA_METHOD_EXCEPTION_TABLE, table);
  tarvosaGC_popRoot(ct);
  if (table == NULL) return 1;
  // readImageCode put the image address of the code in this word. It is cleared only after both
  // the code and the exception table are in the heap, since the method then no longer runs from
  // the image.
  tarvosaGC_setField(method, TARVOSA_METHOD_INVOKE_ADAPTER, 0);
  return 0;
}

// ---- Code attributes ----------------------------------------------------------------------------

static const TarvosaAttributeBits codeAttributes[] = {
    {"LineNumberTable", TARVOSA_CODE_ATTR_LINE_NUMBERS},
    {"LocalVariableTable", TARVOSA_CODE_ATTR_LOCAL_VARIABLES},
    {"LocalVariableTypeTable", TARVOSA_CODE_ATTR_LOCAL_VARIABLE_TYPES},
    {"StackMapTable", TARVOSA_ATTR_SKIP},
    {NULL, TARVOSA_ATTR_SKIP},
};
static const uint32_t codeAttributeOrder[] = {TARVOSA_CODE_ATTR_LINE_NUMBERS,
                                              TARVOSA_CODE_ATTR_LOCAL_VARIABLES,
                                              TARVOSA_CODE_ATTR_LOCAL_VARIABLE_TYPES, 0};

// Heap sort by start pc (the low half): class files need not list their lines in pc order.
static void siftDown(TarvosaObject table, int32_t root, int32_t n) {
  // The larger child moves up until the root is at least as large as both. Only the low 16 bits
  // are compared, because line numbers from 32768 make the whole entry negative. Entries from n on
  // are already sorted and stay untouched.
  for (int32_t child; (child = 2 * root + 1) < n; root = child) {
    if (child + 1 < n && (tarvosaArray_getInt(table, child + 1) & 0xFFFF) >
                             (tarvosaArray_getInt(table, child) & 0xFFFF))
      child++;
    int32_t a = tarvosaArray_getInt(table, root), b = tarvosaArray_getInt(table, child);
    if ((a & 0xFFFF) >= (b & 0xFFFF)) return;
    tarvosaArray_setInt(table, root, b);
    tarvosaArray_setInt(table, child, a);
  }
}
static int32_t linesInOrder(TarvosaObject table, int32_t n) {
  for (int32_t i = 1; i < n; i++) {
    if ((tarvosaArray_getInt(table, i - 1) & 0xFFFF) > (tarvosaArray_getInt(table, i) & 0xFFFF))
      return 0;
  }
  return 1;
}
static void sortLines(TarvosaThreadContext* ct, TarvosaObject table) {
  int32_t n = tarvosaArray_length(table);
  // Tables already in order, including empty ones and those of one entry, are left as they are.
  // Otherwise entries with equal start pc may change places, as heap sort does not keep their
  // order.
  if (linesInOrder(table, n)) return;
  for (int32_t i = n / 2 - 1; i >= 0; i--) siftDown(table, i, n);
  // The largest remaining entry goes to the end in each round. Start pcs 8, 0, 4 become 4, 0, 8
  // after the first round and 0, 4, 8 after the second. Sorting in place needs no further
  // allocation.
  for (int32_t end = n - 1; end > 0; end--) {
    tarvosaScheduler_poll(ct);
    int32_t top = tarvosaArray_getInt(table, 0);
    tarvosaArray_setInt(table, 0, tarvosaArray_getInt(table, end));
    tarvosaArray_setInt(table, end, top);
    siftDown(table, 0, end);
  }
}

// Entries line << 16 | start pc; the image's closing entry (start pc beyond any code) is left out.
static int32_t readLineNumbers(TarvosaClassParse* p, TarvosaObject method) {
  int32_t count = tarvosaClassReader_short(p);
  // The count is tested against 4 bytes per entry before an array of that size is allocated.
  int32_t code = count < 0 ? tarvosaClassReader_formatError(p, "bad line numbers in '%C'")
                           : tarvosaClassReader_needItems(p, count, 4);
  TarvosaObject table = code == 0 ? tarvosaClasses_newIntArray(p->ct, count) : NULL;
  if (code == 0 && table == NULL)
    code = tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc line number table");
  if (code != 0) return code;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; i++) {
    int32_t pc = tarvosaClassReader_short(p), line = tarvosaClassReader_short(p);
    if (pc < 0 || pc > MAX_CODE_LENGTH) continue;
    tarvosaArray_setInt(
        table, kept++,
        static_cast<int32_t>((static_cast<uint32_t>(line) << 16) | static_cast<uint32_t>(pc)));
  }
  // sortLines takes the array's length as the number of entries, so unused zeros at the end would
  // be sorted in as entries for pc 0. The table is therefore copied to its exact length.
  if (kept < count) {
    tarvosaGC_pushRoot(p->ct, table);
    TarvosaObject shorter = tarvosaClasses_newIntArray(p->ct, kept);
    tarvosaGC_popRoot(p->ct);
    for (int32_t i = 0; shorter != NULL && i < kept; i++)
      tarvosaArray_setInt(shorter, i, tarvosaArray_getInt(table, i));
    if (shorter == NULL)
      return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc line number table");
    table = shorter;
  }
  sortLines(p->ct, table);
  tarvosaGC_setRefField(p->ct, method, TARVOSA_METHOD_LINE_NUMBERS, table);
  return 0;
}

// A short[] of 5 per entry (start pc, length, name, descriptor or signature, slot).
static int32_t readLocalTable(TarvosaClassParse* p, TarvosaObject method, int32_t word,
                              const char* message) {
  // One entry is five 16-bit values, hence 10 bytes to check and 5 elements to allocate. The
  // argument word chooses the field that receives the table, so variables and their generic types
  // share this reader.
  int32_t count = tarvosaClassReader_short(p);
  int32_t code = count < 0 ? tarvosaClassReader_formatError(p, "bad local variables in '%C'")
                           : tarvosaClassReader_needItems(p, count, 10);
  TarvosaObject table = code == 0 ? tarvosaClasses_newShortArray(p->ct, 5 * count) : NULL;
  if (code == 0 && table == NULL)
    code = tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, message);
  for (int32_t i = 0; code == 0 && i < 5 * count; i++)
    tarvosaArray_setChar(table, i, static_cast<uint32_t>(tarvosaClassReader_short(p)));
  if (code == 0) tarvosaGC_setRefField(p->ct, method, word, table);
  return code;
}

// Passes over n compressed numbers of image data.
static void skipImageNumbers(TarvosaClassParse* p, int32_t n) {
  // Compressed numbers vary in size, so the end of a table is found only by decoding each one. The
  // rider is then moved by the bytes passed.
  const uint8_t* data = tarvosaClassReader_imageData(p->rider);
  int32_t start = tarvosaClassReader_position(p->rider), pos = start;
  for (int32_t i = 0; i < n; i++) tarvosaClassReader_readCompressedNumber(&pos, data);
  tarvosaClassReader_skip(p->ct, p->rider, pos - start);
}

// Image line tables stay in the image, where tarvosaClass_lineNumberForPC reads them.
static int32_t skipImageLines(TarvosaClassParse* p) {
  skipImageNumbers(p, 2 * tarvosaClassReader_short(p));
  return 0;
}

// Image local-variable tables stay in the image: the method keeps the offset of their count.
static int32_t skipImageLocals(TarvosaClassParse* p, TarvosaObject method) {
  // The position is saved before the next statement reads the count, so the stored offset points
  // at the count itself.
  tarvosaGC_setField(method, TARVOSA_METHOD_IMAGE_LOCAL_VARIABLES,
                     static_cast<TarvosaWord>(tarvosaClassReader_position(p->rider)));
  skipImageNumbers(p, 5 * tarvosaClassReader_short(p));
  return 0;
}

static int32_t readCodeAttribute(TarvosaClassParse* p, void* target, uint32_t bit, int32_t length) {
  TARVOSA_UNUSED(length);
  // The target is the method that readCode passed to tarvosaClassReader_readAttributes. The length
  // goes unused because each reader works out its extent from its own count.
  TarvosaObject method = static_cast<TarvosaObject>(target);
  switch (bit) {
    case TARVOSA_CODE_ATTR_LINE_NUMBERS:
      return p->image ? skipImageLines(p) : readLineNumbers(p, method);
    case TARVOSA_CODE_ATTR_LOCAL_VARIABLES:
      if (p->image) return skipImageLocals(p, method);
      return readLocalTable(p, method, TARVOSA_METHOD_LOCAL_VARIABLES,
                            "alloc local variable table");
    default:
      return readLocalTable(p, method, TARVOSA_METHOD_LOCAL_VARIABLE_TYPES,
                            "alloc local variable type table");
  }
}

// ---- Code ---------------------------------------------------------------------------------------

static int32_t readImageCode(TarvosaClassParse* p, TarvosaObject method, int32_t* codeLength) {
  tarvosaClassReader_short(p);  // max_locals, read from the image when needed
  const uint8_t* at =
      tarvosaClassReader_imageData(p->rider) + tarvosaClassReader_position(p->rider);
  // The address is taken before the code length is read, so it points at that length and not at
  // the first instruction. The word keeps it until the code is copied to the heap.
  tarvosaGC_setField(method, TARVOSA_METHOD_INVOKE_ADAPTER, tarvosaGC_toWord(at));
  *codeLength = tarvosaClassReader_short(p);
  tarvosaClassReader_skip(p->ct, p->rider, *codeLength);
  // Each exception entry is four compressed numbers, the same layout imageExceptionTable reads.
  // They are only passed over here, so that the rider stands at the attributes.
  skipImageNumbers(p, 4 * tarvosaClassReader_short(p));
  return 0;
}

static int32_t readExceptionTable(TarvosaClassParse* p, TarvosaObject method, int32_t codeLength) {
  int32_t count = static_cast<int32_t>(tarvosaClassReader_readPlainU2(p->ct, p->rider));
  int32_t code = tarvosaClassReader_needItems(p, count, 8);
  // With no entries the method's field is left as it is; fuseFileSteps accepts NULL there.
  if (code != 0 || count == 0) return code;
  TarvosaObject table = tarvosaClasses_newShortArray(p->ct, 4 * count);
  if (table == NULL)
    return tarvosaError_set(p->ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc exception table");
  tarvosaGC_setRefField(p->ct, method, TARVOSA_METHOD_EXCEPTION_TABLE, table);
  for (int32_t i = 0; i < count; i++) {
    uint32_t start = tarvosaClassReader_readPlainU2(p->ct, p->rider),
             end = tarvosaClassReader_readPlainU2(p->ct, p->rider);
    uint32_t handler = tarvosaClassReader_readPlainU2(p->ct, p->rider),
             type = tarvosaClassReader_readPlainU2(p->ct, p->rider);
    // The end is exclusive and may equal the code length, but a handler must be inside the code.
    // With 20 bytes of code, range 0 to 20 with handler 17 passes, while end 21 or handler 20 is
    // refused. fuseFileSteps relies on these bounds when it uses the values as indexes.
    if (start >= end || end > static_cast<uint32_t>(codeLength) ||
        handler >= static_cast<uint32_t>(codeLength)) {
      return tarvosaClassReader_formatError(p, "bad exception table in '%C'");
    }
    uint32_t entry[4] = {start, end, handler, type};
    for (int32_t k = 0; k < 4; k++) tarvosaArray_setChar(table, 4 * i + k, entry[k]);
  }
  return 0;
}

static int32_t readFileCode(TarvosaClassParse* p, TarvosaObject method, int32_t* codeLength) {
  TarvosaThreadContext* ct = p->ct;
  uint32_t maxStack = tarvosaClassReader_readPlainU2(ct, p->rider),
           maxLocals = tarvosaClassReader_readPlainU2(ct, p->rider);
  // Two values share each of these words, and the half filled earlier must survive. Here max stack
  // goes into the high half beside the signature value; below, max locals goes into the low half
  // under the argument count.
  tarvosaGC_setField(
      method, TARVOSA_METHOD_STACK_AND_SIGNATURE,
      (maxStack << 16) |
          (tarvosaClass_wordAt(method, TARVOSA_METHOD_STACK_AND_SIGNATURE) & 0xFFFF));
  tarvosaGC_setField(
      method, TARVOSA_METHOD_ARGS_AND_LOCALS,
      (tarvosaClass_wordAt(method, TARVOSA_METHOD_ARGS_AND_LOCALS) & 0xFFFF0000u) | maxLocals);
  *codeLength = static_cast<int32_t>(tarvosaClassReader_readU4(ct, p->rider));
  // The length is read as 32 unsigned bits, so values from 2^31 turn negative and fail the first
  // test. The last test refuses a length beyond the remaining input before anything is allocated
  // for it.
  if (*codeLength <= 0 || *codeLength > MAX_CODE_LENGTH ||
      *codeLength > tarvosaClassReader_remaining(p->rider)) {
    return tarvosaClassReader_formatError(p, "bad code length in '%C'");
  }
  TarvosaObject bytes = tarvosaClassReader_readBytes(ct, p->rider, *codeLength);
  if (bytes == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc code array");
  tarvosaGC_setRefField(ct, method, TARVOSA_METHOD_BYTECODE, bytes);
  return readExceptionTable(p, method, *codeLength);
}

// Class-file code gets the fused steps that the builder gives image code, once its instructions
// are checked. They are written over a copy of the code that is followed by a mark per pc and
// one past the end, then the changed bytes are stored back.
static int32_t fuseFileSteps(TarvosaThreadContext* ct, TarvosaObject method, int32_t codeLength) {
  TarvosaObject array = tarvosaClass_objectAt(method, TARVOSA_METHOD_BYTECODE);
  TarvosaObject handlers = tarvosaClass_objectAt(method, TARVOSA_METHOD_EXCEPTION_TABLE);
  // For 10 bytes of code this is 21: the copy in bytes 0 to 9 and marks for pcs 0 to 10 after it.
  // The extra mark is for a range that ends exactly at the code's end. The zeroed allocation
  // leaves every pc unmarked at first.
  size_t bytes = 2 * static_cast<size_t>(codeLength) + 1;
  uint8_t* copy = static_cast<uint8_t*>(tarvosaResources_calloc(bytes, 1, "CODE", __LINE__));
  if (copy == NULL) return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "alloc fused steps");
  uint8_t* marks = copy + codeLength;
  tarvosaGC_copyToCArrayBytesRaw(NULL, array, 0, copy, 0, codeLength);
  // Entries of four: start, end and handler pc (all checked against the length), catch type.
  int32_t entries = handlers == NULL ? 0 : tarvosaArray_length(handlers);
  // The first three values of an entry are pcs and are marked. The fourth is the catch type, a
  // constant pool index that could lie outside the marks, so it is left out.
  for (int32_t i = 0; i < entries; i++)
    if (i % 4 != 3) marks[tarvosaArray_getChar(handlers, i)] = 1;
  // The heap array is written only if something was fused, and then only where a byte differs. The
  // copy is released on either path.
  if (tarvosaBytecode_fuseSteps(copy, codeLength, marks) > 0) {
    for (int32_t i = 0; i < codeLength; i++)
      if (copy[i] != tarvosaArray_getByte(array, i)) tarvosaArray_setByte(array, i, copy[i]);
  }
  tarvosaResources_free(copy);
  return 0;
}

int32_t tarvosaClassReader_readCode(TarvosaClassParse* p, TarvosaObject method, int32_t length) {
  TARVOSA_UNUSED(length);
  int32_t codeLength = 0;
  int32_t code =
      p->image ? readImageCode(p, method, &codeLength) : readFileCode(p, method, &codeLength);
  if (code == 0)
    code = tarvosaClassReader_readAttributes(p, codeAttributes, codeAttributeOrder,
                                             readCodeAttribute, method);
  // The image marks the methods that hold instructions to prepare.
  uint32_t prepared = TARVOSA_METHOD_ATTR_CALL_SITES | TARVOSA_METHOD_ATTR_SUBROUTINES;
  // Class-file code goes through this without exception, because counting the prepared
  // instructions is also what checks each opcode and length. Image methods without the bits stay
  // in the image.
  if (code == 0 && (!p->image || (tarvosaClass_imageMethodBits(method) & prepared)))
    code = tarvosaClassReader_prepareJsrAndCallSites(p->ct, method, codeLength);
  // Fusing comes last: the check before it accepts only opcodes of class files, and the copy it
  // works on must already contain the rewritten jsr and invokedynamic operands.
  if (code == 0 && !p->image) code = fuseFileSteps(p->ct, method, codeLength);
  return code;
}

// ---- Java-call signature codes ------------------------------------------------------------------

// Digits of argument kinds and return kinds of the builder's adapter list.
static int32_t argumentDigit(int32_t c) {
  // Class and array types give 0; types not named here, such as int, boolean and char, give 1. The
  // scale differs from that of returnKind, where a reference is 2 and int is 3, so the two must
  // not be mixed.
  return c == 'L' || c == '[' ? 0 : c == 'F' ? 2 : c == 'J' ? 3 : c == 'D' ? 4 : 1;
}
static int32_t returnKind(int32_t c) {
  return c == 'V' ? 1 : c == 'L' || c == '[' ? 2 : c == 'F' ? 4 : c == 'J' ? 5 : c == 'D' ? 6 : 3;
}
// Arguments with the receiver beyond this count have no adapter.
static constexpr int32_t MAX_ADAPTER_ARGUMENTS = 11;

// The code is a number in base 5, one digit per argument, times 8 plus the return kind. Static
// (IJ)V goes 1, 6, 33 and ends as 33 * 8 + 1 = 265. Answers -1 for a malformed descriptor or too
// many arguments.
int32_t tarvosaClassReader_signatureCode(TarvosaThreadContext* ct, int32_t isStatic,
                                         TarvosaUTF8 descriptor) {
  TarvosaUTF8Text text = tarvosaUTF8_text(ct, descriptor);
  int32_t length = text.length, pos = 1;
  // The leading 1 keeps argument lists of different length apart, as references add only zeros. An
  // instance method starts at 5, which is 1 followed by the receiver's digit 0, so (I)V on an
  // instance gives 209, the same as a static method taking an object and an int.
  int32_t code = isStatic ? 1 : 5, arguments = isStatic ? 0 : 1;
  if (length == 0 || tarvosaUTF8_textByte(&text, 0) != '(') return -1;
  while (pos < length && tarvosaUTF8_textByte(&text, pos) != ')') {
    int32_t next = tarvosaClass_skipTypeInText(&text, pos);
    // The limit also keeps the arithmetic in range: eleven base-5 digits after the leading 1 stay
    // below 97656250, and times 8 plus the return kind still fits in 32 bits. A long or double
    // counts as one argument here.
    if (next < 0 || ++arguments > MAX_ADAPTER_ARGUMENTS) return -1;
    code = code * 5 + argumentDigit(static_cast<int32_t>(tarvosaUTF8_textByte(&text, pos)));
    pos = next;
  }
  // This catches both a missing ')' and a descriptor that ends right after it, so a return type
  // byte exists below.
  if (pos + 1 >= length) return -1;
  return code * 8 + returnKind(static_cast<int32_t>(tarvosaUTF8_textByte(&text, pos + 1)));
}

int32_t tarvosaClassReader_compiledCodeIndex(TarvosaThreadContext* ct, int32_t code) {
  const int32_t* ids = ct->vm->config.compiledMethodIds;
  // The list ends with -1, and a NULL list counts as empty. A code of -1 from
  // tarvosaClassReader_signatureCode can therefore never match an entry, and the answer is -1
  // again.
  for (int32_t i = 0; ids != NULL && ids[i] != -1; i++) {
    tarvosaScheduler_poll(ct);
    if (ids[i] == code) return i;
  }
  return -1;
}
