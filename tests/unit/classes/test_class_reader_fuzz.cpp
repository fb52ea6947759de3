// Corrupt class files: a plain mutation loop over the test classes' class files. Every input
// must end in success or a VM error code, never a crash, a hang or a read past its data.
#include <filesystem>
#include <random>

#include "classes_fixture.h"

namespace {

// Inputs per run (the environment variable TARVOSA_FUZZ_INPUTS may ask for more), and inputs
// per fresh VM: defined classes stay in the boot loader's set and its heap.
constexpr int kDefaultInputs = 4000;
constexpr int kInputsPerVM = 400;

std::vector<std::vector<uint8_t>> seedFiles() {
  std::vector<std::vector<uint8_t>> seeds;
  for (const char* dir : {"cls", "clsx"}) {
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(TEST_CLASSES) + "/" + dir)) {
      if (e.path().extension() == ".class") seeds.push_back(readFileBytes(e.path().string()));
    }
  }
  return seeds;
}

// One to four mutations: flips, interesting values, inserted and removed bytes, truncation, a
// 16-bit count or index set to an extreme, a copied chunk.
std::vector<uint8_t> mutate(std::vector<uint8_t> bytes, std::mt19937& rng) {
  static const uint8_t interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x20};
  int mutations = 1 + static_cast<int>(rng() % 4);
  for (int m = 0; m < mutations && !bytes.empty(); m++) {
    size_t at = rng() % bytes.size();
    switch (rng() % 7) {
      case 0:
        bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:
        bytes[at] = interesting[rng() % sizeof interesting];
        break;
      case 2:
        bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
        break;
      case 3:
        bytes.erase(bytes.begin() + static_cast<long>(at),
                    bytes.begin() + static_cast<long>(std::min(bytes.size(), at + 1 + rng() % 8)));
        break;
      case 4:
        bytes.resize(at);
        break;
      case 5:
        if (at + 1 < bytes.size()) bytes[at] = bytes[at + 1] = (rng() & 1) ? 0xFF : 0x00;
        break;
      default: {
        size_t from = rng() % bytes.size(),
               length = std::min<size_t>(1 + rng() % 32, bytes.size() - from);
        std::vector<uint8_t> chunk(bytes.begin() + static_cast<long>(from),
                                   bytes.begin() + static_cast<long>(from + length));
        bytes.insert(bytes.begin() + static_cast<long>(at), chunk.begin(), chunk.end());
      }
    }
  }
  return bytes;
}

bool knownCode(int32_t code) { return code >= 0 && code <= TARVOSA_ERROR_LAST; }

}  // namespace

TEST(ReaderFuzz, CorruptClassFilesGiveErrorCodes) {
  std::vector<std::vector<uint8_t>> seeds = seedFiles();
  ASSERT_GT(seeds.size(), 20u);
  const char* asked = getenv("TARVOSA_FUZZ_INPUTS");
  int inputs = asked != NULL ? atoi(asked) : kDefaultInputs;
  std::mt19937 rng(0x7A2F05u);
  int defined = 0, refused = 0;
  for (int done = 0; done < inputs;) {
    ClassesVM v;
    ASSERT_EQ(v.startResult, 0);
    TarvosaObject loader =
        v.newLoader({"java/lang/Object", "java/io/Serializable", "cls/Base", "cls/Marker",
                     "cls/Greeter", "cls/Task", "cls/Other", "cls/Loud", "cls/HasGreet",
                     "cls/Miranda", "cls/Derived", "cls/Mixed", "cls/Priv"});
    for (int i = 0; i < kInputsPerVM && done < inputs; i++, done++) {
      std::vector<uint8_t> input = mutate(seeds[rng() % seeds.size()], rng);
      TarvosaObject cls = NULL;
      int32_t code = v.define(input, &cls, (rng() & 1) ? loader : NULL);
      ASSERT_TRUE(knownCode(code)) << "input " << done << " gave " << code;
      ASSERT_EQ(code == 0, cls != NULL) << "input " << done;
      if (code == 0) {
        defined++;
        ASSERT_TRUE(tarvosaLoader_linkClass(v.ct, cls) >= 0);
      } else {
        refused++;
      }
      tarvosaError_clear(v.ct);
      ASSERT_EQ(v.ct->loadingClassCount, 0);
    }
  }
  printf("%d corrupt class files: %d defined, %d refused\n", defined + refused, defined, refused);
}
