// The native interface's shared routines: the copy chosen by element kind, the empty string, and
// the native-stack check of natives with large stack buffers, the file transfers among them.
#include <gtest/gtest.h>

#include <functional>

#include "jni/jni_fixture.h"

// The VM's natives of the file streams' bulk transfers.
extern "C" {
jint JNICALL Java_java_io_FileInputStream_readBytes(JNIEnv*, jobject, jbyteArray, jint, jint);
jint JNICALL Java_java_io_RandomAccessFile_readBytes(JNIEnv*, jobject, jbyteArray, jint, jint);
void JNICALL Java_java_io_RandomAccessFile_writeBytes(JNIEnv*, jobject, jbyteArray, jint, jint);
}

namespace {

using JniShared = JniTest;

// Element i of an array of width bytes; every byte of the pattern is non-zero.
uint64_t patternOf(int32_t i) {
  return 0x8182838485868788ull + uint64_t(i) * 0x0101010101010101ull;
}

uint64_t elementAt(TarvosaObject array, int32_t width, int32_t i) {
  switch (width) {
    case 1:
      return tarvosaArray_getByte(array, i);
    case 2:
      return tarvosaArray_getChar(array, i);
    case 4:
      return static_cast<uint32_t>(tarvosaArray_getInt(array, i));
    default:
      return tarvosaArray_getLong(array, i);
  }
}

void setElement(TarvosaObject array, int32_t width, int32_t i, uint64_t value) {
  switch (width) {
    case 1:
      return tarvosaArray_setByte(array, i, static_cast<uint8_t>(value));
    case 2:
      return tarvosaArray_setChar(array, i, static_cast<uint16_t>(value));
    case 4:
      return tarvosaArray_setInt(array, i, static_cast<int32_t>(value));
    default:
      return tarvosaArray_setLong(array, i, static_cast<TarvosaWord>(value),
                                  static_cast<TarvosaWord>(value >> 32));
  }
}

TEST_F(JniShared, CopyByKindMovesExactlyTheElementsOfEachPrimitiveKind) {
  // Offsets in the primitive array class slots ([Z [C [F [D [B [S [I [J) and element widths.
  const struct {
    int offset;
    int32_t width;
  } kinds[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 1}, {5, 2}, {6, 4}, {7, 8}};
  for (const auto& kind : kinds) {
    TarvosaObject arrayClass =
        tarvosaVM_slotObject(vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + kind.offset);
    ASSERT_NE(arrayClass, nullptr);
    inVM([&] {
      TarvosaObject source = v.keep(tarvosaInterpreter_tryNewArray(ct, 6, arrayClass));
      TarvosaObject dest = v.keep(tarvosaInterpreter_tryNewArray(ct, 6, arrayClass));
      ASSERT_NE(dest, nullptr);
      for (int32_t i = 0; i < 6; i++) setElement(source, kind.width, i, patternOf(i));
      tarvosaArray_copyByKind(ct, source, 1, dest, 2, 3, arrayClass);
      uint64_t mask = kind.width == 8 ? ~0ull : (1ull << (8 * kind.width)) - 1;
      for (int32_t i = 0; i < 6; i++) {
        uint64_t expected = i >= 2 && i < 5 ? patternOf(i - 1) & mask : 0;
        EXPECT_EQ(elementAt(dest, kind.width, i), expected) << kind.offset << " element " << i;
      }
    });
  }
}

TEST_F(JniShared, CopyByKindStoresReferences) {
  TarvosaObject arrayClass = v.loaded("[Ljava/lang/Object;");
  jobject a = newObject("java/lang/Object"), b = newObject("java/lang/Object");
  inVM([&] {
    TarvosaObject source = v.keep(tarvosaInterpreter_tryNewArray(ct, 2, arrayClass));
    TarvosaObject dest = v.keep(tarvosaInterpreter_tryNewArray(ct, 3, arrayClass));
    ASSERT_NE(dest, nullptr);
    tarvosaArray_setRef(ct, source, 0, tarvosaJNI_object(a));
    tarvosaArray_setRef(ct, source, 1, tarvosaJNI_object(b));
    tarvosaArray_copyByKind(ct, source, 0, dest, 1, 2, arrayClass);
    EXPECT_EQ(tarvosaArray_getRef(dest, 0), nullptr);
    EXPECT_EQ(tarvosaJNI_handle(tarvosaArray_getRef(dest, 1)), a);
    EXPECT_EQ(tarvosaJNI_handle(tarvosaArray_getRef(dest, 2)), b);
  });
}

TEST_F(JniShared, NewStringObjectIsAStringOfZeroChars) {
  for (int32_t length : {0, 3}) {
    inVM([&] {
      TarvosaObject string = tarvosaJNI_newStringObject(ct, length);
      ASSERT_NE(string, nullptr);
      EXPECT_EQ(tarvosaObject_class(string), tarvosaVM_slotObject(vm, TARVOSA_SLOT_STRING));
      EXPECT_EQ(tarvosaString_length(string), length);
      for (int32_t i = 0; i < length; i++) EXPECT_EQ(tarvosaString_charAt(string, i), 0u);
    });
  }
}

TEST_F(JniShared, EnsureCStackNeedsMoreStackLeftThanAsked) {
  uintptr_t limit = ct->nativeStackLimit;
  ct->nativeStackLimit = 0;  // the whole address space below is stack
  EXPECT_EQ(tarvosaJNI_ensureCStack(ct, 8192), 0);
  EXPECT_EQ(env->ExceptionCheck(), JNI_FALSE);
  volatile char here = 0;
  ct->nativeStackLimit = reinterpret_cast<uintptr_t>(&here) - 4096;  // well under 8192 left
  EXPECT_EQ(tarvosaJNI_ensureCStack(ct, 8192), 1);
  EXPECT_EQ(pendingClassName(), "java/lang/StackOverflowError");
  EXPECT_EQ(ct->state, TARVOSA_STATE_NATIVE);
  ct->nativeStackLimit = limit;
}

// With less than 8 KB of native stack left, the file transfers throw before they touch their
// stream (NULL here) or their buffer.
TEST_F(JniShared, TheBulkFileTransfersCheckTheNativeStackFirst) {
  struct Case {
    const char* what;
    std::function<jint()> transfer;
  } cases[] = {
      {"FileInputStream.readBytes",
       [&] { return Java_java_io_FileInputStream_readBytes(env, nullptr, nullptr, 0, 8); }},
      {"RandomAccessFile.readBytes",
       [&] { return Java_java_io_RandomAccessFile_readBytes(env, nullptr, nullptr, 0, 8); }},
      {"RandomAccessFile.writeBytes",
       [&] {
         Java_java_io_RandomAccessFile_writeBytes(env, nullptr, nullptr, 0, 8);
         return 0;
       }},
  };
  uintptr_t limit = ct->nativeStackLimit;
  for (const Case& c : cases) {
    volatile char here = 0;
    ct->nativeStackLimit = reinterpret_cast<uintptr_t>(&here) - 4096;
    EXPECT_EQ(c.transfer(), 0) << c.what;
    ct->nativeStackLimit = limit;
    EXPECT_EQ(pendingClassName(), "java/lang/StackOverflowError") << c.what;
    env->ExceptionClear();
  }
}

}  // namespace
