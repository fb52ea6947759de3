// Static binding of the image's natives: which function provides each native (decided by name
// and descriptor against the symbol lists of the linked libraries), and the generated binding
// tables with the wrapper and stub pair of every JNI native.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "image.h"

namespace builder {

// What a native without a provider becomes: a build error, or the "not implemented" native.
enum class UnboundNatives { Error, Stub };

enum class NativeProvider {
  Jni,              // a Java_ function of a linked library, through a generated pair
  Vm,               // a Tar_ function of the VM, through a generic invoke adapter
  RegisterNatives,  // the VM's no-op
  Lacking,          // a generated Java_ function that throws UnsupportedOperationException
};

struct BoundNative {
  int32_t classIndex = 0;
  int32_t memberIndex = 0;  // position in the class's method list
  const Member* method = nullptr;
  NativeProvider provider = NativeProvider::Lacking;
  std::string suffix;    // the JNI name without "Java_", long form for overloads
  std::string function;  // the native function the entry or the stub calls
};

// Defined symbols, one per line as nm prints them (the last word of a line counts; blank lines
// and archive member headers are skipped).
void readSymbolFile(const std::string& path, std::unordered_set<std::string>& symbols);

// The shape of a native's generic invoke adapter: argument letters (the receiver an L), '_',
// the result letter; "0" for no arguments.
std::string nativeShape(std::string_view descriptor, bool isStatic);

// Every native of the image in class order and member order. Natives of boot classes without a
// provider are a BuildError naming them all, unless unbound is Stub; those of application classes
// are left out, to bind at run time.
std::vector<BoundNative> bindNatives(const Image& image,
                                     const std::unordered_set<std::string>& symbols,
                                     UnboundNatives unbound);

// The generated sources: first the binding tables and tarvosa_initCode, then pairFiles sources
// that share the pairs (with the lacking natives) out between them, so that they compile in
// parallel; with pairFiles 0 the first source holds the pairs as well.
std::vector<std::string> generateNativeBindings(const Image& image,
                                                const std::vector<BoundNative>& natives,
                                                int32_t pairFiles);

// The list of the natives this target lacks, which the project commits: a head comment and the
// JNI names of the natives without a provider, sorted, one a line.
std::string generateLackingList(const std::vector<BoundNative>& natives);

// A BuildError naming each native that listed (the committed list, as read) misses and each
// name it holds that is no native without a provider; listed must also be sorted, each name once.
void checkLackingList(const std::vector<BoundNative>& natives,
                      const std::vector<std::string>& listed);

// The table of the natives this target lacks: the natives without a provider, sorted by JNI name
// (tarvosaLacking_names, tarvosaLacking_count), each an exported function that throws
// UnsupportedOperationException with its name.
std::string generateLackingTable(const std::vector<BoundNative>& natives);

}  // namespace builder
