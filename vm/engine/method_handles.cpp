// Method handles and invokedynamic: the signature-polymorphic calls followed from a handle to the
// method that implements it, invoke and invokeExact linked through MethodHandleNatives.linkMethod,
// call sites bootstrapped once through linkCallSite, and the classes and method types of
// descriptors.
#include "tarvosa/method_handles.h"

#include "tarvosa/alloc.h"
#include "tarvosa/array.h"
#include "tarvosa/catch_frame.h"
#include "tarvosa/cpool.h"
#include "tarvosa/error.h"
#include "tarvosa/exception.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/invoke.h"
#include "tarvosa/java_stack.h"
#include "tarvosa/loader.h"

// linkMethod and linkCallSite are asked for invokeVirtual of invoke and invokeExact.
static constexpr int32_t LINK_METHOD_KIND = TARVOSA_REF_INVOKE_VIRTUAL;

int32_t tarvosaMethodHandle_polymorphicIndex(TarvosaThreadContext* ct, TarvosaObject method) {
  TarvosaObject table = ct->vm->polymorphicMethods;
  for (int32_t i = 0; table != NULL && i < tarvosaArray_length(table); i++) {
    if (tarvosaArray_getRef(table, i) == method) return i;
  }
  return -1;
}

static TarvosaObject memberFeature(TarvosaThreadContext* ct, TarvosaObject memberName) {
  return tarvosaMethodHandle_getRef(ct, memberName, TARVOSA_SLOT_MEMBER_NAME_FEATURE);
}

// Its class is initialised first, as invokestatic would.
void tarvosaMethodHandle_upcall(TarvosaThreadContext* ct, int methodSlot) {
  TarvosaObject method = tarvosaVM_slotObject(ct->vm, methodSlot);
  TarvosaObject cls = tarvosaClass_memberClass(method);
  if (tarvosaClass_state(cls) != TARVOSA_CLASS_STATE_INITIALIZED)
    tarvosaInterpreter_initializeClass(ct, cls, ct->callMark);
  if (tarvosaInvoke_callMethodChecked(ct, method) != 0) tarvosaException_throwPending(ct);
}

static TarvosaObject stackRef(TarvosaThreadContext* ct, int32_t depth) {
  return tarvosaGC_toBlock(ct->stackBase[ct->stackTop - depth]);
}

// ---- Signature-polymorphic calls ------------------------------------------------------------

TarvosaObject tarvosaMethodHandle_invokeBasic(TarvosaThreadContext* ct, TarvosaObject handle) {
  static const char* const links[] = {"", ".form", ".form.vmentry", ".form.vmentry.feature"};
  static const int fields[] = {TARVOSA_SLOT_METHOD_HANDLE_FORM, TARVOSA_SLOT_LAMBDA_FORM_VMENTRY,
                               TARVOSA_SLOT_MEMBER_NAME_FEATURE};
  TarvosaObject at = handle;
  for (int32_t i = 0;; i++) {
    if (at == NULL) {
      tarvosaException_throwNullPointerException(
          ct, tarvosaString_format(ct, "invokeBasic MethodHandle%s is null", links[i]));
    }
    if (i == 3) return at;
    at = tarvosaMethodHandle_getRef(ct, at, fields[i]);
  }
}

// The implementation of target for the receiver of linkToVirtual or linkToInterface; no
// selectable method throws the error the invoke instructions throw.
static TarvosaObject selectForReceiver(TarvosaThreadContext* ct, int32_t which,
                                       TarvosaObject receiver, TarvosaObject target) {
  if (receiver == NULL)
    tarvosaException_throwNullPointerExceptionText(ct, "linkToVirtual/Interface: target is null");
  TarvosaObject cls = tarvosaObject_class(receiver);
  TarvosaObject selected = NULL;
  if (which == TARVOSA_POLY_LINK_TO_INTERFACE) {
    if (!tarvosaClass_isSubtypeOf(ct, cls, tarvosaClass_memberClass(target))) {
      tarvosaException_throwIncompatibleClassChangeError(
          ct, tarvosaString_format(ct, "Class %C does not implement the interface method %Q", cls,
                                   target));
    }
    selected = tarvosaClass_isInterface(tarvosaClass_memberClass(target))
                   ? tarvosaInterpreter_selectVirtualOrInterface(ct, receiver, target)
                   : tarvosaInterpreter_selectVirtual(ct, receiver, target);
  } else {
    selected = tarvosaInterpreter_selectVirtual(ct, receiver, target);
  }
  if (selected == NULL || (tarvosaClass_memberFlags(selected) & ACC_ABSTRACT))
    tarvosaException_throw(ct, tarvosaInterpreter_newAbstractMethodError(ct, target, receiver));
  return selected;
}

// Pops the trailing MemberName of a linker and answers its target; words counts the slots of
// the call on the stack (receiver included) and is lowered by the popped one.
static TarvosaObject popLinkerTarget(TarvosaThreadContext* ct, int32_t* words) {
  TarvosaObject memberName = tarvosaInterpreter_popRef(ct);
  (*words)--;
  TarvosaObject target = memberName == NULL ? NULL : memberFeature(ct, memberName);
  if (target == NULL) tarvosaException_throwNullPointerExceptionText(ct, "linkTo target is null");
  return target;
}

// The receiver's slots for a linker's target: its own argument slots when it has a fixed
// descriptor, else what the call site pushed.
static int32_t receiverDepth(TarvosaObject target, int32_t words) {
  int32_t slots = tarvosaClass_methodArgSlots(NULL, target);
  return slots == TARVOSA_ARG_SLOTS_POLYMORPHIC ? words : slots + 1;
}

// Every linker pass pops one MemberName, so the loop ends within the call's argument count.
static TarvosaObject followLinkers(TarvosaThreadContext* ct, TarvosaObject method, int32_t* which,
                                   int32_t* words) {
  while (*which >= TARVOSA_POLY_LINK_TO_INTERFACE) {
    tarvosaScheduler_poll(ct);
    TarvosaObject target = popLinkerTarget(ct, words);
    if (*which == TARVOSA_POLY_LINK_TO_VIRTUAL || *which == TARVOSA_POLY_LINK_TO_INTERFACE) {
      int32_t depth = receiverDepth(target, *words);
      method = selectForReceiver(ct, *which, stackRef(ct, depth), target);
    } else {
      method = target;
    }
    *which = tarvosaMethodHandle_polymorphicIndex(ct, method);
  }
  return method;
}

// invoke and invokeExact of a call site, linked once per (caller, constant-pool index).
static TarvosaObject linkedInvoke(TarvosaThreadContext* ct, TarvosaObject caller,
                                  TarvosaObject method, int32_t which, int32_t index,
                                  TarvosaObject* appendix) {
  TarvosaObject memberName = NULL;
  if (tarvosaMethodHandle_findLinkedCall(ct, caller, index, &memberName, appendix))
    return memberFeature(ct, memberName);
  // The linked call is kept for the call site: linking allocates where the VM's lasting objects
  // go, as bootstrapping does. A throw restores the area through the caller's catch frame.
  TarvosaObject area = ct->allocationArea;
  ct->allocationArea = tarvosaAlloc_permanentArea(ct);
  TarvosaObject pool = tarvosaClass_cpool(tarvosaClass_memberClass(caller));
  TarvosaObject type = tarvosaMethodHandle_typeOfRef(ct, pool, index);
  tarvosaGC_pushRoot(ct, type);
  TarvosaObject name =
      tarvosaVM_slotObject(ct->vm, which == TARVOSA_POLY_INVOKE ? TARVOSA_SLOT_INVOKE_NAME
                                                                : TARVOSA_SLOT_INVOKE_EXACT_NAME);
  memberName = tarvosaMethodHandle_callPolymorphic(
      tarvosaClass_memberClass(caller), ct, tarvosaClass_memberClass(method), name, type, appendix);
  tarvosaGC_popRoot(ct);
  tarvosaMethodHandle_storeLinkedCall(ct, caller, index, &memberName, appendix);
  tarvosaAlloc_restoreArea(ct, area);
  return memberFeature(ct, memberName);
}

TarvosaObject tarvosaMethodHandle_invokePolymorphic(TarvosaThreadContext* ct, TarvosaObject caller,
                                                    TarvosaObject method, int32_t index,
                                                    TarvosaObject* appendix) {
  *appendix = NULL;
  TarvosaObject pool = tarvosaClass_cpool(tarvosaClass_memberClass(caller));
  int32_t words = tarvosaCPool_methodRefArgWords(ct, pool, index);
  if (!(tarvosaClass_memberFlags(method) & ACC_STATIC)) words++;
  int32_t which = tarvosaMethodHandle_polymorphicIndex(ct, method);
  method = followLinkers(ct, method, &which, &words);
  switch (which) {
    case TARVOSA_POLY_INVOKE_BASIC:
      return tarvosaMethodHandle_invokeBasic(ct, stackRef(ct, words));
    case TARVOSA_POLY_INVOKE:
    case TARVOSA_POLY_INVOKE_EXACT:
      return linkedInvoke(ct, caller, method, which, index, appendix);
    default:
      break;
  }
  if (tarvosaInterpreter_isSignaturePolymorphic(method)) {
    tarvosaException_throwInternalError(
        ct, tarvosaString_format(ct, "unknown polymorphic method %Q", method));
  }
  return method;
}

// Calls the static upcall with its arguments pushed above the box's root slot, the box last;
// answers the returned MemberName and the box's element, the root slot gone. The upcall's
// exception is thrown.
static TarvosaObject callLinker(TarvosaThreadContext* ct, int upcallSlot, TarvosaObject box,
                                TarvosaObject* appendix) {
  tarvosaInterpreter_pushRef(ct, box);
  tarvosaMethodHandle_upcall(ct, upcallSlot);
  TarvosaObject memberName = tarvosaInterpreter_popRef(ct);
  *appendix = tarvosaArray_getRef(box, 0);
  tarvosaGC_popRoot(ct);
  return memberName;
}

// The Object[1] that receives the appendix, held on the root stack until it is pushed.
static TarvosaObject newAppendixBox(TarvosaThreadContext* ct) {
  TarvosaObject box =
      tarvosaInterpreter_newArray(ct, 1, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_OBJECT_ARRAY));
  return tarvosaGC_pushRoot(ct, box);
}

TarvosaObject tarvosaMethodHandle_callPolymorphic(TarvosaObject callerClass,
                                                  TarvosaThreadContext* ct,
                                                  TarvosaObject declaringClass, TarvosaObject name,
                                                  TarvosaObject type, TarvosaObject* appendix) {
  tarvosaGC_pushRoot(ct, type);
  TarvosaObject box = newAppendixBox(ct);
  tarvosaInterpreter_pushRef(ct, callerClass);
  tarvosaInterpreter_pushInt(ct, LINK_METHOD_KIND);
  tarvosaInterpreter_pushRef(ct, declaringClass);
  tarvosaInterpreter_pushRef(ct, name);
  tarvosaInterpreter_pushRef(ct, type);
  TarvosaObject memberName = callLinker(ct, TARVOSA_SLOT_LINK_METHOD, box, appendix);
  tarvosaGC_popRoot(ct);
  if (memberName == NULL || memberFeature(ct, memberName) == NULL)
    tarvosaException_throwNullPointerExceptionText(ct,
                                                   "MemberName.feature is NULL in callPolymorphic");
  return memberName;
}

// ---- invokedynamic --------------------------------------------------------------------------

TarvosaObject tarvosaMethodHandle_callSiteTarget(TarvosaThreadContext* ct, TarvosaObject caller,
                                                 int32_t index, int32_t callSiteIndex,
                                                 TarvosaObject* appendix) {
  TarvosaObject site = tarvosaMethodHandle_resolveCallSite(ct, caller, index, callSiteIndex);
  *appendix = tarvosaClass_objectAt(site, TARVOSA_CALL_SITE_APPENDIX);
  TarvosaObject memberName = tarvosaClass_objectAt(site, TARVOSA_CALL_SITE_MEMBER);
  TarvosaObject target = memberName == NULL ? NULL : memberFeature(ct, memberName);
  if (target == NULL)
    tarvosaException_throwNullPointerExceptionText(ct, "MemberName.feature is NULL in callSite");
  return target;
}

// A failed bootstrap: a BootstrapMethodError or an exception that is no LinkageError goes on as
// it is; another LinkageError becomes the cause of a new BootstrapMethodError.
[[noreturn]] static void throwBootstrapFailure(TarvosaThreadContext* ct, TarvosaObject e) {
  TarvosaObject bme = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_BOOTSTRAP_METHOD_ERROR);
  TarvosaObject linkage = tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_LINKAGE_ERROR);
  TarvosaObject cls = tarvosaObject_class(e);
  if (tarvosaClass_isSubtypeOf(ct, cls, bme) || !tarvosaClass_isSubtypeOf(ct, cls, linkage))
    tarvosaException_throw(ct, e);
  tarvosaException_throwNewWithCause(ct, bme, NULL, e);
}

// Bootstraps under a catch frame of its own, so that a failure in resolving the InvokeDynamic
// entry is wrapped as a failure of the bootstrap method is; NULL with the exception pending.
// The call site outlives any scope the caller runs in: bootstrapping allocates where the VM's
// lasting objects go, and the linker's caches only ever see such objects.
static TarvosaObject bootstrapCaught(TarvosaThreadContext* ct, TarvosaObject caller,
                                     int32_t index) {
  int32_t top = ct->stackTop, pc = ct->callMark, inJavaCall = ct->inJavaCall;
  TarvosaObject volatile area = ct->allocationArea;
  TarvosaObject volatile site = NULL;
  TarvosaCatchFrame cf;
  tarvosaCatchFrame_link(ct, &cf, ct->frameIndex, 1);
  if (_setjmp(cf.jumpBuffer) == 0) {
    ct->allocationArea = tarvosaAlloc_permanentArea(ct);
    site = tarvosaMethodHandle_bootstrapCallSite(ct, caller, index);
  } else {
    tarvosaInterpreter_truncateStack(ct, top);
    tarvosaInterpreter_setPc(ct, pc);
    ct->inJavaCall = inJavaCall;
  }
  tarvosaAlloc_restoreArea(ct, area);
  tarvosaCatchFrame_unlink(ct, &cf);
  return site;
}

// Two threads may bootstrap the same site: the first record stored stays and both use it.
TarvosaObject tarvosaMethodHandle_resolveCallSite(TarvosaThreadContext* ct, TarvosaObject caller,
                                                  int32_t index, int32_t callSiteIndex) {
  TarvosaObject sites = tarvosaClass_objectAt(caller, TARVOSA_METHOD_CALL_SITES);
  TarvosaObject site = tarvosaArray_getRef(sites, callSiteIndex);
  if (site != NULL) return site;
  tarvosaGC_pushRoot(ct, caller);
  site = bootstrapCaught(ct, caller, index);
  if (site == NULL) {
    TarvosaObject e = tarvosaException_getPending(ct);
    tarvosaException_setPending(ct, NULL);
    tarvosaGC_popRoot(ct);
    throwBootstrapFailure(ct, e);
  }
  sites = tarvosaClass_objectAt(caller, TARVOSA_METHOD_CALL_SITES);
  TarvosaObject winner = tarvosaArray_getRef(sites, callSiteIndex);
  if (winner == NULL) tarvosaArray_setRef(ct, sites, callSiteIndex, site);
  tarvosaGC_popRoot(ct);
  return winner != NULL ? winner : site;
}

TarvosaObject tarvosaMethodHandle_bootstrapCallSite(TarvosaThreadContext* ct, TarvosaObject caller,
                                                    int32_t index) {
  TarvosaObject callerClass = tarvosaClass_memberClass(caller);
  TarvosaObject box = newAppendixBox(ct);
  tarvosaInterpreter_pushRef(ct, callerClass);
  tarvosaMethodHandle_pushInvokeDynamic(ct, tarvosaClass_cpool(callerClass), index);
  TarvosaObject appendix = NULL;
  TarvosaObject memberName = callLinker(ct, TARVOSA_SLOT_LINK_CALL_SITE, box, &appendix);
  tarvosaGC_pushRoot(ct, memberName);
  tarvosaGC_pushRoot(ct, appendix);
  TarvosaObject site =
      tarvosaAlloc_allocObject(ct, TARVOSA_CALL_SITE_REF_MASK, TARVOSA_CALL_SITE_WORDS);
  tarvosaGC_popRoot(ct);
  tarvosaGC_popRoot(ct);
  if (site == NULL) tarvosaException_throwOutOfMemoryError(ct);
  tarvosaGC_setRefField(ct, site, TARVOSA_CALL_SITE_MEMBER, memberName);
  tarvosaGC_setRefField(ct, site, TARVOSA_CALL_SITE_APPENDIX, appendix);
  return site;
}

// ---- Types from descriptors -----------------------------------------------------------------

static TarvosaObject primitiveClass(TarvosaThreadContext* ct, int32_t c) {
  // The primitive class slots run boolean char float double byte short int long void.
  static const char order[] = "ZCFDBSIJV";
  for (int32_t i = 0; order[i] != 0; i++) {
    if (order[i] == c) return tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_PRIMITIVE_CLASSES + i);
  }
  return NULL;
}

static int32_t arrayTypeError(TarvosaThreadContext* ct) {
  return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY, "creating array type from signature");
}

// The class named between "L" at *position and ";".
static int32_t namedClass(TarvosaThreadContext* ct, TarvosaObject cls, TarvosaUTF8 text,
                          int32_t* position, TarvosaObject* out) {
  int32_t end = tarvosaUTF8_indexOf(ct, text, ';', *position);
  if (end < 0) return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "malformed descriptor");
  TarvosaObject name = tarvosaUTF8_toByteArray(ct, text, *position + 1, end - *position - 1);
  if (name == NULL) return arrayTypeError(ct);
  *position = end + 1;
  tarvosaGC_pushRoot(ct, name);
  int32_t code =
      tarvosaLoader_loadClassInHeap(ct, tarvosaClass_loader(cls), TarvosaUTF8{name, -1}, -1, out);
  tarvosaGC_popRoot(ct);
  return code;
}

// A character that starts no type is a malformed descriptor, reported as ClassFormatError: a
// class-path class can hold one, so it must not stop the VM.
int32_t tarvosaMethodHandle_classFromSignature(TarvosaThreadContext* ct, TarvosaObject cls,
                                               TarvosaUTF8 text, int32_t* position,
                                               TarvosaObject* out) {
  *out = NULL;
  int32_t length = tarvosaUTF8_length(ct, text), dimensions = 0;
  while (*position < length && tarvosaUTF8_byteAt(ct, text, *position) == '[') {
    tarvosaScheduler_poll(ct);
    dimensions++;
    (*position)++;
  }
  int32_t c = *position < length ? tarvosaUTF8_byteAt(ct, text, *position) : 0;
  TarvosaObject element = c == 'L' ? NULL : primitiveClass(ct, c);
  int32_t code = 0;
  if (c == 'L') {
    code = namedClass(ct, cls, text, position, &element);
  } else if (element == NULL || (c == 'V' && dimensions > 0)) {
    code = tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "malformed descriptor");
  } else {
    (*position)++;
  }
  for (int32_t i = 0; code == 0 && i < dimensions; i++) {
    element = tarvosaLoader_getArrayClass(ct, element);
    if (element == NULL) code = arrayTypeError(ct);
  }
  if (code == 0) *out = element;
  return code;
}

int32_t tarvosaMethodHandle_returnTypeFromSignature(TarvosaThreadContext* ct, TarvosaObject cls,
                                                    TarvosaUTF8 descriptor, TarvosaObject* out) {
  int32_t position = tarvosaUTF8_indexOf(ct, descriptor, ')', 0);
  if (position < 0) {
    *out = NULL;
    return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "malformed descriptor");
  }
  position++;
  return tarvosaMethodHandle_classFromSignature(ct, cls, descriptor, &position, out);
}

// Parameters of a method descriptor; -1 when it is malformed.
static int32_t countParameters(TarvosaThreadContext* ct, TarvosaUTF8 descriptor) {
  int32_t length = tarvosaUTF8_length(ct, descriptor), count = 0, pos = 1;
  if (length == 0 || tarvosaUTF8_byteAt(ct, descriptor, 0) != '(') return -1;
  while (pos < length && tarvosaUTF8_byteAt(ct, descriptor, pos) != ')') {
    pos = tarvosaClass_skipSignatureType(ct, descriptor, pos);
    if (pos < 0) return -1;
    count++;
  }
  return pos < length ? count : -1;
}

int32_t tarvosaMethodHandle_parameterTypesFromSignature(TarvosaThreadContext* ct, TarvosaObject cls,
                                                        TarvosaUTF8 descriptor,
                                                        TarvosaObject* out) {
  *out = NULL;
  int32_t count = countParameters(ct, descriptor);
  if (count < 0) return tarvosaError_set(ct, TARVOSA_ERROR_CLASS_FORMAT, "malformed descriptor");
  TarvosaObject array = tarvosaInterpreter_tryNewArray(
      ct, count, tarvosaVM_slotObject(ct->vm, TARVOSA_SLOT_CLASS_ARRAY));
  if (array == NULL) {
    return tarvosaError_set(ct, TARVOSA_ERROR_OUT_OF_MEMORY,
                            "create parameters array from signature");
  }
  tarvosaGC_pushRoot(ct, array);
  int32_t code = 0, position = 1;
  for (int32_t i = 0; i < count && code == 0; i++) {
    TarvosaObject type = NULL;
    code = tarvosaMethodHandle_classFromSignature(ct, cls, descriptor, &position, &type);
    if (code == 0) tarvosaArray_setRef(ct, array, i, type);
  }
  tarvosaGC_popRoot(ct);
  if (code == 0) *out = array;
  return code;
}

int32_t tarvosaMethodHandle_methodTypeFromSignature(TarvosaThreadContext* ct, TarvosaObject cls,
                                                    TarvosaUTF8 descriptor, TarvosaObject* out) {
  *out = NULL;
  TarvosaObject rtype = NULL, ptypes = NULL;
  int32_t code = tarvosaMethodHandle_returnTypeFromSignature(ct, cls, descriptor, &rtype);
  if (code != 0) return code;
  tarvosaGC_pushRoot(ct, rtype);
  code = tarvosaMethodHandle_parameterTypesFromSignature(ct, cls, descriptor, &ptypes);
  tarvosaGC_popRoot(ct);
  if (code != 0) return code;
  tarvosaInterpreter_pushRef(ct, rtype);
  tarvosaInterpreter_pushRef(ct, ptypes);
  tarvosaMethodHandle_upcall(ct, TARVOSA_SLOT_FIND_METHOD_HANDLE_TYPE);
  *out = tarvosaInterpreter_popRef(ct);
  return 0;
}
