// tarvosa-builder: reads a class path and writes the built-in image, its root tables, the
// configuration initialiser and the JNI headers, after checking what would fail at start-up.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "bytes.h"
#include "checks.h"
#include "classpath.h"
#include "codegen.h"
#include "fused_steps.h"
#include "image.h"
#include "image_layout.h"
#include "jni_headers.h"
#include "layout_rewrite.h"
#include "native_binding.h"
#include "output.h"
#include "quick_fields.h"
#include "rom_reader.h"
#include "settings.h"

namespace builder {

namespace {

// Findings printed without --verbose; the rest are counted.
constexpr size_t SHOWN_FINDINGS = 20;

// What the command line asked for, filled by parseOptions. An empty string stands for an option
// that was not given, and run decides from these which parts of the build take place.
struct Options {
  // Both class path options append here in command-line order, so that order, not the kind of
  // option, decides which of two classes of the same name wins.
  std::vector<std::pair<std::string, bool>> classPath;  // path, boot
  std::string libDir;
  std::vector<std::string> libFiles;
  std::vector<std::string> jniHeaders;
  std::vector<std::string> nativeSymbols;
  // Left empty when the option is absent, which differs from an explicit "error": with no symbol
  // file either, empty means that no binding is attempted.
  std::optional<UnboundNatives> unboundNatives;
  std::string output;
  std::string dump;
  std::string lackingList;
  std::string lackingTable;
  std::string writeLackingList;
  std::string startupClasses;
  int32_t pairFiles = 0;
  bool summary = false, verbose = false, strict = false, rewriteLayouts = false, help = false;
  Settings settings;
};

void usage(std::ostream& out, const Settings& settings) {
  out << "usage: tarvosa-builder --classpath PATH --output DIR [options]\n"
      << "  --classpath PATH      classes the boot loader may define, entries separated by ':'\n"
      << "                        (directories and jars; the first class of a name wins)\n"
      << "  --app-classpath PATH  image classes of the application class loader\n"
      << "  --lib-dir DIR         the runtime's lib directory for --lib-file\n"
      << "  --lib-file NAME       DIR/NAME as the resource \"${java.home}/lib/NAME\" (repeatable)\n"
      << "  --output DIR          where image.bin, image.S, image_tables.cpp, builder_config.cpp,\n"
      << "                        native_bindings.cpp (native_pairs_*.cpp) and jni/*.h are\n"
      << "                        written\n"
      << "  --jni-header NAME     also write the JNI header of class NAME (repeatable)\n"
      << "  --native-symbols FILE defined symbols of a linked library, one a line as nm prints\n"
      << "                        them (repeatable): natives bind to Tar_ and Java_\n"
      << "                        functions found there; without this option and without\n"
      << "                        --unbound-natives no native is bound statically\n"
      << "  --unbound-natives M   a native that no symbol provides: error (the default) fails\n"
      << "                        the build, stub binds it to a \"not implemented\" native\n"
      << "  --lacking-list FILE   the natives that no symbol provides, one JNI name a line; the\n"
      << "                        build fails unless it names exactly those\n"
      << "  --lacking-table FILE  write the table of the listed natives (needs --lacking-list):\n"
      << "                        each an exported JNI function that throws\n"
      << "  --write-lacking-list FILE  write the list of the natives that no symbol provides\n"
      << "                        (scripts/lacking_natives.sh)\n"
      << "  --pair-files N        share the natives' pairs out to native_pairs_0.cpp and on, N\n"
      << "                        sources beside native_bindings.cpp (0 to 99; default 0)\n"
      << "  --startup-classes FILE  class names, one a line in load order, whose names and blobs\n"
      << "                        the image puts first (scripts/startup_classes.sh)\n"
      << "  --dump NAME           print image class NAME decoded from its image form\n"
      << "  --summary             print counts: classes, resources, natives, image bytes, "
         "findings\n"
      << "  --verbose             report every finding and every ignored duplicate\n"
      << "  --strict              findings of the checks fail the build\n"
      << "  --rewrite-layouts     give rt.jar's Throwable and MemberName the fields the VM reads\n"
      << "  --help                this text\n\n";
  settings.printHelp(out);
}

UnboundNatives unboundMode(const std::string& value) {
  if (value == "error") return UnboundNatives::Error;
  if (value == "stub") return UnboundNatives::Stub;
  throw BuildError("--unbound-natives " + value + ": expected error or stub");
}

int32_t pairFileCount(const std::string& value) {
  // The length and digit tests come before stoi, so it can neither throw nor overflow: "7" and
  // "07" both give 7, while "", "100" and "-1" are refused.
  if (value.empty() || value.size() > 2 ||
      value.find_first_not_of("0123456789") != std::string::npos)
    throw BuildError("--pair-files " + value + ": expected a number from 0 to 99");
  return std::stoi(value);
}

// The natives' bindings; none unless symbols or a mode for unbound natives were given.
std::vector<BoundNative> nativeBindings(const Options& o, const Image& image) {
  if (o.nativeSymbols.empty() && !o.unboundNatives) return {};
  std::unordered_set<std::string> symbols;
  for (const std::string& file : o.nativeSymbols) readSymbolFile(file, symbols);
  // Symbol files without a mode mean Error. A mode without symbol files binds against an empty
  // set, so Stub then applies to natives for which no symbol was supplied at all.
  return bindNatives(image, symbols, o.unboundNatives.value_or(UnboundNatives::Error));
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    std::string value;
    // Options take the form --name=value or --name value. The split is at the first '=', so later
    // ones stay in the value: -x=a=b becomes -x with the value a=b.
    size_t eq = arg.find('=');
    bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    // Fetches the option's value, stepping i past the next argument when there was no '='. It is
    // called inside the branch that matched, so flags such as --summary consume nothing. The next
    // argument is taken as it stands, even if it begins with '-'.
    auto next = [&]() {
      if (inlineValue) return value;
      if (i + 1 >= argc) throw BuildError("option " + arg + " needs a value");
      return std::string(argv[++i]);
    };
    // The branches are tried in order. -noDefaultProperties must precede the general single-dash
    // branch, which would ask it for a value. That general branch fetches a value before apply has
    // judged the name, so a last argument like -foo is reported as needing a value, not as
    // unknown.
    if (arg == "--help" || arg == "-help") o.help = true;
    else if (arg == "--summary") o.summary = true;
    else if (arg == "--verbose") o.verbose = true;
    else if (arg == "--strict") o.strict = true;
    else if (arg == "--rewrite-layouts") o.rewriteLayouts = true;
    else if (arg == "--classpath") o.classPath.emplace_back(next(), true);
    else if (arg == "--app-classpath") o.classPath.emplace_back(next(), false);
    else if (arg == "--lib-dir") o.libDir = next();
    else if (arg == "--lib-file") o.libFiles.push_back(next());
    else if (arg == "--jni-header") o.jniHeaders.push_back(next());
    else if (arg == "--native-symbols") o.nativeSymbols.push_back(next());
    else if (arg == "--unbound-natives") o.unboundNatives = unboundMode(next());
    else if (arg == "--output") o.output = next();
    else if (arg == "--dump") o.dump = next();
    else if (arg == "--lacking-list") o.lackingList = next();
    else if (arg == "--lacking-table") o.lackingTable = next();
    else if (arg == "--write-lacking-list") o.writeLackingList = next();
    else if (arg == "--startup-classes") o.startupClasses = next();
    else if (arg == "--pair-files") o.pairFiles = pairFileCount(next());
    else if (arg == "-noDefaultProperties") o.settings.apply("noDefaultProperties", "");
    else if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-' &&
             o.settings.apply(arg.substr(1), next()))
      continue;
    else throw BuildError("unknown option " + arg + " (see --help)");
  }
  // Validation waits for the end of the loop, when every setting given has been applied.
  o.settings.validate();
  return o;
}

size_t countNatives(const Image& image) {
  size_t n = 0;
  for (const ImageClass& c : image.classes)
    for (const Member& m : c.cf.methods) n += (m.access & ACC_NATIVE) != 0;
  return n;
}

void dumpClass(const Image& image, const WriterOptions& writer, const std::string& name) {
  int32_t index = image.find(name);
  if (index == NO_CLASS) throw BuildError("--dump " + name + ": no such class in the image");
  // The class is encoded afresh and decoded again, so the dump shows the image form, including any
  // rewrites made to the model before this call.
  std::vector<uint8_t> blob = writeRomClass(image, index, writer);
  std::vector<std::string> names;
  // Filled in image order, so that names[i] belongs to image index i.
  for (const ImageClass& c : image.classes) names.push_back(c.name);
  std::cout << "image class " << index << " " << name << "\n";
  dumpRomClass(decodeRomClass(blob, name), names, std::cout);
}

// The names of the file of option, one a line; empty lines and lines from '#' on are left out.
std::vector<std::string> readNames(const std::string& option, const std::string& file) {
  std::vector<std::string> names;
  // No file name means the option was not given, which yields an empty list and no error.
  if (file.empty()) return names;
  std::ifstream in(file);
  if (!in) throw BuildError(option + " " + file + ": cannot read the file");
  for (std::string line; std::getline(in, line);) {
    // A '#' counts as a comment mark in the first column alone; other lines are kept whole, with
    // any spaces around the name.
    if (line.empty() || line[0] == '#') continue;
    names.push_back(line);
  }
  return names;
}

// The image indexes of the classes that get a binding record, in record order.
std::vector<int32_t> boundClasses(const std::vector<BoundNative>& natives) {
  // Comparing with the last index suffices because natives of one class stand together: class
  // indexes 4, 4, 7 give 4, 7. If a class's natives were split up, it would get a second entry
  // here.
  std::vector<int32_t> classes;
  for (const BoundNative& n : natives)
    if (classes.empty() || classes.back() != n.classIndex) classes.push_back(n.classIndex);
  return classes;
}

void writeOutputs(const Options& o, const Image& image, const WriterOptions& writer,
                  OutputDirectory& out, size_t* imageBytes) {
  // The natives are bound first because two later steps need the same list: the layout places the
  // names of their classes early, and the binding sources are generated from it.
  std::vector<BoundNative> natives = nativeBindings(o, image);
  ImageLayout layout = layoutImage(image, writer, readNames("--startup-classes", o.startupClasses),
                                   boundClasses(natives));
  *imageBytes = layout.blob.size();
  out.write("image.bin", layout.blob);
  // The assembler file refers to the blob by path, so it is given the final path of image.bin.
  out.write("image.S", generateImageAssembly(out.finalPath("image.bin")));
  out.write("image_tables.cpp", generateImageTables(image, layout));
  out.write("builder_config.cpp", generateConfig(o.settings));
  std::vector<std::string> bindings = generateNativeBindings(image, natives, o.pairFiles);
  out.ownFamily("native_pairs_", ".cpp");
  out.write("native_bindings.cpp", bindings[0]);
  // bindings[0] is the main source and the rest are the pair files, numbered from 0: bindings[1]
  // goes to native_pairs_0.cpp, bindings[2] to native_pairs_1.cpp.
  for (size_t i = 1; i < bindings.size(); i++)
    out.write("native_pairs_" + std::to_string(i - 1) + ".cpp", bindings[i]);
  for (const auto& [file, text] : generateJniHeaders(image, o.jniHeaders))
    out.write("jni/" + file, text);
  // The commit comes last, after every generator that may throw.
  out.commit();
}

// One file beside nothing else; staged, so that a failure keeps the previous version.
void writeAlone(const std::string& file, const std::string& text) {
  // Made absolute first because a bare name such as list.txt has an empty parent path; the
  // absolute form yields the current directory.
  std::filesystem::path path = std::filesystem::absolute(file);
  OutputDirectory out(path.parent_path().string());
  out.write(path.filename().string(), text);
  out.commit();
}

// The list of the natives that no symbol provides, and the table made of the list once it is
// checked.
void writeLackingNatives(const Options& o, const Image& image) {
  std::unordered_set<std::string> symbols;
  for (const std::string& file : o.nativeSymbols) readSymbolFile(file, symbols);
  // Stub mode whatever --unbound-natives says: natives without a symbol are the very subject here,
  // so they must come back in the result, where Error would fail the build.
  std::vector<BoundNative> natives = bindNatives(image, symbols, UnboundNatives::Stub);
  // Written before the check below, so a run with both options leaves the new list behind even
  // when the check fails.
  if (!o.writeLackingList.empty()) writeAlone(o.writeLackingList, generateLackingList(natives));
  if (o.lackingList.empty()) return;
  // A list that differs from the unbound natives throws here, before the table is written.
  checkLackingList(natives, readNames("--lacking-list", o.lackingList));
  if (!o.lackingTable.empty()) writeAlone(o.lackingTable, generateLackingTable(natives));
}

// A file the build will write: its directory must be one that can be written, checked before
// the build's work.
void checkOutputFile(const std::string& file) {
  namespace fs = std::filesystem;
  fs::path path = fs::absolute(file);
  std::error_code ec;
  // Missing directories are created as a side effect; one that exists already is no error.
  fs::create_directories(path.parent_path(), ec);
  if (ec || access(path.parent_path().c_str(), W_OK) != 0)
    throw BuildError(path.parent_path().string() + ": cannot write into this directory");
  // With the error code overload, a file that does not exist yet answers false instead of
  // throwing.
  if (fs::is_directory(path, ec)) throw BuildError(path.string() + ": is a directory");
}

// The fixed main class must be in the image with a static main(String[]).
void checkMainClass(const Settings& settings, const Image& image) {
  const std::optional<std::string>& name = settings.get("mainClass").value;
  if (!name) return;
  // The dotted form serves the messages; the lookup below uses the name as the setting holds it,
  // since image classes are keyed with '/'.
  std::string dotted = *name;
  std::replace(dotted.begin(), dotted.end(), '/', '.');
  const ImageClass* cls = image.lookup(*name);
  if (cls == nullptr)
    throw BuildError("option -mainClass: class " + dotted + " is not on the class path");
  // 0x0008 is ACC_STATIC. The search covers the class's own methods, not inherited ones, and does
  // not ask for ACC_PUBLIC.
  for (const Member& m : cls->cf.methods)
    if (m.name == "main" && m.descriptor == "([Ljava/lang/String;)V" && (m.access & 0x0008) != 0)
      return;
  throw BuildError("option -mainClass: class " + dotted + " has no static method main(String[])");
}

void reportFindings(const Findings& findings, bool verbose) {
  const std::vector<std::string>& lines = findings.lines();
  // With 25 findings and no --verbose, 20 are printed and the closing line counts 5 more.
  size_t shown = verbose ? lines.size() : std::min(lines.size(), SHOWN_FINDINGS);
  for (size_t i = 0; i < shown; i++) std::cerr << "tarvosa-builder: finding: " << lines[i] << "\n";
  if (shown < lines.size())
    std::cerr << "tarvosa-builder: " << lines.size() - shown
              << " more findings (--verbose lists them)\n";
}

// Carries out the build in a fixed order: options, output checks, class path, image model,
// rewrites and checks, then the files. The model is changed in place, so each step sees what the
// earlier ones did. A failure leaves by exception; 0 is the only value returned.
int run(int argc, char** argv) {
  Options o = parseOptions(argc, argv);
  if (o.help) {
    usage(std::cout, o.settings);
    return 0;
  }
  if (!o.lackingTable.empty() && o.lackingList.empty())
    throw BuildError("--lacking-table needs --lacking-list");
  bool lacking = !o.lackingList.empty() || !o.writeLackingList.empty();
  // --output may be missing when --dump, --summary or one of the lacking-list options gives the
  // run something else to do. The class path is needed in all cases.
  if (o.classPath.empty() || (o.output.empty() && o.dump.empty() && !o.summary && !lacking))
    throw BuildError("--classpath and --output are required (see --help)");
  // Output paths are checked before the work of the build.
  std::optional<OutputDirectory> out;
  if (!o.output.empty()) out.emplace(o.output);
  if (!o.writeLackingList.empty()) checkOutputFile(o.writeLackingList);
  if (!o.lackingTable.empty()) checkOutputFile(o.lackingTable);
  // Must outlive image, whose resources and parsed classes hold spans into bytes that this object
  // keeps. Both are locals of run, and image is declared later, so it is destroyed first.
  ClassPath classPath(o.verbose ? &std::cerr : nullptr);
  for (const auto& [path, boot] : o.classPath) classPath.addPath(path, boot);
  for (const std::string& f : o.libFiles) classPath.addLibFile(o.libDir, f);
  Image image = loadImage(classPath);
  if (image.classes.empty()) throw BuildError("--classpath: no classes found on the class path");
  checkMainClass(o.settings, image);
  Findings findings;
  // Comes before the method tables, the checks and the writing, so that all of them work on the
  // classes with their added fields.
  if (o.rewriteLayouts) rewriteLayouts(image, layoutRewrites(), findings);
  computeMethodTables(image, findings);
  checkImage(image, findings);
  // The checks have run by now, on bytecode as the class files hold it. The quick field loads come
  // before the fused steps because some steps begin with a receiver load and are written after
  // those loads.
  int32_t quickSites = quickenSelfFieldLoads(image);
  int32_t fusedSteps = fuseImageSteps(image);
  WriterOptions writer;
  if (o.settings.number("javaCallAdapters")) writer.adapterCodes = javaCallAdapterCodes();
  if (!o.dump.empty()) dumpClass(image, writer, o.dump);
  // Reported before the --strict test, so that a failing build has already printed what it found.
  reportFindings(findings, o.verbose);
  if (o.strict && !findings.lines().empty())
    throw BuildError(std::to_string(findings.lines().size()) + " findings with --strict");
  // Set by writeOutputs alone; without --output the summary prints 0 image bytes.
  size_t imageBytes = 0;
  // Done ahead of the main outputs, so a lacking list that does not match stops the run before any
  // of them is written.
  if (lacking) writeLackingNatives(o, image);
  if (out) writeOutputs(o, image, writer, *out, &imageBytes);
  if (o.summary)
    std::cout << "classes: " << image.classes.size() << "\nresources: " << image.resources.size()
              << "\nnatives: " << countNatives(image) << "\nimage bytes: " << imageBytes
              << "\nfindings: " << findings.lines().size() << "\nquick field loads: " << quickSites
              << "\nfused steps: " << fusedSteps << "\n";
  return 0;
}

}  // namespace

}  // namespace builder

int main(int argc, char** argv) {
  // Anything derived from std::exception ends as one line on standard error and exit status 1,
  // which lets a calling build script stop.
  try {
    return builder::run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "tarvosa-builder: error: " << e.what() << "\n";
    return 1;
  }
}
