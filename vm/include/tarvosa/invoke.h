// Calls from VM code into Java: arguments and results travel on the thread's Java stack, whose
// slots and reference map (the collector's roots) are pushed and popped here.
#pragma once

#include "tarvosa/object.h"

// 1 when n more slots fit on the thread's Java stack.
inline int tarvosaInterpreter_hasStackRoom(TarvosaThreadContext* ct, int32_t n) {
  return ct->stackBase != NULL && ct->stackTop + n <= ct->stackCapacity;
}
inline void tarvosaInterpreter_pushInt(TarvosaThreadContext* ct, int32_t value) {
  ct->stackBase[ct->stackTop] = static_cast<TarvosaWord>(value);
  ct->refMap[ct->stackTop] = 0;
  ct->stackTop++;
}
inline void tarvosaInterpreter_pushRef(TarvosaThreadContext* ct, TarvosaObject ref) {
  tarvosaGC_shadeNullable(ct, ref);
  ct->stackBase[ct->stackTop] = tarvosaGC_toWord(ref);
  ct->refMap[ct->stackTop] = tarvosaGC_toWord(ref);
  ct->stackTop++;
}
inline TarvosaObject tarvosaInterpreter_popRef(TarvosaThreadContext* ct) {
  ct->stackTop--;
  ct->refMap[ct->stackTop] = 0;
  return tarvosaGC_toBlock(ct->stackBase[ct->stackTop]);
}

// Calls method with its receiver and arguments already pushed; returns with the result on the
// stack or with the exception pending.
void tarvosaInvoke_callMethod(TarvosaThreadContext* ct, TarvosaObject method);
// The same; 18 when an exception is pending afterwards, else 0.
int32_t tarvosaInvoke_callMethodChecked(TarvosaThreadContext* ct, TarvosaObject method);
