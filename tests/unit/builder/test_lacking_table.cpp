// The generated table of the natives this target lacks, against the default image and the
// symbols of its libraries: exactly the natives that nothing else provides, each once, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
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

// Names by the JNI rules: "Java_", the class and method names of letters, digits and the
// escapes _0xxxx, _1, _2 and _3, joined by "_"; an overload adds "__" and its arguments.
TEST(LackingTable, NamesAreJNINamesSortedAndUnique) {
  std::vector<std::string> names = tableNames();
  ASSERT_FALSE(names.empty());
  const std::string part = "([A-Za-z0-9]|_[123]|_0[0-9a-f]{4})+";
  const std::regex jniName("Java_" + part + "(_" + part + ")+(__(" + part + "(_" + part + ")*)?)?");
  for (size_t i = 0; i < names.size(); i++) {
    EXPECT_TRUE(std::regex_match(names[i], jniName)) << names[i];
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
