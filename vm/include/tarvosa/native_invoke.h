// Calls of methods without bytecode to run (natives and code entries) through the invoke adapter
// that the method record holds.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// Pops the method's arguments off the Java stack, runs the native code and pushes the result;
// kept in the method record's invoke-adapter word.
typedef void (*TarvosaInvokeAdapter)(TarvosaThreadContext* ct, TarvosaObject method);

// Calls method with its arguments pushed, callMark -1 and the caller's pc in savedCallMark.
// Answers the exception it left pending (the pc register back at savedCallMark), or NULL.
TarvosaObject tarvosaNative_invoke(TarvosaThreadContext* ct, TarvosaObject method,
                                   int32_t fromInterpreter);
