// Mutants of valid class files through the class reader and the verifier: code bytes, opcodes,
// max_stack and max_locals, branch and switch offsets, handler ranges and constant-pool indexes,
// over rt.jar classes as they are (version 52) and marked version 49 (jsr and ret allowed).
// Every input ends in acceptance, a refusal by the reader, a VerifyError or, when a mutated
// index names a class that does not exist, a NoClassDefFoundError: never a crash, a read past
// the input (AddressSanitizer in the stress build) or a hang (a time limit per input).
//
// TARVOSA_FUZZ_INPUTS asks for more inputs than CI's slice, TARVOSA_FUZZ_SEED for another
// sequence; TARVOSA_FUZZ_OUT names a directory that receives every version-49 input of a class
// outside java/ and javax/ (packages the host JDK defines itself) with this VM's verdict
// (verdicts.txt: file, class, seed or mutant, verdict, message), for scripts/fuzz_verifier.sh to
// compare with another VM.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <string>

#include "engine/rt_records.h"
#include "zip.h"

namespace {

// The stress build collects at every allocation: a few inputs there, and no time limit (an input
// that loads classes can take minutes); hangs are the other builds' to find.
constexpr int kDefaultInputs = kStress ? 6 : 1000;
constexpr unsigned kSecondsPerInput = kStress ? 0 : 10;
constexpr uint32_t kHeapBytes = kStress ? 16u << 20 : 96u << 20;
constexpr size_t kSeedStride = 53;  // of rt.jar's entries
constexpr size_t kSeedMaxBytes = 6000;

uint16_t u2(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
void setU2(std::vector<uint8_t>* b, size_t at, uint32_t value) {
  (*b)[at] = static_cast<uint8_t>(value >> 8);
  (*b)[at + 1] = static_cast<uint8_t>(value);
}
void setU4(std::vector<uint8_t>* b, size_t at, uint32_t value) {
  setU2(b, at, value >> 16);
  setU2(b, at + 2, value);
}

// Where an operand of one instruction lies, for the mutations that aim at it.
enum OperandKind { kBranch2, kBranch4, kIndex1, kIndex2 };
struct Operand {
  size_t at;  // in the class file
  OperandKind kind;
};

// One Code attribute of a seed: the places of its header words, code and handler table.
struct CodeSite {
  size_t maxStackAt, maxLocalsAt, codeAt, codeLength, handlersAt, handlerCount;
  std::vector<size_t> opcodes;  // class-file offsets of the instructions
  std::vector<Operand> operands;
};

struct Seed {
  std::string name;
  std::vector<uint8_t> bytes;
  uint16_t poolCount = 0;
  std::vector<CodeSite> codes;
  bool forVersion49 = false;  // no invokedynamic, method handle or type entries
};

// The length of the instruction at pc (code offset), 0 when it runs past the code.
size_t instructionLength(const uint8_t* code, size_t pc, size_t length) {
  uint8_t op = code[pc];
  size_t n = 1;
  if (op == 0x10 || op == 0x12 || (op >= 0x15 && op <= 0x19) || (op >= 0x36 && op <= 0x3a) ||
      op == 0xa9 || op == 0xbc) {
    n = 2;
  } else if (op == 0x11 || op == 0x13 || op == 0x14 || op == 0x84 || (op >= 0x99 && op <= 0xa8) ||
             (op >= 0xb2 && op <= 0xb8) || op == 0xbb || op == 0xbd || op == 0xc0 || op == 0xc1 ||
             op == 0xc6 || op == 0xc7) {
    n = 3;
  } else if (op == 0xc5) {
    n = 4;
  } else if (op == 0xb9 || op == 0xba || op == 0xc8 || op == 0xc9) {
    n = 5;
  }
  if (op == 0xaa || op == 0xab) {  // tableswitch, lookupswitch
    size_t at = (pc + 4) & ~size_t{3};
    if (at + 12 > length) return 0;
    auto word = [&](size_t i) {
      return static_cast<int32_t>(code[i] << 24 | code[i + 1] << 16 | code[i + 2] << 8 |
                                  code[i + 3]);
    };
    int64_t entries = op == 0xaa ? int64_t{word(at + 8)} - word(at + 4) + 1 : word(at + 4);
    if (entries < 0 || entries > 65536) return 0;
    n = at + (op == 0xaa ? 12 + 4 * entries : 8 + 8 * entries) - pc;
  } else if (op == 0xc4) {  // wide
    n = pc + 1 < length && code[pc + 1] == 0x84 ? 6 : 4;
  }
  return pc + n <= length ? n : 0;
}

void findOperands(CodeSite* site, const std::vector<uint8_t>& b) {
  const uint8_t* code = b.data() + site->codeAt;
  for (size_t pc = 0; pc < site->codeLength;) {
    size_t n = instructionLength(code, pc, site->codeLength);
    if (n == 0) return;
    uint8_t op = code[pc];
    size_t at = site->codeAt + pc;
    site->opcodes.push_back(at);
    if ((op >= 0x99 && op <= 0xa8) || op == 0xc6 || op == 0xc7) {
      site->operands.push_back({at + 1, kBranch2});
    } else if (op == 0xc8 || op == 0xc9) {
      site->operands.push_back({at + 1, kBranch4});
    } else if (op == 0xaa || op == 0xab) {
      site->operands.push_back({site->codeAt + ((pc + 4) & ~size_t{3}), kBranch4});
    } else if (op == 0x12) {
      site->operands.push_back({at + 1, kIndex1});
    } else if (op == 0x13 || op == 0x14 || (op >= 0xb2 && op <= 0xbb) || op == 0xbd || op == 0xc0 ||
               op == 0xc1 || op == 0xc5) {
      site->operands.push_back({at + 1, kIndex2});
    }
    pc += n;
  }
}

// Reads the class file's structure; false for a file this reader does not follow.
bool parseSeed(Seed* s) {
  const std::vector<uint8_t>& b = s->bytes;
  size_t at = 8;
  s->poolCount = u2(b, at);
  at += 2;
  std::vector<size_t> utf8At(s->poolCount, 0);
  s->forVersion49 = true;
  for (uint16_t i = 1; i < s->poolCount; i++) {
    uint8_t tag = b[at];
    if (tag == 1) {
      utf8At[i] = at;
      at += 3 + u2(b, at + 1);
    } else if (tag == 5 || tag == 6) {
      at += 9;
      i++;
    } else if (tag == 7 || tag == 8 || tag == 16) {
      at += 3;
    } else if (tag == 15) {
      at += 4;
    } else if (tag >= 3 && tag <= 18) {
      at += 5;
    } else {
      return false;
    }
    if (tag >= 15) s->forVersion49 = false;
  }
  auto nameIs = [&](uint16_t index, const char* text) {
    if (index >= s->poolCount || utf8At[index] == 0) return false;
    size_t length = u2(b, utf8At[index] + 1);
    return length == strlen(text) && memcmp(&b[utf8At[index] + 3], text, length) == 0;
  };
  at += 6;
  at += 2 + 2 * size_t{u2(b, at)};  // interfaces
  for (int members = 0; members < 2; members++) {
    uint16_t count = u2(b, at);
    at += 2;
    for (uint16_t m = 0; m < count; m++) {
      uint16_t attributes = u2(b, at + 6);
      at += 8;
      for (uint16_t a = 0; a < attributes; a++) {
        size_t length = static_cast<size_t>(u2(b, at + 2)) << 16 | u2(b, at + 4);
        if (members == 1 && nameIs(u2(b, at), "Code")) {
          CodeSite site = {};
          site.maxStackAt = at + 6;
          site.maxLocalsAt = at + 8;
          site.codeLength = static_cast<size_t>(u2(b, at + 10)) << 16 | u2(b, at + 12);
          site.codeAt = at + 14;
          site.handlersAt = site.codeAt + site.codeLength + 2;
          site.handlerCount = u2(b, site.handlersAt - 2);
          findOperands(&site, b);
          s->codes.push_back(site);
        }
        at += 6 + length;
      }
    }
  }
  return !s->codes.empty();
}

std::vector<Seed> seedsFromRtJar() {
  builder::ZipArchive rt(TARVOSA_RT_JAR);
  std::vector<uint8_t> scratch;
  std::vector<Seed> seeds;
  for (size_t i = 0; i < rt.entries().size(); i += kSeedStride) {
    const builder::ZipEntry& e = rt.entries()[i];
    if (e.name.size() < 6 || e.name.compare(e.name.size() - 6, 6, ".class") != 0) continue;
    std::span<const uint8_t> bytes = rt.read(e, &scratch);
    if (bytes.size() > kSeedMaxBytes) continue;
    Seed s;
    s.name = e.name.substr(0, e.name.size() - 6);
    s.bytes.assign(bytes.begin(), bytes.end());
    if (parseSeed(&s)) seeds.push_back(std::move(s));
  }
  return seeds;
}

uint32_t interesting(std::mt19937& rng, uint32_t original) {
  static const uint32_t kValues[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF};
  switch (rng() % 3) {
    case 0:
      return kValues[rng() % (sizeof kValues / sizeof kValues[0])];
    case 1:
      return original + static_cast<uint32_t>(static_cast<int>(rng() % 9) - 4);
    default:
      return rng();
  }
}

// One to three mutations inside the seed's structure.
std::vector<uint8_t> mutate(const Seed& s, std::mt19937& rng) {
  std::vector<uint8_t> b = s.bytes;
  int mutations = 1 + static_cast<int>(rng() % 3);
  for (int m = 0; m < mutations; m++) {
    const CodeSite& c = s.codes[rng() % s.codes.size()];
    switch (rng() % 8) {
      case 0:
        if (c.codeLength > 0) b[c.codeAt + rng() % c.codeLength] = static_cast<uint8_t>(rng());
        break;
      case 1:
        if (!c.opcodes.empty()) b[c.opcodes[rng() % c.opcodes.size()]] = rng() % 0xca;
        break;
      case 2:
        setU2(&b, c.maxStackAt, interesting(rng, u2(b, c.maxStackAt)));
        break;
      case 3:
        setU2(&b, c.maxLocalsAt, interesting(rng, u2(b, c.maxLocalsAt)));
        break;
      case 4:
      case 5: {
        if (c.operands.empty()) break;
        const Operand& o = c.operands[rng() % c.operands.size()];
        if (o.kind == kBranch2) setU2(&b, o.at, interesting(rng, u2(b, o.at)));
        if (o.kind == kBranch4) setU4(&b, o.at, interesting(rng, u2(b, o.at + 2)));
        if (o.kind == kIndex1) b[o.at] = static_cast<uint8_t>(rng() % (s.poolCount + 2));
        if (o.kind == kIndex2) setU2(&b, o.at, rng() % (s.poolCount + 2));
        break;
      }
      case 6:
        if (c.handlerCount > 0) {
          size_t at = c.handlersAt + 8 * (rng() % c.handlerCount) + 2 * (rng() % 4);
          setU2(&b, at,
                (at - c.handlersAt) % 8 == 6 ? rng() % (s.poolCount + 2)
                                             : interesting(rng, u2(b, at)));
        }
        break;
      default:  // a flipped bit anywhere in the code
        if (c.codeLength > 0) b[c.codeAt + rng() % c.codeLength] ^= 1u << (rng() % 8);
    }
  }
  return b;
}

// The input that runs, written out when it does not end in time.
const std::vector<uint8_t>* current;

void onTimeLimit(int) {
  static const char kMessage[] = "verifier fuzz: time limit; the input is in fuzz-hang.class\n";
  FILE* f = fopen("fuzz-hang.class", "wb");
  if (f != NULL && current != NULL) fwrite(current->data(), 1, current->size(), f);
  if (f != NULL) fclose(f);
  (void)!write(2, kMessage, sizeof kMessage - 1);
  _exit(3);
}

double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

const char* verdictOf(ClassesVM& v, TarvosaObject failure) {
  if (failure == NULL) return "accepted";
  std::string name = v.nameOf(tarvosaObject_class(failure));
  if (name == "java/lang/VerifyError") return "VerifyError";
  if (name == "java/lang/NoClassDefFoundError") return "NoClassDefFoundError";
  return NULL;
}

}  // namespace

TEST(VerifierFuzz, MutantsEndInAVerdict) {
  ClassesVM v(tarvosaImage_classes, kHeapBytes, ClassesVM::kStackSlots, true);
  ASSERT_EQ(v.startResult, 0) << v.message();
  ASSERT_TRUE(bindStandInJavaThread(v.ct));
  std::vector<Seed> seeds = seedsFromRtJar();
  ASSERT_GT(seeds.size(), 100u);
  const char* asked = getenv("TARVOSA_FUZZ_INPUTS");
  const char* seedText = getenv("TARVOSA_FUZZ_SEED");
  const char* out = getenv("TARVOSA_FUZZ_OUT");
  int inputs = asked != NULL ? atoi(asked) : kDefaultInputs;
  std::mt19937 rng(seedText != NULL ? static_cast<uint32_t>(atoi(seedText)) : 0x31F00Du);
  FILE* verdicts = NULL;
  if (out != NULL) {
    verdicts = fopen((std::string(out) + "/verdicts.txt").c_str(), "w");
    ASSERT_NE(verdicts, nullptr) << out;
  }
  signal(SIGALRM, onTimeLimit);
  int32_t stackTop = v.ct->stackTop;
  int counts[4] = {};  // accepted, refused by the reader, VerifyError, NoClassDefFoundError
  double slowest = 0;
  std::string slowestName;
  for (int i = 0; i < inputs; i++) {
    const Seed& seed = seeds[rng() % seeds.size()];
    bool version49 = seed.forVersion49 && (rng() & 1);
    // Every tenth input of a seed is the seed itself, for the comparison's baseline.
    bool asItIs = rng() % 10 == 0;
    std::vector<uint8_t> input = asItIs ? seed.bytes : mutate(seed, rng);
    if (version49) setU2(&input, 6, 49);
    current = &input;
    alarm(kSecondsPerInput);
    double start = cpuSeconds();
    int32_t code = 0;
    TarvosaObject cls = classRecordOf(v, input, &code);
    const char* verdict = "ClassFormatError";
    std::string detail = "reader error " + std::to_string(code);
    if (cls != NULL) {
      tarvosaGC_pushRoot(v.ct, cls);
      TarvosaObject failure = tarvosaVerifier_verifyClassNow(v.ct, cls);
      tarvosaGC_popRoot(v.ct);
      verdict = verdictOf(v, failure);
      detail = failure != NULL ? throwableText(v, failure) : "";
      ASSERT_NE(verdict, nullptr) << "input " << i << " of " << seed.name << ": " << detail;
    }
    tarvosaError_clear(v.ct);
    double spent = cpuSeconds() - start;
    alarm(0);
    ASSERT_EQ(v.ct->loadingClassCount, 0) << "input " << i;
    ASSERT_EQ(v.ct->stackTop, stackTop) << "input " << i;
    std::string outcome = cls == NULL ? "reader" : verdict;
    counts[outcome == "accepted"      ? 0
           : outcome == "reader"      ? 1
           : outcome == "VerifyError" ? 2
                                      : 3]++;
    if (spent > slowest) {
      slowest = spent;
      slowestName = seed.name + " (input " + std::to_string(i) + ")";
    }
    if (verdicts != NULL && version49 && seed.name.compare(0, 5, "java/") != 0 &&
        seed.name.compare(0, 6, "javax/") != 0) {
      std::string file = "m" + std::to_string(i) + ".class";
      FILE* f = fopen((std::string(out) + "/" + file).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      fwrite(input.data(), 1, input.size(), f);
      fclose(f);
      fprintf(verdicts, "%s %s %s %s %s\n", file.c_str(), seed.name.c_str(),
              asItIs ? "seed" : "mutant", verdict, detail.c_str());
    }
  }
  if (verdicts != NULL) fclose(verdicts);
  printf(
      "%d inputs over %zu seeds: %d accepted, %d refused by the reader, %d VerifyError, "
      "%d NoClassDefFoundError; slowest %.3f s of CPU time: %s\n",
      inputs, seeds.size(), counts[0], counts[1], counts[2], counts[3], slowest,
      slowestName.c_str());
}
