// Binding the image's natives at build time: the VM's own natives (Tar_ and the JNI name's body)
// first, then the Java_ functions of the linked libraries, then (on request) the "not
// implemented" natives. The pairs are straight-line code that calls the VM's shared stub steps,
// so that a thousand natives compile quickly.
#include "native_binding.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "bytes.h"
#include "jni_headers.h"
#include "tarvosa/invoke_adapters.h"
#include "tarvosa/rom.h"

namespace builder {

namespace {

// The five kinds a Java value travels as between wrapper, stub and native.
enum class Kind { Void, Int, Long, Float, Double, Object };

Kind kindOf(char c) {
  switch (c) {
    case 'V':
      return Kind::Void;
    case 'J':
      return Kind::Long;
    case 'F':
      return Kind::Float;
    case 'D':
      return Kind::Double;
    case 'L':
    case '[':
      return Kind::Object;
    default:
      return Kind::Int;
  }
}

int32_t slotsOf(Kind k) { return k == Kind::Long || k == Kind::Double ? 2 : 1; }

// Type names by kind: the stub's parameters and result, the wrapper's slot readers and pushers.
const char* stubType(Kind k) {
  static const char* const TYPES[] = {"void",  "int32_t", "int64_t",
                                      "float", "double",  "TarvosaObject"};
  return TYPES[static_cast<int>(k)];
}
const char* slotReader(Kind k) {
  static const char* const READERS[] = {"",
                                        "tarvosaJNI_slotInt",
                                        "tarvosaJNI_slotLong",
                                        "tarvosaJNI_slotFloat",
                                        "tarvosaJNI_slotDouble",
                                        "tarvosaJNI_slotObject"};
  return READERS[static_cast<int>(k)];
}
const char* resultPusher(Kind k) {
  static const char* const PUSHERS[] = {"",
                                        "tarvosaJNI_pushInt",
                                        "tarvosaJNI_pushLong",
                                        "tarvosaJNI_pushFloat",
                                        "tarvosaJNI_pushDouble",
                                        "tarvosaJNI_pushObject"};
  return PUSHERS[static_cast<int>(k)];
}
// The JNI type of a descriptor letter; every reference is a jobject to the caller.
const char* jniType(char c) {
  static const std::map<char, const char*> TYPES = {
      {'V', "void"},    {'Z', "jboolean"}, {'B', "jbyte"},  {'C', "jchar"},
      {'S', "jshort"},  {'I', "jint"},     {'J', "jlong"},  {'F', "jfloat"},
      {'D', "jdouble"}, {'L', "jobject"},  {'[', "jobject"}};
  return TYPES.at(c);
}

char resultLetter(std::string_view descriptor) { return descriptor[descriptor.find(')') + 1]; }

// The natives' names of one class that occur more than once: those take the long JNI name.
std::map<std::string_view, int> nativeNameCounts(const ClassFile& cf) {
  std::map<std::string_view, int> counts;
  for (const Member& m : cf.methods)
    if (m.access & ACC_NATIVE) counts[m.name]++;
  return counts;
}

std::string jniSuffix(const ImageClass& c, const Member& m, bool overloaded) {
  std::string suffix = jniMangle(c.name) + "_" + jniMangle(m.name);
  if (!overloaded) return suffix;
  std::string_view args = m.descriptor.substr(1, m.descriptor.find(')') - 1);
  return suffix + "__" + jniMangle(args);
}

// The shapes that have a generic invoke adapter.
bool hasAdapter(const std::string& shape) {
#define TARVOSA_SHAPE_NAME(shape) #shape,
  static const std::unordered_set<std::string> SHAPES = {
      TARVOSA_INVOKE_ADAPTER_SHAPES(TARVOSA_SHAPE_NAME)};
#undef TARVOSA_SHAPE_NAME
  return SHAPES.count(shape) != 0;
}

// The provider of one native; Lacking when no symbol list defines it. A VM native is called only
// through the adapter of its shape: a Tar_ function for a method of a shape without one was
// written for another declaration of the method (a class the image took from elsewhere).
void choose(BoundNative& n, const ImageClass& c, bool overloaded,
            const std::unordered_set<std::string>& symbols) {
  const Member& m = *n.method;
  n.suffix = jniSuffix(c, m, overloaded);
  // A VM native of registerNatives does VM set-up (Unsafe's static field base): it is kept.
  if (m.name == "registerNatives" && m.descriptor == "()V" && !symbols.count("Tar_" + n.suffix)) {
    n.provider = NativeProvider::RegisterNatives;
    n.function = (m.access & ACC_STATIC) ? "tarvosaNative_ignoreRegisterNatives"
                                         : "tarvosaNative_ignoreRegisterNativesOf";
    return;
  }
  std::vector<std::string> names = {n.suffix};
  if (!overloaded) names.push_back(jniSuffix(c, m, true));
  for (const char* prefix : {"Tar_", "Java_"}) {
    for (const std::string& name : names) {
      if (!symbols.count(prefix + name)) continue;
      if (prefix[0] == 'T' && !hasAdapter(nativeShape(m.descriptor, (m.access & ACC_STATIC) != 0)))
        continue;
      n.provider = prefix[0] == 'T' ? NativeProvider::Vm : NativeProvider::Jni;
      n.function = prefix + name;
      return;
    }
  }
  n.provider = NativeProvider::Lacking;
  n.function = "Java_" + n.suffix;
}

const char* const GENERATED =
    "// Generated by tarvosa-builder from the class path and the linked symbols; do not edit.\n";

// Writes the functions of one native: the pair of a JNI or lacking native, and the lacking
// native itself.
class PairWriter {
 public:
  PairWriter(std::ostringstream& out, const BoundNative& n) : s_(out), n_(n) {
    const Member& m = *n.method;
    isStatic_ = (m.access & ACC_STATIC) != 0;
    result_ = resultLetter(m.descriptor);
    params_ = descriptorArguments(m.descriptor);
  }
  void write() {
    nativeDeclaration();
    stub();
    wrapper();
  }
  // What the binding table needs of a pair defined in another source.
  void declare() {
    s_ << "extern \"C\" void tarvosaJNIWrapper_" << n_.suffix
       << "(TarvosaThreadContext*, TarvosaObject);\n"
       << stubPrototype() << ";\n";
  }

 private:
  void nativeDeclaration();
  std::vector<Kind> argumentKinds() const;
  std::string stubPrototype() const;
  void stub();
  void wrapper();

  std::ostringstream& s_;
  const BoundNative& n_;
  bool isStatic_ = false;
  char result_ = 'V';
  std::vector<std::string_view> params_;
};

// The native's JNI prototype: "jint JNICALL Java_x(JNIEnv* env, jclass, jint)"; a body needs the
// named env.
std::string jniPrototype(const BoundNative& n, bool named) {
  const Member& m = *n.method;
  std::ostringstream s;
  s << jniType(resultLetter(m.descriptor)) << " JNICALL " << n.function << "(JNIEnv*"
    << (named ? " env" : "") << ", " << ((m.access & ACC_STATIC) ? "jclass" : "jobject");
  for (std::string_view p : descriptorArguments(m.descriptor)) s << ", " << jniType(p[0]);
  s << ")";
  return s.str();
}

// The body of a lacking native, which throws through the VM's one routine; name is a C++
// expression of its JNI name.
std::string lackingBody(const BoundNative& n, const std::string& name) {
  return std::string(" {\n  tarvosaJNI_notImplemented(env, ") + name + ");\n" +
         (resultLetter(n.method->descriptor) == 'V' ? "" : "  return 0;\n") + "}\n";
}

// Lacking natives get their body here; the others are declared for the stub's call.
void PairWriter::nativeDeclaration() {
  if (n_.provider != NativeProvider::Lacking) {
    s_ << "extern \"C\" " << jniPrototype(n_, false) << ";\n";
    return;
  }
  s_ << "extern \"C\" JNIEXPORT " << jniPrototype(n_, true)
     << lackingBody(n_, "\"" + n_.function + "\"");
}

// Stub parameters a0.. are the receiver and the parameters; r0.. the registered references.
// The receiver, then the parameters.
std::vector<Kind> PairWriter::argumentKinds() const {
  std::vector<Kind> kinds;
  if (!isStatic_) kinds.push_back(Kind::Object);
  for (std::string_view p : params_) kinds.push_back(kindOf(p[0]));
  return kinds;
}

std::string PairWriter::stubPrototype() const {
  std::ostringstream s;
  s << "extern \"C\" " << stubType(kindOf(result_)) << " tarvosaJNIStub_" << n_.suffix
    << "(TarvosaThreadContext* ct";
  std::vector<Kind> kinds = argumentKinds();
  for (size_t i = 0; i < kinds.size(); i++) s << ", " << stubType(kinds[i]) << " a" << i;
  s << ")";
  return s.str();
}

void PairWriter::stub() {
  Kind result = kindOf(result_);
  std::vector<Kind> kinds = argumentKinds();
  s_ << stubPrototype() << " {\n  TarvosaJNICall c = tarvosaJNI_beginCall(ct, "
     << (result == Kind::Object) << ");\n";
  std::ostringstream args;
  args << "env, " << (isStatic_ ? "c.declaringClass" : "");
  for (size_t i = 0; i < kinds.size(); i++) {
    if (kinds[i] == Kind::Object)
      s_ << "  jobject r" << i << " = tarvosaJNI_registerArgument(ct, &c, a" << i << ");\n";
    args << (i == 0 && !isStatic_ ? "" : ", ") << (kinds[i] == Kind::Object ? "r" : "a") << i;
  }
  s_ << "  JNIEnv* env = tarvosaJNI_enterCall(ct, &c);\n";
  std::string call = n_.function + "(" + args.str() + ")";
  if (result == Kind::Void) s_ << "  " << call << ";\n  tarvosaJNI_endCall(ct, &c);\n";
  else if (result == Kind::Object)
    s_ << "  return tarvosaJNI_endCallObject(ct, &c, " << call << ");\n";
  else s_ << "  return tarvosaJNI_endCallWith(ct, &c, " << call << ");\n";
  s_ << "}\n";
}

void PairWriter::wrapper() {
  std::vector<Kind> kinds = argumentKinds();
  int32_t slots = 0;
  std::ostringstream args;
  for (Kind k : kinds) {
    args << ", " << slotReader(k) << "(a, " << slots << ")";
    slots += slotsOf(k);
  }
  s_ << "extern \"C\" void tarvosaJNIWrapper_" << n_.suffix
     << "(TarvosaThreadContext* ct, TarvosaObject m) {\n  ";
  if (slots > 0) s_ << "const TarvosaWord* a = ";
  s_ << "tarvosaJNI_popArguments(ct, m, " << slots << ");\n  ";
  std::string call = "tarvosaJNIStub_" + n_.suffix + "(ct" + args.str() + ")";
  Kind result = kindOf(result_);
  if (result == Kind::Void) s_ << call << ";\n}\n";
  else s_ << resultPusher(result) << "(ct, " << call << ");\n}\n";
}

// The binding entry of one native: its adapter and implementation.
std::pair<std::string, std::string> entryFunctions(const BoundNative& n) {
  bool pair = n.provider == NativeProvider::Jni || n.provider == NativeProvider::Lacking;
  if (pair) return {"tarvosaJNIWrapper_" + n.suffix, "tarvosaJNIStub_" + n.suffix};
  const Member& m = *n.method;
  return {"tarvosaInvoke_adapter_" + nativeShape(m.descriptor, (m.access & ACC_STATIC) != 0),
          n.function};
}

void writeTables(std::ostringstream& s, const Image& image,
                 const std::vector<BoundNative>& natives) {
  // Adapters as the engine declares them; a VM native (extern "C") by its address alone (the
  // no-ops of registerNatives are declared by native_binding.h).
  std::set<std::string> declared;
  for (const BoundNative& n : natives) {
    if (n.provider == NativeProvider::Jni || n.provider == NativeProvider::Lacking) continue;
    auto [adapter, function] = entryFunctions(n);
    if (declared.insert(adapter).second)
      s << "void " << adapter << "(TarvosaThreadContext*, TarvosaObject);\n";
    if (n.provider == NativeProvider::Vm && declared.insert(function).second)
      s << "extern \"C\" void " << function << "();\n";
  }
  if (natives.empty()) {
    s << "\nextern const TarvosaNativeClassBinding* const tarvosaImage_nativeClasses = NULL;\n"
      << "extern const int32_t tarvosaImage_nativeClassCount = 0;\n";
    return;
  }
  s << "\n#define F(f) reinterpret_cast<void*>(&f)\nstatic const TarvosaNativeBinding bindings[] = "
       "{\n";
  for (const BoundNative& n : natives) {
    auto [adapter, function] = entryFunctions(n);
    s << "  {" << TARVOSA_BINDING_METHOD << ", NULL, NULL, NULL, " << n.memberIndex << ", F("
      << adapter << "), F(" << function << "), 0},\n";
  }
  s << "};\n#undef F\n\nstatic const TarvosaNativeClassBinding classes[] = {\n";
  int32_t count = 0;
  for (size_t first = 0; first < natives.size(); count++) {
    size_t end = first;
    while (end < natives.size() && natives[end].classIndex == natives[first].classIndex) end++;
    const ImageClass& c = image.classes[natives[first].classIndex];
    s << "  {NULL, NULL, " << natives[first].classIndex << ", bindings + " << first << ", "
      << end - first << ", " << (c.boot ? TARVOSA_BINDING_BOOT_LOADER : 0) << "},  // " << c.name
      << "\n";
    first = end;
  }
  s << "};\n\nextern const TarvosaNativeClassBinding* const tarvosaImage_nativeClasses = classes;\n"
    << "extern const int32_t tarvosaImage_nativeClassCount = " << count << ";\n";
}

}  // namespace

void readSymbolFile(const std::string& path, std::unordered_set<std::string>& symbols) {
  std::ifstream in(path);
  if (!in) throw BuildError("--native-symbols " + path + ": cannot read the file");
  std::string line;
  while (std::getline(in, line)) {
    size_t end = line.find_last_not_of(" \t\r");
    if (end == std::string::npos || line[end] == ':') continue;
    size_t space = line.find_last_of(" \t", end);
    size_t start = space == std::string::npos ? 0 : space + 1;
    symbols.insert(line.substr(start, end + 1 - start));
  }
}

std::string nativeShape(std::string_view descriptor, bool isStatic) {
  static const char LETTERS[] = "VIJFDL";
  std::string shape = isStatic ? "" : "L";
  for (std::string_view p : descriptorArguments(descriptor))
    shape += LETTERS[static_cast<int>(kindOf(p[0]))];
  if (shape.empty()) shape = "0";
  return shape + "_" + LETTERS[static_cast<int>(kindOf(resultLetter(descriptor)))];
}

std::vector<BoundNative> bindNatives(const Image& image,
                                     const std::unordered_set<std::string>& symbols,
                                     UnboundNatives unbound) {
  std::vector<BoundNative> natives;
  std::vector<std::string> missing;
  for (size_t ci = 0; ci < image.classes.size(); ci++) {
    const ImageClass& c = image.classes[ci];
    std::map<std::string_view, int> counts = nativeNameCounts(c.cf);
    for (size_t mi = 0; mi < c.cf.methods.size(); mi++) {
      const Member& m = c.cf.methods[mi];
      if (!(m.access & ACC_NATIVE)) continue;
      BoundNative n;
      n.classIndex = static_cast<int32_t>(ci);
      n.memberIndex = static_cast<int32_t>(mi);
      n.method = &m;
      choose(n, c, counts[m.name] > 1, symbols);
      // An application's own native without a provider binds at run time from the libraries
      // the application loads.
      if (n.provider == NativeProvider::Lacking && !c.boot) continue;
      if (n.provider == NativeProvider::Lacking && unbound == UnboundNatives::Error)
        missing.push_back(c.name + "." + std::string(m.name) + std::string(m.descriptor));
      natives.push_back(std::move(n));
    }
  }
  if (!missing.empty()) {
    std::string text = std::to_string(missing.size()) +
                       " natives have no implementation in the native symbols "
                       "(scripts/lacking_natives.sh lists the class library's in the list of "
                       "lacking natives; --unbound-natives stub makes them throw):";
    for (const std::string& m : missing) text += "\n  " + m;
    throw BuildError(text);
  }
  return natives;
}

std::vector<std::string> generateNativeBindings(const Image& image,
                                                const std::vector<BoundNative>& natives,
                                                int32_t pairFiles) {
  const char* head = "#include \"tarvosa/jni_stubs.h\"\n#include \"tarvosa/native_binding.h\"\n\n";
  // Pairs in the order of class, method name and descriptor; entries keep member order.
  std::vector<const BoundNative*> pairs;
  for (const BoundNative& n : natives)
    if (n.provider == NativeProvider::Jni || n.provider == NativeProvider::Lacking)
      pairs.push_back(&n);
  std::stable_sort(pairs.begin(), pairs.end(), [](const BoundNative* a, const BoundNative* b) {
    return std::tie(a->classIndex, a->method->name, a->method->descriptor) <
           std::tie(b->classIndex, b->method->name, b->method->descriptor);
  });
  std::vector<std::string> sources;
  for (int32_t k = 0; k < pairFiles; k++) {
    std::ostringstream part;
    part << GENERATED << head;
    size_t first = pairs.size() * k / pairFiles, end = pairs.size() * (k + 1) / pairFiles;
    for (size_t i = first; i < end; i++) PairWriter(part, *pairs[i]).write();
    sources.push_back(part.str());
  }
  std::ostringstream s;
  s << GENERATED << head;
  for (const BoundNative* n : pairs) {
    if (pairFiles > 0) PairWriter(s, *n).declare();
    else PairWriter(s, *n).write();
  }
  writeTables(s, image, natives);
  s << "\nint32_t tarvosa_initCode(TarvosaThreadContext*, TarvosaObject) { return 1; }\n";
  sources.insert(sources.begin(), s.str());
  return sources;
}

namespace {

// The natives without a provider, sorted by JNI name.
std::vector<const BoundNative*> lackingNatives(const std::vector<BoundNative>& natives) {
  std::vector<const BoundNative*> lacking;
  for (const BoundNative& n : natives)
    if (n.provider == NativeProvider::Lacking) lacking.push_back(&n);
  std::sort(lacking.begin(), lacking.end(),
            [](const BoundNative* a, const BoundNative* b) { return a->function < b->function; });
  return lacking;
}

}  // namespace

std::string generateLackingList(const std::vector<BoundNative>& natives) {
  std::ostringstream s;
  s << "# The natives of the default image that this target lacks: neither the VM (Tar_) nor a\n"
       "# linked library (Java_) defines them. The build makes each a JNI function that makes\n"
       "# UnsupportedOperationException pending, and fails while this list is out of date;\n"
       "# scripts/lacking_natives.sh rewrites it.\n";
  for (const BoundNative* n : lackingNatives(natives)) s << n->function << "\n";
  return s.str();
}

void checkLackingList(const std::vector<BoundNative>& natives,
                      const std::vector<std::string>& listed) {
  std::vector<std::string> lacking;
  for (const BoundNative* n : lackingNatives(natives)) lacking.push_back(n->function);
  if (listed == lacking) return;
  std::vector<std::string> sorted = listed;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<std::string> missing, stale;
  std::set_difference(lacking.begin(), lacking.end(), sorted.begin(), sorted.end(),
                      std::back_inserter(missing));
  std::set_difference(sorted.begin(), sorted.end(), lacking.begin(), lacking.end(),
                      std::back_inserter(stale));
  std::string text =
      "the list of lacking natives is out of date (scripts/lacking_natives.sh "
      "rewrites it)";
  for (const std::string& name : missing) text += "\n  not listed: " + name;
  for (const std::string& name : stale) text += "\n  provided elsewhere or gone: " + name;
  if (missing.empty() && stale.empty()) text += ": not sorted, or a name stands twice";
  throw BuildError(text);
}

std::string generateLackingTable(const std::vector<BoundNative>& natives) {
  std::vector<const BoundNative*> lacking = lackingNatives(natives);
  std::ostringstream s;
  s << GENERATED
    << "// The natives of the image that this target lacks, which neither the VM nor a linked\n"
       "// library defines: features of the class library that this target does not have, and\n"
       "// natives of the VM's own classes not written yet. Each is exported under its JNI name\n"
       "// (the long form for an overload) and makes UnsupportedOperationException \"Native\n"
       "// method <name> not implemented\" pending.\n"
       "#include \"tarvosa/jni_stubs.h\"\n\n"
       "// Sorted, each name once; each function below passes its own entry.\n"
       "extern const char* const tarvosaLacking_names[] = {\n";
  for (const BoundNative* n : lacking) s << "    \"" << n->function << "\",\n";
  if (lacking.empty()) s << "    nullptr,\n";
  s << "};\nextern const int32_t tarvosaLacking_count = " << lacking.size() << ";\n";
  for (size_t i = 0; i < lacking.size(); i++)
    s << "\nextern \"C\" JNIEXPORT " << jniPrototype(*lacking[i], true)
      << lackingBody(*lacking[i], "tarvosaLacking_names[" + std::to_string(i) + "]");
  return s.str();
}

}  // namespace builder
