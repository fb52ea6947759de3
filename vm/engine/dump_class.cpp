// Class and constant-pool dumps on stderr: a class record's name, state, flags, super classes,
// interfaces, size, inner classes, methods and fields, and a pool's entries one by one.
#include "tarvosa/cpool.h"
#include "tarvosa/dumps.h"
#include "tarvosa/print.h"

// The inner-class table: the enclosing class and method, one unused entry, then groups of
// inner class, outer class, inner name and inner flags.
constexpr int32_t INNER_HEAD_ENTRIES = 3;
constexpr int32_t INNER_GROUP_ENTRIES = 4;
// A member reference's raw form: class entry index above, NameAndType index below.
constexpr int32_t MEMBER_CLASS_SHIFT = 16;
constexpr uint32_t MEMBER_NAME_AND_TYPE_MASK = 0xFFFF;

// One row of a flag table: a bit and the text printed when that bit is set. Rows print in table
// order, so the order of a table is the order of the output.
struct FlagName {
  uint32_t flag;
  const char* name;
};

static const FlagName CLASS_FLAGS[] = {
    {ACC_PUBLIC, "ACC_PUBLIC"},       {ACC_FINAL, "ACC_FINAL"},       {ACC_SUPER, "ACC_SUPER"},
    {ACC_INTERFACE, "ACC_INTERFACE"}, {ACC_ABSTRACT, "ACC_ABSTRACT"},
};
// Tested against the same flag word as CLASS_FLAGS; the two tables only split its bits over two
// headings.
static const FlagName INTERNAL_FLAGS[] = {
    {ACC_TARVOSA_ARRAY, "ACC_TARVOSA_ARRAY"},
    {ACC_TARVOSA_REF_ARRAY, "ACC_TARVOSA_REF_ARRAY"},
    {ACC_HAS_FINALIZER, "ACC_HAS_FINALIZER"},
    {ACC_CLASS_IN_ROM, "ACC_CLASS_IN_ROM"},
    {ACC_CLASS_NO_NEED_TO_INIT, "ACC_CLASS_NO_NEED_TO_INIT"},
    {ACC_CLASS_OF_BOOTLOADER, "ACC_CLASS_OF_BOOTLOADER"},
};
// These names end in a blank because printMemberFlags prints them one after another on a single
// line with no separator. The class tables need none, as printFlagLines gives each name its own
// line.
static const FlagName MEMBER_FLAGS[] = {
    {ACC_PUBLIC, "ACC_PUBLIC "},       {ACC_PRIVATE, "ACC_PRIVATE "},
    {ACC_PROTECTED, "ACC_PROTECTED "}, {ACC_STATIC, "ACC_STATIC "},
    {ACC_FINAL, "ACC_FINAL "},         {ACC_SYNCHRONIZED, "ACC_SYNCHRONIZED "},
    {ACC_NATIVE, "ACC_NATIVE "},       {ACC_ABSTRACT, "ACC_ABSTRACT "},
    {ACC_STRICT, "ACC_STRICT "},
};

// Texts of the class states 1 to 7.
static const char* const STATE_TEXTS[] = {
    "currently being loaded (TARVOSA_CLASS_STATE_LOADING)\n",
    "has been loaded, but has not been linked yet (TARVOSA_CLASS_STATE_LOADED_BUT_NOT_LINKED)\n",
    "currently being linked (TARVOSA_CLASS_STATE_LINKING)\n",
    "loaded and linked, but not initialized (TARVOSA_CLASS_STATE_LOADED)\n",
    "currently being initialized (TARVOSA_CLASS_STATE_INITIALIZING)\n",
    "initialized (TARVOSA_CLASS_STATE_INITIALIZED)\n",
    "Error due to failed verification or inititalization (TARVOSA_CLASS_STATE_ERROR)\n",
};

// Taking the table by reference lets N be deduced from it, so a row added to a table is picked up
// without a count to keep in step.
template <size_t N>
static void printFlagLines(uint32_t flags, const FlagName (&names)[N]) {
  for (const FlagName& f : names)
    if (flags & f.flag) tarvosaPrint_stderr(NULL, "    %s\n", f.name);
}

// Leaves the bracket open: the caller prints the closing "]" and the line end, as
// printInnerClasses and printMethods do.
static void printMemberFlags(uint32_t flags) {
  tarvosaPrint_stderr(NULL, " [access flags:");
  for (const FlagName& f : MEMBER_FLAGS)
    if (flags & f.flag) tarvosaPrint_stderr(NULL, "%s", f.name);
}

static void printState(TarvosaObject cls) {
  int32_t state = tarvosaClass_state(cls);
  tarvosaPrint_stderr(NULL, "\n  Class State: ");
  // The range check keeps the index inside STATE_TEXTS. The subtraction maps the first state to
  // index 0, so state 3 reads STATE_TEXTS[2], "currently being linked". The table must stay in the
  // order of the state constants and without gaps. Its texts bring their own newline.
  if (state >= TARVOSA_CLASS_STATE_LOADING && state <= TARVOSA_CLASS_STATE_ERROR)
    tarvosaPrint_stderr(NULL, "%s", STATE_TEXTS[state - TARVOSA_CLASS_STATE_LOADING]);
  else tarvosaPrint_stderr(NULL, "Unknown state please update tarvosaMisc_dumpClass()\n");
}

static void printSupers(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject super = tarvosaClass_getSuperclassOrNull(ct, cls);
  if (super == NULL) {
    tarvosaPrint_stderr(NULL, "\n  Super Class: [null]\n");
    return;
  }
  // In this part of the code, prints that use %C, %M or %U pass ct, while plain ones pass NULL.
  tarvosaPrint_stderr(ct, "\n  Super Class: %C\n", super);
  // Steps up before printing, so the direct superclass shown above is not repeated. The chain
  // comes out nearest class first and ends at the class that has no superclass.
  while ((super = tarvosaClass_getSuperclassOrNull(ct, super)) != NULL)
    tarvosaPrint_stderr(ct, "    extends  %C\n", super);
}

static void printInterfaces(TarvosaThreadContext* ct, TarvosaObject cls) {
  tarvosaPrint_stderr(NULL, "\n  Implements:\n");
  // This return comes before both the interface count and the IMPLS_OR_LINK_NEXT word are read, so
  // neither is used while the class is being linked.
  if (tarvosaClass_state(cls) == TARVOSA_CLASS_STATE_LINKING) {
    tarvosaPrint_stderr(NULL,
                        "  [During linking it is not possible to safely\n"
                        "   determine the implemented interfaces]\n");
    return;
  }
  int32_t n = tarvosaClass_numInterfaces(ct, cls);
  if (n > 0) tarvosaPrint_stderr(NULL, "  [%d interface(s)]\n", n);
  else tarvosaPrint_stderr(NULL, "    [no interfaces implemented]\n");
  // Independent of the count above: a zero word adds this line whether or not the class implements
  // interfaces.
  if (tarvosaClass_wordAt(cls, TARVOSA_CLASS_IMPLS_OR_LINK_NEXT) == 0)
    tarvosaPrint_stderr(NULL, "  [no interface method information]\n");
}

static void printSize(TarvosaObject cls) {
  int32_t words = tarvosaClass_instanceWords(cls);
  tarvosaPrint_stderr(NULL, "\n  Object size in number of words: %d \n", words);
  // The reference mask word is shown only up to this instance size; for larger objects the size
  // line stands alone.
  if (words <= TARVOSA_CLASS_REFS_MASK_WORDS)
    tarvosaPrint_stderr(NULL, "    SmallObjects: refs:0x%x \n",
                        tarvosaClass_wordAt(cls, TARVOSA_CLASS_REFS));
}

// ---- Inner classes ------------------------------------------------------------------------

// A class entry of the inner-class table: its class when resolved, else its name. 0 when the
// entry is resolved without a class.
static int32_t printClassEntry(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index,
                               const char* lead, TarvosaObject* cls) {
  *cls = NULL;
  // Only this branch can hand a class back through cls. An entry that is not resolved prints its
  // name and leaves *cls NULL, which still counts as success.
  if (tarvosaCPool_isResolved(ct, pool, index)) {
    *cls = tarvosaCPool_resolvedRef(pool, index);
    // Nothing has been printed when 0 is returned, here or below, so the caller can put its own
    // text for a broken entry in the same place.
    if (*cls == NULL) return 0;
    tarvosaPrint_stderr(ct, "%s%C", lead, *cls);
    return 1;
  }
  TarvosaUTF8 name;
  if (tarvosaCPool_classEntryName(ct, pool, index, &name) != 0) {
    // The failed lookup is reported through the return value alone; clearing the error keeps it
    // from staying set in ct while the dump goes on.
    tarvosaError_clear(ct);
    return 0;
  }
  // %U takes two arguments, the array that holds the text and the index in it.
  tarvosaPrint_stderr(ct, "%s%U", lead, name.array, name.index);
  return 1;
}

static void printEnclosing(TarvosaThreadContext* ct, TarvosaObject pool, int32_t index) {
  tarvosaPrint_stderr(NULL, "    enclosing class: ");
  TarvosaObject cls;
  // Index 0 stands for no enclosing class and is handled before the pool is touched.
  if (index == 0) tarvosaPrint_stderr(NULL, "0");
  else if (!printClassEntry(ct, pool, index, "", &cls)) tarvosaPrint_stderr(NULL, "[broken entry]");
  tarvosaPrint_stderr(NULL, "\n");
}

static void printGroupClass(TarvosaThreadContext* ct, TarvosaObject self, TarvosaObject pool,
                            int32_t index, const char* broken) {
  TarvosaObject cls;
  if (index == 0) tarvosaPrint_stderr(NULL, " <>");
  else if (!printClassEntry(ct, pool, index, " ", &cls)) tarvosaPrint_stderr(NULL, "%s", broken);
  else if (cls == self) tarvosaPrint_stderr(NULL, "[this class]");
}

static void printInnerClasses(TarvosaThreadContext* ct, TarvosaObject cls) {
  tarvosaPrint_stderr(NULL, "\n  Inner Classes Info   :\n");
  TarvosaObject table = tarvosaClass_objectAt(cls, TARVOSA_CLASS_INNER_CLASSES);
  if (table == NULL) {
    tarvosaPrint_stderr(NULL, "    [No inner classes info]\n");
    return;
  }
  int32_t length = tarvosaArray_length(table);
  // A length of 3 is a valid table with no groups, and 11 = 3 + 2 * 4 holds two. A length of 10
  // leaves 7 % 4 = 3 and is refused. Passing this test is what keeps the fixed reads at 0 and 1
  // and the four reads of each group inside the table.
  if (length < INNER_HEAD_ENTRIES || (length - INNER_HEAD_ENTRIES) % INNER_GROUP_ENTRIES != 0) {
    tarvosaPrint_stderr(NULL, "    [Broken inner classes info (length=%d)]\n", length);
    return;
  }
  TarvosaObject pool = tarvosaClass_cpool(cls);
  printEnclosing(ct, pool, tarvosaArray_getInt(table, 0));
  tarvosaPrint_stderr(NULL, "    enclosing method index: 0x%x\n", tarvosaArray_getInt(table, 1));
  for (int32_t g = 0; INNER_HEAD_ENTRIES + g * INNER_GROUP_ENTRIES < length; g++) {
    // For a table of length 11, group 0 reads entries 3 to 6 and group 1 reads 7 to 10; g = 2
    // would give 11 and ends the loop.
    int32_t at = INNER_HEAD_ENTRIES + g * INNER_GROUP_ENTRIES;
    tarvosaPrint_stderr(NULL, "    %d: ", g);
    printGroupClass(ct, cls, pool, tarvosaArray_getInt(table, at), " [broken inner entry]");
    printGroupClass(ct, cls, pool, tarvosaArray_getInt(table, at + 1), " [broken outer entry]");
    int32_t name = tarvosaArray_getInt(table, at + 2);
    // Name index 0 marks a class without a name, so it must not be passed to %U as a pool index.
    if (name == 0) tarvosaPrint_stderr(NULL, " <annonym>");
    else tarvosaPrint_stderr(ct, " %U", pool, name);
    printMemberFlags(static_cast<uint32_t>(tarvosaArray_getInt(table, at + 3)));
    tarvosaPrint_stderr(NULL, "]\n");
  }
}

// ---- Members ------------------------------------------------------------------------------

static void printMethods(TarvosaThreadContext* ct, TarvosaObject cls) {
  tarvosaPrint_stderr(NULL, "\n  Methods   :\n");
  TarvosaObject m = tarvosaClass_firstMethod(cls);
  if (m == NULL) tarvosaPrint_stderr(NULL, "    [no methods]\n");
  for (; m != NULL; m = tarvosaClass_nextMember(m)) {
    tarvosaPrint_stderr(ct, "    %M", m);
    printMemberFlags(tarvosaClass_memberFlags(m));
    tarvosaPrint_stderr(NULL, "] \n");
    // Polled once per method, so a long list does not run from start to end without a poll.
    tarvosaScheduler_poll(ct);
  }
}

static void printFields(TarvosaThreadContext* ct, TarvosaObject cls) {
  TarvosaObject first = tarvosaClass_firstField(cls);
  if (first == NULL) {
    tarvosaPrint_stderr(NULL, "\n  Fields   :\n    [no fields]\n");
    return;
  }
  tarvosaPrint_stderr(NULL, "\n  Static Fields   :\n");
  // Static and instance fields share one list, so it is walked twice from the same head and
  // ACC_STATIC sorts the fields under the two headings.
  for (TarvosaObject f = first; f != NULL; f = tarvosaClass_nextMember(f)) {
    if (tarvosaClass_memberFlags(f) & ACC_STATIC) tarvosaPrint_stderr(ct, "    %M", f);
    tarvosaScheduler_poll(ct);
  }
  tarvosaPrint_stderr(NULL, "\n  Non-Static Fields   :\n");
  for (TarvosaObject f = first; f != NULL; f = tarvosaClass_nextMember(f)) {
    // For an instance field the value word is its byte offset, padded to four places: 8 prints as
    // "[byteoffset=   8]".
    if (!(tarvosaClass_memberFlags(f) & ACC_STATIC))
      tarvosaPrint_stderr(ct, "    [byteoffset=%4d] %M\n",
                          static_cast<int32_t>(tarvosaClass_wordAt(f, TARVOSA_FIELD_VALUE)), f);
    // Reached for static fields too, so a long run of skipped fields still polls.
    tarvosaScheduler_poll(ct);
  }
}

void tarvosaMisc_dumpClass(TarvosaThreadContext* ct, TarvosaObject cls) {
  // Gives up before the first line, so a thread short of native stack prints nothing rather than
  // half a dump.
  if (tarvosaThread_nativeStackExhausted(ct)) return;
  tarvosaPrint_stderr(NULL, ">>>> Class Dump <<<<\n");
  tarvosaPrint_stderr(NULL, "Class Reference  : 0x%x\n", tarvosaGC_toWord(cls));
  // The reference line comes first so that a NULL class still leaves a trace; what follows reads
  // the class record and needs a real one.
  if (cls == NULL) return;
  tarvosaPrint_stderr(NULL, "Class Name Index : %d\n",
                      static_cast<int32_t>(tarvosaClass_wordAt(cls, TARVOSA_CLASS_THIS_CLASS)));
  tarvosaPrint_stderr(ct, "Class Name       : %C\n", cls);
  printState(cls);
  tarvosaPrint_stderr(NULL, " \n  Access flags:\n");
  printFlagLines(tarvosaClass_flags(cls), CLASS_FLAGS);
  tarvosaPrint_stderr(NULL, "  Internal flags:\n");
  printFlagLines(tarvosaClass_flags(cls), INTERNAL_FLAGS);
  printSupers(ct, cls);
  printInterfaces(ct, cls);
  printSize(cls);
  printInnerClasses(ct, cls);
  printMethods(ct, cls);
  printFields(ct, cls);
  tarvosaPrint_stderr(NULL, "\n");
}

// ---- Constant pools -----------------------------------------------------------------------

// A resolved entry holding NULL is a broken pool.
static bool printNullRef(TarvosaObject ref) {
  // True means the error text has been printed. Callers then skip their %C or %M print, which
  // therefore gets no NULL object.
  if (ref != NULL) return false;
  tarvosaPrint_stderr(NULL, "ERROR: Null reference in cpool!");
  return true;
}

static void printClassRef(TarvosaThreadContext* ct, TarvosaObject pool, int32_t i, bool resolved,
                          TarvosaObject ref, TarvosaWord raw) {
  tarvosaPrint_stderr(NULL, "Class] ");
  // A resolved entry is described by ref; raw is used only for one that is not resolved, where it
  // is printed as the name index.
  if (resolved) {
    if (!printNullRef(ref))
      tarvosaPrint_stderr(ct, "reference:0x%x [%C] ", tarvosaGC_toWord(ref), ref);
    return;
  }
  // Preset because the print below runs even after a failed lookup, and would otherwise read
  // uninitialised values.
  TarvosaUTF8 name = {NULL, -1};
  if (tarvosaCPool_classEntryName(ct, pool, i, &name) != 0) tarvosaError_clear(ct);
  tarvosaPrint_stderr(ct, "name index:%d [%U] ", static_cast<int32_t>(raw), name.array, name.index);
}

static void printMemberRef(TarvosaThreadContext* ct, TarvosaObject pool, bool resolved,
                           TarvosaObject ref, TarvosaWord raw) {
  if (resolved) {
    if (!printNullRef(ref))
      tarvosaPrint_stderr(ct, "reference:0x%x [%M] ", tarvosaGC_toWord(ref), ref);
    return;
  }
  // Raw 0x00050012 splits into class index 5 and NameAndType index 0x12 = 18.
  int32_t nameAndType = static_cast<int32_t>(raw & MEMBER_NAME_AND_TYPE_MASK);
  tarvosaPrint_stderr(NULL, "Class index:%d : ", static_cast<int32_t>(raw >> MEMBER_CLASS_SHIFT));
  // The low half is only a number from the pool. Unless it leads to a NameAndType entry, the line
  // ends after the class index, and name and type are not looked up.
  if (!tarvosaCPool_hasTag(pool, nameAndType, TARVOSA_CONSTANT_NAME_AND_TYPE)) return;
  TarvosaUTF8 name, type;
  tarvosaCPool_getNameAndType(ct, pool, nameAndType, &name, &type);
  // The name may live in an array other than this pool; the indexes printed below then refer to
  // that array, which "(global)" points out.
  bool global = name.array != pool;
  // Packs the two indexes in one word, name above and type below: name 7 and type 9 print as
  // 0x70009. The mask keeps the type index out of the upper half.
  tarvosaPrint_stderr(NULL, "NameAndType index:%d [0x%x]%s: ", nameAndType,
                      (static_cast<uint32_t>(name.index) << MEMBER_CLASS_SHIFT) |
                          (static_cast<uint32_t>(type.index) & MEMBER_NAME_AND_TYPE_MASK),
                      global ? "(global)" : "");
  tarvosaPrint_stderr(ct, "name index:%d [%U], ", name.index, name.array, name.index);
  tarvosaPrint_stderr(ct, "type index:%d [%U], ", type.index, type.array, type.index);
}

void tarvosaMisc_dumpCPool(TarvosaThreadContext* ct, TarvosaObject cls) {
  if (tarvosaThread_nativeStackExhausted(ct)) return;
  TarvosaObject pool = tarvosaClass_cpool(cls);
  int32_t size = tarvosaCPool_size(pool);
  // Entries are numbered from 1, as in a class file; index 0 is not listed.
  for (int32_t i = 1; i < size; i++) {
    int32_t tag = tarvosaCPool_getTag(pool, i);
    TarvosaWord raw = 0;
    TarvosaObject ref = NULL;
    // A nonzero result means the slot holds a reference, which is what resolved stands for in the
    // helpers below.
    bool resolved = tarvosaArray_getSlot(ct->heap, pool, i, &raw, &ref) != 0;
    tarvosaPrint_stderr(NULL, "[%04d ", i);
    switch (tag) {
      case TARVOSA_CONSTANT_UTF8:
        tarvosaPrint_stderr(NULL, "Utf8] ");
        break;
      case TARVOSA_CONSTANT_INTEGER:
        tarvosaPrint_stderr(NULL, "Integer] ");
        break;
      case TARVOSA_CONSTANT_FLOAT:
        tarvosaPrint_stderr(NULL, "Float] ");
        break;
      case TARVOSA_CONSTANT_LONG:
        tarvosaPrint_stderr(NULL, "Long] ");
        break;
      case TARVOSA_CONSTANT_DOUBLE:
        tarvosaPrint_stderr(NULL, "Double] ");
        break;
      case TARVOSA_CONSTANT_CLASS:
        printClassRef(ct, pool, i, resolved, ref, raw);
        break;
      case TARVOSA_CONSTANT_STRING:
        tarvosaPrint_stderr(NULL, "String] ");
        break;
      case TARVOSA_CONSTANT_FIELDREF:
        tarvosaPrint_stderr(NULL, "Fieldref] ");
        break;
      // The label is printed here, so both kinds of method reference can share printMemberRef.
      case TARVOSA_CONSTANT_METHODREF:
        tarvosaPrint_stderr(NULL, "Methodref] ");
        printMemberRef(ct, pool, resolved, ref, raw);
        break;
      case TARVOSA_CONSTANT_INTERFACE_METHODREF:
        tarvosaPrint_stderr(NULL, "InterfaceMethodref] ");
        printMemberRef(ct, pool, resolved, ref, raw);
        break;
      case TARVOSA_CONSTANT_NAME_AND_TYPE:
        tarvosaPrint_stderr(NULL, "NameAndType] ");
        break;
      // An unknown tag is reported in place and the loop goes on, so one bad entry does not hide
      // the rest of the pool.
      default:
        tarvosaPrint_stderr(NULL, "ERROR: invalid tag: %d (0x%x)", tag, tag);
    }
    // The one line end for an entry, which is why the helpers can return early without printing
    // their own.
    tarvosaPrint_stderr(NULL, "\n");
  }
}
