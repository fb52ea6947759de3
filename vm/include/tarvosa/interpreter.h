// The interpreter's routines that stand without the bytecode loop: monitor instructions and the
// enter and exit routines that turn monitor failures into Java exceptions.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

constexpr int32_t TARVOSA_OPCODE_MONITORENTER = 0xc2;
constexpr int32_t TARVOSA_OPCODE_MONITOREXIT = 0xc3;

// ---- Monitors (monitor_errors.cpp) ----------------------------------------------------------

// The message of a failed monitor enter with result code, NULL for code 0 (or when memory is
// short). Codes outside the table are a fatal report.
TarvosaObject tarvosaInterpreter_monitorErrorMessage(TarvosaThreadContext* ct, TarvosaObject object,
                                                     int32_t code);
// Enters the object's monitor; on failure answers its exception, made but not thrown.
TarvosaObject tarvosaInterpreter_monitorEnter(TarvosaThreadContext* ct, TarvosaObject object);
// The same, throwing the exception.
void tarvosaInterpreter_monitorEnterOrThrow(TarvosaThreadContext* ct, TarvosaObject object);
// Exits once and drops the object from the owned-monitor list; a monitor the thread does not
// own throws an IllegalMonitorStateException.
void tarvosaInterpreter_monitorExit(TarvosaThreadContext* ct, TarvosaObject object);
// monitorenter and monitorexit on the current frame's operand stack; they keep the owned-monitor
// list and an interruptible frame's deferral count in step.
void tarvosaInterpreter_monitorInstruction(TarvosaThreadContext* ct, int32_t opcode);
