// No false alarms: every class of rt.jar, read from its class file into a record of the boot
// loader, verifies against the default image, whose classes the type checks load.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "engine/rt_records.h"
#include "zip.h"

namespace {

// Every class is a run of 10 s or more: CI verifies every 4th (the stress build, which collects
// at every allocation, every 3001st), and TARVOSA_RT_CLASS_STRIDE=1 asks for all of them
// (bench/verifier.sh).
constexpr int kClassStride = kStress ? 3001 : 4;
constexpr uint32_t kHeapBytes = kStress ? 16u << 20 : 96u << 20;

double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

TEST(VerifierRt, EveryClassOfRtJarVerifiesAgainstTheImage) {
  ClassesVM v(tarvosaImage_classes, kHeapBytes, ClassesVM::kStackSlots, true);
  ASSERT_EQ(v.startResult, 0) << v.message();
  ASSERT_TRUE(bindStandInJavaThread(v.ct));
  const char* asked = getenv("TARVOSA_RT_CLASS_STRIDE");
  size_t stride = static_cast<size_t>(asked != NULL ? atoi(asked) : kClassStride);
  ASSERT_GT(stride, 0u);
  builder::ZipArchive rt(TARVOSA_RT_JAR);
  std::vector<uint8_t> scratch;
  int32_t verified = 0, failures = 0;
  double spent = 0;
  for (size_t i = 0; i < rt.entries().size(); i += stride) {
    const builder::ZipEntry& e = rt.entries()[i];
    if (e.name.size() < 6 || e.name.compare(e.name.size() - 6, 6, ".class") != 0) continue;
    std::span<const uint8_t> bytes = rt.read(e, &scratch);
    int32_t code = 0;
    TarvosaObject cls = classRecordOf(v, std::vector<uint8_t>(bytes.begin(), bytes.end()), &code);
    ASSERT_NE(cls, nullptr) << e.name << ": " << v.message();
    tarvosaGC_pushRoot(v.ct, cls);
    double start = cpuSeconds();
    TarvosaObject failure = tarvosaVerifier_verifyClassNow(v.ct, cls);
    spent += cpuSeconds() - start;
    tarvosaGC_popRoot(v.ct);
    verified++;
    if (failure != NULL && failures++ < 20)
      ADD_FAILURE() << e.name << ": " << throwableText(v, failure);
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(verified, static_cast<int32_t>(15000 / stride));
  printf("%d classes of rt.jar verified in %.2f s of CPU time\n", verified, spent);
}

}  // namespace
