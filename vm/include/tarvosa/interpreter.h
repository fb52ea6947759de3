// The interpreter: monitor instructions, invocation and its driver, the bytecode loops, field and
// invoke instructions, object creation and type checks, and class initialisation.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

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
// Throws what a wait's result calls for (InterruptedException, IllegalMonitorStateException, or
// com/orvel/tarvosa/lang/DeadLockError when re-entering monitor would have deadlocked the
// thread); returns the other results.
int32_t tarvosaInterpreter_checkWaitResult(TarvosaThreadContext* ct, TarvosaObject monitor,
                                           int32_t result);

// ---- Dead locals (dead_locals.cpp) ------------------------------------------------------------

// Clears the map entries and slots of reference locals that no path reads again, in every
// thread's interpreted frames stopped at an invoke; nothing while a tool may read locals.
void tarvosaInterpreter_dropDeadLocals(TarvosaThreadContext* ct);

// ---- Invocation and the driver (driver.cpp) -------------------------------------------------

// The one entry of every call, with the receiver and arguments pushed. From bytecode
// (fromInterpreter 1) it returns with the callee's frame current, or with a native call left to
// the driver; from VM code it returns after the whole call with the result where the receiver
// or first argument was. longInvoke is 1 for invokeinterface only. Exceptions are thrown.
void tarvosaInterpreter_invoke(TarvosaThreadContext* ct, TarvosaObject method,
                               int32_t fromInterpreter, int32_t longInvoke);
void tarvosaInterpreter_invokePlain(TarvosaThreadContext* ct, TarvosaObject method,
                                    int32_t fromInterpreter);
// Pushes a bytecode method's frame over its arguments (argumentSlots with the receiver); answers
// the throwable (pending, not thrown) when the stack is full or a monitor enter fails.
TarvosaObject tarvosaInterpreter_enterMethod(uint32_t flags, TarvosaThreadContext* ct,
                                             TarvosaObject method, int32_t argumentSlots,
                                             int32_t fromInterpreter);
// Gives back the monitor of the synchronized method of frame on its return (an
// IllegalMonitorStateException when this thread no longer holds it, or when an earlier exit of
// the frame failed and left it none).
void tarvosaInterpreter_exitFrameMonitor(TarvosaThreadContext* ct, int32_t frame);
// The return instructions, by result type id (10, 11, 6, 7, 2 or 1).
void tarvosaInterpreter_returnFromMethod(TarvosaThreadContext* ct, int32_t resultTypeId);
// The loop driver, one activation's loop with its native calls, and the activation with its
// catch frame.
void tarvosaInterpreter_run(TarvosaThreadContext* ct);
void tarvosaInterpreter_execute(TarvosaThreadContext* ct);
void tarvosaInterpreter_executeActivation(TarvosaThreadContext* ct);
void tarvosaInterpreter_executeWithCatchFrame(TarvosaThreadContext* ct, int32_t frameIndex);
// Performs the call recorded in nativeMethod; answers the throwable it left pending, or NULL.
TarvosaObject tarvosaInterpreter_invokeNative(TarvosaThreadContext* ct, int32_t fromInterpreter);
TarvosaObject tarvosaInterpreter_newAbstractMethodError(TarvosaThreadContext* ct,
                                                        TarvosaObject method,
                                                        TarvosaObject receiver);
void tarvosaInterpreter_throwIfSet(TarvosaThreadContext* ct, TarvosaObject throwable);
// Asynchronous interrupts: the pending one (the plain-interrupt marker is none), the one a check
// point must throw now, and the check point itself.
TarvosaObject tarvosaInterpreter_pendingAsyncException(TarvosaThreadContext* ct);
TarvosaObject tarvosaInterpreter_asyncExceptionToThrow(TarvosaThreadContext* ct);
void tarvosaInterpreter_checkAsyncInterrupt(TarvosaThreadContext* ct);
// The throwable of a stop request posted to ct's thread, taken out (NULL when none is); the
// second throws it.
TarvosaObject tarvosaInterpreter_takePostedStop(TarvosaThreadContext* ct);
void tarvosaInterpreter_throwPostedStop(TarvosaThreadContext* ct);
// 1 when the method has a non-empty exception table (heap or image code).
int32_t tarvosaInterpreter_hasExceptionHandlers(TarvosaThreadContext* ct, TarvosaObject method);

// ---- The loops (loop.cpp) -------------------------------------------------------------------

// Run instructions of the current frame until the pc register is negative or the frame's code
// form is no longer the loop's: through codeBase, or through the frame's block-tree code array.
void tarvosaInterpreter_runFast(TarvosaThreadContext* ct);
void tarvosaInterpreter_runSlow(TarvosaThreadContext* ct);
// The breakpoint opcode: posts the tool events and executes the replaced instruction once.
void tarvosaInterpreter_executeBreakpoint(TarvosaThreadContext* ct);
// ldc, ldc_w and ldc2_w.
void tarvosaInterpreter_pushConstant(TarvosaThreadContext* ct, int32_t index);
[[noreturn]] void tarvosaInterpreter_athrow(TarvosaThreadContext* ct);
[[noreturn]] void tarvosaInterpreter_illegalBytecode(TarvosaThreadContext* ct, int32_t opcode);

// ---- Field and invoke instructions (members.cpp) --------------------------------------------

// Each takes the u2 constant-pool index, the pc register already past the operands.
void tarvosaInterpreter_getfield(TarvosaThreadContext* ct, int32_t index, TarvosaObject object);
void tarvosaInterpreter_putfield(TarvosaThreadContext* ct, int32_t index);
void tarvosaInterpreter_getstatic(TarvosaThreadContext* ct, int32_t index);
void tarvosaInterpreter_putstatic(TarvosaThreadContext* ct, int32_t index);
void tarvosaInterpreter_invokevirtual(TarvosaThreadContext* ct, int32_t index);
void tarvosaInterpreter_invokespecial(TarvosaThreadContext* ct, int32_t index);
void tarvosaInterpreter_invokestatic(TarvosaThreadContext* ct, int32_t index);
void tarvosaInterpreter_invokeinterface(TarvosaThreadContext* ct, int32_t index);
void tarvosaInterpreter_invokedynamic(TarvosaThreadContext* ct, int32_t index,
                                      int32_t callSiteIndex);
// The implementation of method for receiver by virtual dispatch (NULL for an empty table slot);
// the second also selects through the interface table.
TarvosaObject tarvosaInterpreter_selectVirtual(TarvosaThreadContext* ct, TarvosaObject receiver,
                                               TarvosaObject method);
TarvosaObject tarvosaInterpreter_selectVirtualOrInterface(TarvosaThreadContext* ct,
                                                          TarvosaObject receiver,
                                                          TarvosaObject method);
TarvosaObject tarvosaInterpreter_findInterfaceMethod(TarvosaObject method, TarvosaObject receiver);
int32_t tarvosaInterpreter_isSignaturePolymorphic(TarvosaObject method);
int32_t tarvosaInterpreter_argumentSlotsWithReceiver(TarvosaObject method);

// ---- Methods computed in place (intrinsics.cpp) --------------------------------------------

// The class library's methods that the loop computes itself while no tool is on: at invokestatic
// once their class is initialised, the square root, abs, min and max of Math and StrictMath, and
// Float's and Double's raw bit conversions, which leave the slots as they are; in place of a
// native's call, String's length, charAt (an index in range), hashCode (once kept in the string)
// and equals (of short strings), and String.copyChars and System.arraycopy of a short run of
// primitive elements between contiguous arrays, the others through the native.
enum TarvosaIntrinsic : uint16_t {
  TARVOSA_INTRINSIC_NONE,
  TARVOSA_INTRINSIC_RAW_BITS,
  TARVOSA_INTRINSIC_SQRT,
  TARVOSA_INTRINSIC_ABS_INT,
  TARVOSA_INTRINSIC_ABS_LONG,
  TARVOSA_INTRINSIC_ABS_FLOAT,
  TARVOSA_INTRINSIC_ABS_DOUBLE,
  TARVOSA_INTRINSIC_MIN_INT,
  TARVOSA_INTRINSIC_MIN_LONG,
  TARVOSA_INTRINSIC_MIN_FLOAT,
  TARVOSA_INTRINSIC_MIN_DOUBLE,
  TARVOSA_INTRINSIC_MAX_INT,
  TARVOSA_INTRINSIC_MAX_LONG,
  TARVOSA_INTRINSIC_MAX_FLOAT,
  TARVOSA_INTRINSIC_MAX_DOUBLE,
  TARVOSA_INTRINSIC_STRING_LENGTH,
  TARVOSA_INTRINSIC_STRING_CHAR_AT,
  TARVOSA_INTRINSIC_STRING_HASH_CODE,
  TARVOSA_INTRINSIC_STRING_EQUALS,
  TARVOSA_INTRINSIC_STRING_COPY_CHARS,
  TARVOSA_INTRINSIC_ARRAY_COPY
};
// The first of the natives computed in place of their call; those before it are computed at
// invokestatic.
constexpr int32_t TARVOSA_INTRINSIC_FIRST_NATIVE = TARVOSA_INTRINSIC_STRING_LENGTH;
// The intrinsic a method of an image class stands for, TARVOSA_INTRINSIC_NONE for others.
int32_t tarvosaInterpreter_intrinsicOf(TarvosaThreadContext* ct, TarvosaObject method);

// ---- Objects, arrays and type checks (objects.cpp) ------------------------------------------

// The tool events of the attention path: the single-step event (only while tools are active)
// and the PopFrame request; servePopFrame answers value.
void tarvosaInterpreter_postSingleStep(TarvosaThreadContext* ct, int32_t opcode);
int32_t tarvosaInterpreter_servePopFrame(int32_t value, TarvosaThreadContext* ct);
// A new instance in the thread's memory area, passed to the allocation handler. NULL on failure:
// with an exception pending when the handler answered an object of another class, else (memory,
// a handler that threw) with none, and the caller throws OutOfMemoryError. It becomes finalizable
// only once Object's constructor has run for it (or it is a clone).
TarvosaObject tarvosaInterpreter_allocJavaObject(TarvosaThreadContext* ct, TarvosaObject cls);
// The same; an OutOfMemoryError is thrown when memory is short.
TarvosaObject tarvosaInterpreter_newInstanceOrThrow(TarvosaThreadContext* ct, TarvosaObject cls);
// Makes object finalizable when its class has a finalizer: 1, or 0 with the exception of
// Finalizer.register pending (or none when a scope's node could not be made).
int32_t tarvosaInterpreter_registerFinalizable(TarvosaThreadContext* ct, TarvosaObject object);
// 1 when method is java.lang.Object's constructor.
int32_t tarvosaInterpreter_isObjectConstructor(TarvosaThreadContext* ct, TarvosaObject method);
TarvosaObject tarvosaInterpreter_allocSimpleArray(TarvosaThreadContext* ct, int32_t length,
                                                  TarvosaObject arrayClass, int32_t throwOnFailure);
TarvosaObject tarvosaInterpreter_newArray(TarvosaThreadContext* ct, int32_t length,
                                          TarvosaObject arrayClass);
TarvosaObject tarvosaInterpreter_tryNewArray(TarvosaThreadContext* ct, int32_t length,
                                             TarvosaObject arrayClass);
// counts[depth..depth + dimensions - 1] are the lengths (slots of the Java stack).
TarvosaObject tarvosaInterpreter_allocMultiArray(TarvosaThreadContext* ct, TarvosaWord* counts,
                                                 int32_t depth, int32_t dimensions,
                                                 TarvosaObject arrayClass);
TarvosaObject tarvosaInterpreter_runAllocationHandler(TarvosaThreadContext* ct,
                                                      TarvosaObject object);
void tarvosaInterpreter_new(TarvosaThreadContext* ct, int32_t index);
void tarvosaInterpreter_newarray(TarvosaThreadContext* ct, int32_t typeCode);
void tarvosaInterpreter_anewarray(TarvosaThreadContext* ct, int32_t index);
// Forgets every resolution the loop keeps (the pools' members, classes and constants, call
// targets per receiver class). Call it whenever a class's methods, code or constant pool change
// in place (redefinition); pools freed by the collector are handled by the loop itself.
void tarvosaInterpreter_dropResolutions(TarvosaVMData* vm);
// new and anewarray once the class is known and ready: cls initialised and instantiable,
// arrayClass linked.
void tarvosaInterpreter_newObject(TarvosaThreadContext* ct, TarvosaObject cls);
void tarvosaInterpreter_newArrayOf(TarvosaThreadContext* ct, TarvosaObject arrayClass);
void tarvosaInterpreter_multianewarray(TarvosaThreadContext* ct, int32_t index, int32_t dimensions);
void tarvosaInterpreter_arraylength(TarvosaThreadContext* ct);
// The array element loads and stores (0x2e-0x35, 0x4f-0x56, the store back), by opcode.
void tarvosaInterpreter_arrayLoad(TarvosaThreadContext* ct, int32_t opcode);
void tarvosaInterpreter_arrayStore(TarvosaThreadContext* ct, int32_t opcode);
void tarvosaInterpreter_checkcast(TarvosaThreadContext* ct, int32_t index);
void tarvosaInterpreter_instanceof(TarvosaThreadContext* ct, int32_t index);
// Store checks between memory areas and into arrays.
int32_t tarvosaInterpreter_checkAssignment(TarvosaThreadContext* ct, TarvosaObject holder,
                                           TarvosaObject value);
void tarvosaInterpreter_checkAssignmentOrThrow(TarvosaThreadContext* ct, TarvosaObject holder,
                                               TarvosaObject value);
int32_t tarvosaInterpreter_isStorableInArray(TarvosaThreadContext* ct, TarvosaObject array,
                                             TarvosaObject value);
TarvosaObject tarvosaInterpreter_checkedArrayStore(TarvosaThreadContext* ct, TarvosaObject array,
                                                   int32_t index, TarvosaObject value);
// A no-heap thread may not load a reference to a heap object: MemoryAccessError.
void tarvosaInterpreter_checkHeapAccess(TarvosaThreadContext* ct, TarvosaObject reference);
void tarvosaInterpreter_checkMemoryAccess(TarvosaThreadContext* ct, TarvosaObject reference);
// The single checks of the array instructions, each throwing its exception: a null array, an
// index outside the array (answers the length), a negative count (answers the count).
void tarvosaInterpreter_checkArrayNotNull(TarvosaThreadContext* ct, TarvosaObject array);
int32_t tarvosaInterpreter_checkArrayIndex(TarvosaThreadContext* ct, TarvosaObject array,
                                           int32_t index);
int32_t tarvosaInterpreter_checkArraySize(TarvosaThreadContext* ct, int32_t count);
// Keeps an object alive across VM code: the root node, or the object itself when it is NULL or
// lies outside the heap; unlinkNode takes the pair back.
TarvosaObject tarvosaInterpreter_addPermanentRoot(TarvosaThreadContext* ct, TarvosaObject object);
void tarvosaInterpreter_unlinkNode(TarvosaThreadContext* ct, TarvosaObject node,
                                   TarvosaObject object);

// ---- Class initialisation (class_init.cpp) --------------------------------------------------

// Pass as pc to get a failure back (0, exception pending) instead of thrown.
constexpr int32_t TARVOSA_INIT_NO_THROW = -2;
// 1 when the class is initialised or being initialised by this thread, 0 when it failed. Any
// other pc throws the failure from the frame at pc (-1 in a native), as tools see a throw.
int32_t tarvosaInterpreter_initializeClass(TarvosaThreadContext* ct, TarvosaObject cls, int32_t pc);
int32_t tarvosaInterpreter_ensureInitialized(TarvosaThreadContext* ct, TarvosaObject cls,
                                             int32_t pc);
// The procedure's routines. The static initializer is the first method of the class's own list
// that carries ACC_CLASS_INITIALIZER, NULL when none.
TarvosaObject tarvosaInterpreter_findStaticInitializer(TarvosaThreadContext* ct, TarvosaObject cls);
// With the class monitor held: waits while another thread initialises the class.
void tarvosaInterpreter_waitForInitializer(TarvosaThreadContext* ct, TarvosaObject cls);
// ERROR with "Could not initialize class %C", and every waiter woken.
void tarvosaInterpreter_markInitializationError(TarvosaThreadContext* ct, TarvosaObject cls);
// Initialises the superinterfaces that must be, deepest first, in declaration order; 0 with the
// failure pending (the class then marked).
int32_t tarvosaInterpreter_initializeSuperInterfaces(TarvosaThreadContext* ct, TarvosaObject cls,
                                                     int32_t pc);
// Makes a NoClassDefFoundError for the class pending: "Could not initialize class %C" for a class
// in ERROR, else the class name.
void tarvosaInterpreter_noClassDefFound(TarvosaThreadContext* ct, TarvosaObject cls);
// The memory area of static initializers, and the way back.
void tarvosaInterpreter_enterInitializerArea(TarvosaThreadContext* ct, int32_t* depth,
                                             TarvosaObject* area);
void tarvosaInterpreter_leaveInitializerArea(TarvosaThreadContext* ct, TarvosaObject area,
                                             int32_t depth);
