// The builder's static binding of natives over the binding test classes: which provider each
// native gets, the names of pairs and entries, the table order, and unbound natives.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "builder_fixture.h"
#include "bytes.h"
#include "codegen.h"
#include "image.h"
#include "native_binding.h"
#include "tarvosa/java_call_adapters.h"

namespace {

using builder::BoundNative;
using builder::NativeProvider;
using builder::UnboundNatives;

class NativeTables : public ::testing::Test {
 protected:
  void SetUp() override {
    classPath.addPath(BINDING_CLASSES, true);
    image = builder::loadImage(classPath);
  }
  std::vector<BoundNative> bind(const std::unordered_set<std::string>& symbols) {
    return builder::bindNatives(image, symbols, UnboundNatives::Stub);
  }
  const BoundNative* find(const std::vector<BoundNative>& natives, const std::string& cls,
                          const std::string& name, const std::string& descriptor) {
    for (const BoundNative& n : natives)
      if (image.classes[n.classIndex].name == cls && n.method->name == name &&
          n.method->descriptor == descriptor)
        return &n;
    return nullptr;
  }

  builder::ClassPath classPath{nullptr};
  builder::Image image;
};

// The VM's Tar_ wins over a library's Java_; a long name serves a native that is not
// overloaded; an overload needs its long name; registerNatives is the VM's no-op whatever the
// symbols say; the rest is lacking.
TEST_F(NativeTables, EachNativeGetsItsProviderByNameAndDescriptor) {
  std::unordered_set<std::string> symbols = {
      "Java_bind_Natives_add__II",    "Java_bind_Natives_add",
      "Java_bind_Natives_self",       "Tar_bind_Natives_self",
      "Java_bind_Natives_third__F",   "Java_java_lang_Object_registerNatives",
      "Tar_java_lang_Object_hashCode"};
  std::vector<BoundNative> natives = bind(symbols);
  struct Case {
    const char* cls;
    const char* name;
    const char* descriptor;
    NativeProvider provider;
    const char* suffix;
    const char* function;
  };
  const Case cases[] = {
      {"bind/Natives", "add", "(II)I", NativeProvider::Jni, "bind_Natives_add__II",
       "Java_bind_Natives_add__II"},
      {"bind/Natives", "add", "(JJ)J", NativeProvider::Lacking, "bind_Natives_add__JJ",
       "Java_bind_Natives_add__JJ"},
      {"bind/Natives", "self", "(I)Lbind/Natives;", NativeProvider::Vm, "bind_Natives_self",
       "Tar_bind_Natives_self"},
      {"bind/Natives", "third", "(F)F", NativeProvider::Jni, "bind_Natives_third",
       "Java_bind_Natives_third__F"},
      {"bind/Natives", "missing", "(I)V", NativeProvider::Lacking, "bind_Natives_missing",
       "Java_bind_Natives_missing"},
      {"java/lang/Object", "registerNatives", "()V", NativeProvider::RegisterNatives,
       "java_lang_Object_registerNatives", "tarvosaNative_ignoreRegisterNatives"},
      {"java/lang/Object", "hashCode", "()I", NativeProvider::Vm, "java_lang_Object_hashCode",
       "Tar_java_lang_Object_hashCode"},
  };
  for (const Case& c : cases) {
    const BoundNative* n = find(natives, c.cls, c.name, c.descriptor);
    ASSERT_NE(n, nullptr) << c.name << c.descriptor;
    EXPECT_EQ(n->provider, c.provider) << c.name << c.descriptor;
    EXPECT_EQ(n->suffix, c.suffix);
    EXPECT_EQ(n->function, c.function);
  }
}

// Every native once, in class order and then member order, each member index the method's
// position in its class file.
TEST_F(NativeTables, NativesFollowClassAndMemberOrder) {
  std::vector<BoundNative> natives = bind({});
  size_t expected = 0;
  for (const builder::ImageClass& c : image.classes)
    for (const builder::Member& m : c.cf.methods) expected += (m.access & builder::ACC_NATIVE) != 0;
  ASSERT_EQ(natives.size(), expected);
  for (size_t i = 0; i < natives.size(); i++) {
    const BoundNative& n = natives[i];
    EXPECT_EQ(&image.classes[n.classIndex].cf.methods[n.memberIndex], n.method);
    if (i > 0 && natives[i - 1].classIndex == n.classIndex) {
      EXPECT_LT(natives[i - 1].memberIndex, n.memberIndex);
    } else if (i > 0) {
      EXPECT_LT(natives[i - 1].classIndex, n.classIndex);
    }
  }
}

// The generated tables: one record per class with natives, its entries by member index, the
// pair or the adapter of the right shape in each entry.
TEST_F(NativeTables, GeneratedTablesNameThePairsAndAdapters) {
  std::vector<BoundNative> natives = bind({"Tar_bind_Natives_self"});
  std::string text = builder::generateNativeBindings(image, natives, 0).at(0);
  const BoundNative* self = find(natives, "bind/Natives", "self", "(I)Lbind/Natives;");
  const BoundNative* pick = find(natives, "bind/Natives", "pick",
                                 "(Ljava/lang/Object;Ljava/lang/Object;Z)Ljava/lang/Object;");
  ASSERT_TRUE(self && pick);
  int32_t nativesIndex = image.find("bind/Natives");
  for (std::string part : {
           "{1, NULL, NULL, NULL, " + std::to_string(self->memberIndex) +
               ", F(tarvosaInvoke_adapter_LI_L), F(Tar_bind_Natives_self), 0},",
           "{1, NULL, NULL, NULL, " + std::to_string(pick->memberIndex) +
               ", F(tarvosaJNIWrapper_bind_Natives_pick), F(tarvosaJNIStub_bind_Natives_pick), 0},",
           std::string("{NULL, NULL, ") + std::to_string(nativesIndex) + ", bindings + 0, ",
           std::string("extern \"C\" TarvosaObject tarvosaJNIStub_bind_Natives_pick(") +
               "TarvosaThreadContext* ct, TarvosaObject a0, TarvosaObject a1, int32_t a2)",
           std::string("tarvosaJNI_popArguments(ct, m, 3)"),
           std::string("tarvosaJNI_notImplemented(env, \"Java_bind_Natives_missing\")"),
           std::string("tarvosaImage_nativeClassCount = 4;"),
       })
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // A VM native has no pair and no Java_ function of the builder's.
  EXPECT_EQ(text.find("tarvosaJNIStub_bind_Natives_self"), std::string::npos);
}

// Shared out: every pair defined in one pair source alone, and declared in the tables' source
// with the prototype of its definition; the tables stay whole.
TEST_F(NativeTables, PairSourcesShareThePairsOutAndTheTablesDeclareThem) {
  std::vector<BoundNative> natives = bind({"Tar_bind_Natives_self"});
  std::string whole = builder::generateNativeBindings(image, natives, 0).at(0);
  std::vector<std::string> sources = builder::generateNativeBindings(image, natives, 3);
  ASSERT_EQ(sources.size(), 4u);
  const std::string tables = sources[0];
  EXPECT_NE(tables.find(whole.substr(whole.find("\n#define F(f)"))), std::string::npos);
  for (const BoundNative& n : natives) {
    if (n.provider != NativeProvider::Jni && n.provider != NativeProvider::Lacking) continue;
    std::string wrapper = "extern \"C\" void tarvosaJNIWrapper_" + n.suffix + "(";
    std::string stub = " tarvosaJNIStub_" + n.suffix + "(";
    int defined = 0;
    for (size_t k = 1; k < sources.size(); k++) {
      size_t at = sources[k].find(stub);
      if (at == std::string::npos) continue;
      defined++;
      EXPECT_NE(sources[k].find(wrapper), std::string::npos) << n.suffix;
      std::string prototype = sources[k].substr(sources[k].rfind('\n', at) + 1);
      prototype = prototype.substr(0, prototype.find(") {") + 1) + ";\n";
      EXPECT_NE(tables.find(prototype), std::string::npos) << prototype;
    }
    EXPECT_EQ(defined, 1) << n.suffix;
    EXPECT_NE(tables.find(wrapper), std::string::npos) << n.suffix;
  }
}

TEST_F(NativeTables, UnboundNativesFailTheBuildByNameUnlessStubbed) {
  try {
    builder::bindNatives(image, {"Java_bind_Natives_add__II"}, UnboundNatives::Error);
    FAIL() << "no error";
  } catch (const builder::BuildError& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("\n  bind/Natives.missing(I)V"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  java/lang/Object.hashCode()I"), std::string::npos) << text;
    EXPECT_EQ(text.find("add(II)I"), std::string::npos) << text;
    EXPECT_EQ(text.find("registerNatives"), std::string::npos) << text;
  }
}

// An application's natives without a provider stay unbound, for its own libraries at run time;
// those that a symbol provides are bound as usual.
TEST(NativeTablesOfApplications, UnprovidedNativesOfApplicationClassesAreLeftToRunTime) {
  builder::ClassPath classPath{nullptr};
  classPath.addPath(BINDING_CLASSES, false);
  builder::Image image = builder::loadImage(classPath);
  std::vector<BoundNative> natives =
      builder::bindNatives(image, {"Java_bind_Natives_add__II"}, UnboundNatives::Error);
  bool add = false;
  for (const BoundNative& n : natives) {
    EXPECT_TRUE(image.classes[n.classIndex].boot || n.provider != NativeProvider::Lacking)
        << n.suffix;
    add = add || n.function == "Java_bind_Natives_add__II";
  }
  EXPECT_TRUE(add);
}

// The table source: the natives without a provider in name order, each function passing its
// own entry of the name array; the others stay out.
TEST_F(NativeTables, TheLackingTableHasAFunctionPerUnprovidedNativeWithItsOwnName) {
  std::string text = builder::generateLackingTable(
      bind({"Java_bind_Natives_add__II", "Tar_java_lang_Object_hashCode"}));
  std::vector<std::string> names;
  for (size_t at = text.find("    \"Java_"); at != std::string::npos;
       at = text.find("    \"Java_", at + 1))
    names.push_back(text.substr(at + 5, text.find('"', at + 5) - at - 5));
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(text.find("tarvosaLacking_count = " + std::to_string(names.size()) + ";"),
            std::string::npos);
  for (size_t i = 0; i < names.size(); i++) {
    size_t at = text.find("JNICALL " + names[i] + "(JNIEnv* env");
    ASSERT_NE(at, std::string::npos) << names[i];
    size_t entry = text.find("tarvosaLacking_names[", at);
    EXPECT_EQ(text.substr(entry, text.find(']', entry) - entry),
              "tarvosaLacking_names[" + std::to_string(i))
        << names[i];
  }
  auto entry = [&](const std::string& name) {
    size_t i = std::find(names.begin(), names.end(), name) - names.begin();
    return "tarvosaLacking_names[" + std::to_string(i) + "]);\n";
  };
  for (std::string part : {
           "jlong JNICALL Java_bind_Natives_add__JJ(JNIEnv* env, jclass, jlong, jlong) {\n"
           "  tarvosaJNI_notImplemented(env, " +
               entry("Java_bind_Natives_add__JJ") + "  return 0;\n}\n",
           "jobject JNICALL Java_bind_Natives_self(JNIEnv* env, jobject, jint) {\n"
           "  tarvosaJNI_notImplemented(env, " +
               entry("Java_bind_Natives_self") + "  return 0;\n}\n",
           "void JNICALL Java_bind_Natives_missing(JNIEnv* env, jclass, jint) {\n"
           "  tarvosaJNI_notImplemented(env, " +
               entry("Java_bind_Natives_missing") + "}\n",
       })
    EXPECT_NE(text.find(part), std::string::npos) << part;
  for (const char* provided : {"Java_bind_Natives_add__II", "hashCode", "registerNatives"})
    EXPECT_EQ(text.find(provided), std::string::npos) << provided;
}

// The list names the natives without a provider, sorted; the check takes exactly that list and
// names what another one misses or holds too many.
TEST_F(NativeTables, TheLackingListIsCheckedNameByName) {
  std::vector<BoundNative> natives = bind({"Java_bind_Natives_add__II"});
  std::istringstream text(builder::generateLackingList(natives));
  std::vector<std::string> listed;
  for (std::string line; std::getline(text, line);)
    if (line[0] != '#') listed.push_back(line);
  ASSERT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  ASSERT_NE(std::find(listed.begin(), listed.end(), "Java_bind_Natives_missing"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "Java_bind_Natives_add__II"), listed.end());
  builder::checkLackingList(natives, listed);
  auto failure = [&](std::vector<std::string> names) -> std::string {
    try {
      builder::checkLackingList(natives, names);
    } catch (const builder::BuildError& e) {
      return e.what();
    }
    return "";
  };
  std::vector<std::string> stale = listed;
  std::erase(stale, "Java_bind_Natives_missing");
  stale.push_back("Java_bind_Natives_add__II");
  std::sort(stale.begin(), stale.end());
  std::string message = failure(stale);
  EXPECT_NE(message.find("\n  not listed: Java_bind_Natives_missing"), std::string::npos)
      << message;
  EXPECT_NE(message.find("\n  provided elsewhere or gone: Java_bind_Natives_add__II"),
            std::string::npos)
      << message;
  std::vector<std::string> twice = listed;
  twice.push_back(listed.back());
  std::vector<std::string> unsorted(listed.rbegin(), listed.rend());
  for (const std::vector<std::string>& names : {twice, unsorted})
    EXPECT_NE(failure(names).find(": not sorted, or a name stands twice"), std::string::npos);
}

TEST(NativeShapes, ArgumentAndResultLetters) {
  struct Case {
    const char* descriptor;
    bool isStatic;
    const char* shape;
  };
  const Case cases[] = {
      {"()V", true, "0_V"},
      {"()V", false, "L_V"},
      {"(Ljava/lang/Object;JLjava/lang/Object;JJ)V", false, "LLJLJJ_V"},
      {"(ZBCS[I)Z", true, "IIIIL_I"},
      {"(FD)J", true, "FD_J"},
      {"([[Ljava/lang/String;)[D", true, "L_L"},
      {"(J)D", true, "J_D"},
      {"(I)F", true, "I_F"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(builder::nativeShape(c.descriptor, c.isStatic), c.shape) << c.descriptor;
}

// nm's formats: bare names, address and type before the name, archive member headers.
TEST(NativeSymbols, TheLastWordOfEachLineIsASymbol) {
  ScratchDir dir("symbols");
  std::ofstream(dir.file("lib.txt")) << "\nlib.o:\nJava_a_b\n0000000000000010 T Java_c_d\n"
                                     << "                 U\n  Tar_x  \n";
  std::unordered_set<std::string> symbols;
  builder::readSymbolFile(dir.file("lib.txt"), symbols);
  EXPECT_EQ(symbols, (std::unordered_set<std::string>{"Java_a_b", "Java_c_d", "U", "Tar_x"}));
  EXPECT_THROW(builder::readSymbolFile(dir.file("none.txt"), symbols), builder::BuildError);
}

// The configuration names the adapters by the codes of the builder's list: the VM defines one
// of the same shape for each, in the same order.
TEST(JavaCallAdapters, TheBuildersListNamesTheVMsAdaptersInOrder) {
#define TARVOSA_ADAPTER_NAME(shape, result, params, args) "tarvosaInvoke_javaCall_" #shape,
  const std::vector<std::string> defined = {TARVOSA_JAVA_CALL_SHAPES(TARVOSA_ADAPTER_NAME)};
#undef TARVOSA_ADAPTER_NAME
  std::vector<std::string> listed;
  for (int32_t code : builder::javaCallAdapterCodes())
    listed.push_back(builder::javaCallAdapterName(code));
  EXPECT_EQ(listed, defined);
  EXPECT_EQ(listed.size(), static_cast<size_t>(TARVOSA_JAVA_CALL_ADAPTER_COUNT));
}

}  // namespace
