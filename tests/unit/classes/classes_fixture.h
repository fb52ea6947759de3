// A test VM for the classes subsystem: a test heap with a Java stack, the image of the test
// classes (or another image) in the configuration, the loader started and the primitive classes
// made. Helpers read class files, texts and recorded errors.
#pragma once

#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "heap/heap_fixture.h"
#include "tarvosa/array.h"
#include "tarvosa/class_reader.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/rider.h"
#include "tarvosa/rom.h"
#include "tarvosa/startup.h"

extern const TarvosaRomImage tarvosaImage_classes;

// The reference map covers the Java stack and the slack past its capacity.
inline TestHeapOptions classesHeapOptions(uint32_t bytes, int32_t stackSlots) {
  TestHeapOptions o;
  o.capacityBytes = bytes;
  o.initialBytes = bytes;
  o.mapSlots = stackSlots + TARVOSA_JAVA_STACK_SLACK_SLOTS;
  return o;
}

inline std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline std::vector<uint8_t> testClassBytes(const std::string& name) {
  return readFileBytes(std::string(TEST_CLASSES) + "/" + name + ".class");
}

class ClassesVM {
 public:
  // The stress build collects at every allocation: its heaps are small so that cycles are short.
  static constexpr uint32_t kHeapBytes = kStress ? 1u << 20 : 16u << 20;
  static constexpr int32_t kKeptSlots = 1024;
  static constexpr int32_t kStackSlots = 4096;

  // With wellKnown the loader starts as the VM's start-up does, by loading the well-known classes
  // (the image must hold the class library); otherwise only the primitive classes are made.
  explicit ClassesVM(const TarvosaRomImage& image = tarvosaImage_classes,
                     uint32_t heapBytes = kHeapBytes, int32_t stackSlots = kStackSlots,
                     bool wellKnown = false)
      : t(classesHeapOptions(heapBytes, stackSlots)), wellKnown(wellKnown) {
    ct = t.ct;
    vm = t.vm;
    int32_t slots = stackSlots + TARVOSA_JAVA_STACK_SLACK_SLOTS;
    ct->stackBase = reinterpret_cast<TarvosaWord*>(t.zeroed(slots * sizeof(TarvosaWord)));
    ct->stackCapacity = stackSlots;
    ct->frameIndex = TARVOSA_NO_FRAME;
    threads.assign(1, ct);  // monitors find their owner in the thread table
    vm->threads = threads.data();
    vm->threadTableUsed = 1;
    vm->config.classCount = image.classCount;
    vm->config.classNames = image.classNames;
    vm->config.classData = image.classData;
    vm->config.lazyLinking = 1;
    vm->config.applicationLoaderCheck = 1;
    startResult = start();
  }

  int32_t start() {
    if (t.initResult != 1) return -1;
    int32_t code = tarvosaLoader_init(ct);
    kept = code == 0 ? tarvosaAlloc_allocRefArray(ct, kKeptSlots) : NULL;
    if (kept == NULL || tarvosaGC_addRoot(ct, kept) == NULL) return code != 0 ? code : -1;
    // The collector runs from here on: everything a test keeps must be reachable or kept.
    tarvosaGC_start(ct, 0);
    if (wellKnown) return code == 0 ? tarvosaLoader_initWellKnownClasses(ct) : code;
    if (code == 0) code = tarvosaLoader_initClassLookupTable(ct);
    if (code == 0) code = tarvosaLoader_initPrimitiveClasses(ct);
    return code;
  }

  // Keeps obj alive for the rest of the test (a slot of a rooted array).
  TarvosaObject keep(TarvosaObject obj) {
    EXPECT_LT(keptCount, kKeptSlots);
    if (keptCount < kKeptSlots) tarvosaArray_setRef(ct, kept, keptCount++, obj);
    return obj;
  }

  // The name as a byte[], kept for the rest of the test.
  TarvosaUTF8 utf8(const std::string& text) {
    return TarvosaUTF8{keep(tarvosaUTF8_fromString(ct, NULL, text.c_str())), -1};
  }
  TarvosaObject string(const char* text) { return keep(tarvosaString_fromCString(ct, text)); }

  int32_t load(const std::string& name, TarvosaObject* cls, TarvosaObject loader = NULL) {
    return tarvosaLoader_loadClass(ct, loader, utf8(name), -1, cls);
  }
  TarvosaObject loaded(const std::string& name) {
    TarvosaObject cls = NULL;
    int32_t code = load(name, &cls);
    EXPECT_EQ(code, 0) << name << ": " << message();
    return cls;
  }
  TarvosaObject linked(const std::string& name) {
    TarvosaObject cls = loaded(name);
    if (cls != NULL) {
      EXPECT_EQ(tarvosaLoader_linkClass(ct, cls), 0) << name << ": " << message();
    }
    return cls;
  }

  // Defines class-file bytes with a loader (NULL: the boot loader); the reader's code.
  int32_t define(const std::vector<uint8_t>& bytes, TarvosaObject* cls,
                 TarvosaObject loader = NULL) {
    TarvosaObject array = tarvosaAlloc_allocByteArray(ct, static_cast<int32_t>(bytes.size()));
    if (array == NULL) return -1;
    for (size_t i = 0; i < bytes.size(); i++)
      tarvosaArray_setByte(array, static_cast<int32_t>(i), bytes[i]);
    TarvosaObject rider =
        tarvosaClassReader_createRider(ct, array, 0, static_cast<int32_t>(bytes.size()));
    if (rider == NULL) return -1;
    tarvosaGC_pushRoot(ct, loader);
    int32_t code =
        tarvosaLoader_defineClassFromRider(ct, loader, TarvosaUTF8{NULL, -1}, rider, cls, NULL);
    tarvosaGC_popRoot(ct);
    return code;
  }

  // Defines class-file bytes with the boot loader, keeps the class and links it; NULL (and a
  // failed test) when either step fails.
  TarvosaObject defineAndLink(const std::vector<uint8_t>& bytes) {
    TarvosaObject cls = NULL;
    EXPECT_EQ(define(bytes, &cls), 0) << message();
    if (cls == NULL) return NULL;
    keep(cls);
    EXPECT_EQ(tarvosaLoader_linkClass(ct, cls), 0) << message();
    return cls;
  }

  // A stand-in Java class loader: an object whose word 3 holds its loaded-class set (the field
  // that well-known slot 1115 names), seeded with boot classes so that nothing calls Java.
  TarvosaObject newLoader(const std::vector<std::string>& seed = {"java/lang/Object"}) {
    if (vm->slots[TARVOSA_SLOT_LOADED_CLASSES] == 0) {
      TarvosaObject field = tarvosaAlloc_allocRootObject(ct, 0, TARVOSA_FIELD_WORDS);
      tarvosaGC_setField(field, TARVOSA_FIELD_VALUE, 3 * 4);
      vm->slots[TARVOSA_SLOT_LOADED_CLASSES] = tarvosaGC_toWord(field);
    }
    TarvosaObject loader = tarvosaAlloc_allocRootObject(ct, 1u << 3, 4);
    tarvosaGC_pushRoot(ct, loader);
    TarvosaObject set = tarvosaLoader_newClassSet(ct);
    tarvosaGC_popRoot(ct);
    tarvosaGC_setRefField(ct, loader, 3, set);
    for (const std::string& name : seed)
      EXPECT_EQ(tarvosaLoader_addLoadedClass(ct, loaded(name), loader), 0);
    return loader;
  }

  static std::string text(TarvosaThreadContext* ct, TarvosaUTF8 ref) {
    std::string s;
    for (int32_t i = 0; i < tarvosaUTF8_length(ct, ref); i++)
      s.push_back(static_cast<char>(tarvosaUTF8_byteAt(ct, ref, i)));
    return s;
  }
  std::string text(TarvosaUTF8 ref) { return text(ct, ref); }
  std::string nameOf(TarvosaObject cls) { return text(tarvosaClass_name(cls)); }
  static std::string javaString(TarvosaObject string) {
    if (string == NULL) return "<null>";
    std::string s;
    for (int32_t i = 0; i < tarvosaString_length(string); i++)
      s.push_back(static_cast<char>(tarvosaString_charAt(string, i)));
    return s;
  }
  // The message of the thread's pending VM error.
  std::string message() {
    if (ct->javaThread == NULL) return "";
    return javaString(
        tarvosaGC_toBlock(tarvosaGC_getField(ct->javaThread, TARVOSA_THREAD_DETAIL_ERROR_MSG)));
  }

  TarvosaObject findMethod(TarvosaObject cls, const char* name, const char* signature) {
    return tarvosaClass_findMemberInList(ct, tarvosaClass_firstMethod(cls), name, signature);
  }
  TarvosaObject findField(TarvosaObject cls, const char* name, const char* signature) {
    return tarvosaClass_findMemberInList(ct, tarvosaClass_firstField(cls), name, signature);
  }
  // The method in a slot of the class's method table.
  TarvosaObject slotMethod(TarvosaObject cls, int32_t slot) {
    TarvosaObject table = tarvosaClass_objectAt(cls, TARVOSA_CLASS_MT);
    return tarvosaClass_wrapperMethod(tarvosaArray_getRef(table, slot));
  }
  int32_t tableLength(TarvosaObject cls) {
    TarvosaObject table = tarvosaClass_objectAt(cls, TARVOSA_CLASS_MT);
    return table == NULL ? 0 : tarvosaArray_length(table);
  }

  TestHeap t;
  bool wellKnown;
  TarvosaThreadContext* ct = NULL;
  TarvosaVMData* vm = NULL;
  int32_t startResult = -1;
  TarvosaObject kept = NULL;
  int32_t keptCount = 0;
  std::vector<TarvosaThreadContext*> threads;
};

class ClassesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(v.startResult, 0) << v.message(); }
  ClassesVM v;
  TarvosaThreadContext* ct = v.ct;
};
