// A VM for whole Java programs: the classes test VM over a program image, the well-known classes
// in the VM record's slots, natives bound to test invoke adapters, and static methods called
// from VM code as a launcher would.
#pragma once

#include <string.h>

#include <filesystem>
#include <string_view>

#include "classes/classes_fixture.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/vm.h"

// An invoke adapter: pops the native's arguments (the last first) and pushes its result.
using TestInvokeAdapter = void (*)(TarvosaThreadContext*, TarvosaObject);

struct TestNativeBinding {
  const char* cls;
  const char* name;
  const char* signature;
  TestInvokeAdapter adapter;
};

// Object's natives that class initialisation reaches.
inline void testNativeNothing(TarvosaThreadContext*, TarvosaObject) {}
constexpr TestNativeBinding kObjectNatives[] = {
    {"java/lang/Object", "registerNatives", "()V", testNativeNothing}};

// The classes that VM code throws or tests against, by their slots of the VM record.
constexpr std::pair<int, const char*> kWellKnownClasses[] = {
    {TARVOSA_SLOT_OBJECT, "java/lang/Object"},
    {TARVOSA_SLOT_THROWABLE, "java/lang/Throwable"},
    {TARVOSA_SLOT_SERIALIZABLE, "java/io/Serializable"},
    {TARVOSA_SLOT_CLONEABLE, "java/lang/Cloneable"},
    {TARVOSA_SLOT_RUNTIME_EXCEPTION, "java/lang/RuntimeException"},
    {TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "java/lang/NullPointerException"},
    {TARVOSA_SLOT_CLASS_CAST_EXCEPTION, "java/lang/ClassCastException"},
    {TARVOSA_SLOT_CLASS_NOT_FOUND_EXCEPTION, "java/lang/ClassNotFoundException"},
    {TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION, "java/lang/ArrayIndexOutOfBoundsException"},
    {TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION, "java/lang/IndexOutOfBoundsException"},
    {TARVOSA_SLOT_OUT_OF_MEMORY_ERROR, "java/lang/OutOfMemoryError"},
    {TARVOSA_SLOT_NEGATIVE_ARRAY_SIZE_EXCEPTION, "java/lang/NegativeArraySizeException"},
    {TARVOSA_SLOT_ARITHMETIC_EXCEPTION, "java/lang/ArithmeticException"},
    {TARVOSA_SLOT_ILLEGAL_MONITOR_STATE_EXCEPTION, "java/lang/IllegalMonitorStateException"},
    {TARVOSA_SLOT_ARRAY_STORE_EXCEPTION, "java/lang/ArrayStoreException"},
    {TARVOSA_SLOT_ILLEGAL_ARGUMENT_EXCEPTION, "java/lang/IllegalArgumentException"},
    {TARVOSA_SLOT_INVOCATION_TARGET_EXCEPTION, "java/lang/reflect/InvocationTargetException"},
    {TARVOSA_SLOT_ABSTRACT_METHOD_ERROR, "java/lang/AbstractMethodError"},
    {TARVOSA_SLOT_INCOMPATIBLE_CLASS_CHANGE_ERROR, "java/lang/IncompatibleClassChangeError"},
    {TARVOSA_SLOT_ILLEGAL_ACCESS_ERROR, "java/lang/IllegalAccessError"},
    {TARVOSA_SLOT_LINKAGE_ERROR, "java/lang/LinkageError"},
    {TARVOSA_SLOT_NO_CLASS_DEF_FOUND_ERROR, "java/lang/NoClassDefFoundError"},
    {TARVOSA_SLOT_STACK_OVERFLOW_ERROR, "java/lang/StackOverflowError"},
    {TARVOSA_SLOT_UNSATISFIED_LINK_ERROR, "java/lang/UnsatisfiedLinkError"},
    {TARVOSA_SLOT_EXCEPTION_IN_INITIALIZER_ERROR, "java/lang/ExceptionInInitializerError"},
    {TARVOSA_SLOT_INSTANTIATION_EXCEPTION, "java/lang/InstantiationException"},
    {TARVOSA_SLOT_INTERRUPTED_EXCEPTION, "java/lang/InterruptedException"},
    {TARVOSA_SLOT_NO_SUCH_FIELD_ERROR, "java/lang/NoSuchFieldError"},
    {TARVOSA_SLOT_NO_SUCH_METHOD_ERROR, "java/lang/NoSuchMethodError"},
    {TARVOSA_SLOT_INTERNAL_ERROR, "java/lang/InternalError"},
    {TARVOSA_SLOT_STRING_INDEX_OUT_OF_BOUNDS_EXCEPTION,
     "java/lang/StringIndexOutOfBoundsException"},
    {TARVOSA_SLOT_UNSUPPORTED_CLASS_VERSION_ERROR, "java/lang/UnsupportedClassVersionError"},
    {TARVOSA_SLOT_UNSUPPORTED_OPERATION_EXCEPTION, "java/lang/UnsupportedOperationException"},
    {TARVOSA_SLOT_CLASS_FORMAT_ERROR, "java/lang/ClassFormatError"},
    {TARVOSA_SLOT_CLASS_CIRCULARITY_ERROR, "java/lang/ClassCircularityError"},
    {TARVOSA_SLOT_ERROR, "java/lang/Error"},
    {TARVOSA_SLOT_BOOTSTRAP_METHOD_ERROR, "java/lang/BootstrapMethodError"},
};

// Whether the image holds the whole class library, and with it every well-known class.
inline bool imageHoldsClassLibrary(const TarvosaRomImage& image) {
  std::string_view marker = "sun/launcher/LauncherHelper";
  for (int32_t i = 0; i < image.classCount; i++) {
    if (marker == image.classNames[i]) return true;
  }
  return false;
}

class ProgramVM : public ClassesVM {
 public:
  explicit ProgramVM(uint32_t heapBytes, int32_t stackSlots)
      : ClassesVM(tarvosaImage_classes, heapBytes, stackSlots,
                  imageHoldsClassLibrary(tarvosaImage_classes)) {
    ct->callMark = -1;
  }

  // Over the class library, start-up loaded the well-known classes already. Otherwise defines
  // Class and String into their preallocated records, as start-up does before any string or
  // class object is made, and fills the slots of the well-known classes that the image holds.
  // Answers how many of kWellKnownClasses are set, -1 when Class or String failed.
  int32_t setWellKnownClasses() {
    if (wellKnown) {
      int32_t set = 0;
      for (const auto& [slot, name] : kWellKnownClasses) set += vm->slots[slot] != 0;
      return set;
    }
    for (auto [name, slot] : {std::pair<const char*, int>{"java/lang/Class", TARVOSA_SLOT_CLASS},
                              {"java/lang/String", TARVOSA_SLOT_STRING}}) {
      TarvosaObject record = tarvosaVM_slotObject(vm, slot);
      if (tarvosaLoader_defineBootClass(ct, name, &record) != 0) return -1;
      if (tarvosaLoader_linkClass(ct, record) != 0) return -1;
    }
    int32_t found = 0;
    for (const auto& [slot, name] : kWellKnownClasses) {
      TarvosaObject cls = NULL;
      if (load(name, &cls) != 0) continue;
      vm->slots[slot] = tarvosaGC_toWord(cls);
      found++;
    }
    tarvosaError_clear(ct);
    // The error that a failed allocation throws when not even its exception can be made.
    TarvosaObject oom = tarvosaVM_slotObject(vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
    if (oom != NULL) {
      vm->slots[TARVOSA_SLOT_PREALLOCATED_OOM] =
          tarvosaGC_toWord(keep(tarvosaException_newException(ct, oom, NULL)));
    }
    return found;
  }

  // Defines the class files of TEST_CLASSES/<package> with a stand-in class loader that knows
  // the image's other classes, superclasses first; the program's classes come from it from then
  // on. With treeCode every array made meanwhile, the code arrays among them, is a block tree.
  // Answers 0, or the VM error of a class that could not be defined.
  int32_t defineFromClassFiles(const std::string& package, bool treeCode) {
    std::vector<std::string> seed, files;
    for (int32_t i = 0; i < vm->config.classCount; i++) {
      std::string name = vm->config.classNames[i];
      if (name.rfind(package + "/", 0) != 0) seed.push_back(name);
    }
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TEST_CLASSES) + "/" + package)) {
      files.push_back(package + "/" + entry.path().stem().string());
    }
    programLoader = keep(newLoader(seed));
    heap()->forceTreeArrays = treeCode;
    int32_t code = 0;
    // A class whose superclass is not defined yet waits for the next pass.
    while (!files.empty() && code == 0) {
      std::vector<std::string> waiting;
      for (const std::string& name : files) {
        TarvosaObject cls = NULL;
        code = define(testClassBytes(name), &cls, programLoader);
        if (code == 0) keep(cls);
        else waiting.push_back(name);
      }
      code = waiting.size() < files.size() ? 0 : code;
      files.swap(waiting);
    }
    heap()->forceTreeArrays = 0;
    return code;
  }

  // The program's class: from the image, or from the stand-in loader once it defined them.
  TarvosaObject programClass(const std::string& name) {
    TarvosaObject cls = NULL;
    int32_t code = load(name, &cls, programLoader);
    EXPECT_EQ(code, 0) << name << ": " << message();
    return cls;
  }

  // Stores the adapters of the table's entries for the class in its native method records;
  // answers how many were bound, -1 when one names no native method of the class.
  int32_t bind(const char* className, const TestNativeBinding* table, size_t count) {
    TarvosaObject cls = programClass(className);
    if (cls == NULL) return -1;
    int32_t bound = 0;
    for (size_t i = 0; i < count; i++) {
      if (strcmp(table[i].cls, className) != 0) continue;
      TarvosaObject method = findMethod(cls, table[i].name, table[i].signature);
      if (method == NULL || !(tarvosaClass_memberFlags(method) & ACC_NATIVE)) return -1;
      tarvosaGC_setField(method, TARVOSA_METHOD_INVOKE_ADAPTER,
                         tarvosaWord_fromFunction(table[i].adapter));
      bound++;
    }
    return bound;
  }

  // Initialises the class and calls its static method with its argumentSlots already pushed,
  // as a launcher does; answers the exception it left pending (cleared, the arguments gone),
  // or NULL with the result in their place.
  TarvosaObject callStatic(const std::string& className, const char* name, const char* signature,
                           int32_t argumentSlots) {
    TarvosaObject cls = programClass(className);
    TarvosaObject method = cls == NULL ? NULL : findMethod(cls, name, signature);
    EXPECT_NE(method, nullptr) << className << "." << name << signature;
    if (method == NULL) return NULL;
    if (tarvosaInterpreter_initializeClass(ct, cls, TARVOSA_INIT_NO_THROW) == 1)
      tarvosaInvoke_callMethod(ct, method);
    else tarvosaInterpreter_truncateStack(ct, ct->stackTop - argumentSlots);
    TarvosaObject pending = tarvosaException_getPending(ct);
    tarvosaException_setPending(ct, NULL);
    return pending;
  }

  TarvosaObject programLoader = NULL;

 private:
  TarvosaHeap* heap() { return &vm->heap; }
};
