// Object and array creation, array element access and type checks, run as handlers on a frame of
// a class-file method whose constant pool names the test classes: arrays of every kind in both
// layouts, the exceptions with their messages, the store rules between memory areas.
#include <functional>
#include <map>
#include <string>

#include "classes/class_writer.h"
#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/monitor.h"
#include "tarvosa/vm.h"

namespace {

constexpr uint16_t kStatic = 0x0008;
constexpr uint16_t kAbstractClass = 0x0421;
constexpr uint16_t kInterface = 0x0601;

// The exception classes the unit throws; each test slot gets a subclass of cls/Fault of its own.
const int kExceptionSlots[] = {TARVOSA_SLOT_NULL_POINTER_EXCEPTION,
                               TARVOSA_SLOT_CLASS_CAST_EXCEPTION,
                               TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION,
                               TARVOSA_SLOT_OUT_OF_MEMORY_ERROR,
                               TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION,
                               TARVOSA_SLOT_ARRAY_STORE_EXCEPTION,
                               TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR,
                               TARVOSA_SLOT_INTERNAL_ERROR,
                               TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR,
                               TARVOSA_SLOT_MEMORY_ACCESS_ERROR};

std::string messageOf(TarvosaObject throwable) {
  return ClassesVM::javaString(tarvosaClass_objectAt(throwable, TARVOSA_THROWABLE_DETAIL_MESSAGE));
}

class Objects : public ClassesTest {
 public:
  void SetUp() override {
    ClassesTest::SetUp();
    ASSERT_TRUE(bindStandInJavaThread(ct));
    v.vm->slots[TARVOSA_SLOT_OBJECT] = tarvosaGC_toWord(v.linked("java/lang/Object"));
    for (int slot : kExceptionSlots) {
      TarvosaObject cls =
          v.defineAndLink(ClassWriter("gen/E" + std::to_string(slot), "cls/Fault").bytes());
      ASSERT_NE(cls, nullptr);
      v.vm->slots[slot] = tarvosaGC_toWord(cls);
    }
    ClassWriter shape("gen/Shape");
    shape.access = kAbstractClass;
    abstractClass = v.defineAndLink(shape.bytes());
    ClassWriter iface("gen/Shaped", "java/lang/Object");
    iface.access = kInterface;
    interfaceClass = v.defineAndLink(iface.bytes());
    ASSERT_NE(abstractClass, nullptr);
    ASSERT_NE(interfaceClass, nullptr);
    ASSERT_NE(holder = v.defineAndLink(holderClass()), nullptr);
    TarvosaObject m = v.findMethod(holder, "holder", "()V");
    ASSERT_NE(m, nullptr);
    tarvosaInterpreter_pushFrame(ct, m, NULL, false);
    tarvosaInterpreter_loadMethodState(ct, m);
    for (const char* name : {"cls/Plain", "cls/Base", "cls/Wide", "gen/Shape"})
      tarvosaClass_setState(v.linked(name), TARVOSA_CLASS_STATE_INITIALIZED);
  }

  // gen/Holder: a static method that is never run; its pool holds the classes of the tests.
  ClassWriter::Attribute noCode(ClassWriter& w) { return w.code(16, 0, {0x00, 0xB1}, {}); }
  std::vector<uint8_t> holderClass() {
    ClassWriter w("gen/Holder");
    for (const char* name :
         {"cls/Plain", "cls/Base", "cls/Marker", "java/lang/Object", "java/lang/String",
          "java/lang/Cloneable", "[I", "[[I", "[[[I", "[Ljava/lang/Object;", "[Ljava/lang/String;",
          "[[Ljava/lang/String;", "cls/Wide", "gen/Shape", "gen/Shaped", "gen/Missing"})
      pool[name] = w.cls(name);
    w.method(kStatic, "holder", "()V").attributes.push_back(noCode(w));
    return w.bytes();
  }

  TarvosaObject thrownClass(int slot) { return tarvosaVM_slotObject(v.vm, slot); }
  void expectThrown(TarvosaObject thrown, int slot, const std::string& message) {
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(tarvosaObject_class(thrown), thrownClass(slot));
    EXPECT_EQ(messageOf(thrown), message);
  }

  TarvosaObject newArray(int32_t typeCode, int32_t length) {
    tarvosaInterpreter_pushInt(ct, length);
    tarvosaInterpreter_newarray(ct, typeCode);
    return v.keep(tarvosaInterpreter_popRef(ct));
  }
  // An object of java/lang/String (the strings of the test VM have no class word).
  TarvosaObject newString() {
    return v.keep(tarvosaClass_allocInstance(ct, v.linked("java/lang/String")));
  }
  TarvosaObject newObject(const char* name) {
    tarvosaInterpreter_new(ct, entry(name));
    return v.keep(tarvosaInterpreter_popRef(ct));
  }
  TarvosaObject refArray(const char* component, int32_t length) {
    tarvosaInterpreter_pushInt(ct, length);
    tarvosaInterpreter_anewarray(ct, entry(component));
    return v.keep(tarvosaInterpreter_popRef(ct));
  }

  // The pool index of a class entry. A lookup by C text keeps its key string here: a handler
  // that throws jumps over the destructors of its caller's temporaries.
  uint16_t entry(const char* name) { return pool.at(name); }

  std::map<std::string, uint16_t> pool;
  TarvosaObject holder = NULL, abstractClass = NULL, interfaceClass = NULL;
};

struct ElementCase {
  const char* what;
  int32_t typeCode, store, load;
  int64_t stored, loaded;
  bool wide;
};

const ElementCase kElementCases[] = {
    {"boolean", TYPE_ID_BOOLEAN, TARVOSA_OP_BASTORE, TARVOSA_OP_BALOAD, 1, 1, false},
    {"byte, sign-extended", TYPE_ID_BYTE, TARVOSA_OP_BASTORE, TARVOSA_OP_BALOAD, 0x1FF, -1, false},
    {"char, zero-extended", TYPE_ID_CHAR, TARVOSA_OP_CASTORE, TARVOSA_OP_CALOAD, 0x1FFFF, 0xFFFF,
     false},
    {"short, sign-extended", TYPE_ID_SHORT, TARVOSA_OP_SASTORE, TARVOSA_OP_SALOAD, 0x18000, -32768,
     false},
    {"int", TYPE_ID_INT, TARVOSA_OP_IASTORE, TARVOSA_OP_IALOAD, -5, -5, false},
    {"float bits", TYPE_ID_FLOAT, TARVOSA_OP_FASTORE, TARVOSA_OP_FALOAD, 0x3FC00000, 0x3FC00000,
     false},
    {"long", TYPE_ID_LONG, TARVOSA_OP_LASTORE, TARVOSA_OP_LALOAD, 0x123456789ABCDEF0,
     0x123456789ABCDEF0, true},
    {"double bits", TYPE_ID_DOUBLE, TARVOSA_OP_DASTORE, TARVOSA_OP_DALOAD, -2, -2, true},
};

int64_t load(TarvosaThreadContext* ct, TarvosaObject array, int32_t index, const ElementCase& c) {
  tarvosaInterpreter_pushRef(ct, array);
  tarvosaInterpreter_pushInt(ct, index);
  tarvosaInterpreter_arrayLoad(ct, c.load);
  return c.wide ? tarvosaInterpreter_popLong(ct) : tarvosaInterpreter_popInt(ct);
}

// Every primitive kind in the contiguous and the block-tree layout: the element stored is read
// back with the load's extension, and its neighbours keep their zeros.
TEST_F(Objects, NewarrayMakesEveryKindAndItsElementsLoadAsStored) {
  for (bool tree : {false, true}) {
    for (const ElementCase& c : kElementCases) {
      SCOPED_TRACE(std::string(c.what) + (tree ? " (tree)" : ""));
      int32_t length = tree ? 300 : 3, index = tree ? 257 : 1;
      ct->heap->forceTreeArrays = tree;
      int32_t height = ct->stackTop;
      TarvosaObject array = newArray(c.typeCode, length);
      ct->heap->forceTreeArrays = false;
      ASSERT_NE(array, nullptr);
      EXPECT_EQ(tarvosaObject_class(array),
                tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + c.typeCode - 4));
      EXPECT_EQ(tarvosaArray_length(array), length);
      EXPECT_EQ(tarvosaArray_depth(array) != 0, tree);

      tarvosaInterpreter_pushRef(ct, array);
      tarvosaInterpreter_pushInt(ct, index);
      if (c.wide) tarvosaInterpreter_pushLong(ct, c.stored);
      else tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(c.stored));
      tarvosaInterpreter_arrayStore(ct, c.store);
      EXPECT_EQ(ct->stackTop, height);

      EXPECT_EQ(load(ct, array, index, c), c.loaded);
      EXPECT_EQ(load(ct, array, index - 1, c), 0);
      EXPECT_EQ(load(ct, array, index + 1, c), 0);
      EXPECT_EQ(ct->stackTop, height);
    }
  }
}

// A null array and an index outside it, for every load and store and for arraylength: the
// operands are popped and the exception carries the instruction's message.
TEST_F(Objects, ElementHandlersRejectNullArraysAndIndexesOutsideWithTheirMessages) {
  TarvosaObject ints = newArray(TYPE_ID_INT, 3);
  TarvosaObject longs = newArray(TYPE_ID_LONG, 3);
  TarvosaObject refs = refArray("java/lang/Object", 3);
  struct {
    int32_t opcode;
    TarvosaObject array;
    bool wide, ref;
  } ops[] = {{TARVOSA_OP_IALOAD, ints, false, false},  {TARVOSA_OP_LALOAD, longs, false, false},
             {TARVOSA_OP_AALOAD, refs, false, false},  {TARVOSA_OP_IASTORE, ints, false, false},
             {TARVOSA_OP_LASTORE, longs, true, false}, {TARVOSA_OP_AASTORE, refs, false, true},
             {TARVOSA_OP_BALOAD, ints, false, false}};
  const struct {
    bool null;
    int32_t index;
    int slot;
    const char* message;
  } cases[] = {{true, 0, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "array is null"},
               {false, -1, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION, "-1 not in 0..2"},
               {false, 3, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION, "3 not in 0..2"},
               {false, INT32_MIN, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION,
                "-2147483648 not in 0..2"}};
  for (const auto& op : ops) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(op.opcode) + " " + c.message);
      bool store = op.opcode >= TARVOSA_OP_IASTORE;
      int32_t height = ct->stackTop;
      TarvosaObject thrown = thrownBy(ct, [&] {
        tarvosaInterpreter_pushRef(ct, c.null ? NULL : op.array);
        tarvosaInterpreter_pushInt(ct, c.index);
        if (!store) return tarvosaInterpreter_arrayLoad(ct, op.opcode);
        if (op.ref) tarvosaInterpreter_pushRef(ct, op.array);
        else if (op.wide) tarvosaInterpreter_pushLong(ct, 7);
        else tarvosaInterpreter_pushInt(ct, 7);
        tarvosaInterpreter_arrayStore(ct, op.opcode);
      });
      expectThrown(thrown, c.slot, c.message);
      EXPECT_EQ(ct->stackTop, height);
    }
  }
  TarvosaObject thrown = thrownBy(ct, [&] {
    tarvosaInterpreter_pushRef(ct, NULL);
    tarvosaInterpreter_arraylength(ct);
  });
  expectThrown(thrown, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "array is null");
  tarvosaInterpreter_pushRef(ct, longs);
  tarvosaInterpreter_arraylength(ct);
  EXPECT_EQ(tarvosaInterpreter_popInt(ct), 3);
}

TEST_F(Objects, NegativeCountsThrowAndZeroCountsMakeEmptyArrays) {
  EXPECT_EQ(tarvosaArray_length(newArray(TYPE_ID_BYTE, 0)), 0);
  EXPECT_EQ(tarvosaArray_length(refArray("cls/Plain", 0)), 0);
  const struct {
    const char* what;
    std::function<void()> f;
    const char* message;
  } cases[] = {
      {"newarray", [&] { newArray(TYPE_ID_INT, -1); }, "-1"},
      {"anewarray", [&] { refArray("cls/Plain", -5); }, "-5"},
      {"multianewarray, the last count",
       [&] {
         tarvosaInterpreter_pushInt(ct, 0);
         tarvosaInterpreter_pushInt(ct, -1);
         tarvosaInterpreter_multianewarray(ct, entry("[[I"), 2);
       },
       "-1"},
      {"multianewarray, the first count",
       [&] {
         tarvosaInterpreter_pushInt(ct, INT32_MIN);
         tarvosaInterpreter_pushInt(ct, 4);
         tarvosaInterpreter_multianewarray(ct, entry("[[I"), 2);
       },
       "-2147483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectThrown(thrownBy(ct, c.f), TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION, c.message);
  }
}

// Lengths past the heap or past the header's 28 bits: newarray throws OutOfMemoryError without
// message, tryNewArray answers NULL and leaves nothing pending.
TEST_F(Objects, ArraysBeyondMemoryThrowOutOfMemoryErrorOrAnswerNull) {
  TarvosaObject longs = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 7);
  for (int32_t length : {INT32_MAX, 0x10000000, 0x0FFFFFFF}) {
    SCOPED_TRACE(length);
    int32_t height = ct->stackTop;
    expectThrown(thrownBy(ct, [&] { newArray(TYPE_ID_LONG, length); }),
                 TARVOSA_SLOT_OUT_OF_MEMORY_ERROR, "<null>");
    EXPECT_EQ(ct->stackTop, height);
    EXPECT_EQ(tarvosaInterpreter_tryNewArray(ct, length, longs), nullptr);
    EXPECT_FALSE(tarvosaException_isPending(ct));
  }
  TarvosaObject small = tarvosaInterpreter_tryNewArray(ct, 5, longs);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(tarvosaObject_class(small), longs);
  EXPECT_EQ(tarvosaArray_length(small), 5);
}

// Each level is an array of the component class with the count of its dimension; a zero
// dimension leaves empty arrays, and fewer counts than dimensions leave nulls below.
TEST_F(Objects, MultianewarrayBuildsEveryLevel) {
  const struct {
    const char* cls;
    std::vector<int32_t> counts;
  } cases[] = {{"[[I", {2, 0}},
               {"[[[I", {2, 3, 4}},
               {"[[I", {3}},
               {"[[Ljava/lang/String;", {1, 2}},
               {"[[I", {0, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls + std::string(" ") + std::to_string(c.counts.size()));
    int32_t height = ct->stackTop;
    for (int32_t n : c.counts) tarvosaInterpreter_pushInt(ct, n);
    tarvosaInterpreter_multianewarray(ct, entry(c.cls), static_cast<int32_t>(c.counts.size()));
    ASSERT_EQ(ct->stackTop, height + 1);
    EXPECT_NE(ct->refMap[height], 0u);
    TarvosaObject top = v.keep(tarvosaInterpreter_popRef(ct));
    TarvosaObject cls = NULL;
    ASSERT_EQ(tarvosaCPool_getLinkedClass(ct, ct->cpool, entry(c.cls), &cls), 0);
    std::function<void(TarvosaObject, TarvosaObject, size_t)> check = [&](TarvosaObject array,
                                                                          TarvosaObject arrayClass,
                                                                          size_t level) {
      ASSERT_NE(array, nullptr) << "level " << level;
      EXPECT_EQ(tarvosaObject_class(array), arrayClass);
      ASSERT_EQ(tarvosaArray_length(array), c.counts[level]);
      TarvosaObject component = tarvosaClass_objectAt(arrayClass, TARVOSA_CLASS_ELEMENT_OR_HOST);
      for (int32_t i = 0; i < c.counts[level]; i++) {
        if (level + 1 < c.counts.size()) {
          check(tarvosaArray_getRef(array, i), component, level + 1);
        } else if (tarvosaClass_typeId(component) == TYPE_ID_REFERENCE) {
          EXPECT_EQ(tarvosaArray_getRef(array, i), nullptr);
        }
      }
    };
    check(top, cls, 0);
  }
}

// aastore checks the component class (null goes anywhere) and aaload reads back what was stored.
TEST_F(Objects, AastoreChecksTheComponentClass) {
  TarvosaObject objects = refArray("java/lang/Object", 2);
  TarvosaObject plains = refArray("cls/Plain", 2);
  TarvosaObject text = newString();
  TarvosaObject plain = newObject("cls/Plain");
  auto store = [&](TarvosaObject array, int32_t index, TarvosaObject value) {
    return thrownBy(ct, [&] {
      tarvosaInterpreter_pushRef(ct, array);
      tarvosaInterpreter_pushInt(ct, index);
      tarvosaInterpreter_pushRef(ct, value);
      tarvosaInterpreter_arrayStore(ct, TARVOSA_OP_AASTORE);
    });
  };
  EXPECT_EQ(store(objects, 0, text), nullptr);
  EXPECT_EQ(store(objects, 1, plain), nullptr);
  EXPECT_EQ(store(plains, 1, plain), nullptr);
  EXPECT_EQ(store(plains, 0, NULL), nullptr);
  TarvosaObject thrown = store(plains, 1, text);
  expectThrown(thrown, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION,
               "array of class '[Lcls.Plain;' value of class 'java.lang.String'");
  EXPECT_EQ(tarvosaArray_getRef(plains, 1), plain);

  const struct {
    TarvosaObject array;
    int32_t index;
    TarvosaObject expected;
  } loads[] = {{objects, 0, text}, {objects, 1, plain}, {plains, 0, NULL}, {plains, 1, plain}};
  for (const auto& l : loads) {
    tarvosaInterpreter_pushRef(ct, l.array);
    tarvosaInterpreter_pushInt(ct, l.index);
    tarvosaInterpreter_arrayLoad(ct, TARVOSA_OP_AALOAD);
    EXPECT_EQ(ct->refMap[ct->stackTop - 1], tarvosaGC_toWord(l.expected));
    EXPECT_EQ(tarvosaInterpreter_popRef(ct), l.expected);
  }
}

// checkedArrayStore for natives: its own index message, the exception answered and not thrown.
TEST_F(Objects, CheckedArrayStoreAnswersItsThrowable) {
  TarvosaObject plains = refArray("cls/Plain", 2);
  TarvosaObject text = newString();
  const struct {
    TarvosaObject array;
    int32_t index;
    int slot;
    const char* message;
  } cases[] = {{NULL, 0, TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "array is null"},
               {plains, 2, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION, "index: 2 len: 2"},
               {plains, -1, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION, "index: -1 len: 2"},
               {plains, 0, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION,
                "array of class '[Lcls.Plain;' value of class 'java.lang.String'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TarvosaObject failure = tarvosaInterpreter_checkedArrayStore(ct, c.array, c.index, text);
    expectThrown(failure, c.slot, c.message);
    EXPECT_FALSE(tarvosaException_isPending(ct));
  }
  EXPECT_EQ(tarvosaInterpreter_checkedArrayStore(ct, plains, 1, NULL), nullptr);
}

struct TypeCase {
  const char* what;
  const char* object;  // a name of makeObject
  const char* cls;
  bool is;
};

// checkcast and instanceof agree on every pair; checkcast leaves the object on the stack and
// names the object's class when it fails; null passes both without resolving the class.
TEST_F(Objects, CheckcastAndInstanceofWithClassesInterfacesAndArrays) {
  std::map<std::string, TarvosaObject> objects = {
      {"Plain", newObject("cls/Plain")},     {"Base", newObject("cls/Base")},
      {"int[]", newArray(TYPE_ID_INT, 1)},   {"String[][]", refArray("[Ljava/lang/String;", 1)},
      {"Plain[]", refArray("cls/Plain", 1)},
  };
  const TypeCase cases[] = {
      {"subclass", "Plain", "cls/Base", true},
      {"superclass", "Base", "cls/Plain", false},
      {"implemented interface", "Plain", "cls/Marker", true},
      {"other interface", "Plain", "java/lang/Cloneable", false},
      {"Object", "int[]", "java/lang/Object", true},
      {"array is Cloneable", "int[]", "java/lang/Cloneable", true},
      {"int[] is no Object[]", "int[]", "[Ljava/lang/Object;", false},
      {"String[][] is Object[]", "String[][]", "[Ljava/lang/Object;", true},
      {"Plain[] is Object[]", "Plain[]", "[Ljava/lang/Object;", true},
      {"Plain[] is no int[]", "Plain[]", "[I", false},
      {"instance is no array", "Plain", "[I", false},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TarvosaObject object = objects.at(c.object);
    tarvosaInterpreter_pushRef(ct, object);
    tarvosaInterpreter_instanceof(ct, entry(c.cls));
    EXPECT_EQ(ct->refMap[ct->stackTop - 1], 0u);
    EXPECT_EQ(tarvosaInterpreter_popInt(ct), c.is ? 1 : 0);

    int32_t height = ct->stackTop;
    TarvosaObject thrown = thrownBy(ct, [&] {
      tarvosaInterpreter_pushRef(ct, object);
      tarvosaInterpreter_checkcast(ct, entry(c.cls));
    });
    if (c.is) {
      EXPECT_EQ(thrown, nullptr);
      ASSERT_EQ(ct->stackTop, height + 1);
      EXPECT_EQ(tarvosaInterpreter_popRef(ct), object);
    } else {
      std::string name =
          ClassesVM::javaString(tarvosaString_format(ct, "%C", tarvosaObject_class(object)));
      expectThrown(thrown, TARVOSA_SLOT_CLASS_CAST_EXCEPTION, name);
      ct->stackTop = height;
    }
  }
  for (const char* cls : {"gen/Missing", "cls/Base"}) {
    SCOPED_TRACE(cls);
    tarvosaInterpreter_pushRef(ct, NULL);
    tarvosaInterpreter_instanceof(ct, entry(cls));
    EXPECT_EQ(tarvosaInterpreter_popInt(ct), 0);
    tarvosaInterpreter_pushRef(ct, NULL);
    tarvosaInterpreter_checkcast(ct, entry(cls));
    EXPECT_EQ(tarvosaInterpreter_popRef(ct), nullptr);
  }
  EXPECT_FALSE(tarvosaException_isPending(ct));
  TarvosaObject thrown = thrownBy(ct, [&] {
    tarvosaInterpreter_pushRef(ct, objects.at("Plain"));
    tarvosaInterpreter_instanceof(ct, entry("gen/Missing"));
  });
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown), thrownClass(TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR));
}

// new makes an instance of the named class with its layout (a bit-set map past 32 words) and the
// VM's default monitor ceiling; abstract classes and interfaces throw InstantiationError.
TEST_F(Objects, NewMakesInstancesOfConcreteClassesOnly) {
  for (const char* name : {"cls/Plain", "cls/Wide", "cls/Base"}) {
    SCOPED_TRACE(name);
    TarvosaObject object = newObject(name);
    ASSERT_NE(object, nullptr);
    TarvosaObject cls = v.loaded(name);
    EXPECT_EQ(tarvosaObject_class(object), cls);
    EXPECT_EQ(tarvosaGC_areaIndexOf(object), 0u);
    EXPECT_EQ(object[OBJECT_MONITOR], 0u);
    TarvosaObject late = v.findField(cls, "late", "Ljava/lang/Object;");
    if (late != NULL) {
      int32_t word = static_cast<int32_t>(tarvosaGC_getField(late, TARVOSA_FIELD_VALUE)) / 4;
      EXPECT_TRUE(tarvosaGC_isRefField(ct->heap, object, word));
    }
  }
  v.vm->defaultCeilingPriority = 37;
  TarvosaObject ceiled = newObject("cls/Plain");
  EXPECT_EQ(ceiled[OBJECT_MONITOR], TarvosaWord{37} << 25);
  EXPECT_EQ(tarvosaGC_areaIndexOf(ceiled), 0u);
  EXPECT_EQ(tarvosaArray_lengthAndDepth(newArray(TYPE_ID_CHAR, 2)) >> 4, 2u);
  EXPECT_EQ(newArray(TYPE_ID_CHAR, 2)[OBJECT_MONITOR], TarvosaWord{37} << 25);
  v.vm->defaultCeilingPriority = 0;

  ClassWriter error("java/lang/InstantiationError", "cls/Fault");
  TarvosaObject instantiationError = v.defineAndLink(error.bytes());
  ASSERT_NE(instantiationError, nullptr);
  for (const char* name : {"gen/Shape", "gen/Shaped"}) {
    SCOPED_TRACE(name);
    int32_t height = ct->stackTop;
    TarvosaObject thrown = thrownBy(ct, [&] { tarvosaInterpreter_new(ct, entry(name)); });
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(tarvosaObject_class(thrown), instantiationError);
    EXPECT_EQ(messageOf(thrown), std::string(name) == "gen/Shape" ? "gen.Shape" : "gen.Shaped");
    EXPECT_EQ(ct->stackTop, height);
  }
}

// Memory areas 1 (immortal), 2, 3 and 4 (scoped; 3 and 4 are siblings inside 2); objects carry
// their area's index.
class ObjectAreas : public Objects {
 public:
  static constexpr int32_t AREAS = 4;
  void SetUp() override {
    Objects::SetUp();
    const int32_t levels[AREAS] = {1, 2, 3, 3};
    const int32_t parents[AREAS] = {0, 0, 2, 2};
    for (int32_t i = 1; i <= AREAS; i++) {
      TarvosaObject area =
          v.keep(tarvosaAlloc_allocObject(ct, TARVOSA_MEMORY_AREA_REFS, TARVOSA_MEMORY_AREA_WORDS));
      ASSERT_NE(area, nullptr);
      tarvosaGC_setField(area, TARVOSA_AREA_SCOPE_STACK_INDEX,
                         static_cast<TarvosaWord>(levels[i - 1]));
      tarvosaGC_setField(area, TARVOSA_AREA_MAX_ASSIGNABLE_INDEX,
                         static_cast<TarvosaWord>(levels[i - 1]));
      tarvosaGC_setField(area, TARVOSA_AREA_INDEX, static_cast<TarvosaWord>(i));
      ct->heap->areas[i] = area;
    }
    for (int32_t i = 1; i <= AREAS; i++) {
      TarvosaObject parent = parents[i - 1] == 0 ? NULL : ct->heap->areas[parents[i - 1]];
      tarvosaGC_setField(ct->heap->areas[i], TARVOSA_AREA_PARENT, tarvosaGC_toWord(parent));
    }
  }
  void TearDown() override {
    for (int32_t i = 1; i <= AREAS; i++) ct->heap->areas[i] = NULL;
    ct->noHeap = 0;
  }
  // A plain object that claims to lie in area index.
  TarvosaObject inArea(uint32_t index) {
    TarvosaObject object = newObject("cls/Plain");
    object[OBJECT_MONITOR] = (object[OBJECT_MONITOR] & ~0xFFu) | index;
    return object;
  }
};

TEST_F(ObjectAreas, StoresFollowTheScopeLevels) {
  const struct {
    const char* what;
    int32_t holder;  // area index, -1 for no holder (a static field)
    uint32_t value;  // area index, 99 for null
    bool legal;
  } cases[] = {
      {"null anywhere", 3, 99, true},
      {"heap value into a scope", 3, 0, true},
      {"heap value into a static", -1, 0, true},
      {"immortal value into a static", -1, 1, true},
      {"immortal value into the heap", 0, 1, true},
      {"scoped value into a static", -1, 2, false},
      {"scoped value into the heap", 0, 2, false},
      {"scoped value into immortal", 1, 2, false},
      {"outer scope into inner scope", 3, 2, true},
      {"inner scope into outer scope", 2, 3, false},
      {"same scope", 2, 2, true},
      {"sibling scope of the same depth", 3, 4, false},
      {"sibling scope, the other way", 4, 3, false},
      {"outer scope into the sibling", 4, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TarvosaObject holder = c.holder < 0 ? NULL : inArea(static_cast<uint32_t>(c.holder));
    TarvosaObject value = c.value == 99 ? NULL : inArea(c.value);
    EXPECT_EQ(tarvosaInterpreter_checkAssignment(ct, holder, value), c.legal ? 1 : 0);
    TarvosaObject thrown =
        thrownBy(ct, [&] { tarvosaInterpreter_checkAssignmentOrThrow(ct, holder, value); });
    if (c.legal) {
      EXPECT_EQ(thrown, nullptr);
    } else {
      expectThrown(thrown, TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR, "<null>");
    }
  }
}

// An array store between areas is checked before the component class.
TEST_F(ObjectAreas, ArrayStoresAcrossAreasThrowIllegalAssignmentError) {
  TarvosaObject array = refArray("cls/Base", 1);
  array[OBJECT_MONITOR] |= 1;  // immortal
  TarvosaObject scoped = inArea(2);
  TarvosaObject thrown = thrownBy(ct, [&] {
    tarvosaInterpreter_pushRef(ct, array);
    tarvosaInterpreter_pushInt(ct, 0);
    tarvosaInterpreter_pushRef(ct, scoped);
    tarvosaInterpreter_arrayStore(ct, TARVOSA_OP_AASTORE);
  });
  expectThrown(thrown, TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR, "array store");
  EXPECT_EQ(tarvosaArray_getRef(array, 0), nullptr);
  TarvosaObject text = newString();
  text[OBJECT_MONITOR] |= 3;
  expectThrown(tarvosaInterpreter_checkedArrayStore(ct, array, 0, text),
               TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR, "array store");
  EXPECT_EQ(tarvosaInterpreter_checkedArrayStore(ct, array, 0, inArea(1)), nullptr);
}

// A no-heap thread may load references to area objects and null, never to heap objects.
TEST_F(ObjectAreas, NoHeapThreadsLoadNoHeapReferences) {
  TarvosaObject array = refArray("java/lang/Object", 3);
  tarvosaArray_setRef(ct, array, 0, inArea(1));
  tarvosaArray_setRef(ct, array, 1, inArea(0));
  for (int32_t noHeap : {0, 1}) {
    ct->noHeap = noHeap;
    for (int32_t i = 0; i < 3; i++) {
      SCOPED_TRACE("noHeap " + std::to_string(noHeap) + " element " + std::to_string(i));
      int32_t height = ct->stackTop;
      TarvosaObject thrown = thrownBy(ct, [&] {
        tarvosaInterpreter_pushRef(ct, array);
        tarvosaInterpreter_pushInt(ct, i);
        tarvosaInterpreter_arrayLoad(ct, TARVOSA_OP_AALOAD);
      });
      if (noHeap && i == 1) {
        expectThrown(thrown, TARVOSA_SLOT_MEMORY_ACCESS_ERROR, "<null>");
      } else {
        EXPECT_EQ(thrown, nullptr);
        ASSERT_EQ(ct->stackTop, height + 1);
        EXPECT_EQ(tarvosaInterpreter_popRef(ct), tarvosaArray_getRef(array, i));
      }
    }
  }
  ct->noHeap = 0;
  expectThrown(thrownBy(ct, [&] { tarvosaInterpreter_checkMemoryAccess(ct, array); }),
               TARVOSA_SLOT_MEMORY_ACCESS_ERROR, "<null>");
}

// Permanent roots: a heap object gets a root node that keeps it through collections; an object
// of an area or null stands for itself.
TEST_F(ObjectAreas, PermanentRootsKeepHeapObjectsOnly) {
  TarvosaObject immortal = inArea(1);
  EXPECT_EQ(tarvosaInterpreter_addPermanentRoot(ct, immortal), immortal);
  EXPECT_EQ(tarvosaInterpreter_addPermanentRoot(ct, NULL), nullptr);
  tarvosaInterpreter_unlinkNode(ct, immortal, immortal);

  TarvosaObject object = tarvosaClass_allocInstance(ct, v.linked("cls/Plain"));
  TarvosaObject node = tarvosaInterpreter_addPermanentRoot(ct, object);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node, object);
  EXPECT_EQ(tarvosaGC_rootNodeObject(node), object);
  tarvosaGC_collect(ct);
  tarvosaGC_collect(ct);
  EXPECT_EQ(tarvosaObject_class(object), v.loaded("cls/Plain"));
  tarvosaInterpreter_unlinkNode(ct, node, object);
}

// ---- Paths that call Java: finalizer registration and the allocation handler ----------------

constexpr uint16_t kPublicStatic = 0x0009;

// Test methods are static methods "run" of classes of their own; the stand-in thread has the
// allocation handler's word.
class ObjectsJava : public Objects {
 public:
  void TearDown() override { v.vm->slots[TARVOSA_SLOT_FINALIZER_REGISTER] = 0; }

  // code gets the pool indexes of the named classes.
  TarvosaObject staticMethod(const char* descriptor,
                             const std::function<std::vector<uint8_t>(std::vector<uint16_t>)>& code,
                             const std::vector<std::string>& classes = {}) {
    ClassWriter w("gen/J" + std::to_string(methods++));
    std::vector<uint16_t> indexes;
    for (const std::string& c : classes) indexes.push_back(w.cls(c));
    w.method(kPublicStatic, "run", descriptor).attributes.push_back(w.code(8, 1, code(indexes)));
    TarvosaObject cls = v.defineAndLink(w.bytes());
    EXPECT_NE(cls, nullptr);
    tarvosaClass_setState(cls, TARVOSA_CLASS_STATE_INITIALIZED);
    TarvosaObject m = v.findMethod(cls, "run", descriptor);
    EXPECT_NE(m, nullptr);
    return m;
  }
  TarvosaObject handlerMethod(
      const std::function<std::vector<uint8_t>(std::vector<uint16_t>)>& code,
      const std::vector<std::string>& classes = {}) {
    TarvosaObject m = staticMethod("(Ljava/lang/Object;)Ljava/lang/Object;", code, classes);
    tarvosaGC_setRefField(ct, ct->javaThread, TARVOSA_THREAD_ALLOC_HANDLER, m);
    return m;
  }
  TarvosaObject handlerWord() {
    return tarvosaClass_objectAt(ct->javaThread, TARVOSA_THREAD_ALLOC_HANDLER);
  }
  static uint8_t hi(uint16_t x) { return static_cast<uint8_t>(x >> 8); }
  static uint8_t lo(uint16_t x) { return static_cast<uint8_t>(x); }

  int32_t methods = 0;
};

// register throws a NullPointerException exactly when it gets an instance of cls/Base. new never
// registers (an object is finalizable once Object's constructor has run); registering an
// object of a class with a finalizer passes it to register, whose exception is pending after,
// and an object of a class without one is not passed.
TEST_F(ObjectsJava, FinalizableObjectsAreRegisteredOnlyWhenAsked) {
  TarvosaObject refuseBase =
      staticMethod("(Ljava/lang/Object;)V",
                   [](std::vector<uint16_t> c) {
                     return std::vector<uint8_t>{0x2a, 0xc1, hi(c[0]), lo(c[0]), 0x99,
                                                 0x00, 0x05, 0x01,     0xbf,     0xb1};
                   },
                   {"cls/Base"});
  v.vm->slots[TARVOSA_SLOT_FINALIZER_REGISTER] = tarvosaGC_toWord(refuseBase);
  for (const char* name : {"cls/Base", "cls/Plain", "cls/Wide"}) {
    SCOPED_TRACE(name);
    TarvosaObject object = v.keep(newObject(name));
    EXPECT_EQ(tarvosaObject_class(object), v.loaded(name));
    bool finalizable = std::string(name) != "cls/Wide";
    EXPECT_EQ(tarvosaInterpreter_registerFinalizable(ct, object), finalizable ? 0 : 1);
    TarvosaObject pending = tarvosaException_getPending(ct);
    if (finalizable) {
      ASSERT_NE(pending, nullptr);
      EXPECT_EQ(tarvosaObject_class(pending), thrownClass(TARVOSA_SLOT_NULL_POINTER_EXCEPTION));
    } else {
      EXPECT_EQ(pending, nullptr);
    }
    tarvosaException_setPending(ct, NULL);
  }

  TarvosaObject accept = staticMethod(
      "(Ljava/lang/Object;)V", [](std::vector<uint16_t>) { return std::vector<uint8_t>{0xb1}; });
  v.vm->slots[TARVOSA_SLOT_FINALIZER_REGISTER] = tarvosaGC_toWord(accept);
  // An exception pending before the registration is pending after it.
  TarvosaObject earlier = v.keep(newObject("cls/Wide"));
  TarvosaObject base = v.keep(newObject("cls/Base"));
  tarvosaException_setPending(ct, earlier);
  EXPECT_EQ(tarvosaInterpreter_registerFinalizable(ct, base), 1);
  EXPECT_EQ(tarvosaException_getPending(ct), earlier);
  tarvosaException_setPending(ct, NULL);
}

// The handler's answer is what new pushes; it runs switched off (an allocation of its own is not
// handled again) and is switched on again afterwards.
TEST_F(ObjectsJava, TheAllocationHandlerSeesAndMayReplaceEachNewObject) {
  TarvosaObject identity = handlerMethod([](std::vector<uint16_t>) {
    return std::vector<uint8_t>{0x2a, 0xb0};
  });
  TarvosaObject wide = newObject("cls/Wide");
  EXPECT_EQ(tarvosaObject_class(wide), v.loaded("cls/Wide"));
  EXPECT_EQ(tarvosaArray_length(newArray(TYPE_ID_SHORT, 4)), 4);
  EXPECT_EQ(handlerWord(), identity);

  TarvosaObject another = handlerMethod(
      [](std::vector<uint16_t> c) {
        return std::vector<uint8_t>{0xbb, hi(c[0]), lo(c[0]), 0xb0};
      },
      {"cls/Wide"});
  EXPECT_EQ(tarvosaObject_class(newObject("cls/Wide")), v.loaded("cls/Wide"));
  EXPECT_EQ(handlerWord(), another);
}

// An answer of another class never reaches the program: new and newarray throw InternalError,
// tryNewArray answers NULL. A handler that throws makes the allocation fail with
// OutOfMemoryError, and an exception pending before stays pending.
TEST_F(ObjectsJava, AllocationHandlerFailuresAreClearErrors) {
  handlerMethod([](std::vector<uint16_t>) {
    return std::vector<uint8_t>{0x04, 0xbc, TYPE_ID_INT, 0xb0};  // new int[1]
  });
  expectThrown(thrownBy(ct, [&] { newObject("cls/Wide"); }), TARVOSA_SLOT_INTERNAL_ERROR,
               "allocation handler answered an instance of [I for cls.Wide");
  expectThrown(thrownBy(ct, [&] { refArray("cls/Plain", 2); }), TARVOSA_SLOT_INTERNAL_ERROR,
               "allocation handler answered an instance of [I for [Lcls.Plain;");
  TarvosaObject ints = newArray(TYPE_ID_INT, 7);
  EXPECT_EQ(tarvosaArray_length(ints), 1) << "an int[] stands for an int[]";
  TarvosaObject plains = tarvosaLoader_getArrayClass(ct, v.linked("cls/Plain"));
  ASSERT_NE(plains, nullptr);
  EXPECT_EQ(tarvosaInterpreter_tryNewArray(ct, 3, plains), nullptr);
  EXPECT_FALSE(tarvosaException_isPending(ct));

  TarvosaObject throwing = handlerMethod([](std::vector<uint16_t>) {
    return std::vector<uint8_t>{0x01, 0xbf};
  });
  expectThrown(thrownBy(ct, [&] { newObject("cls/Wide"); }), TARVOSA_SLOT_OUT_OF_MEMORY_ERROR,
               "<null>");
  expectThrown(thrownBy(ct, [&] { newArray(TYPE_ID_BYTE, 3); }), TARVOSA_SLOT_OUT_OF_MEMORY_ERROR,
               "<null>");
  EXPECT_EQ(handlerWord(), throwing);
  TarvosaObject earlier = v.keep(tarvosaClass_allocInstance(ct, v.loaded("cls/Wide")));
  tarvosaException_setPending(ct, earlier);
  EXPECT_EQ(tarvosaInterpreter_allocJavaObject(ct, v.loaded("cls/Wide")), nullptr);
  EXPECT_EQ(tarvosaException_getPending(ct), earlier);
  tarvosaException_setPending(ct, NULL);
}

}  // namespace
