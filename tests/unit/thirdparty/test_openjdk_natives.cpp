// The OpenJDK natives compiled with this build's flags: StrictMath's fdlibm reads the halves of
// a double in the target's byte order, the zip checksums run on the system zlib, and zip_util
// closes a zip's descriptor through the VM's registry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <stdio.h>
#include <unistd.h>

#include <cmath>

#include "core/registry_fixture.h"

extern "C" {
jdouble JNICALL Java_java_lang_StrictMath_cos(JNIEnv*, jclass, jdouble);
jdouble JNICALL Java_java_lang_StrictMath_sin(JNIEnv*, jclass, jdouble);
jdouble JNICALL Java_java_lang_StrictMath_asin(JNIEnv*, jclass, jdouble);
jdouble JNICALL Java_java_lang_StrictMath_atan2(JNIEnv*, jclass, jdouble, jdouble);
jdouble JNICALL Java_java_lang_StrictMath_pow(JNIEnv*, jclass, jdouble, jdouble);
jdouble JNICALL Java_java_lang_StrictMath_cbrt(JNIEnv*, jclass, jdouble);
jdouble JNICALL Java_java_lang_StrictMath_log10(JNIEnv*, jclass, jdouble);
jdouble JNICALL Java_java_lang_StrictMath_hypot(JNIEnv*, jclass, jdouble, jdouble);
jdouble JNICALL Java_java_lang_StrictMath_IEEEremainder(JNIEnv*, jclass, jdouble, jdouble);
jint JNICALL Java_java_util_zip_CRC32_update(JNIEnv*, jclass, jint, jint);
jint JNICALL Java_java_util_zip_Adler32_update(JNIEnv*, jclass, jint, jint);
struct jzfile;
jzfile* ZIP_Open(const char* name, char** message);
void ZIP_Close(jzfile* zip);
jint JNICALL tarvosaZipFile_closeFile(jint fd);
}

namespace {

TEST(StrictMath, ExactResultsOfFdlibm) {
  struct Case {
    const char* what;
    double got, expected;
  } cases[] = {
      {"cos(0)", Java_java_lang_StrictMath_cos(nullptr, nullptr, 0.0), 1.0},
      {"sin(pi/2)", Java_java_lang_StrictMath_sin(nullptr, nullptr, M_PI_2), 1.0},
      {"asin(1)", Java_java_lang_StrictMath_asin(nullptr, nullptr, 1.0), M_PI_2},
      {"atan2(1, 1)", Java_java_lang_StrictMath_atan2(nullptr, nullptr, 1.0, 1.0), M_PI_4},
      {"pow(2, 10)", Java_java_lang_StrictMath_pow(nullptr, nullptr, 2.0, 10.0), 1024.0},
      {"pow(2, -1074)", Java_java_lang_StrictMath_pow(nullptr, nullptr, 2.0, -1074.0),
       4.9406564584124654e-324},
      {"cbrt(-27)", Java_java_lang_StrictMath_cbrt(nullptr, nullptr, -27.0), -3.0},
      {"log10(1000)", Java_java_lang_StrictMath_log10(nullptr, nullptr, 1000.0), 3.0},
      {"hypot(3, 4)", Java_java_lang_StrictMath_hypot(nullptr, nullptr, 3.0, 4.0), 5.0},
      {"IEEEremainder(5, 3)", Java_java_lang_StrictMath_IEEEremainder(nullptr, nullptr, 5.0, 3.0),
       -1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(ZipChecksums, OneByteUpdatesRunOnZlib) {
  EXPECT_EQ(static_cast<uint32_t>(Java_java_util_zip_CRC32_update(nullptr, nullptr, 0, 'a')),
            0xE8B7BE43u);
  EXPECT_EQ(Java_java_util_zip_Adler32_update(nullptr, nullptr, 1, 'a'), 0x00620062);
}

// A zip of no entries: its end record alone.
std::string writeEmptyZip() {
  char path[] = "/tmp/tarvosa-zip-XXXXXX";
  int fd = mkstemp(path);
  static const unsigned char end[22] = {'P', 'K', 5, 6};
  EXPECT_EQ(write(fd, end, sizeof end), static_cast<ssize_t>(sizeof end));
  close(fd);
  return path;
}

using ZipDescriptors = RegistryTest;

// The descriptor is registered while the zip is open and closed once, with its registration;
// one that was never registered is closed all the same.
TEST_F(ZipDescriptors, ClosingAZipDropsItsRegistrationWithItsDescriptor) {
  std::string path = writeEmptyZip();
  char* message = nullptr;
  jzfile* zip = ZIP_Open(path.c_str(), &message);
  ASSERT_NE(zip, nullptr) << (message != nullptr ? message : "");
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_FILE), 1);
  ZIP_Close(zip);
  EXPECT_EQ(liveEntries(TARVOSA_RESOURCE_FILE), 0);
  int next = open(path.c_str(), O_RDONLY);
  ASSERT_GE(next, 0);
  EXPECT_EQ(tarvosaZipFile_closeFile(next), 0);
  EXPECT_EQ(fcntl(next, F_GETFD), -1) << "closed though never registered";
  unlink(path.c_str());
}

}  // namespace
