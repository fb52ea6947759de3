// The generated table of the natives this target lacks, against the default image and the
// symbols of its libraries: exactly the natives that nothing else provides, each once, in order.
#include <gtest/gtest.h>

#include <ctype.h>

#include <algorithm>
#include <sstream>

#include "classpath.h"
#include "image.h"
#include "native_binding.h"

extern const char* const tarvosaLacking_names[];
extern const int32_t tarvosaLacking_count;

namespace {

std::vector<std::string> tableNames() {
  return {tarvosaLacking_names, tarvosaLacking_names + tarvosaLacking_count};
}

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> parts;
  std::istringstream in(list);
  for (std::string part; std::getline(in, part, ':');) parts.push_back(part);
  return parts;
}

// The length of the letter, digit or escape (_0xxxx, _1, _2, _3) at i of a JNI name; 0 when
// there is none.
size_t unitAt(const std::string& name, size_t i) {
  if (i >= name.size()) return 0;
  if (isalnum(static_cast<unsigned char>(name[i]))) return 1;
  if (name[i] != '_' || i + 1 >= name.size()) return 0;
  if (name[i + 1] >= '1' && name[i + 1] <= '3') return 2;
  if (name[i + 1] != '0' || i + 6 > name.size()) return 0;
  for (size_t k = i + 2; k < i + 6; k++)
    if (!isdigit(static_cast<unsigned char>(name[k])) && (name[k] < 'a' || name[k] > 'f')) return 0;
  return 6;
}

// Whether name follows the JNI rules: "Java_", then parts of units joined by "_", the class's
// and the method's at least; an overload adds "__" and the parts of its arguments, if any. An
// underscore may begin an escape or join two parts, so every reading is followed at once.
bool isJNIName(const std::string& name) {
  // States, by what the last character ended: the first part or a later one (class, method or
  // argument), and the "_" after one of them.
  enum : uint8_t {
    kStart = 1,       // nothing read after "Java_"
    kFirst = 2,       // a unit of the first part
    kFirstJoin = 4,   // the "_" after it
    kLater = 8,       // a unit of a later part of the class or method
    kLaterJoin = 16,  // the "_" after it, which may begin the "__"
    kArgsStart = 32,  // the "__"
    kArg = 64,        // a unit of an argument's part
    kArgJoin = 128,   // the "_" after it
  };
  const std::string prefix = "Java_";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  std::vector<uint8_t> at{kStart};  // the states at each position of rest
  at.resize(rest.size() + 1);
  for (size_t i = 0; i < rest.size(); i++) {
    uint8_t states = at[i];
    if (states == 0) continue;
    size_t unit = unitAt(rest, i);
    if (unit != 0) {
      uint8_t next = 0;
      if (states & (kStart | kFirst)) next |= kFirst;
      if (states & (kFirstJoin | kLater | kLaterJoin)) next |= kLater;
      if (states & (kArgsStart | kArg | kArgJoin)) next |= kArg;
      at[i + unit] |= next;
    }
    if (rest[i] == '_') {
      uint8_t next = 0;
      if (states & kFirst) next |= kFirstJoin;
      if (states & kLater) next |= kLaterJoin;
      if (states & kLaterJoin) next |= kArgsStart;
      if (states & kArg) next |= kArgJoin;
      at[i + 1] |= next;
    }
  }
  return (at.back() & (kLater | kArgsStart | kArg)) != 0;
}

TEST(LackingTable, TheJNINameCheckFollowsTheRules) {
  for (const char* good : {"Java_a_b", "Java_p_C_m", "Java_a_b__", "Java_a_b__I", "Java_a_b__I_3J",
                           "Java_a__1b_c", "Java_a_b_00024c", "Java_a_b__Ljava_lang_String_2"})
    EXPECT_TRUE(isJNIName(good)) << good;
  for (const char* bad :
       {"Java_a", "Java__a_b", "Java_a_b_", "Java_a_b___", "Java_a_b__I_", "Java_a$b_c", "Jav_a_b"})
    EXPECT_FALSE(isJNIName(bad)) << bad;
}

// Names by the JNI rules, sorted and each once.
TEST(LackingTable, NamesAreJNINamesSortedAndUnique) {
  std::vector<std::string> names = tableNames();
  ASSERT_FALSE(names.empty());
  for (size_t i = 0; i < names.size(); i++) {
    EXPECT_TRUE(isJNIName(names[i])) << names[i];
    if (i > 0) {
      EXPECT_LT(names[i - 1], names[i]);
    }
  }
}

// Bound as the default image binds them, without the table's own symbols: a name the builder
// finds a provider for is stale, a native without one is missing.
TEST(LackingTable, TheTableHoldsExactlyTheNativesThatNothingElseProvides) {
  builder::ClassPath classPath(nullptr);
  for (const std::string& path : split(DEFAULT_CLASSPATH)) classPath.addPath(path, true);
  builder::Image image = builder::loadImage(classPath);
  std::unordered_set<std::string> symbols;
  for (const std::string& file : split(DEFAULT_SYMBOLS)) builder::readSymbolFile(file, symbols);
  std::vector<builder::BoundNative> natives =
      builder::bindNatives(image, symbols, builder::UnboundNatives::Stub);

  std::vector<std::string> lacking;
  for (const builder::BoundNative& n : natives)
    if (n.provider == builder::NativeProvider::Lacking) lacking.push_back(n.function);
  std::sort(lacking.begin(), lacking.end());
  std::vector<std::string> names = tableNames();
  std::sort(names.begin(), names.end());
  std::vector<std::string> missing, stale;
  std::set_difference(lacking.begin(), lacking.end(), names.begin(), names.end(),
                      std::back_inserter(missing));
  std::set_difference(names.begin(), names.end(), lacking.begin(), lacking.end(),
                      std::back_inserter(stale));
  for (const std::string& name : missing) ADD_FAILURE() << "not in the table: " << name;
  for (const std::string& name : stale) ADD_FAILURE() << "provided elsewhere or gone: " << name;
  if (!missing.empty() || !stale.empty()) ADD_FAILURE() << "scripts/lacking_natives.sh rewrites it";
}

}  // namespace
