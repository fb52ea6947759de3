// The class reader's units share the state of one class being read and the attribute loop that
// reads image bit sets and class-file attribute lists alike.
#pragma once

#include "classes_internal.h"
#include "tarvosa/class_reader.h"
#include "tarvosa/cpool.h"
#include "tarvosa/rider.h"

// One class being read. cls and rider are on the root stack while it is read; everything else is
// reached from cls.
struct TarvosaClassParse {
  TarvosaThreadContext* ct;
  TarvosaObject cls;
  TarvosaObject rider;
  TarvosaObject loader;
  int32_t image;  // 1 for image data, 0 for a class file
  int32_t fieldCount;
  int32_t methodCount;
};

inline TarvosaObject tarvosaClassReader_pool(const TarvosaClassParse* p) {
  return tarvosaClass_cpool(p->cls);
}
// Short items: compressed numbers in image data, u2 in a class file; long items: u4.
inline int32_t tarvosaClassReader_short(const TarvosaClassParse* p) {
  return tarvosaClassReader_readU2OrCompressed(p->ct, p->rider);
}
inline int32_t tarvosaClassReader_long(const TarvosaClassParse* p) {
  return tarvosaClassReader_readU4OrCompressed(p->ct, p->rider);
}
// VM error 23 with the message, naming the class being read where the format says %C.
int32_t tarvosaClassReader_formatError(const TarvosaClassParse* p, const char* message);
// Class files: VM error 23 unless count items of itemBytes each can still follow (so that no
// table is made for data that is not there). Image data is not checked.
int32_t tarvosaClassReader_needItems(const TarvosaClassParse* p, int32_t count, int32_t itemBytes);
// 1 when index names a Utf8 entry.
inline int32_t tarvosaClassReader_isUtf8(const TarvosaClassParse* p, int32_t index) {
  return tarvosaCPool_hasTag(tarvosaClassReader_pool(p), index, TARVOSA_CONSTANT_UTF8);
}

// Reads one attribute; length is the class-file attribute's length (-1 for image data, whose
// payloads carry their own sizes).
typedef int32_t (*TarvosaAttributeReader)(TarvosaClassParse* p, void* target, uint32_t bit,
                                          int32_t length);
// Image data: a compressed bit set, payloads in imageOrder (ended by 0). Class files: a count and
// per attribute a name mapped through names, a u4 length and the payload, which must use exactly
// that length; attributes the table does not list are passed over.
int32_t tarvosaClassReader_readAttributes(TarvosaClassParse* p, const TarvosaAttributeBits* names,
                                          const uint32_t* imageOrder, TarvosaAttributeReader read,
                                          void* target);
// The bytes of an annotation attribute as a byte[] (checked in class files); 0 or a VM error.
int32_t tarvosaClassReader_readAnnotation(TarvosaClassParse* p, int32_t length, int32_t kind,
                                          TarvosaObject* bytes);
// Stores bytes into entry of the class-extra record's table in word tableWord (made for size
// entries at the first use); word 1 and 2 of the record take class annotations (entry -1).
int32_t tarvosaClassReader_storeAnnotation(TarvosaClassParse* p, int32_t tableWord, int32_t size,
                                           int32_t entry, TarvosaObject bytes);

// Flags, name and descriptor of a field or method; the name-and-type word its record keeps.
struct TarvosaMemberHeader {
  uint32_t flags;
  TarvosaWord nameAndType;
  TarvosaUTF8 name, descriptor;
};
int32_t tarvosaClassReader_readMemberHeader(TarvosaClassParse* p, TarvosaMemberHeader* h);

int32_t tarvosaClassReader_readPool(TarvosaClassParse* p);
int32_t tarvosaClassReader_readFields(TarvosaClassParse* p);
int32_t tarvosaClassReader_readMethods(TarvosaClassParse* p);
int32_t tarvosaClassReader_readClassAttributes(TarvosaClassParse* p);
// The Code attribute of one method.
int32_t tarvosaClassReader_readCode(TarvosaClassParse* p, TarvosaObject method, int32_t length);
