// The tarvosa-builder program on good and bad input: exit status, messages, and an output
// directory that is either complete or untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "builder_fixture.h"

namespace {

namespace fs = std::filesystem;

struct BuilderRun {
  int status;
  std::string output;  // stdout and stderr together
};

BuilderRun runBuilder(const std::string& arguments) {
  std::string command = std::string(BUILDER_COMMAND) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  BuilderRun run{-1, ""};
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The fixture classes copied into dir, with Shape replaced by the given bytes.
void fixtureCopy(const ScratchDir& dir, const std::vector<uint8_t>& shape) {
  fs::copy(FIXTURE_CLASSES, dir.path(), fs::copy_options::recursive);
  writeBytes(dir.file("fixture/Shape.class"), shape);
}

std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(BuilderProgram, BadInputFailsWithAMessageAndLeavesTheOutputAlone) {
  std::vector<uint8_t> shape = fixtureBytes("fixture/Shape");
  std::vector<uint8_t> truncated(shape.begin(), shape.begin() + 40);
  std::vector<uint8_t> java9 = shape;
  java9[7] = 53;
  ScratchDir cut("cli-cut"), newer("cli-newer"), jar("cli-jar"), out("cli-out");
  fixtureCopy(cut, truncated);
  fixtureCopy(newer, java9);
  writeBytes(jar.file("classes.jar"), {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
  writeBytes(out.file("image.bin"), {1, 2, 3});
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"--classpath " + cut.path(), "Shape.class: truncated"},
      {"--classpath " + newer.path(), "class file version 53.0 is not supported (at most 52.0, Java 8)"},
      {"--classpath " + jar.file("classes.jar"), "classes.jar: not a zip file"},
      {"--classpath " + std::string(FIXTURE_CLASSES) + " -heapSize 12q",
       "option -heapSize: cannot parse '12q'"},
      {"--classpath " + std::string(FIXTURE_CLASSES) + " --frobnicate", "unknown option --frobnicate"},
      {"--classpath " + std::string(FIXTURE_CLASSES) + " --strict", "findings with --strict"},
  };
  for (const Case& c : cases) {
    BuilderRun run = runBuilder(c.arguments + " --output " + out.path());
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.output.find("tarvosa-builder: error: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(entriesOf(out.path()), std::vector<std::string>{"image.bin"}) << c.arguments;
    EXPECT_EQ(fs::file_size(out.file("image.bin")), 3u);
  }
}

TEST(BuilderProgram, DuplicatesAreNamedAndTheOutputIsComplete) {
  ScratchDir copy("cli-copy"), out("cli-complete");
  fixtureCopy(copy, fixtureBytes("fixture/Named"));
  BuilderRun run = runBuilder("--classpath " + std::string(FIXTURE_CLASSES) + ":" + copy.path() +
                              " --verbose --summary --output " + out.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(
      run.output.find("duplicate class fixture/Shape in " + copy.file("fixture/Shape.class") + " ignored"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("classes: 9\nresources: 0\nnatives: 3\n"), std::string::npos) << run.output;
  EXPECT_EQ(entriesOf(out.path()), (std::vector<std::string>{"builder_config.cpp", "image.S", "image.bin",
                                                             "image_tables.cpp", "jni"}));
  EXPECT_EQ(entriesOf(out.file("jni")), std::vector<std::string>{"fixture_Base.h"});
}

TEST(BuilderProgram, HelpListsTheSettingsTheVMsMessagesName) {
  BuilderRun run = runBuilder("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--classpath", "--dump", "--strict", "-heapSize", "-immortalMemorySize",
                             "-scopedMemorySize", "-heapSizeFromEnv", "-priorityMap", "-property NAME=VALUE"})
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

TEST(BuilderProgram, DumpShowsAClassDecodedFromTheImage) {
  BuilderRun run = runBuilder("--classpath " + std::string(FIXTURE_CLASSES) +
                              " -javaCallAdapters 1 --dump fixture/Circle");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("image class 3 fixture/Circle"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("name ()Ljava/lang/String; flags 0x1 attributes 0x1 argSlots 0 adapter 0"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("call sites 2"), std::string::npos) << run.output;
}
