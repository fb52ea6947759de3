// Throwable's natives over the engine's program image: the depth of a recorded trace and the
// StackTraceElement of each recorded frame (bytecode method, native method, no method).
#include "natives/natives_fixture.h"

extern "C" {
int32_t Tar_java_lang_Throwable_getStackTraceDepth(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_Throwable_getStackTraceElement(TarvosaThreadContext*, TarvosaObject,
                                                           int32_t);
}

namespace {

// The tests share one exception object whose trace they write by hand, so the frames do not depend
// on the real call stack.
class ThrowableNatives : public NativesTest {
 protected:
  void SetUp() override {
    NativesTest::SetUp();
    TarvosaObject cls = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_RUNTIME_EXCEPTION);
    throwable = v.keep(tarvosaException_newException(ct, cls, NULL));
    // A fatal failure in SetUp keeps the test body from running with a null throwable.
    ASSERT_NE(throwable, nullptr);
  }

  TarvosaObject method(const char* cls, const char* name, const char* signature) {
    TarvosaObject record = v.findMethod(v.programClass(cls), name, signature);
    EXPECT_NE(record, nullptr) << cls << "." << name;
    return record;
  }
  TarvosaObject bootClass(const char* name) {
    TarvosaObject cls = NULL;
    EXPECT_EQ(tarvosaLoader_loadBootClass(ct, name, &cls), 0) << name;
    return cls;
  }

  // The recorded trace: methods and pcs (-1: no pc), NULL methods allowed.
  void record(std::initializer_list<std::pair<TarvosaObject, int32_t>> frames) {
    int32_t n = static_cast<int32_t>(frames.size());
    TarvosaObject methods = tarvosaInterpreter_newArray(
        ct, n, tarvosaLoader_getArrayClass(ct, bootClass("java/lang/Object")));
    // The method array is attached to the kept throwable before the pc array is allocated, so it
    // is already reachable if that allocation starts a collection.
    tarvosaGC_setRefField(ct, throwable, TARVOSA_THROWABLE_BACKTRACE, methods);
    TarvosaObject pcs = tarvosaInterpreter_newArray(ct, n, bootClass("[I"));
    tarvosaGC_setRefField(ct, throwable, TARVOSA_THROWABLE_PC_TRACE, pcs);
    int32_t i = 0;
    for (auto [m, pc] : frames) {
      tarvosaArray_setRef(ct, methods, i, m);
      // The index moves on only here, after both stores, so that methods[i] and pcs[i] describe
      // the same frame.
      tarvosaArray_setInt(pcs, i++, pc);
    }
  }

  TarvosaWord field(TarvosaObject object, const char* name, const char* signature) {
    TarvosaObject f = NULL;
    // The field is found by name and signature in the object's own class. Its recorded value is
    // divided by 4 to get the index that getField takes, so 12 would mean index 3.
    EXPECT_EQ(tarvosaClass_findField(ct, tarvosaObject_class(object), name, signature, &f), 0);
    return tarvosaGC_getField(
        object, static_cast<int32_t>(tarvosaClass_wordAt(f, TARVOSA_FIELD_VALUE) / 4));
  }
  std::string text(TarvosaObject element, const char* name) {
    // field() returns a raw word, which must be turned back into an object pointer before the
    // string can be read.
    TarvosaObject s = tarvosaGC_toBlock(field(element, name, "Ljava/lang/String;"));
    return s == NULL ? "null" : ClassesVM::javaString(s);
  }
  int32_t line(TarvosaObject element) {
    return static_cast<int32_t>(field(element, "lineNumber", "I"));
  }

  void expectIndexRefused(int32_t index, const std::string& message) {
    expectThrows([&] { Tar_java_lang_Throwable_getStackTraceElement(ct, throwable, index); },
                 TARVOSA_SLOT_INDEX_OUT_OF_BOUNDS_EXCEPTION, message);
  }

  TarvosaObject throwable = NULL;
};

// Arrays reused for a shallower stack end in nulls, which are no frames.
TEST_F(ThrowableNatives, ElementsDescribeEachRecordedFrame) {
  // Three entries are recorded but the depth must be 2, since the null method at the end is no
  // frame.
  record({{method("prog/Arith", "main", "()I"), 0},
          {method("prog/Out", "print", "(I)V"), -1},
          {NULL, 0}});
  ASSERT_EQ(Tar_java_lang_Throwable_getStackTraceDepth(ct, throwable), 2);
  struct {
    const char *cls, *method, *file;
    int32_t line;  // 0: any positive line
  } expected[] = {{"prog.Arith", "main", "Arith.java", 0}, {"prog.Out", "print", "Out.java", -2}};
  for (int32_t i = 0; i < 2; i++) {
    TarvosaObject element = Tar_java_lang_Throwable_getStackTraceElement(ct, throwable, i);
    ASSERT_NE(element, nullptr);
    v.keep(element);
    EXPECT_EQ(text(element, "declaringClass"), expected[i].cls);
    EXPECT_EQ(text(element, "methodName"), expected[i].method);
    EXPECT_EQ(text(element, "fileName"), expected[i].file);
    if (expected[i].line == 0) EXPECT_GT(line(element), 0);
    else EXPECT_EQ(line(element), expected[i].line);
  }
  // Index 2 exists in the recorded arrays, so this shows that the limit is the depth and not the
  // array length.
  expectIndexRefused(2, "stack trace index 2 for stack trace depth 2");
}

TEST_F(ThrowableNatives, NoTraceHasDepthZero) {
  // The backtrace is cleared explicitly, because creating the exception may already have set one.
  // With depth 0 even index 0 is refused.
  tarvosaGC_setRefField(ct, throwable, TARVOSA_THROWABLE_BACKTRACE, NULL);
  EXPECT_EQ(Tar_java_lang_Throwable_getStackTraceDepth(ct, throwable), 0);
  expectIndexRefused(0, "stack trace index 0 for stack trace depth 0");
}

}  // namespace
