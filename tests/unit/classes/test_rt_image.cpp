// Every class of the rt.jar image is read into records, gets its method table and links (linking
// that needs Java code, class initialisation, is not part of it).
#include <algorithm>

#include "classes_fixture.h"

namespace {

bool inImage(std::string name) {
  std::replace(name.begin(), name.end(), '.', '/');
  const char* const* names = tarvosaImage_classes.classNames;
  const char* const* end = names + tarvosaImage_classes.classCount;
  return std::binary_search(names, end, name, [](const auto& a, const auto& b) {
    return std::string_view(a) < std::string_view(b);
  });
}

}  // namespace

// The stress build completes a collection cycle at every allocation: there a sample of the
// classes stands for all of them.
constexpr int32_t kClassStride = kStress ? 401 : 1;
constexpr uint32_t kRtHeapBytes = kStress ? 8u << 20 : 160u << 20;

TEST(RtImage, ReadsAndLinksEveryClass) {
  ClassesVM v(tarvosaImage_classes, kRtHeapBytes);
  ASSERT_EQ(v.startResult, 0) << v.message();
  TarvosaThreadContext* ct = v.ct;
  int32_t count = tarvosaImage_classes.classCount, failures = 0, absent = 0;
  ASSERT_GT(count, 15000);
  for (int32_t i = 0; i < count; i += kClassStride) {
    TarvosaObject cls = NULL;
    int32_t code = tarvosaLoader_loadClass(ct, NULL, TarvosaUTF8{NULL, -1}, i, &cls);
    if (code == 0) code = tarvosaLoader_linkClass(ct, cls);
    // rt.jar's classes may extend classes of the runtime's other jars, which this image lacks.
    if (code == TARVOSA_ERROR_NO_CLASS_DEF_FOUND && !inImage(v.message())) {
      absent++;
      continue;
    }
    if (code != 0 && failures++ < 20) {
      ADD_FAILURE() << tarvosaImage_classes.classNames[i] << ": error " << code << " "
                    << v.message();
    }
    if (code != 0) continue;
    ASSERT_EQ(v.nameOf(cls), tarvosaImage_classes.classNames[i]);
    if (!tarvosaClass_isInterface(cls)) {
      ASSERT_NE(tarvosaClass_objectAt(cls, TARVOSA_CLASS_MT), nullptr)
          << tarvosaImage_classes.classNames[i];
    }
    ASSERT_GE(tarvosaClass_state(cls), TARVOSA_CLASS_STATE_LOADED)
        << tarvosaImage_classes.classNames[i];
  }
  EXPECT_EQ(failures, 0);
  EXPECT_LT(absent, 20) << "classes whose super types are outside rt.jar";
  printf("%d classes read and linked, %d refer to classes outside the image\n",
         (count + kClassStride - 1) / kClassStride - absent, absent);
}
