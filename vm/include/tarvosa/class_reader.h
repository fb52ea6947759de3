// The class reader: turns the bytes of one class, of the image or of a class file, into a class
// record with its constant pool, fields, methods and method table; and the code preparation.
#pragma once

#include "tarvosa/class.h"

// Class-file magic and the versions read: majors 45 to 51 with any minor, 52 with minor 0.
constexpr uint32_t TARVOSA_CLASS_FILE_MAGIC = 0xCAFEBABEu;
constexpr int32_t TARVOSA_MIN_CLASS_VERSION = 45;
constexpr int32_t TARVOSA_MAX_CLASS_VERSION = 52;
// MethodHandle, MethodType and InvokeDynamic constants need class-file version 51.
constexpr int32_t TARVOSA_INVOKE_DYNAMIC_VERSION = 51;
// Attribute-name tables give this for every name they do not list.
constexpr uint32_t TARVOSA_ATTR_SKIP = 0x80000000u;
// A marker attribute (Synthetic, Deprecated): skipped, but only with an empty payload.
constexpr uint32_t TARVOSA_ATTR_EMPTY = 0x40000000u;

// One row of an attribute-name table; a NULL name ends the table.
struct TarvosaAttributeBits {
  const char* name;
  uint32_t bit;
};

// Defines a class from a rider under the loader's loading lock: reads it, applies the constant
// pool patches of an anonymous class, checks its name against an expected one (none when empty),
// stores the protection domain and records the class in the loader's set. With redefinition
// allowed, "class redefined" counts as success.
int32_t tarvosaClassReader_defineClass(TarvosaThreadContext* ct, TarvosaObject rider,
                                       TarvosaObject loader, TarvosaUTF8 expected,
                                       int32_t allowRedefinition, TarvosaObject patches,
                                       TarvosaObject* cls, TarvosaObject protectionDomain);
// Allocates a class record and reads the rider into it; *cls is NULL on failure.
int32_t tarvosaClassReader_newClass(TarvosaThreadContext* ct, TarvosaObject rider,
                                    TarvosaObject loader, TarvosaObject* cls);
// Reads the rider into an allocated record; the class ends in LOADED_BUT_NOT_LINKED or ERROR.
int32_t tarvosaClassReader_parseClass(TarvosaThreadContext* ct, TarvosaObject cls,
                                      TarvosaObject rider, TarvosaObject loader);

// Code: instruction lengths, jsr and invokedynamic preparation, image code copied to the heap.
int32_t tarvosaClassReader_instructionLength(TarvosaThreadContext* ct, TarvosaObject method,
                                             int32_t pc);
// The length of the instruction at pc of code (length bytes); -1 when it is no instruction a
// class file may hold or it does not end within the code.
int32_t tarvosaClassReader_checkedInstructionLength(const uint8_t* code, int32_t length,
                                                    int32_t pc);
int32_t tarvosaClassReader_prepareJsrAndCallSites(TarvosaThreadContext* ct, TarvosaObject method,
                                                  int32_t codeLength);
// 1 when an allocation failed, else 0.
int32_t tarvosaClassReader_copyMethodCodeFromROM2RAM(TarvosaThreadContext* ct, TarvosaObject method,
                                                     int32_t codeLength);
// The Java-call signature code of a method descriptor; -1 beyond 11 argument words or when the
// descriptor is malformed.
int32_t tarvosaClassReader_signatureCode(TarvosaThreadContext* ct, int32_t isStatic,
                                         TarvosaUTF8 descriptor);
// Position of a signature code in the builder's list, or -1.
int32_t tarvosaClassReader_compiledCodeIndex(TarvosaThreadContext* ct, int32_t code);

// Method tables and default methods.
int32_t tarvosaClassReader_readImageMethodTable(TarvosaThreadContext* ct, TarvosaObject cls,
                                                TarvosaObject rider);
int32_t tarvosaClassReader_buildMethodTable(TarvosaThreadContext* ct, TarvosaObject cls);
int32_t tarvosaClassReader_addDefaultMethods(TarvosaThreadContext* ct, TarvosaObject cls);
// A private copy of an interface method for cls at the table slot; 0 or VM error 2.
int32_t tarvosaClassReader_copyInterfaceMethod(TarvosaThreadContext* ct, TarvosaObject cls,
                                               TarvosaObject method, int32_t slot,
                                               TarvosaObject* copy);
