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

// Static binding: stores the adapter (when non-NULL) and then, with an implementation, the code
// entry and ACC_TARVOSA_CODE_ENTRY. Both are functions of the executable.
void tarvosaNative_setMethodEntry(TarvosaThreadContext* ct, TarvosaObject method,
                                  TarvosaInvokeAdapter adapter, void (*implementation)());

// Functions of loaded libraries and of RegisterNatives live beside the method record, since their
// addresses need not fit a word. Binding one installs the generic-call adapter; NULL unbinds.
void* tarvosaNative_libraryFunction(TarvosaObject method);
void tarvosaNative_bindLibraryFunction(TarvosaThreadContext* ct, TarvosaObject method,
                                       void* function);
