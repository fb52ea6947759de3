// System's natives: the property tables with their Linux values, the clocks, the identity hash
// and arraycopy with its checks, between memory areas too.
#include <pwd.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "natives/natives_fixture.h"
#include "tarvosa/array.h"
#include "tarvosa/interpreter.h"
#include "tarvosa/jstring.h"
#include "tarvosa/loader.h"
#include "tarvosa/version.h"

extern "C" {
// The three property natives return the same shape, a two-element array of a key array and a value
// array, which pairsOf unpacks.
TarvosaObject Tar_java_lang_System_nativeGetFixedSystemProperties(TarvosaThreadContext*);
TarvosaObject Tar_java_lang_System_nativeGetSystemProperties(TarvosaThreadContext*);
TarvosaObject Tar_java_lang_System_nativeGetUserDefinedProperties(TarvosaThreadContext*);
int32_t Tar_java_lang_System_identityHashCode(TarvosaThreadContext*, TarvosaObject);
int64_t Tar_java_lang_System_nativeNanoTime(TarvosaThreadContext*);
void Tar_java_lang_System_arraycopy(TarvosaThreadContext*, TarvosaObject, int32_t, TarvosaObject,
                                    int32_t, int32_t);
void Tar_java_lang_System_set_1oom(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_System_mapLibraryName(TarvosaThreadContext*, TarvosaObject);
}

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class SystemNatives : public NativesTest {
 protected:
  // The platform properties are read into a block of the tracked heap: a registry per VM.
  void SetUp() override {
    // The registry is set up before the VM exists and destroyed after the VM is torn down, so
    // blocks that the VM registers or frees at either end still find it.
    tarvosaResources_init();
    NativesTest::SetUp();
  }
  void TearDown() override {
    NativesTest::TearDown();
    tarvosaResources_destroy();
  }
  // The pairs of a property result; its elements past the last pair must be null.
  Pairs pairsOf(TarvosaObject result) {
    Pairs pairs;
    EXPECT_EQ(tarvosaArray_length(result), 2);
    // Keys and values are parallel arrays: element i of one belongs to element i of the other. A
    // null key array stands for no pairs at all.
    TarvosaObject keys = tarvosaArray_getRef(result, 0), values = tarvosaArray_getRef(result, 1);
    if (keys == NULL) return pairs;
    EXPECT_EQ(tarvosaArray_length(keys), tarvosaArray_length(values));
    // The first null key ends the list, but the loop runs on to the end of the arrays, so that a
    // value without a key or a pair after the gap is reported.
    bool ended = false;
    for (int32_t i = 0; i < tarvosaArray_length(keys); i++) {
      TarvosaObject k = tarvosaArray_getRef(keys, i), value = tarvosaArray_getRef(values, i);
      if (k == NULL) {
        ended = true;
        EXPECT_EQ(value, nullptr);
        continue;
      }
      EXPECT_FALSE(ended) << "a pair after a null key";
      pairs.emplace_back(ClassesVM::javaString(k), ClassesVM::javaString(value));
    }
    return pairs;
  }
  // The map is for lookups by name. It loses the order and any duplicate keys, so tests that care
  // about those compare the Pairs themselves.
  std::map<std::string, std::string> mapOf(const Pairs& pairs) {
    return std::map<std::string, std::string>(pairs.begin(), pairs.end());
  }
  // The class passed to newArray is the array class derived from the element class, not the
  // element class itself.
  TarvosaObject arrayOf(const char* element, int32_t length) {
    TarvosaObject cls = tarvosaLoader_getArrayClass(ct, v.loaded(element));
    return v.keep(tarvosaInterpreter_newArray(ct, length, cls));
  }
  // A String[] of the given texts.
  TarvosaObject strings(std::initializer_list<const char*> texts) {
    // arrayOf keeps the array before the first string is made, because the string allocations
    // happen while the array is still being filled.
    TarvosaObject array = arrayOf("java/lang/String", static_cast<int32_t>(texts.size()));
    int32_t i = 0;
    for (const char* t : texts) tarvosaArray_setRef(ct, array, i++, v.string(t));
    return array;
  }
  // A null element gets a printable form, so that tests can join several elements into one string
  // and compare them at once.
  std::string at(TarvosaObject array, int32_t i) {
    TarvosaObject e = tarvosaArray_getRef(array, i);
    return e == NULL ? "<null>" : ClassesVM::javaString(e);
  }
  void copy(TarvosaObject src, int32_t srcPos, TarvosaObject dst, int32_t dstPos, int32_t n) {
    Tar_java_lang_System_arraycopy(ct, src, srcPos, dst, dstPos, n);
  }
};

TEST_F(SystemNatives, FixedPropertiesComeInOrderWithTheBuildsVersion) {
  Pairs pairs = pairsOf(Tar_java_lang_System_nativeGetFixedSystemProperties(ct));
  // This has to be an assertion that stops the test: the loop uses one index for both tables and
  // would read past the end of the fixed table if more pairs came back.
  ASSERT_EQ(pairs.size(), static_cast<size_t>(tarvosaSystem_fixedPropertyCount));
  for (size_t i = 0; i < pairs.size(); i++) {
    EXPECT_EQ(pairs[i].first, tarvosaSystem_fixedProperties[i].name);
    EXPECT_EQ(pairs[i].second, tarvosaSystem_fixedProperties[i].value);
  }
  auto p = mapOf(pairs);
  EXPECT_EQ(p["java.vm.specification.version"], "1.8");
  EXPECT_EQ(p["java.vm.name"], "TarvosaVM");
  // The VM's version names the commit it was built from.
  EXPECT_EQ(p["java.vm.version"], p["tarvosa.version"] + "-" + p["tarvosa.buildnumber"]);
  // Looking up a missing key in the map yields an empty string, so this fails for an absent build
  // number as well as for an empty one.
  EXPECT_NE(p["tarvosa.buildnumber"], "");
}

TEST_F(SystemNatives, PlatformPropertiesHoldLinuxValues) {
  auto p = mapOf(pairsOf(Tar_java_lang_System_nativeGetSystemProperties(ct)));
  // The expected values come from the operating system at run time, so the test follows the
  // account, directory and kernel it runs under. The results are asserted because the table below
  // reads through them.
  struct passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::pair<const char*, std::string> expected[] = {
      {"line.separator", "\n"},
      {"file.separator", "/"},
      {"path.separator", ":"},
      {"java.io.tmpdir", "/tmp"},
      {"user.name", user->pw_name},
      {"user.home", user->pw_dir},
      {"user.dir", cwd},
      {"os.name", names.sysname},
      {"os.version", names.release},
      {"os.arch", "amd64"},
      {"sun.arch.data.model", "64"},
      {"java.specification.version", "1.8"},
      {"java.class.version", "52.0"},
      {"awt.toolkit", "sun.awt.X11.XToolkit"},
      {"tarvosa.no_sig_quit_handler", "false"},
      {"java.io.tmpdir", "/tmp"},
  };
  // A missing property reads as an empty string, which differs from each expected value, so
  // absence fails here too.
  for (const auto& [key, value] : expected) EXPECT_EQ(p[key], value) << key;
  // These values depend on the build or the machine, so the test asks only that they are present
  // and not empty.
  for (const char* key : {"file.encoding", "sun.jnu.encoding", "java.library.path",
                          "sun.boot.library.path", "java.runtime.version"})
    EXPECT_NE(p[key], "") << key;
}

TEST_F(SystemNatives, UserDefinedPropertiesFollowTableMappingsAndArguments) {
  // The sources appear in the result in a fixed order: table, environment mappings, arguments,
  // then the direct memory size. A table entry with a null value and a mapping to an unset
  // variable give no pair.
  const char* names[] = {"from.table", "no.value"};
  const char* values[] = {"t", NULL};
  const char* mappings[] = {"from.env=TARVOSA_TEST_PROP", "unset.env=TARVOSA_TEST_UNSET"};
  // An argument is split at its first '=', so "bar=a=b" has the value "a=b". Without an '=', or
  // with nothing after it, the value is empty.
  const char* defines[] = {"foo", "bar=a=b", "empty="};
  setenv("TARVOSA_TEST_PROP", "v", 1);
  // The variable is removed explicitly, so that a value inherited from the surrounding environment
  // cannot add a pair.
  unsetenv("TARVOSA_TEST_UNSET");
  TarvosaBuilderConfig& config = v.vm->config;
  config.propertyNames = names;
  config.propertyValues = values;
  config.propertyCount = 2;
  config.propertyEnvMappings = mappings;
  config.propertyEnvMappingCount = 2;
  config.maxDirectMemorySize = -1;
  v.vm->propertyDefines = defines;
  v.vm->propertyDefineCount = 3;
  Pairs pairs = pairsOf(Tar_java_lang_System_nativeGetUserDefinedProperties(ct));
  const Pairs expected = {{"from.table", "t"}, {"from.env", "v"},
                          {"foo", ""},         {"bar", "a=b"},
                          {"empty", ""},       {"sun.nio.MaxDirectMemorySize", "-1"}};
  // Comparing the vectors checks the order and the absence of extra pairs, which a map would hide.
  EXPECT_EQ(pairs, expected);
  // The pointers left in the VM lead to this function's local arrays, so the counts go back to
  // zero before those arrays disappear.
  config.propertyCount = config.propertyEnvMappingCount = 0;
  v.vm->propertyDefineCount = 0;
}

// Enough pairs to grow the arrays twice, with collections between the allocations.
TEST_F(SystemNatives, ManyPropertiesSurviveGrowthAndCollection) {
  std::vector<std::string> texts;
  for (int i = 0; i < 60; i++) texts.push_back("key" + std::to_string(i) + "=" + std::to_string(i));
  std::vector<const char*> args;
  // The pointers are taken in a second loop, once texts is complete. Growing texts moves its
  // strings, and a pointer into a short string would then dangle.
  for (const auto& t : texts) args.push_back(t.c_str());
  v.vm->propertyDefines = args.data();
  v.vm->propertyDefineCount = static_cast<int32_t>(args.size());
  Pairs pairs = pairsOf(Tar_java_lang_System_nativeGetUserDefinedProperties(ct));
  v.vm->propertyDefineCount = 0;
  // The 60 arguments are followed by one more pair, the direct memory size, as in the test above.
  ASSERT_EQ(pairs.size(), 61u);
  for (int i = 0; i < 60; i++)
    EXPECT_EQ(pairs[i], std::make_pair("key" + std::to_string(i), std::to_string(i)));
}

// The counter sits outside the function because the callback is a lambda without captures and
// receives no pointer to a local total. It is reset on each count.
int64_t nativeBlocks;
int64_t countNativeBlocks() {
  nativeBlocks = 0;
  tarvosaResources_forEach(TARVOSA_RESOURCE_MEMORY, [](int64_t, int64_t) { nativeBlocks++; });
  return nativeBlocks;
}

// Building the pairs can run out of heap at any point: the platform values' block goes either way.
TEST_F(SystemNatives, PlatformPropertiesFreeTheirBlockWhenBuildingThrows) {
  // The starting count is the baseline, so blocks that other code already holds do not matter.
  int64_t before = countNativeBlocks();
  int32_t failed = 0, built = 0;
  for (int32_t room = 0; room <= 600; room += 20) {
    // Each round allows 20 more of heap than the one before, so the failure moves to later and
    // later allocations until building succeeds. The limit is taken from the current allocation,
    // since earlier rounds may have changed it.
    ct->heapQuota = ct->heapAllocated + room;
    TarvosaObject thrown =
        thrownBy(ct, [&] { Tar_java_lang_System_nativeGetSystemProperties(ct); });
    // The limit covers the native call alone and is lifted before the checks run.
    ct->heapQuota = -1;
    (thrown != nullptr ? failed : built)++;
    EXPECT_EQ(countNativeBlocks(), before) << "heap room " << room;
  }
  // More than one failure shows that the sweep stopped building at several limits, and at least
  // one success shows that 600 is enough to reach the normal way out. If the properties come to
  // need more heap, the upper bound must grow.
  EXPECT_GT(failed, 1);
  EXPECT_GT(built, 0);
}

TEST_F(SystemNatives, NanoTimeIsTheMonotonicClock) {
  int64_t last = 0;
  for (int i = 0; i < 100; i++) {
    timespec before, after;
    // The native's reading is bracketed by two readings of the same clock, which tests its value
    // without assuming how long a call takes.
    clock_gettime(CLOCK_MONOTONIC, &before);
    int64_t now = Tar_java_lang_System_nativeNanoTime(ct);
    clock_gettime(CLOCK_MONOTONIC, &after);
    EXPECT_GE(now, before.tv_sec * 1000000000LL + before.tv_nsec);
    EXPECT_LE(now, after.tv_sec * 1000000000LL + after.tv_nsec);
    // Equal readings are allowed, as two calls can fall within one clock step.
    EXPECT_GE(now, last);
    last = now;
  }
}

TEST_F(SystemNatives, IdentityHashMixesTheAddressAndStays) {
  EXPECT_EQ(Tar_java_lang_System_identityHashCode(ct, NULL), 0);
  TarvosaObject objects[] = {v.string("a"), v.string("b"), arrayOf("java/lang/String", 3)};
  for (TarvosaObject o : objects) {
    // The expected hash is worked out here from the object's address word. For 0x00012340, c is
    // the same value and d is 0x23; the first part gives 0x23012362, the second 0x01234000, and
    // their XOR is 0x22226362.
    uint32_t a = tarvosaGC_toWord(o);
    uint32_t c = (a ^ (a >> 31)) & 0x7FFFFFFF, d = (c >> 8) & 0xFF;
    // Both parts leave bit 31 clear: the first is masked, and the second shifts a 23-bit value by
    // 8, reaching bit 30 at most. That is why the hash cannot be negative.
    int32_t expected = static_cast<int32_t>((((d << 24) ^ (c >> 16) ^ d ^ c) & 0x7FFFFFFF) ^
                                            ((c & 0x7FFFFF) << 8));
    int32_t hash = Tar_java_lang_System_identityHashCode(ct, o);
    EXPECT_EQ(hash, expected);
    EXPECT_GE(hash, 0);
    // The hash follows the address, so an object must still give the same value after a
    // collection.
    tarvosaGC_collect(ct);
    EXPECT_EQ(Tar_java_lang_System_identityHashCode(ct, o), hash);
  }
}

TEST_F(SystemNatives, ArraycopyChecksArgumentsInOrder) {
  TarvosaObject a = strings({"x", "y", "z"});
  TarvosaObject b = strings({"p", "q", "r"});
  TarvosaObject notArray = v.string("s");
  // Where a case breaks two rules, the expected slot shows which check comes first: a null source
  // with index -1 is a null pointer error. With INT32_MAX, a 32-bit srcPos + n would wrap to a
  // negative number and slip under the length.
  struct {
    const char* what;
    TarvosaObject src;
    int32_t srcPos;
    TarvosaObject dst;
    int32_t dstPos, n;
    int slot;
  } cases[] = {
      {"null source", NULL, 0, b, 0, 1, TARVOSA_SLOT_NULL_POINTER_EXCEPTION},
      {"null destination", a, 0, NULL, 0, 1, TARVOSA_SLOT_NULL_POINTER_EXCEPTION},
      {"null before a bad index", NULL, -1, b, 0, 1, TARVOSA_SLOT_NULL_POINTER_EXCEPTION},
      {"not an array", notArray, 0, b, 0, 1, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION},
      {"negative source index", a, -1, b, 0, 1, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION},
      {"negative destination", a, 0, b, -1, 1, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION},
      {"negative length", a, 0, b, 0, -1, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION},
      {"source past the end", a, 2, b, 0, 2, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION},
      {"destination past the end", a, 0, b, 2, 2, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION},
      {"empty one past the end", a, 4, b, 0, 0, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION},
      {"huge length", a, 1, b, 0, INT32_MAX, TARVOSA_SLOT_ARRAY_INDEX_OUT_OF_BOUNDS_EXCEPTION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectThrows([&] { copy(c.src, c.srcPos, c.dst, c.dstPos, c.n); }, c.slot, "<none>");
    // A refused copy must leave the destination untouched.
    EXPECT_EQ(at(b, 0), "p");
  }
  // Position 3 is the end of a three-element array and is valid for an empty copy, while position
  // 4 in the table above is refused even with length 0.
  EXPECT_EQ(thrownBy(ct, [&] { copy(a, 3, b, 3, 0); }), nullptr) << "empty copy at the end";
}

TEST_F(SystemNatives, ArraycopyOfReferencesHandlesOverlapAndSubtypes) {
  TarvosaObject a = strings({"0", "1", "2", "3", "4"});
  // Moving up by one must give 0, 0, 1, 2, 3. Copying from the front would read elements already
  // overwritten and spread "0" over the array.
  copy(a, 0, a, 1, 4);
  EXPECT_EQ(at(a, 1) + at(a, 2) + at(a, 3) + at(a, 4), "0123");
  // Moving down is the opposite case: copying from the back would spread the last "3".
  copy(a, 1, a, 0, 4);
  EXPECT_EQ(at(a, 0) + at(a, 1) + at(a, 2) + at(a, 3), "0123");
  TarvosaObject objects = arrayOf("java/lang/Object", 3);
  // Each String fits an Object element, so the copy into the wider array type succeeds.
  copy(a, 0, objects, 0, 3);
  EXPECT_EQ(at(objects, 0) + at(objects, 2), "02");
}

TEST_F(SystemNatives, ArraycopyStoresEachElementThroughTheStoreCheck) {
  // An Object[] holding a String then a Throwable into a String[]: the first lands.
  TarvosaObject mixed = arrayOf("java/lang/Object", 2);
  tarvosaArray_setRef(ct, mixed, 0, v.string("ok"));
  tarvosaArray_setRef(ct, mixed, 1,
                      v.keep(tarvosaException_newException(
                          ct, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_ERROR), NULL)));
  TarvosaObject dst = strings({"a", "b"});
  // The elements are stored in order until one does not fit: "ok" replaces "a", the Error is
  // refused and "b" stays, hence "okb".
  TarvosaObject thrown = thrownBy(ct, [&] { copy(mixed, 0, dst, 0, 2); });
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(tarvosaObject_class(thrown),
            tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION));
  EXPECT_EQ(at(dst, 0) + at(dst, 1), "okb");
  // Element classes that no element could fit: the first store fails.
  TarvosaObject errors = arrayOf("java/lang/Error", 1);
  tarvosaArray_setRef(ct, errors, 0, tarvosaArray_getRef(mixed, 1));
  thrown = thrownBy(ct, [&] { copy(errors, 0, dst, 0, 1); });
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(at(dst, 0), "ok");
  // References never go into primitive arrays, nor primitives into reference arrays.
  TarvosaObject ints = v.keep(tarvosaInterpreter_newArray(
      ct, 2, tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PRIMITIVE_ARRAY_CLASSES + 6)));
  // All positions are valid in both calls, so only the mix of primitive and reference elements can
  // cause the error.
  expectThrows([&] { copy(dst, 0, ints, 0, 1); }, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION, "<none>");
  expectThrows([&] { copy(ints, 0, dst, 0, 1); }, TARVOSA_SLOT_ARRAY_STORE_EXCEPTION, "<none>");
}

// Areas 1 (immortal) and 2 (scoped): a scoped string must not land in a heap array, even
// between arrays of one class.
TEST_F(SystemNatives, ArraycopyKeepsScopedReferencesOutOfTheHeap) {
  makeScopedArea();
  TarvosaObject scoped = strings({"s"});
  TarvosaObject element = tarvosaArray_getRef(scoped, 0);
  // The array and its string are placed separately, because each is an object of its own and the
  // check concerns the area of the element.
  placeInScope(scoped);
  placeInScope(element);
  // String[] to String[] needs no element type check, so a shortcut for equal classes could skip
  // the area check as well. Object[] covers the copy to a wider type.
  for (const char* component : {"java/lang/String", "java/lang/Object"}) {
    TarvosaObject heapArray = arrayOf(component, 1);
    // The image lacks IllegalAssignmentError: whatever stands in for it must be thrown.
    EXPECT_NE(thrownBy(ct, [&] { copy(scoped, 0, heapArray, 0, 1); }), nullptr) << component;
    EXPECT_EQ(tarvosaArray_getRef(heapArray, 0), nullptr) << component;
  }
  // Into an array of the same area the copy is plain.
  TarvosaObject inScope = strings({"t"});
  placeInScope(inScope);
  copy(scoped, 0, inScope, 0, 1);
  EXPECT_EQ(at(inScope, 0), "s");
}

TEST_F(SystemNatives, OnlyTheFirstOutOfMemoryErrorIsKept) {
  // The slot is emptied first, so that the first call finds it free and the second finds it taken.
  v.vm->slots[TARVOSA_SLOT_PREALLOCATED_OOM] = 0;
  TarvosaObject cls = tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_OUT_OF_MEMORY_ERROR);
  TarvosaObject first = v.keep(tarvosaException_newException(ct, cls, NULL));
  TarvosaObject second = v.keep(tarvosaException_newException(ct, cls, NULL));
  Tar_java_lang_System_set_1oom(ct, first);
  Tar_java_lang_System_set_1oom(ct, second);
  EXPECT_EQ(tarvosaVM_slotObject(v.vm, TARVOSA_SLOT_PREALLOCATED_OOM), first);
  // The kept error must by now hold a backtrace array of 16 elements.
  TarvosaObject backtrace = tarvosaClass_objectAt(first, TARVOSA_THROWABLE_BACKTRACE);
  ASSERT_NE(backtrace, nullptr);
  EXPECT_EQ(tarvosaArray_length(backtrace), 16);
}

TEST_F(SystemNatives, LibraryNamesMapToSharedObjects) {
  // The name gets "lib" in front and ".so" behind, and a null name is refused.
  EXPECT_EQ(ClassesVM::javaString(Tar_java_lang_System_mapLibraryName(ct, v.string("net"))),
            "libnet.so");
  expectThrows([&] { Tar_java_lang_System_mapLibraryName(ct, NULL); },
               TARVOSA_SLOT_NULL_POINTER_EXCEPTION, "<none>");
}

}  // namespace
