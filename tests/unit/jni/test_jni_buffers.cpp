// Direct byte buffers over a stand-in env whose table records what the buffer functions ask of
// it: the full 64-bit address travels both ways, refused capacities never reach the
// constructor, and objects that are not direct buffers answer NULL and -1.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <map>
#include <string>

#include "tarvosa/jni_internal.h"

namespace {

// A tiny object world: handles are the addresses of these records.
struct FakeObject {
  // One record type serves classes and instances: in a class record this is the class's own name,
  // in an instance the name of the class it was made from.
  std::string cls;
  jlong address = 0;
  jint capacity = 0;
};

// References into a std::map stay valid as entries are added, so a jclass handed out earlier
// survives later lookups. There is room for one made object only: a second construction overwrites
// the first, and both share a handle.
struct FakeWorld {
  std::map<std::string, FakeObject> classes;
  FakeObject made;
  std::string thrown;
  int constructions = 0;
  int liveLocals = 0;
};

// The table holds plain function pointers, which cannot capture a fixture, so the fakes reach the
// running test's world through this pointer. SetUp must set it before the first call.
FakeWorld* world;

// Each lookup counts as one more live reference, even for a name looked up before, so every
// successful FindClass needs its own DeleteLocalRef for the count to return to zero.
jclass JNICALL fakeFindClass(JNIEnv*, const char* name) {
  world->liveLocals++;
  world->classes[name].cls = name;
  return reinterpret_cast<jclass>(&world->classes[name]);
}
void JNICALL fakeDeleteLocalRef(JNIEnv*, jobject ref) {
  if (ref != NULL) world->liveLocals--;
}
jint JNICALL fakeThrowNew(JNIEnv*, jclass cls, const char*) {
  world->thrown = reinterpret_cast<FakeObject*>(cls)->cls;
  return 0;
}
// The signature fixes the contract with fakeNewObjectV: a long address, then an int capacity. The
// answer only has to be non-null, as it is never dereferenced.
jmethodID JNICALL fakeGetMethodID(JNIEnv*, jclass, const char* name, const char* signature) {
  EXPECT_STREQ(name, "<init>");
  EXPECT_STREQ(signature, "(JI)V");
  return reinterpret_cast<jmethodID>(1);
}
// NewObject's variadic arguments arrive here through the C++ wrapper of JNIEnv.
jobject JNICALL fakeNewObjectV(JNIEnv*, jclass cls, jmethodID, va_list args) {
  world->constructions++;
  world->made.cls = reinterpret_cast<FakeObject*>(cls)->cls;
  // va_arg must read the types and order that the caller pushed. Reading the address as a jlong
  // keeps all 64 bits, and the capacity after it is found only if this read was right.
  world->made.address = va_arg(args, jlong);
  world->made.capacity = va_arg(args, jint);
  return reinterpret_cast<jobject>(&world->made);
}
// Buffer implements nothing; DirectByteBuffer is a Buffer and a DirectBuffer.
jboolean JNICALL fakeIsInstanceOf(JNIEnv*, jobject object, jclass cls) {
  // The object is dereferenced without a null check, so the buffer functions have to answer for a
  // null handle before they ask this.
  std::string of = reinterpret_cast<FakeObject*>(object)->cls;
  std::string is = reinterpret_cast<FakeObject*>(cls)->cls;
  if (of == "java/nio/DirectByteBuffer")
    return is == "java/nio/Buffer" || is == "sun/nio/ch/DirectBuffer";
  if (of == "java/nio/HeapByteBuffer") return is == "java/nio/Buffer";
  return JNI_FALSE;
}
// The two IDs differ, but the getters ignore them: the type of the getter picks the member, long
// for the address and int for the capacity.
jfieldID JNICALL fakeGetFieldID(JNIEnv*, jclass, const char* name, const char*) {
  return reinterpret_cast<jfieldID>(std::string(name) == "address" ? 1 : 2);
}
jlong JNICALL fakeGetLongField(JNIEnv*, jobject object, jfieldID) {
  return reinterpret_cast<FakeObject*>(object)->address;
}
jint JNICALL fakeGetIntField(JNIEnv*, jobject object, jfieldID) {
  return reinterpret_cast<FakeObject*>(object)->capacity;
}

class JniBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    world = &w;
    // Only these three entries are the real functions; they call back through the same table into
    // the fakes. Entries not set here stay null from the table's initialiser, so a buffer function
    // that starts using another JNI call crashes here until a fake is added.
    table.NewDirectByteBuffer = tarvosaJNI_getFunctions()->NewDirectByteBuffer;
    table.GetDirectBufferAddress = tarvosaJNI_getFunctions()->GetDirectBufferAddress;
    table.GetDirectBufferCapacity = tarvosaJNI_getFunctions()->GetDirectBufferCapacity;
    table.FindClass = fakeFindClass;
    table.DeleteLocalRef = fakeDeleteLocalRef;
    table.ThrowNew = fakeThrowNew;
    table.GetMethodID = fakeGetMethodID;
    table.NewObjectV = fakeNewObjectV;
    table.IsInstanceOf = fakeIsInstanceOf;
    table.GetFieldID = fakeGetFieldID;
    table.GetLongField = fakeGetLongField;
    table.GetIntField = fakeGetIntField;
    fakeEnv.functions = &table;
  }
  // The made object is not counted by fakeNewObjectV, so returning the buffer does not disturb the
  // balance; just the class lookups do.
  void TearDown() override { EXPECT_EQ(w.liveLocals, 0) << "every class reference is deleted"; }

  FakeWorld w;
  JNINativeInterface_ table = {};
  JNIEnv fakeEnv;
  JNIEnv* env = &fakeEnv;
};

}  // namespace

TEST_F(JniBuffers, AddressAboveFourGigabytesTravelsWhole) {
  // A mapping placed above 4 GB: the buffer's address must not be cut to 32 bits.
  void* hint = reinterpret_cast<void*>(uintptr_t{0x7e5500000000});
  void* mapping = mmap(hint, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapping, MAP_FAILED);
  // Without MAP_FIXED the hint is only a wish, and the kernel may place the mapping elsewhere. The
  // test proves nothing about the upper bits unless the address really lies above 4 GB, hence the
  // check.
  ASSERT_GT(reinterpret_cast<uintptr_t>(mapping), uintptr_t{0xFFFFFFFF});
  jobject buffer = env->NewDirectByteBuffer(mapping, 4096);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(w.made.cls, "java/nio/DirectByteBuffer");
  EXPECT_EQ(w.made.address, static_cast<jlong>(reinterpret_cast<uintptr_t>(mapping)));
  EXPECT_EQ(env->GetDirectBufferAddress(buffer), mapping);
  EXPECT_EQ(env->GetDirectBufferCapacity(buffer), 4096);
  munmap(mapping, 4096);
}

TEST_F(JniBuffers, CapacityOutsideTheIntRangeIsRefusedNeverCut) {
  // The refused values include ones that would look valid if cut to 32 bits: 0x100000010 would
  // become 16 and INT64_MIN would become 0. 0x7fffffff is the largest int and still accepted,
  // 0x80000000 is the first value past it.
  struct Case {
    jlong capacity;
    bool made;
  } cases[] = {{0, true},   {0x7fffffff, true},   {0x80000000, false},
               {-1, false}, {0x100000010, false}, {INT64_MIN, false}};
  // The capacities may exceed these 16 bytes because the fakes only record the address and never
  // touch the memory.
  char memory[16];
  for (const Case& c : cases) {
    w.thrown.clear();
    w.constructions = 0;
    jobject buffer = env->NewDirectByteBuffer(memory, c.capacity);
    EXPECT_EQ(buffer != nullptr, c.made) << c.capacity;
    EXPECT_EQ(w.constructions, c.made ? 1 : 0) << c.capacity;
    EXPECT_EQ(w.thrown, c.made ? "" : "java/lang/IllegalArgumentException") << c.capacity;
    if (c.made) {
      EXPECT_EQ(w.made.capacity, static_cast<jint>(c.capacity));
    }
  }
}

TEST_F(JniBuffers, ObjectsThatAreNotDirectBuffersAnswerNullAndMinusOne) {
  // Both records carry a plausible address and capacity, so a skipped type check would show as
  // 1234 and 16. The heap buffer is a Buffer but no DirectBuffer, which means that testing for
  // Buffer alone is not enough.
  FakeObject heapBuffer{"java/nio/HeapByteBuffer", 1234, 16};
  FakeObject other{"java/lang/Object", 1234, 16};
  for (FakeObject* object : {&heapBuffer, &other, static_cast<FakeObject*>(nullptr)}) {
    jobject handle = reinterpret_cast<jobject>(object);
    EXPECT_EQ(env->GetDirectBufferAddress(handle), nullptr);
    EXPECT_EQ(env->GetDirectBufferCapacity(handle), -1);
  }
}
