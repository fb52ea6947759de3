// Bytecode verifier: verification types, the views through which it reads a class and its methods,
// and its entries. The core (classes/verifier*.cpp) reads only these views and calls back for
// class loading, so that it runs without a VM; engine/verifier_entry.cpp fills the views from
// class records and is the VM's class entry.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;
struct TarvosaVerifier;

// A verification type is one 32-bit word: kind in bits 0-7, a 16-bit index in bits 8-23 and an
// 8-bit offset in bits 24-31 (protected locals use bits 8-31 as one number). Two types are the
// same exactly when their words are equal. Kinds 1-11 are the type ids of class.h.
typedef uint32_t TarvosaVerifyType;
constexpr uint32_t VERIFY_TYPE_NONE = 0;  // in work items: no path has reached the slot yet
// An object made by new at the pc in the index, and the receiver of a constructor, before their
// <init> has run.
constexpr uint32_t VERIFY_TYPE_UNINITIALIZED_THIS = 235;
constexpr uint32_t VERIFY_TYPE_UNINITIALIZED = 236;
constexpr uint32_t VERIFY_TYPE_PROTECTED_LOCAL = 237;       // 24-bit subroutine start pc
constexpr uint32_t VERIFY_TYPE_RETURN_ADDRESS = 238;        // index of the jsr's site
constexpr uint32_t VERIFY_TYPE_SET = 239;                   // set number
constexpr uint32_t VERIFY_TYPE_ARRAY_OF_CPOOL_CLASS = 240;  // pool entry naming the element class
constexpr uint32_t VERIFY_TYPE_CPOOL_CLASS = 241;           // pool entry (Utf8 or Class) of a name
constexpr uint32_t VERIFY_TYPE_ANY_ARRAY = 242;             // expected type only
constexpr uint32_t VERIFY_TYPE_PRIMITIVE_ARRAY = 243;       // element type id
constexpr uint32_t VERIFY_TYPE_ANY_SINGLE_SLOT = 244;       // expected type only
constexpr uint32_t VERIFY_TYPE_SECOND_HALF = 245;
constexpr uint32_t VERIFY_TYPE_THROWABLE = 246;
constexpr uint32_t VERIFY_TYPE_METHOD_HANDLE = 247;
constexpr uint32_t VERIFY_TYPE_METHOD_TYPE = 248;
constexpr uint32_t VERIFY_TYPE_CLASS = 249;
constexpr uint32_t VERIFY_TYPE_OBJECT = 250;
constexpr uint32_t VERIFY_TYPE_STRING = 251;
constexpr uint32_t VERIFY_TYPE_SIGNATURE_REFERENCE = 252;  // position in the method's descriptor
constexpr uint32_t VERIFY_TYPE_CPOOL_DESCRIPTOR = 253;     // Utf8 entry; offset from return type
constexpr uint32_t VERIFY_TYPE_NULL = 254;
constexpr uint32_t VERIFY_TYPE_NOT_INITIALIZED = 255;

// The constant pool as the verifier reads it, entry by entry: the class-file tag (13 for an
// image class), a word and, for Utf8 and Class entries, the text. Words: Class the Utf8 index of
// its name, or 0 when only its text is known (a resolved entry); NameAndType name << 16 |
// descriptor; Fieldref, Methodref and InterfaceMethodref the symbolic class << 16 |
// NameAndType, also when the VM has resolved the entry; InvokeDynamic bootstrap << 16 |
// NameAndType; MethodType its descriptor; every other entry 0.
struct TarvosaVerifierPool {
  int32_t size;
  const uint8_t* tags;
  const uint32_t* words;
  const uint8_t* const* texts;  // NULL where an entry has no text
  const int32_t* lengths;
};

struct TarvosaVerifierHandler {
  int32_t startPc, endPc, handlerPc, catchType;
};

// The prepared instructions of a method (jsr, jsr_w and invokedynamic), numbered in code order:
// the class reader writes that number over bytes 1-2 of a jsr and bytes 3-4 of an invokedynamic.
// target and returnPc belong to a jsr's site; -1 for invokedynamic.
struct TarvosaVerifierSite {
  int32_t pc, target, returnPc;
};

// One method: code is NULL for a method without bytecode.
struct TarvosaVerifierMethodView {
  const uint8_t* code;
  int32_t codeLength;
  int32_t maxLocals, maxStack;
  uint32_t flags;                      // class-file access flags
  int32_t nameIndex, descriptorIndex;  // Utf8 entries of the pool
  const TarvosaVerifierHandler* handlers;
  int32_t handlerCount;
  const TarvosaVerifierSite* sites;
  int32_t siteCount;
};

// What the verifier asks of the classes around the verified one. Classes are opaque handles that
// stay valid for the whole verification. A callback that cannot answer (a class that does not
// load) ends the verification through its own error path and never returns.
struct TarvosaVerifierLoader {
  // The class of that name (internal form) through the verified class's loader, linked.
  void* (*load)(TarvosaVerifier* v, const uint8_t* name, int32_t length);
  // Its super class, NULL for java/lang/Object and for interfaces.
  void* (*superclass)(TarvosaVerifier* v, void* cls);
  int32_t (*isInterface)(TarvosaVerifier* v, void* cls);
  // Whether cls is of or a subtype of it (super classes and interfaces).
  int32_t (*isSubtypeOf)(TarvosaVerifier* v, void* cls, void* of);
  // Copies the name (internal form) into buffer; its length, or -1 when it does not fit.
  int32_t (*name)(TarvosaVerifier* v, void* cls, uint8_t* buffer, int32_t size);
  // The class that declares the field or method found from cls upward (fields through the
  // interfaces too) and the member's access flags; NULL when there is none.
  void* (*findMember)(TarvosaVerifier* v, void* cls, int32_t isField, const uint8_t* name,
                      int32_t nameLength, const uint8_t* descriptor, int32_t descriptorLength,
                      uint32_t* flags);
  // Whether the two classes share their runtime package (loader and package name).
  int32_t (*samePackage)(TarvosaVerifier* v, void* a, void* b);
};

// The verified class. self is its handle for the loader callbacks; host is the class that an
// anonymous class (a lambda's, defined for a host) stands in for, NULL for any other class.
struct TarvosaVerifierClassView {
  const TarvosaVerifierPool* pool;
  int32_t thisClass;          // Class or Utf8 entry naming the class
  int32_t superClass;         // Class entry of its super class, 0 for none
  const int32_t* interfaces;  // Class entries of its direct super interfaces
  int32_t interfaceCount;
  int32_t majorVersion;
  void* self;
  void* host;
  const TarvosaVerifierLoader* loader;
};

// Ends a verification with the message (without the method's name); never returns.
typedef void (*TarvosaVerifierFail)(TarvosaVerifier* v, const char* message);

// ---- The core -------------------------------------------------------------------------------

// A verifier with its working memory, reused from method to method and class to class; NULL
// when memory is short. ct gives the yield point and the native stack limit.
TarvosaVerifier* tarvosaVerifier_new(TarvosaThreadContext* ct);
void tarvosaVerifier_free(TarvosaVerifier* v);
// Starts a class: its view, the failure path and the caller's data (tarvosaVerifier_env).
void tarvosaVerifier_beginClass(TarvosaVerifier* v, const TarvosaVerifierClassView* cls,
                                TarvosaVerifierFail fail, void* env);
void* tarvosaVerifier_env(TarvosaVerifier* v);
// The method being verified, NULL between methods.
const TarvosaVerifierMethodView* tarvosaVerifier_method(TarvosaVerifier* v);
// Verifies one method of the class; returns when it is sound, else fails.
void tarvosaVerifier_verifyMethod(TarvosaVerifier* v, const TarvosaVerifierMethodView* method);
// Whether the verifier is taken by a verification (the entry's nesting uses it).
int32_t tarvosaVerifier_inUse(TarvosaVerifier* v);
void tarvosaVerifier_setInUse(TarvosaVerifier* v, int32_t inUse);

// ---- The VM's class entry (engine/verifier_entry.cpp) ----------------------------------------

// Verifies the class when the verification switches ask for it: the exception to raise (a
// VerifyError, NoClassDefFoundError, SecurityException or OutOfMemoryError), or NULL.
TarvosaObject tarvosaVerifier_verifyClass(TarvosaThreadContext* ct, TarvosaObject cls);
// The same for any class read from a class file, whatever the switches say.
TarvosaObject tarvosaVerifier_verifyClassNow(TarvosaThreadContext* ct, TarvosaObject cls);
