// Field and invoke instructions, called as the loop calls them on a frame of a class-file method
// with their operands pushed: loads and stores of every field type (instance and static, through
// an unresolved and a resolved pool entry), the exceptions and their order, and the selection of
// virtual and interface implementations, default methods and table indexes from 2048 on.
#include <string>

#include "classes/class_writer.h"
#include "classes/classes_fixture.h"
#include "engine/engine_fixture.h"
#include "tarvosa/catch_frame.h"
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
  uint16_t missingField, staticUtil, instanceInst, derivedB, taskRun, faceHelper;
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
  pool->missingField = w.memberRef(kFieldref, "gen/Access", "missing", "I");
  pool->staticUtil = w.memberRef(kMethodref, "gen/Access", "util", "()V");
  pool->instanceInst = w.memberRef(kMethodref, "gen/Access", "inst", "()V");
  pool->derivedB = w.memberRef(kMethodref, "cls/Derived", "b", "()V");
  pool->taskRun = w.memberRef(kInterfaceMethodref, "cls/Task", "run", "()V");
  pool->faceHelper = w.memberRef(kInterfaceMethodref, "gen/Face", "helper", "()V");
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
    access = define(accessClass(&pool));
    define(faceClass());
    npe = define(throwableClass("gen/Npe"));
    icce = define(throwableClass("gen/Icce"));
    nsfe = define(throwableClass("gen/Nsfe"));
    v.vm->slots[TARVOSA_SLOT_NULL_POINTER_EXCEPTION] = tarvosaGC_toWord(npe);
    v.vm->slots[TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR] = tarvosaGC_toWord(icce);
    v.vm->slots[TARVOSA_SLOT_NO_SUCH_FIELD_ERROR] = tarvosaGC_toWord(nsfe);
    enterRun();
  }

  // Defined by the boot loader, linked and kept.
  TarvosaObject define(const std::vector<uint8_t>& bytes) {
    TarvosaObject cls = NULL;
    EXPECT_EQ(v.define(bytes, &cls), 0) << v.message();
    if (cls == NULL) return NULL;
    v.keep(cls);
    EXPECT_EQ(tarvosaLoader_linkClass(ct, cls), 0) << v.message();
    return cls;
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
    Outcome outcome{false, NULL};
    TarvosaCatchFrame cf;
    tarvosaCatchFrame_link(ct, &cf, ct->frameIndex, 1);
    if (_setjmp(cf.jumpBuffer) == 0) {
      handler(ct, index);
    } else {
      outcome = Outcome{true, tarvosaException_getPending(ct)};
      tarvosaException_setPending(ct, NULL);
      tarvosaInterpreter_truncateStack(ct, operandBase);
    }
    tarvosaCatchFrame_unlink(ct, &cf);
    return outcome;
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
  TarvosaObject big =
      define(abstractMethods("gen/Big", "java/lang/Object", kAbstractClass, 0, kBigMethods));
  ClassWriter child("gen/BigChild", "gen/Big");
  child.access = kAbstractClass;
  for (int32_t m : {5, kHighMethod})
    child.method(kPublic | kAbstract, "m" + std::to_string(m), "()V");
  TarvosaObject bigChild = define(child.bytes());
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

TEST_F(Members, InterfaceTableIndexesFrom2048OnAreFound) {
  TarvosaObject face =
      define(abstractMethods("gen/BigFace", "java/lang/Object", kInterface, 0, kBigMethods));
  TarvosaObject impl = define(abstractMethods("gen/BigImpl", "java/lang/Object", kAbstractClass,
                                              kHighMethod, 1, {"gen/BigFace"}));
  ASSERT_NE(impl, nullptr);
  TarvosaObject method = v.findMethod(face, "m2090", "()V");
  ASSERT_EQ(tarvosaClass_methodTableIndex(method), kHighMethod);
  TarvosaObject receiver = instance(impl);
  EXPECT_EQ(tarvosaInterpreter_findInterfaceMethod(method, receiver),
            v.findMethod(impl, "m2090", "()V"));
  EXPECT_EQ(tarvosaInterpreter_findInterfaceMethod(method, instance(v.linked("cls/Base"))),
            nullptr);
}

}  // namespace
