// Generic invoke adapters: arguments read from the Java stack in order (long and double low
// word first), reference-map entries released, the result pushed in their place.
#include <string.h>

#include "engine/engine_fixture.h"
#include "tarvosa/invoke_adapters.h"

namespace {

// What the natives below saw and give back; the adapters run on the test's only thread.
struct Seen {
  TarvosaThreadContext* ct;
  TarvosaObject object;
  int64_t j;
  double d;
  float f;
  int32_t i;
} seen;
TarvosaObject resultObject;

TarvosaObject nativeObject(TarvosaThreadContext* ct) {
  seen.ct = ct;
  return resultObject;
}
void nativeLongDouble(TarvosaThreadContext* ct, TarvosaObject o, int64_t j, double d) {
  seen = {ct, o, j, d, 0, 0};
}
double nativeDouble(TarvosaThreadContext*, int64_t j) { return static_cast<double>(j) / 4; }
float nativeFloat(TarvosaThreadContext*, TarvosaObject o, int32_t i) {
  seen.object = o;
  return static_cast<float>(i) + 0.5f;
}

class InvokeAdapters : public EngineTest {
 protected:
  TarvosaObject nativeMethod(void (*native)()) {
    TarvosaObject method = newMethod(ACC_NATIVE | ACC_STATIC, 0);
    tarvosaGC_setField(method, TARVOSA_METHOD_CODE_ENTRY, tarvosaWord_fromFunction(native));
    return method;
  }
  template <typename F>
  TarvosaObject nativeMethod(F native) {
    return nativeMethod(reinterpret_cast<void (*)()>(native));
  }
  static uint64_t bitsOf(double d) {
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return bits;
  }
};

// 0_L leaves exactly one slot, in the reference map; a null result leaves no entry.
TEST_F(InvokeAdapters, ReferenceResultTakesOneMappedSlot) {
  TarvosaObject method = nativeMethod(nativeObject);
  TarvosaObject object = newNode();
  keep(object);
  for (TarvosaObject result : {object, static_cast<TarvosaObject>(NULL)}) {
    resultObject = result;
    int32_t base = ct->stackTop;
    tarvosaInvoke_adapter_0_L(ct, method);
    ASSERT_EQ(ct->stackTop, base + 1);
    EXPECT_EQ(seen.ct, ct);
    EXPECT_EQ(ct->stackBase[base], tarvosaGC_toWord(result));
    EXPECT_EQ(ct->refMap[base], tarvosaGC_toWord(result));
    tarvosaInterpreter_popRef(ct);
  }
  expectMapClearAboveTop();
}

// A reference, a long and a double: five slots, low words first, the map entry released.
TEST_F(InvokeAdapters, LongAndDoubleArgumentsReadLowWordFirst) {
  TarvosaObject method = nativeMethod(nativeLongDouble);
  TarvosaObject object = newNode();
  keep(object);
  int32_t base = ct->stackTop;
  tarvosaInterpreter_pushRef(ct, object);
  tarvosaInterpreter_pushLong(ct, 0x123456789abcdef0);
  tarvosaInterpreter_pushLong(ct, static_cast<int64_t>(bitsOf(-2.75)));
  EXPECT_EQ(ct->stackBase[base + 1], 0x9abcdef0u);
  tarvosaInvoke_adapter_LJD_V(ct, method);
  EXPECT_EQ(ct->stackTop, base);
  EXPECT_EQ(seen.ct, ct);
  EXPECT_EQ(seen.object, object);
  EXPECT_EQ(seen.j, 0x123456789abcdef0);
  EXPECT_EQ(seen.d, -2.75);
  expectMapClearAboveTop();
}

// A double result takes two slots low word first; a float one slot with its bit pattern.
TEST_F(InvokeAdapters, FloatingResultsPushTheirBitPatterns) {
  TarvosaObject doubles = nativeMethod(nativeDouble);
  int32_t base = ct->stackTop;
  tarvosaInterpreter_pushLong(ct, 10);
  tarvosaInvoke_adapter_J_D(ct, doubles);
  ASSERT_EQ(ct->stackTop, base + 2);
  EXPECT_EQ(tarvosaMisc_load64(ct->stackBase + base), bitsOf(2.5));
  EXPECT_EQ(ct->stackBase[base], static_cast<uint32_t>(bitsOf(2.5)));
  ct->stackTop = base;

  TarvosaObject floats = nativeMethod(nativeFloat);
  TarvosaObject object = newNode();
  keep(object);
  tarvosaInterpreter_pushRef(ct, object);
  tarvosaInterpreter_pushInt(ct, 3);
  tarvosaInvoke_adapter_LI_F(ct, floats);
  ASSERT_EQ(ct->stackTop, base + 1);
  float expected = 3.5f;
  uint32_t bits;
  memcpy(&bits, &expected, sizeof bits);
  EXPECT_EQ(ct->stackBase[base], bits);
  EXPECT_EQ(ct->refMap[base], 0u);
  EXPECT_EQ(seen.object, object);
  ct->stackTop = base;
  expectMapClearAboveTop();
}

}  // namespace
