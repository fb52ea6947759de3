// Hand-built classes, members, constant pools, strings and a Java thread object on the test heap,
// for the tests of the printf engine and of VM errors. Image texts live in blobs of a test image.
#pragma once

#include <stdarg.h>

#include <memory>
#include <string>
#include <vector>

#include "heap/heap_fixture.h"
#include "low_vector.h"
#include "tarvosa/class.h"
#include "tarvosa/cpool.h"
#include "tarvosa/exception.h"
#include "tarvosa/print.h"
#include "tarvosa/utf8.h"

class RecordsTest : public HeapTest {
 protected:
  // A Utf8 text, or a raw word such as a NameAndType entry.
  struct PoolEntry {
    std::string text;
    uint32_t raw = 0;
    bool isText = true;
  };

  // Instances of test throwable classes: detailMessage 4 and cause 6 among words 3-7.
  static constexpr int32_t kThrowableWords = 8;
  static constexpr uint32_t kThrowableRefs = 0xFA;

  void SetUp() override {
    HeapTest::SetUp();
    stringClass = makeClass("java/lang/String");
    t.vm->slots[TARVOSA_SLOT_STRING] = tarvosaGC_toWord(stringClass);
    javaThread = tarvosaAlloc_allocObject(ct, (1u << 1) | (1u << 3) | (1u << 6), 8);
    ASSERT_NE(nullptr, javaThread);
  }

  // Makes the thread's Java object current, as a started thread has it.
  void bindJavaThread() { ct->javaThread = javaThread; }

  TarvosaObject makeByteArray(const std::string& bytes) {
    TarvosaObject array = tarvosaAlloc_allocByteArray(ct, static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); i++) {
      *static_cast<uint8_t*>(tarvosaArray_elementAddress(array, i, 0)) = bytes[i];
    }
    return array;
  }

  // Stores ref into a word of an int array and marks the word as a reference.
  void setSlotRef(TarvosaObject array, int32_t index, TarvosaObject ref) {
    TarvosaWord* word = static_cast<TarvosaWord*>(tarvosaArray_elementAddress(array, index, 2));
    *word = tarvosaGC_toWord(ref);
    TarvosaBlockPlace place = tarvosaGC_blockPlace(heap, word);
    tarvosaGC_setRefByte(place,
                         tarvosaGC_refByte(place) | (1u << ((tarvosaGC_toWord(word) >> 2) % 8)));
  }

  // Entries 1..n with their tags (Utf8 texts, NameAndType raw words). An image pool names a blob
  // of the test image holding its texts; a heap pool holds byte[] references, as pools of classes
  // read from class files do.
  TarvosaObject makePool(const std::vector<PoolEntry>& entries, bool inImage) {
    LowVector<char>* blob = inImage ? newBlob() : NULL;
    TarvosaWord imageIndex = inImage ? imageData.size() - 1 : TARVOSA_CPOOL_IMAGE_INDEX_MASK;
    TarvosaObject pool = tarvosaCPool_new(ct, static_cast<int32_t>(entries.size() + 1), imageIndex);
    for (size_t i = 0; i < entries.size(); i++) {
      int32_t index = static_cast<int32_t>(i + 1);
      const PoolEntry& e = entries[i];
      tarvosaCPool_setTag(pool, index,
                          e.isText ? TARVOSA_CONSTANT_UTF8 : TARVOSA_CONSTANT_NAME_AND_TYPE);
      if (!e.isText) {
        *static_cast<TarvosaWord*>(tarvosaArray_elementAddress(pool, index, 2)) = e.raw;
      } else if (inImage) {
        *static_cast<TarvosaWord*>(tarvosaArray_elementAddress(pool, index, 2)) = blob->size();
        blob->push_back(static_cast<char>(e.text.size() >> 8));
        blob->push_back(static_cast<char>(e.text.size()));
        blob->insert(blob->end(), e.text.begin(), e.text.end());
      } else {
        setSlotRef(pool, index, makeByteArray(e.text));
      }
    }
    publishImage();
    return pool;
  }

  TarvosaObject makeClass(const std::string& name, bool inImage = true,
                          int32_t instanceWords = kThrowableWords, uint32_t refs = kThrowableRefs) {
    TarvosaObject cls = tarvosaAlloc_allocObject(ct, 0, TARVOSA_CLASS_WORDS);
    tarvosaGC_setRefField(ct, cls, TARVOSA_CLASS_CPOOL_DATA, makePool({{name}}, inImage));
    tarvosaGC_setField(cls, TARVOSA_CLASS_THIS_CLASS, 1);
    tarvosaGC_setField(cls, TARVOSA_CLASS_LAYOUT, instanceWords);
    tarvosaGC_setField(cls, TARVOSA_CLASS_REFS, refs);
    return cls;
  }

  // A method or field record. An image member points at its NameAndType index in the image.
  TarvosaObject makeMember(TarvosaObject cls, const std::string& name, const std::string& signature,
                           bool inImage) {
    TarvosaObject member = tarvosaAlloc_allocObject(ct, 0, TARVOSA_METHOD_WORDS);
    tarvosaGC_setRefField(ct, member, TARVOSA_MEMBER_CLASS, cls);
    PoolEntry nameAndType;
    nameAndType.isText = false;
    nameAndType.raw = (1u << 16) | 2;
    tarvosaGC_setRefField(ct, member, TARVOSA_MEMBER_CPOOL,
                          makePool({{name}, {signature}, nameAndType}, inImage));
    if (inImage) {
      LowVector<char>* indexBytes = newBlob();
      indexBytes->assign({'\0', '\3'});
      publishImage();
      tarvosaGC_setField(member, TARVOSA_MEMBER_FLAGS, ACC_IN_IMAGE);
      tarvosaGC_setField(member, TARVOSA_MEMBER_NAME_AND_TYPE,
                         tarvosaGC_toWord(indexBytes->data()));
    } else {
      tarvosaGC_setField(member, TARVOSA_MEMBER_NAME_AND_TYPE, (1u << 16) | 2);
    }
    return member;
  }

  // A java.lang.String of UTF-8 text.
  TarvosaObject makeString(const char* text) { return tarvosaString_format(ct, "%s", text); }

  static std::u16string charsOf(TarvosaObject string) {
    std::u16string chars;
    for (int32_t i = 0; i < tarvosaArray_length(string); i++) {
      chars.push_back(*static_cast<const char16_t*>(tarvosaArray_elementAddress(string, i, 1)));
    }
    return chars;
  }

  static TarvosaObject fieldObject(TarvosaObject obj, int32_t index) {
    return tarvosaGC_toBlock(tarvosaGC_getField(obj, index));
  }

  std::string print(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    tarvosaPrint_vsnprintf(ct, buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
  }

  TarvosaObject stringClass = NULL;
  TarvosaObject javaThread = NULL;

 private:
  LowVector<char>* newBlob() {
    blobs.push_back(std::make_unique<LowVector<char>>());
    imageData.push_back(NULL);
    return blobs.back().get();
  }
  // The blobs' buffers move while they grow: the image table is refreshed after every change.
  void publishImage() {
    for (size_t i = 0; i < blobs.size(); i++) {
      imageData[i] = reinterpret_cast<const uint8_t*>(blobs[i]->data());
    }
    t.vm->config.classData = imageData.data();
    t.vm->config.classCount = static_cast<int32_t>(imageData.size());
  }

  std::vector<std::unique_ptr<LowVector<char>>> blobs;
  std::vector<const uint8_t*> imageData;
};
