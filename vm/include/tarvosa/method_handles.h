// Method handles and invokedynamic as the interpreter's invoke instructions reach them.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// The method to call for an invokevirtual or invokestatic of a signature-polymorphic method,
// the arguments on the Java stack; *appendix gets an extra trailing argument or NULL.
TarvosaObject tarvosaMethodHandle_invokePolymorphic(TarvosaThreadContext* ct, TarvosaObject caller,
                                                    TarvosaObject method, int32_t index,
                                                    TarvosaObject* appendix);
// The method that an invokedynamic instruction calls, its call site linked on first use.
TarvosaObject tarvosaMethodHandle_callSiteTarget(TarvosaThreadContext* ct, TarvosaObject caller,
                                                 int32_t index, int32_t callSiteIndex,
                                                 TarvosaObject* appendix);
