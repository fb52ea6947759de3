// The reflection natives' VM: the well-known reflection and boxing slots filled from the program
// image, Method and Constructor objects made by hand around member records, and boxes.
#pragma once

#include <vector>

#include "natives/natives_fixture.h"
#include "tarvosa/array.h"
#include "tarvosa/reflect.h"

// Fills the VM's well-known slots that reflection and boxing depend on, then offers helpers that
// build the objects the natives take and unpack the boxes they return. SetUp resolves classes and
// fields by name in the program image and stores them as words in the slots; the helpers
// afterwards go through the slots only, apart from the clazz field, which is looked up by name.
// reflected() combines most of them: it allocates the object, fills in its slot, parameter types
// and return type, and sets the declaring class.
class ReflectTest : public NativesTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, as it checks that the VM started and sets the well-known
    // classes.
    NativesTest::SetUp();
    setClass(TARVOSA_SLOT_FIELD, "java/lang/reflect/Field");
    setClass(TARVOSA_SLOT_METHOD, "java/lang/reflect/Method");
    setClass(TARVOSA_SLOT_CONSTRUCTOR, "java/lang/reflect/Constructor");
    setField(TARVOSA_SLOT_FIELD_SLOT, "java/lang/reflect/Field", "slot", "I");
    setField(TARVOSA_SLOT_METHOD_SLOT, "java/lang/reflect/Method", "slot", "I");
    setField(TARVOSA_SLOT_METHOD_PARAMETER_TYPES, "java/lang/reflect/Method", "parameterTypes",
             "[Ljava/lang/Class;");
    setField(TARVOSA_SLOT_METHOD_RETURN_TYPE, "java/lang/reflect/Method", "returnType",
             "Ljava/lang/Class;");
    setField(TARVOSA_SLOT_CONSTRUCTOR_SLOT, "java/lang/reflect/Constructor", "slot", "I");
    setField(TARVOSA_SLOT_CONSTRUCTOR_PARAMETER_TYPES, "java/lang/reflect/Constructor",
             "parameterTypes", "[Ljava/lang/Class;");
    TarvosaObject ite = v.programClass("java/lang/reflect/InvocationTargetException");
    vm()->slots[TARVOSA_SLOT_INVOCATION_TARGET_INIT] =
        tarvosaGC_toWord(v.findMethod(ite, "<init>", "(Ljava/lang/Throwable;)V"));
    const char* boxes[] = {"Boolean", "Byte", "Character", "Short",
                           "Integer", "Long", "Float",     "Double"};
    const char* values[] = {"Z", "B", "C", "S", "I", "J", "F", "D"};
    // The position in the two lists is the kind used by boxClass and boxed: 0 is Boolean, 4
    // Integer, 5 Long, 6 Float and 7 Double. Both lists must keep the same order.
    for (int k = 0; k < 8; k++) {
      std::string name = std::string("java/lang/") + boxes[k];
      setClass(TARVOSA_SLOT_BOX_CLASSES + k, name.c_str());
      setField(TARVOSA_SLOT_BOX_VALUES + k, name.c_str(), "value", values[k]);
    }
  }

  TarvosaVMData* vm() { return v.vm; }
  // A failed assertion here leaves only this helper, not SetUp, which goes on with the slot unset.
  void setClass(int slot, const char* name) {
    TarvosaObject cls = v.programClass(name);
    ASSERT_NE(cls, nullptr) << name;
    vm()->slots[slot] = tarvosaGC_toWord(cls);
  }
  void setField(int slot, const char* cls, const char* name, const char* signature) {
    TarvosaObject field = v.findField(v.programClass(cls), name, signature);
    ASSERT_NE(field, nullptr) << cls << "." << name;
    vm()->slots[slot] = tarvosaGC_toWord(field);
  }

  // The primitive class of a descriptor letter.
  TarvosaObject primitive(char letter) {
    const std::string order = "ZCFDBSIJV";
    return tarvosaVM_slotObject(
        vm(), TARVOSA_SLOT_PRIMITIVE_CLASSES + static_cast<int>(order.find(letter)));
  }
  TarvosaObject arrayOf(TarvosaObject element, int32_t length) {
    return v.keep(
        tarvosaInterpreter_newArray(ct, length, tarvosaLoader_getArrayClass(ct, element)));
  }
  // element is the class of the elements, not of the array; arrayOf derives the array class from
  // it. An empty list gives an array of length 0.
  TarvosaObject objects(const std::vector<TarvosaObject>& elements, TarvosaObject element) {
    TarvosaObject array = arrayOf(element, static_cast<int32_t>(elements.size()));
    for (size_t i = 0; i < elements.size(); i++)
      tarvosaArray_setRef(ct, array, static_cast<int32_t>(i), elements[i]);
    return array;
  }
  TarvosaObject classObject() { return tarvosaVM_slotObject(vm(), TARVOSA_SLOT_CLASS); }
  TarvosaObject objectClass() { return tarvosaVM_slotObject(vm(), TARVOSA_SLOT_OBJECT); }

  void storeRef(TarvosaObject object, int fieldSlot, TarvosaObject value) {
    tarvosaGC_storeRef(ct, tarvosaClass_fieldAddress(object, tarvosaVM_slotObject(vm(), fieldSlot)),
                       value);
  }
  // A Method, or a Constructor when result is NULL, for the record, as the factories make them.
  TarvosaObject reflected(TarvosaObject record, const std::vector<TarvosaObject>& parameters,
                          TarvosaObject result) {
    // The result also selects the kind of object, so a void method must pass primitive('V'); NULL
    // would produce a Constructor.
    bool method = result != NULL;
    TarvosaObject object = v.keep(tarvosaInterpreter_allocJavaObject(
        ct, tarvosaVM_slotObject(vm(), method ? TARVOSA_SLOT_METHOD : TARVOSA_SLOT_CONSTRUCTOR)));
    *tarvosaClass_fieldAddress(
        object, tarvosaVM_slotObject(
                    vm(), method ? TARVOSA_SLOT_METHOD_SLOT : TARVOSA_SLOT_CONSTRUCTOR_SLOT)) =
        tarvosaGC_toWord(tarvosaReflect_methodSlot(record));
    storeRef(
        object,
        method ? TARVOSA_SLOT_METHOD_PARAMETER_TYPES : TARVOSA_SLOT_CONSTRUCTOR_PARAMETER_TYPES,
        objects(parameters, classObject()));
    if (method) storeRef(object, TARVOSA_SLOT_METHOD_RETURN_TYPE, result);
    declare(object, tarvosaClass_memberClass(record));
    return object;
  }
  // Stores the declaring class into a reflection object's clazz field.
  void declare(TarvosaObject object, TarvosaObject cls) {
    // The lookup starts from the object's own class, so the same code serves a Method and a
    // Constructor, which have no slot for this field.
    TarvosaObject clazz = v.findField(tarvosaObject_class(object), "clazz", "Ljava/lang/Class;");
    ASSERT_NE(clazz, nullptr);
    tarvosaGC_storeRef(ct, tarvosaClass_fieldAddress(object, clazz), cls);
  }

  // The value word of a box, and a box's class.
  TarvosaObject boxClass(int kind) {
    return tarvosaVM_slotObject(vm(), TARVOSA_SLOT_BOX_CLASSES + kind);
  }
  // Only kind 5 is read as 64 bits. The other kinds read one word and extend its sign, so
  // 0xFFFFFFFF comes back as -1. For Float and Double this would give raw bits, hence the two
  // helpers below.
  int64_t boxed(TarvosaObject box, int kind) {
    TarvosaObject field = tarvosaVM_slotObject(vm(), TARVOSA_SLOT_BOX_VALUES + kind);
    if (kind == 5)
      return static_cast<int64_t>(tarvosaMisc_load64(tarvosaClass_wideFieldAddress(box, field)));
    return static_cast<int32_t>(*tarvosaClass_fieldAddress(box, field));
  }
  double boxedDouble(TarvosaObject box) {
    double d;
    uint64_t bits = tarvosaMisc_load64(tarvosaClass_wideFieldAddress(
        box, tarvosaVM_slotObject(vm(), TARVOSA_SLOT_BOX_VALUES + 7)));
    // Copying the bytes keeps the bit pattern; a cast from the integer would convert its numeric
    // value instead.
    memcpy(&d, &bits, sizeof d);
    return d;
  }
  float boxedFloat(TarvosaObject box) {
    float f;
    uint32_t bits =
        *tarvosaClass_fieldAddress(box, tarvosaVM_slotObject(vm(), TARVOSA_SLOT_BOX_VALUES + 6));
    memcpy(&f, &bits, sizeof f);
    return f;
  }
};
