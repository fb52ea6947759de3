// Field and invoke instructions, called as the loop calls them on a frame of a class-file method
// with their operands pushed: loads and stores of every field type (instance and static, through
// an unresolved and a resolved pool entry), the exceptions and their order, and the selection of
// virtual and interface implementations, default methods and table indexes from 2048 on.
#include <string>

#include "classes/class_writer.h"
#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/vm.h"

namespace {

constexpr uint16_t kPublic = 0x0001, kStatic = 0x0008, kAbstract = 0x0400;
constexpr uint16_t kAbstractClass = 0x0421, kInterface = 0x0601;
constexpr uint8_t kFieldref = 9, kMethodref = 10, kInterfaceMethodref = 11;
// Methods of gen/Big: past 2048, so that the table indexes of the last ones set flag bit 31.
constexpr int32_t kBigMethods = 2100;
constexpr int32_t kHighMethod = 2090;

// The field types, each with a value written as the stack holds it and the slots a load pushes
// back: narrow stores keep the low bits, narrow loads extend by the type's sign.
struct FieldType {
  const char* name;
  const char* descriptor;
  std::vector<uint32_t> stored, loaded;
};
const FieldType kFieldTypes[] = {
    {"z", "Z", {1}, {1}},
    {"b", "B", {0x1FB}, {0xFFFFFFFB}},
    {"c", "C", {0x7FFFE}, {0xFFFE}},
    {"s", "S", {0x1FFFE}, {0xFFFFFFFE}},
    {"i", "I", {0x80000001}, {0x80000001}},
    {"f", "F", {0x3FC00000}, {0x3FC00000}},
    {"j", "J", {0x9ABCDEF0, 0x12345678}, {0x9ABCDEF0, 0x12345678}},
    {"d", "D", {0, 0x3FF80000}, {0, 0x3FF80000}},
    {"r", "Ljava/lang/Object;", {}, {}},  // an object of the test
};

// The pool entries that gen/Access's method "run" names.
struct AccessPool {
  uint16_t field[2][std::size(kFieldTypes)];  // instance, static
  uint16_t unloadedField;                     // a field of a class that nothing has loaded yet
  uint16_t missingField, staticUtil, instanceInst, derivedB, taskRun, faceHelper, taskHashCode;
  uint16_t initValue;  // gen/Init.value, set by its static initializer
};

// gen/Access: every field type as an instance and a static field ("s" + name), a static run()
// whose frame the handlers work on, an instance inst() and a static util().
std::vector<uint8_t> accessClass(AccessPool* pool) {
  ClassWriter w("gen/Access");
  std::vector<uint8_t> ret = {0xB1};
  for (int isStatic = 0; isStatic < 2; isStatic++) {
    for (size_t t = 0; t < std::size(kFieldTypes); t++) {
      std::string name = std::string(isStatic ? "s" : "") + kFieldTypes[t].name;
      w.field(kPublic | (isStatic ? kStatic : 0), name, kFieldTypes[t].descriptor);
      pool->field[isStatic][t] =
          w.memberRef(kFieldref, "gen/Access", name, kFieldTypes[t].descriptor);
    }
  }
  for (auto [flags, name] : {std::pair<uint16_t, const char*>{kPublic | kStatic, "run"},
                             {kPublic, "inst"},
                             {kPublic | kStatic, "util"}}) {
    ClassWriter::Attribute body = w.code(8, 1, ret);
    w.method(flags, name, "()V").attributes.push_back(body);
  }
  pool->unloadedField = w.memberRef(kFieldref, "cls/Uses", "field", "I");
  pool->missingField = w.memberRef(kFieldref, "gen/Access", "missing", "I");
  pool->staticUtil = w.memberRef(kMethodref, "gen/Access", "util", "()V");
  pool->instanceInst = w.memberRef(kMethodref, "gen/Access", "inst", "()V");
  pool->derivedB = w.memberRef(kMethodref, "cls/Derived", "b", "()V");
  pool->taskRun = w.memberRef(kInterfaceMethodref, "cls/Task", "run", "()V");
  pool->faceHelper = w.memberRef(kInterfaceMethodref, "gen/Face", "helper", "()V");
  pool->taskHashCode = w.memberRef(kInterfaceMethodref, "cls/Task", "hashCode", "()I");
  pool->initValue = w.memberRef(kFieldref, "gen/Init", "value", "I");
  return w.bytes();
}

// gen/Face: an interface with a static method.
std::vector<uint8_t> faceClass() {
  ClassWriter w("gen/Face");
  w.access = kInterface;
  ClassWriter::Attribute body = w.code(0, 0, {0xB1});
  w.method(kPublic | kStatic, "helper", "()V").attributes.push_back(body);
  return w.bytes();
}

// gen/Init: a static int that its static initializer sets to 42.
constexpr int32_t kInitValue = 42;
std::vector<uint8_t> initClass() {
  ClassWriter w("gen/Init");
  w.field(kPublic | kStatic, "value", "I");
  uint16_t value = w.memberRef(kFieldref, "gen/Init", "value", "I");
  std::vector<uint8_t> code = {
      0x10, kInitValue, 0xB3, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 0xB1};
  ClassWriter::Attribute body = w.code(1, 0, code);
  w.method(kStatic, "<clinit>", "()V").attributes.push_back(body);
  return w.bytes();
}

// Abstract classes and interfaces of abstract methods m0 .. m<count - 1>, some of them overridden.
std::vector<uint8_t> abstractMethods(const char* name, const char* super, uint16_t access,
                                     int32_t from, int32_t count,
                                     const std::vector<std::string>& interfaces = {}) {
  ClassWriter w(name, super);
  w.access = access;
  for (const std::string& i : interfaces) w.addInterface(i);
  for (int32_t m = from; m < from + count; m++)
    w.method(kPublic | kAbstract, "m" + std::to_string(m), "()V");
  return w.bytes();
}

std::vector<uint8_t> throwableClass(const char* name) {
  return ClassWriter(name, "cls/Fault").bytes();
}

// What a handler left: the exception that reached the frame's catch frame, if any.
struct Outcome {
  bool thrown;
  TarvosaObject exception;
};

typedef void (*Handler)(TarvosaThreadContext* ct, int32_t index);

// getfield as the loop calls it: the object popped first.
void getfieldOfPopped(TarvosaThreadContext* ct, int32_t index) {
  TarvosaObject object = tarvosaInterpreter_popRef(ct);
  tarvosaInterpreter_getfield(ct, index, object);
}

class Members : public ClassesTest {
 protected:
  void SetUp() override {
    ClassesTest::SetUp();
    ASSERT_TRUE(bindStandInJavaThread(ct));
    // Object's own initializer needs natives this VM does not bind: it counts as done.
    tarvosaClass_setState(v.loaded("java/lang/Object"), TARVOSA_CLASS_STATE_INITIALIZED);
    access = v.defineAndLink(accessClass(&pool));
    v.defineAndLink(faceClass());
    npe = v.defineAndLink(throwableClass("gen/Npe"));
    icce = v.defineAndLink(throwableClass("gen/Icce"));
    nsfe = v.defineAndLink(throwableClass("gen/Nsfe"));
    v.vm->slots[TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR] =
        tarvosaGC_toWord(v.defineAndLink(throwableClass("gen/Iae")));
    v.vm->slots[TARVOSA_SLOT_MEMORY_ACCESS_ERROR] =
        tarvosaGC_toWord(v.defineAndLink(throwableClass("gen/Mae")));
    v.vm->slots[TARVOSA_SLOT_NULL_POINTER_EXCEPTION] = tarvosaGC_toWord(npe);
    v.vm->slots[TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR] = tarvosaGC_toWord(icce);
    v.vm->slots[TARVOSA_SLOT_NO_SUCH_FIELD_ERROR] = tarvosaGC_toWord(nsfe);
    enterRun();
  }

  void TearDown() override {
    for (int32_t i = 1; i <= kAreas; i++) ct->heap->areas[i] = savedAreas[i];
    ct->noHeap = 0;
  }

  // gen/Access itself, or a class of the image linked.
  TarvosaObject classNamed(const char* name) {
    return std::string(name) == "gen/Access" ? access : v.linked(name);
  }

  // Memory areas 1 (immortal) and 2 (scoped); an object that claims to lie in one of them.
  static constexpr int32_t kAreas = 2;
  void makeAreas() {
    for (int32_t i = 1; i <= kAreas; i++) {
      savedAreas[i] = ct->heap->areas[i];
      TarvosaObject area = v.keep(tarvosaAlloc_allocObject(ct, 0, TARVOSA_AREA_INDEX + 1));
      ASSERT_NE(area, nullptr);
      tarvosaGC_setField(area, TARVOSA_AREA_SCOPE_STACK_INDEX, static_cast<TarvosaWord>(i));
      tarvosaGC_setField(area, TARVOSA_AREA_MAX_ASSIGNABLE_INDEX, static_cast<TarvosaWord>(i));
      tarvosaGC_setField(area, TARVOSA_AREA_INDEX, static_cast<TarvosaWord>(i));
      ct->heap->areas[i] = area;
    }
  }
  TarvosaObject inArea(uint32_t index) {
    TarvosaObject object = instance(v.linked("cls/Plain"));
    object[OBJECT_MONITOR] = (object[OBJECT_MONITOR] & ~0xFFu) | index;
    return object;
  }

  // gen/Access.run's frame, from VM code, the pc register past an instruction.
  void enterRun() {
    TarvosaObject run = v.findMethod(access, "run", "()V");
    ASSERT_NE(run, nullptr);
    tarvosaInterpreter_pushFrame(ct, run, NULL, 0);
    tarvosaInterpreter_loadMethodState(ct, run);
    ct->callMark = 3;
    operandBase = ct->stackTop;
  }

  TarvosaObject instance(TarvosaObject cls) { return v.keep(tarvosaClass_allocInstance(ct, cls)); }

  // Runs the handler under an active catch frame of run's frame; an exception that reaches it
  // is taken off the thread, and the operand stack is emptied.
  Outcome run(Handler handler, int32_t index) {
    TarvosaObject thrown = thrownBy(ct, [&] { handler(ct, index); });
    if (thrown != NULL) tarvosaInterpreter_truncateStack(ct, operandBase);
    return Outcome{thrown != NULL, thrown};
  }

  static std::string messageOf(TarvosaObject exception) {
    return ClassesVM::javaString(
        tarvosaClass_objectAt(exception, TARVOSA_THROWABLE_DETAIL_MESSAGE));
  }

  void expectMapClearAboveTop() {
    for (int32_t i = ct->stackTop; i < ClassesVM::kStackSlots; i++)
      ASSERT_EQ(ct->refMap[i], 0u) << "map entry " << i << " above top " << ct->stackTop;
  }

  // The words of a value (none: the reference).
  void pushValue(const std::vector<uint32_t>& words, TarvosaObject ref) {
    if (words.empty()) tarvosaInterpreter_pushRef(ct, ref);
    for (uint32_t word : words) tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(word));
  }
  // The slots a load pushed, popped again: each with its map entry (the reference's own word for
  // a reference, else 0).
  void expectLoaded(const FieldType& type, TarvosaObject ref) {
    std::vector<uint32_t> loaded = type.loaded;
    if (loaded.empty()) loaded.push_back(tarvosaGC_toWord(ref));
    ASSERT_EQ(ct->stackTop, operandBase + static_cast<int32_t>(loaded.size())) << type.name;
    for (size_t k = 0; k < loaded.size(); k++) {
      int32_t slot = operandBase + static_cast<int32_t>(k);
      EXPECT_EQ(ct->stackBase[slot], loaded[k]) << type.name << " slot " << k;
      EXPECT_EQ(ct->refMap[slot], type.stored.empty() ? loaded[k] : 0u) << type.name;
    }
    tarvosaInterpreter_truncateStack(ct, operandBase);
  }

  AccessPool pool = {};
  TarvosaObject access = NULL, npe = NULL, icce = NULL, nsfe = NULL;
  int32_t operandBase = 0;
  TarvosaObject savedAreas[kAreas + 1] = {};
};

// All fields are written before any is read back, so that a store that spills into a
// neighbouring byte, halfword or word shows. The second round reads the resolved entries.
TEST_F(Members, InstanceFieldsOfEveryTypeStoreAndLoadTheirValues) {
  TarvosaObject object = instance(access);
  TarvosaObject ref = NULL;
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round == 0 ? "unresolved" : "resolved");
    ref = instance(v.linked(round == 0 ? "cls/Plain" : "cls/Derived"));
    for (size_t t = 0; t < std::size(kFieldTypes); t++) {
      tarvosaInterpreter_pushRef(ct, object);
      pushValue(kFieldTypes[t].stored, ref);
      ASSERT_FALSE(run(tarvosaInterpreter_putfield, pool.field[0][t]).thrown);
      EXPECT_EQ(ct->stackTop, operandBase) << kFieldTypes[t].name;
      expectMapClearAboveTop();
      EXPECT_TRUE(tarvosaCPool_isResolved(ct, ct->cpool, pool.field[0][t]));
    }
    for (size_t t = 0; t < std::size(kFieldTypes); t++) {
      tarvosaInterpreter_pushRef(ct, object);
      ASSERT_FALSE(run(getfieldOfPopped, pool.field[0][t]).thrown);
      expectLoaded(kFieldTypes[t], ref);
    }
  }
  // The long's low word lies in the lower word of its pair.
  TarvosaObject j = v.findField(access, "j", "J");
  EXPECT_EQ(tarvosaClass_wideFieldAddress(object, j)[0], 0x9ABCDEF0u);
  EXPECT_EQ(tarvosaClass_wideFieldAddress(object, j)[1], 0x12345678u);
}

// A static field keeps its value in its record: the value word, and the reference word for a
// long's or double's high word and for a reference. Values are stored as the types hold them.
TEST_F(Members, StaticFieldsOfEveryTypeLiveInTheirRecords) {
  tarvosaClass_setState(access, TARVOSA_CLASS_STATE_INITIALIZED);
  TarvosaObject ref = NULL;
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round == 0 ? "unresolved" : "resolved");
    ref = instance(v.linked(round == 0 ? "cls/Plain" : "cls/Derived"));
    for (size_t t = 0; t < std::size(kFieldTypes); t++) {
      pushValue(kFieldTypes[t].loaded, ref);
      ASSERT_FALSE(run(tarvosaInterpreter_putstatic, pool.field[1][t]).thrown);
      EXPECT_EQ(ct->stackTop, operandBase) << kFieldTypes[t].name;
      expectMapClearAboveTop();
    }
    for (size_t t = 0; t < std::size(kFieldTypes); t++) {
      ASSERT_FALSE(run(tarvosaInterpreter_getstatic, pool.field[1][t]).thrown);
      expectLoaded(kFieldTypes[t], ref);
    }
  }
  TarvosaObject sj = v.findField(access, "sj", "J"),
                sr = v.findField(access, "sr", "Ljava/lang/Object;");
  EXPECT_EQ(tarvosaClass_wordAt(sj, TARVOSA_FIELD_VALUE), 0x9ABCDEF0u);
  EXPECT_EQ(tarvosaClass_wordAt(sj, TARVOSA_FIELD_VALUE_HIGH), 0x12345678u);
  EXPECT_EQ(tarvosaClass_objectAt(sr, TARVOSA_FIELD_VALUE_HIGH), ref);
}

// The loop pops getfield's object before the call: while the entry resolves (loading a class,
// so collecting in the stress build) the object must stay alive although nothing else holds it.
// Every plain word of the object holds a marker that a load of any field gives back.
TEST_F(Members, GetfieldKeepsItsPoppedObjectAliveWhileTheEntryResolves) {
  constexpr TarvosaWord kMarker = 0x5A5A5A5A;
  TarvosaObject object = tarvosaClass_allocInstance(ct, access);
  ASSERT_NE(object, nullptr);
  for (int32_t w = 3; w < tarvosaClass_instanceWords(access); w++)
    if (!tarvosaGC_isRefField(ct->heap, object, w)) tarvosaGC_setField(object, w, kMarker);
  tarvosaInterpreter_pushRef(ct, object);
  ASSERT_FALSE(run(getfieldOfPopped, pool.unloadedField).thrown) << v.message();
  ASSERT_EQ(ct->stackTop, operandBase + 1);
  EXPECT_EQ(ct->stackBase[operandBase], kMarker);
  EXPECT_EQ(tarvosaGC_checkObject(ct, object), nullptr);
}

// One row of the error table: operands (NULL pushes a null reference, OBJECT an instance of
// gen/Access, BASE one of cls/Base; ints after them), the handler and the entry it names.
enum Operand { NONE, NULL_REF, OBJECT, BASE };
struct ErrorCase {
  const char* name;
  Handler handler;
  uint16_t AccessPool::*entry;
  int fieldType;  // with entry NULL: the index of kFieldTypes; static when negative (- 1 - index)
  Operand receiver;
  std::vector<uint32_t> ints;
  int exceptionSlot;
  const char* message;  // NULL: none
};

int32_t fieldTypeIndex(const char* name) {
  for (size_t t = 0; t < std::size(kFieldTypes); t++)
    if (std::string(kFieldTypes[t].name) == name) return static_cast<int32_t>(t);
  return -1;
}

TEST_F(Members, ChecksThrowTheirExceptionsInOrder) {
  const int32_t i = fieldTypeIndex("i"), j = fieldTypeIndex("j");
  const int NPE = TARVOSA_SLOT_NULL_POINTER_EXCEPTION;
  const int ICCE = TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR;
  const ErrorCase cases[] = {
      {"getfield of a static field on null reports the null object",
       getfieldOfPopped,
       NULL,
       -1 - i,
       NULL_REF,
       {},
       NPE,
       "<null>.si"},
      {"getfield of a static field",
       getfieldOfPopped,
       NULL,
       -1 - i,
       OBJECT,
       {},
       ICCE,
       "Expected non-static field gen.Access.siI"},
      {"putfield on null", tarvosaInterpreter_putfield, NULL, i, NULL_REF, {7}, NPE, "<null>.i"},
      {"putfield of a long on null: the object lies below both value slots",
       tarvosaInterpreter_putfield,
       NULL,
       j,
       NULL_REF,
       {0x11111111, 0x22222222},
       NPE,
       "<null>.j"},
      {"putfield of a static field",
       tarvosaInterpreter_putfield,
       NULL,
       -1 - i,
       OBJECT,
       {7},
       ICCE,
       "Expected non-static field gen.Access.siI"},
      {"getstatic of an instance field",
       tarvosaInterpreter_getstatic,
       NULL,
       i,
       NONE,
       {},
       ICCE,
       "Expected static field gen.Access.iI"},
      {"putstatic of an instance field",
       tarvosaInterpreter_putstatic,
       NULL,
       i,
       NONE,
       {7},
       ICCE,
       "Expected static field gen.Access.iI"},
      {"invokevirtual of a static method",
       tarvosaInterpreter_invokevirtual,
       &AccessPool::staticUtil,
       0,
       NONE,
       {},
       ICCE,
       "Expected non-static method gen.Access.util()V"},
      {"invokespecial of a static method",
       tarvosaInterpreter_invokespecial,
       &AccessPool::staticUtil,
       0,
       NONE,
       {},
       ICCE,
       "Expected non-static method gen.Access.util()V"},
      {"invokeinterface of a static method",
       tarvosaInterpreter_invokeinterface,
       &AccessPool::faceHelper,
       0,
       NONE,
       {},
       ICCE,
       "Expected non-static method gen.Face.helper()V"},
      {"invokestatic of an instance method",
       tarvosaInterpreter_invokestatic,
       &AccessPool::instanceInst,
       0,
       OBJECT,
       {},
       ICCE,
       "Expected static method gen.Access.inst()V"},
      {"invokevirtual on null",
       tarvosaInterpreter_invokevirtual,
       &AccessPool::derivedB,
       0,
       NULL_REF,
       {},
       NPE,
       NULL},
      {"invokespecial on null",
       tarvosaInterpreter_invokespecial,
       &AccessPool::instanceInst,
       0,
       NULL_REF,
       {},
       NPE,
       "<null>.inst()V"},
      {"invokeinterface on null",
       tarvosaInterpreter_invokeinterface,
       &AccessPool::taskRun,
       0,
       NULL_REF,
       {},
       NPE,
       "<null>.run()V"},
      {"invokeinterface on a class without the interface",
       tarvosaInterpreter_invokeinterface,
       &AccessPool::taskRun,
       0,
       BASE,
       {},
       ICCE,
       "Class cls.Base does not implement the interface method cls.Task.run()V"},
      {"a field that does not resolve",
       getfieldOfPopped,
       &AccessPool::missingField,
       0,
       OBJECT,
       {},
       TARVOSA_SLOT_NO_SUCH_FIELD_ERROR,
       "gen.Access.missing I needed by 'gen.Access'"},
  };
  TarvosaObject object = instance(access), base = instance(v.linked("cls/Base"));
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.receiver != NONE)
      tarvosaInterpreter_pushRef(ct, c.receiver == OBJECT ? object
                                     : c.receiver == BASE ? base
                                                          : NULL);
    for (uint32_t word : c.ints) tarvosaInterpreter_pushInt(ct, static_cast<int32_t>(word));
    int32_t t = c.fieldType < 0 ? -1 - c.fieldType : c.fieldType;
    uint16_t index = c.entry != NULL ? pool.*c.entry : pool.field[c.fieldType < 0][t];
    Outcome outcome = run(c.handler, index);
    ASSERT_TRUE(outcome.thrown);
    ASSERT_NE(outcome.exception, nullptr);
    EXPECT_EQ(tarvosaObject_class(outcome.exception), tarvosaVM_slotObject(v.vm, c.exceptionSlot));
    EXPECT_EQ(messageOf(outcome.exception), c.message == NULL ? "<null>" : c.message);
    EXPECT_EQ(ct->vmErrorCode, TARVOSA_ERROR_NONE);
  }
}

// Which implementation a receiver's class gives a method: (receiver class, declaring class,
// name, descriptor, the implementation's declaring class).
struct SelectCase {
  const char* receiver;
  const char* owner;
  const char* name;
  const char* descriptor;
  const char* implementor;
};

TEST_F(Members, VirtualSelectionFollowsTheMethodTable) {
  const SelectCase cases[] = {
      {"cls/Derived", "cls/Base", "b", "()V", "cls/Derived"},
      {"cls/Plain", "cls/Base", "b", "()V", "cls/Derived"},
      {"cls/Base", "cls/Base", "b", "()V", "cls/Base"},  // the own class: no table read
      {"cls/Plain", "cls/Base", "a", "()V", "cls/Base"},
      {"cls/Derived", "cls/Base", "fin", "()V", "cls/Base"},     // final: no table index
      {"cls/Derived", "cls/Base", "secret", "()V", "cls/Base"},  // private
      {"cls/Plain", "cls/Derived", "c", "()V", "cls/Derived"},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(std::string(c.receiver) + " " + c.owner + "." + c.name);
    TarvosaObject receiver = instance(v.linked(c.receiver));
    TarvosaObject owner = v.linked(c.owner), implementor = v.linked(c.implementor);
    TarvosaObject method = v.findMethod(owner, c.name, c.descriptor);
    ASSERT_NE(method, nullptr);
    TarvosaObject expected =
        owner == implementor ? method : v.findMethod(implementor, c.name, c.descriptor);
    EXPECT_EQ(tarvosaInterpreter_selectVirtual(ct, receiver, method), expected);
    EXPECT_EQ(tarvosaInterpreter_selectVirtualOrInterface(ct, receiver, method), expected);
  }
}

// Table indexes from 2048 on set bit 31 of the flags word; only the index 0xFFF means no
// dispatch.
TEST_F(Members, MethodTableIndexesFrom2048OnAreDispatched) {
  TarvosaObject big = v.defineAndLink(
      abstractMethods("gen/Big", "java/lang/Object", kAbstractClass, 0, kBigMethods));
  ClassWriter child("gen/BigChild", "gen/Big");
  child.access = kAbstractClass;
  for (int32_t m : {5, kHighMethod})
    child.method(kPublic | kAbstract, "m" + std::to_string(m), "()V");
  TarvosaObject bigChild = v.defineAndLink(child.bytes());
  ASSERT_NE(bigChild, nullptr);
  TarvosaObject receiver = instance(bigChild);
  for (int32_t m : {5, kHighMethod, kHighMethod + 1}) {
    SCOPED_TRACE(m);
    std::string name = "m" + std::to_string(m);
    TarvosaObject method = v.findMethod(big, name.c_str(), "()V");
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(tarvosaClass_methodTableIndex(method) >= 2048, m >= 2048);
    TarvosaObject own = v.findMethod(bigChild, name.c_str(), "()V");
    TarvosaObject expected = own != NULL ? own : method;
    EXPECT_EQ(tarvosaInterpreter_selectVirtual(ct, receiver, method), expected);
    EXPECT_EQ(tarvosaInterpreter_selectVirtualOrInterface(ct, receiver, method), expected);
  }
  EXPECT_NE(tarvosaClass_memberFlags(v.findMethod(big, "m2090", "()V")) & 0x80000000u, 0u);
}

TEST_F(Members, InterfaceSelectionReadsTheImplementsTable) {
  const SelectCase cases[] = {
      {"cls/Twice", "cls/Task", "run", "()V", "cls/Twice"},
      {"cls/Twice", "cls/Task", "size", "()I", "cls/Miranda"},
      // Default methods: a class's own method wins, a more specific default wins, else the
      // default (its copy in the class's table keeps the interface as declaring class).
      {"cls/ClassWins", "cls/Greeter", "greet", "()Ljava/lang/String;", "cls/HasGreet"},
      {"cls/SubWins", "cls/Greeter", "greet", "()Ljava/lang/String;", "cls/Loud"},
      {"cls/SubWins", "cls/Loud", "greet", "()Ljava/lang/String;", "cls/Loud"},
      {"cls/ThreeIfaces", "cls/Greeter", "greet", "()Ljava/lang/String;", "cls/Greeter"},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(std::string(c.receiver) + " " + c.owner + "." + c.name);
    TarvosaObject receiver = instance(v.linked(c.receiver));
    TarvosaObject method = v.findMethod(v.linked(c.owner), c.name, c.descriptor);
    ASSERT_NE(method, nullptr);
    TarvosaObject found = tarvosaInterpreter_findInterfaceMethod(method, receiver);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(tarvosaClass_memberClass(found), v.linked(c.implementor));
    EXPECT_TRUE(tarvosaClass_sameNameAndSignature(ct, found, method));
    EXPECT_EQ(tarvosaClass_memberFlags(found) & ACC_ABSTRACT, 0u);
    EXPECT_EQ(tarvosaInterpreter_selectVirtualOrInterface(ct, receiver, method), found);
  }
  TarvosaObject greet = v.findMethod(v.linked("cls/Greeter"), "greet", "()Ljava/lang/String;");
  EXPECT_EQ(tarvosaInterpreter_findInterfaceMethod(greet, instance(v.linked("cls/Base"))), nullptr);
}

// An implements table shorter than the interface's methods (a method the interface got after
// the class was compiled): such a method is not found, and nothing past the table is read. The
// words after the cut still hold the implementation, so a read past the end would find it.
TEST_F(Members, InterfaceMethodsPastTheImplementsTableAreNotFound) {
  TarvosaObject receiver = instance(v.linked("cls/Twice"));
  TarvosaObject task = v.linked("cls/Task");
  TarvosaObject run = v.findMethod(task, "run", "()V");
  TarvosaObject size = v.findMethod(task, "size", "()I");
  ASSERT_NE(run, nullptr);
  ASSERT_NE(size, nullptr);
  TarvosaObject impls =
      tarvosaClass_objectAt(v.linked("cls/Twice"), TARVOSA_CLASS_IMPLS_OR_LINK_NEXT);
  TarvosaObject table = NULL;
  for (int32_t i = 0; i + 1 < tarvosaArray_length(impls); i += 2) {
    if (tarvosaArray_getRef(impls, i) == task) table = tarvosaArray_getRef(impls, i + 1);
  }
  ASSERT_NE(table, nullptr);
  bool runFirst = tarvosaClass_methodTableIndex(run) < tarvosaClass_methodTableIndex(size);
  TarvosaObject kept = runFirst ? run : size, cut = runFirst ? size : run;
  TarvosaWord lengthWord = table[ARRAY_LENGTH_DEPTH];
  int32_t cutAt = tarvosaClass_methodTableIndex(cut);
  ASSERT_LT(cutAt, tarvosaArray_length(table));
  table[ARRAY_LENGTH_DEPTH] = (static_cast<TarvosaWord>(cutAt) << 4) | (lengthWord & 0xF);
  EXPECT_EQ(tarvosaInterpreter_findInterfaceMethod(cut, receiver), nullptr);
  EXPECT_NE(tarvosaInterpreter_findInterfaceMethod(kept, receiver), nullptr);
  table[ARRAY_LENGTH_DEPTH] = lengthWord;
  EXPECT_NE(tarvosaInterpreter_findInterfaceMethod(cut, receiver), nullptr);
}

// An interface names a method of java/lang/Object that it does not declare: the reference
// resolves to Object's method, which no implements table lists; it is selected through the
// method table.
TEST_F(Members, ObjectMethodsNamedThroughAnInterfaceAreSelectedVirtually) {
  TarvosaObject method = NULL;
  ASSERT_EQ(tarvosaCPool_resolveMemberRefChecked(ct, TARVOSA_MEMBER_KIND_INTERFACE_METHOD,
                                                 ct->cpool, pool.taskHashCode, &method),
            0)
      << v.message();
  ASSERT_EQ(tarvosaClass_memberClass(method), v.loaded("java/lang/Object"));
  TarvosaObject receiver = instance(v.linked("cls/Twice"));
  EXPECT_EQ(tarvosaInterpreter_findInterfaceMethod(method, receiver), nullptr);
  EXPECT_EQ(tarvosaInterpreter_selectVirtualOrInterface(ct, receiver, method), method);
}

TEST_F(Members, InterfaceTableIndexesFrom2048OnAreFound) {
  TarvosaObject face = v.defineAndLink(
      abstractMethods("gen/BigFace", "java/lang/Object", kInterface, 0, kBigMethods));
  TarvosaObject impl = v.defineAndLink(abstractMethods(
      "gen/BigImpl", "java/lang/Object", kAbstractClass, kHighMethod, 1, {"gen/BigFace"}));
  ASSERT_NE(impl, nullptr);
  TarvosaObject method = v.findMethod(face, "m2090", "()V");
  ASSERT_EQ(tarvosaClass_methodTableIndex(method), kHighMethod);
  TarvosaObject receiver = instance(impl);
  EXPECT_EQ(tarvosaInterpreter_findInterfaceMethod(method, receiver),
            v.findMethod(impl, "m2090", "()V"));
  EXPECT_EQ(tarvosaInterpreter_findInterfaceMethod(method, instance(v.linked("cls/Base"))),
            nullptr);
}

// From bytecode a call returns with the callee's frame current over its arguments; the frame of
// an invokeinterface call carries the mark of the longer instruction.
struct InvokeCase {
  const char* name;
  Handler handler;
  uint16_t AccessPool::*entry;
  const char* receiver;  // NULL: a static call
  const char* callee;    // the class of the method "()V" that runs
  const char* method;
};

TEST_F(Members, InvokeInstructionsEnterTheSelectedMethod) {
  const InvokeCase cases[] = {
      {"invokevirtual selects the override", tarvosaInterpreter_invokevirtual,
       &AccessPool::derivedB, "cls/Plain", "cls/Derived", "b"},
      {"invokespecial calls the resolved method", tarvosaInterpreter_invokespecial,
       &AccessPool::instanceInst, "gen/Access", "gen/Access", "inst"},
      {"invokestatic initialises the class first", tarvosaInterpreter_invokestatic,
       &AccessPool::staticUtil, NULL, "gen/Access", "util"},
      {"invokeinterface selects through the implements table", tarvosaInterpreter_invokeinterface,
       &AccessPool::taskRun, "cls/Twice", "cls/Twice", "run"},
  };
  int32_t caller = ct->frameIndex;
  EXPECT_NE(tarvosaClass_state(access), TARVOSA_CLASS_STATE_INITIALIZED);
  for (const InvokeCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.receiver != NULL) tarvosaInterpreter_pushRef(ct, instance(classNamed(c.receiver)));
    Outcome outcome = run(c.handler, pool.*c.entry);
    ASSERT_FALSE(outcome.thrown) << messageOf(outcome.exception);
    ASSERT_NE(ct->frameIndex, caller);
    EXPECT_EQ(tarvosaFrame_method(ct, ct->frameIndex),
              v.findMethod(classNamed(c.callee), c.method, "()V"));
    EXPECT_EQ(ct->localsBase, operandBase) << "the arguments are the callee's first locals";
    EXPECT_EQ(tarvosaFrame_previous(ct, ct->frameIndex), caller);
    EXPECT_EQ((tarvosaFrame_link(ct, ct->frameIndex) & TARVOSA_FRAME_LONG_INVOKE) != 0,
              c.handler == tarvosaInterpreter_invokeinterface);
    tarvosaInterpreter_popFrame(ct, TYPE_ID_VOID);
    EXPECT_EQ(ct->frameIndex, caller);
    EXPECT_EQ(ct->stackTop, operandBase);
    EXPECT_EQ(ct->callMark, 3);
  }
  EXPECT_EQ(tarvosaClass_state(access), TARVOSA_CLASS_STATE_INITIALIZED);
}

// Object's native hashCode named through an interface: the call is left to the driver.
TEST_F(Members, InvokeinterfaceOfAnObjectMethodReachesItThroughTheMethodTable) {
  TarvosaObject hashCode = v.findMethod(v.loaded("java/lang/Object"), "hashCode", "()I");
  ASSERT_NE(hashCode, nullptr);
  tarvosaInterpreter_pushRef(ct, instance(v.linked("cls/Twice")));
  Outcome outcome = run(tarvosaInterpreter_invokeinterface, pool.taskHashCode);
  ASSERT_FALSE(outcome.thrown) << messageOf(outcome.exception);
  EXPECT_EQ(ct->nativeMethod, static_cast<void*>(hashCode));
  EXPECT_EQ(ct->savedCallMark, 3);
  ct->nativeMethod = NULL;
  tarvosaInterpreter_setPc(ct, ct->savedCallMark);
  tarvosaInterpreter_truncateStack(ct, operandBase);
}

// getstatic of a class not initialised yet runs its static initializer first (whose putstatic
// runs in the loop), then reads the value it stored.
TEST_F(Members, GetstaticInitialisesTheClassFirst) {
  TarvosaObject init = v.defineAndLink(initClass());
  ASSERT_NE(init, nullptr);
  ASSERT_NE(tarvosaClass_state(init), TARVOSA_CLASS_STATE_INITIALIZED);
  Outcome outcome = run(tarvosaInterpreter_getstatic, pool.initValue);
  ASSERT_FALSE(outcome.thrown) << messageOf(outcome.exception);
  EXPECT_EQ(tarvosaClass_state(init), TARVOSA_CLASS_STATE_INITIALIZED);
  ASSERT_EQ(ct->stackTop, operandBase + 1);
  EXPECT_EQ(ct->stackBase[operandBase], static_cast<TarvosaWord>(kInitValue));
  EXPECT_EQ(ct->callMark, 3);
}

// Stores of scoped references into the heap and into statics break the memory-area rule; a
// no-heap thread may load references to area objects, never to heap objects.
TEST_F(Members, ReferenceFieldsFollowTheMemoryAreaRules) {
  makeAreas();
  tarvosaClass_setState(access, TARVOSA_CLASS_STATE_INITIALIZED);
  const int32_t r = fieldTypeIndex("r");
  TarvosaObject object = instance(access), scoped = inArea(2), immortal = inArea(1);
  TarvosaObject iae = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_ILLEGAL_ASSIGNMENT_ERROR);
  TarvosaObject mae = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_MEMORY_ACCESS_ERROR);

  tarvosaInterpreter_pushRef(ct, object);
  tarvosaInterpreter_pushRef(ct, scoped);
  Outcome outcome = run(tarvosaInterpreter_putfield, pool.field[0][r]);
  ASSERT_TRUE(outcome.thrown);
  EXPECT_EQ(tarvosaObject_class(outcome.exception), iae);
  tarvosaInterpreter_pushRef(ct, scoped);
  outcome = run(tarvosaInterpreter_putstatic, pool.field[1][r]);
  ASSERT_TRUE(outcome.thrown);
  EXPECT_EQ(tarvosaObject_class(outcome.exception), iae);

  ct->noHeap = 1;
  for (TarvosaObject value : {immortal, instance(access)}) {
    bool heap = value != immortal;
    SCOPED_TRACE(heap ? "heap object" : "immortal object");
    tarvosaInterpreter_pushRef(ct, object);
    tarvosaInterpreter_pushRef(ct, value);
    ASSERT_FALSE(run(tarvosaInterpreter_putfield, pool.field[0][r]).thrown);
    tarvosaInterpreter_pushRef(ct, value);
    ASSERT_FALSE(run(tarvosaInterpreter_putstatic, pool.field[1][r]).thrown);
    tarvosaInterpreter_pushRef(ct, object);
    outcome = run(getfieldOfPopped, pool.field[0][r]);
    EXPECT_EQ(outcome.thrown, heap);
    if (heap) EXPECT_EQ(tarvosaObject_class(outcome.exception), mae);
    else EXPECT_EQ(tarvosaInterpreter_popRef(ct), value);
    outcome = run(tarvosaInterpreter_getstatic, pool.field[1][r]);
    EXPECT_EQ(outcome.thrown, heap);
    if (heap) EXPECT_EQ(tarvosaObject_class(outcome.exception), mae);
    else EXPECT_EQ(tarvosaInterpreter_popRef(ct), value);
    EXPECT_EQ(ct->stackTop, operandBase);
  }
}

}  // namespace
