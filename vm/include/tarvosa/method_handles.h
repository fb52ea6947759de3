// Method handles and invokedynamic as the interpreter's invoke instructions reach them, the
// classes and method types built from descriptors, and the fields of java/lang/invoke objects
// that the VM reads.
#pragma once

#include "tarvosa/class.h"
#include "tarvosa/vm.h"

// Positions of the seven signature-polymorphic methods in polymorphicMethods (slots 173-179).
constexpr int32_t TARVOSA_POLY_INVOKE = 0;
constexpr int32_t TARVOSA_POLY_INVOKE_BASIC = 1;
constexpr int32_t TARVOSA_POLY_INVOKE_EXACT = 2;
constexpr int32_t TARVOSA_POLY_LINK_TO_INTERFACE = 3;
constexpr int32_t TARVOSA_POLY_LINK_TO_SPECIAL = 4;
constexpr int32_t TARVOSA_POLY_LINK_TO_STATIC = 5;
constexpr int32_t TARVOSA_POLY_LINK_TO_VIRTUAL = 6;

// A linked invokedynamic call site: word 1 the MemberName of linkCallSite, word 2 its appendix.
constexpr int TARVOSA_CALL_SITE_MEMBER = 1;
constexpr int TARVOSA_CALL_SITE_APPENDIX = 2;
constexpr int32_t TARVOSA_CALL_SITE_WORDS = 3;
constexpr uint32_t TARVOSA_CALL_SITE_REF_MASK = 0x6;

// Reference kinds of MemberName flags and MethodHandle constants.
constexpr int32_t TARVOSA_REF_GET_FIELD = 1;
constexpr int32_t TARVOSA_REF_GET_STATIC = 2;
constexpr int32_t TARVOSA_REF_PUT_FIELD = 3;
constexpr int32_t TARVOSA_REF_PUT_STATIC = 4;
constexpr int32_t TARVOSA_REF_INVOKE_VIRTUAL = 5;
constexpr int32_t TARVOSA_REF_INVOKE_STATIC = 6;
constexpr int32_t TARVOSA_REF_INVOKE_SPECIAL = 7;
constexpr int32_t TARVOSA_REF_NEW_INVOKE_SPECIAL = 8;
constexpr int32_t TARVOSA_REF_INVOKE_INTERFACE = 9;

// A reference field of a java/lang/invoke object, named by the slot of its field record.
inline TarvosaObject tarvosaMethodHandle_getRef(TarvosaThreadContext* ct, TarvosaObject object,
                                                int fieldSlot) {
  return tarvosaGC_toBlock(
      *tarvosaClass_fieldAddress(object, tarvosaVM_slotObject(ct->vm, fieldSlot)));
}
inline void tarvosaMethodHandle_setRef(TarvosaThreadContext* ct, TarvosaObject object,
                                       int fieldSlot, TarvosaObject value) {
  tarvosaGC_storeRef(ct, tarvosaClass_fieldAddress(object, tarvosaVM_slotObject(ct->vm, fieldSlot)),
                     value);
}
// Calls the static method of the VM record's slot (a method of MethodHandleNatives) with its
// arguments pushed; its exception is thrown.
void tarvosaMethodHandle_upcall(TarvosaThreadContext* ct, int methodSlot);
// The position of method among the seven signature-polymorphic methods, -1 for another method.
int32_t tarvosaMethodHandle_polymorphicIndex(TarvosaThreadContext* ct, TarvosaObject method);

// The method to call for an invokevirtual or invokestatic of a signature-polymorphic method,
// the arguments on the Java stack; *appendix gets an extra trailing argument or NULL.
TarvosaObject tarvosaMethodHandle_invokePolymorphic(TarvosaThreadContext* ct, TarvosaObject caller,
                                                    TarvosaObject method, int32_t index,
                                                    TarvosaObject* appendix);
// The method behind a handle: handle.form.vmentry.feature.
TarvosaObject tarvosaMethodHandle_invokeBasic(TarvosaThreadContext* ct, TarvosaObject handle);
// Links invoke or invokeExact of the declaring class with the call site's MethodType through
// MethodHandleNatives.linkMethod; answers the MemberName, *appendix its appendix.
TarvosaObject tarvosaMethodHandle_callPolymorphic(TarvosaObject callerClass,
                                                  TarvosaThreadContext* ct,
                                                  TarvosaObject declaringClass, TarvosaObject name,
                                                  TarvosaObject type, TarvosaObject* appendix);
// The cache of linked invoke and invokeExact call sites, by (caller method, constant-pool
// index): linkMethod depends only on the caller, the name and the type. find answers 1 with the
// MemberName and appendix of a linked site; store keeps the first pair stored for a site and
// gives that pair back through the pointers (nothing is kept when memory is short).
int32_t tarvosaMethodHandle_findLinkedCall(TarvosaThreadContext* ct, TarvosaObject caller,
                                           int32_t index, TarvosaObject* memberName,
                                           TarvosaObject* appendix);
void tarvosaMethodHandle_storeLinkedCall(TarvosaThreadContext* ct, TarvosaObject caller,
                                         int32_t index, TarvosaObject* memberName,
                                         TarvosaObject* appendix);
// The method that an invokedynamic instruction calls, its call site linked on first use.
TarvosaObject tarvosaMethodHandle_callSiteTarget(TarvosaThreadContext* ct, TarvosaObject caller,
                                                 int32_t index, int32_t callSiteIndex,
                                                 TarvosaObject* appendix);
// The call-site record of the caller's invokedynamic number callSiteIndex, linked when new.
TarvosaObject tarvosaMethodHandle_resolveCallSite(TarvosaThreadContext* ct, TarvosaObject caller,
                                                  int32_t index, int32_t callSiteIndex);
// Runs the bootstrap of the InvokeDynamic entry; a new call-site record, or NULL with the
// exception pending.
TarvosaObject tarvosaMethodHandle_bootstrapCallSite(TarvosaThreadContext* ct, TarvosaObject caller,
                                                    int32_t index);

// Types from descriptors, reference types loaded through the defining loader of cls; each
// answers 0 or a VM error. classFromSignature reads the field type at *position and moves it
// past the type.
int32_t tarvosaMethodHandle_classFromSignature(TarvosaThreadContext* ct, TarvosaObject cls,
                                               TarvosaUTF8 text, int32_t* position,
                                               TarvosaObject* out);
int32_t tarvosaMethodHandle_returnTypeFromSignature(TarvosaThreadContext* ct, TarvosaObject cls,
                                                    TarvosaUTF8 descriptor, TarvosaObject* out);
int32_t tarvosaMethodHandle_parameterTypesFromSignature(TarvosaThreadContext* ct, TarvosaObject cls,
                                                        TarvosaUTF8 descriptor, TarvosaObject* out);
// A MethodType through MethodHandleNatives.findMethodHandleType; its exception is thrown.
int32_t tarvosaMethodHandle_methodTypeFromSignature(TarvosaThreadContext* ct, TarvosaObject cls,
                                                    TarvosaUTF8 descriptor, TarvosaObject* out);
