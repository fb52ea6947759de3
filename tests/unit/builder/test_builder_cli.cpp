// The tarvosa-builder program on good and bad input: exit status, messages, and an output
// directory that is either complete or untouched.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "builder_fixture.h"

namespace {

namespace fs = std::filesystem;

// The result of one run of the program, as runBuilder collects it.
struct BuilderRun {
  // This is the wait status from pclose, not the exit code: a program that exits with 1 gives 256
  // on Linux. Zero still means a normal exit with code 0, which is what the tests compare against.
  int status;
  std::string output;  // stdout and stderr together
};

// Runs the builder through the shell and waits for it. The arguments are pasted into the command
// line unquoted, so the shell splits them at spaces, and a case can write '' to pass an empty
// argument.
BuilderRun runBuilder(const std::string& arguments) {
  // The redirection sends stderr into the same pipe, since popen captures stdout alone and the
  // error messages must be seen wherever they are printed.
  std::string command = std::string(BUILDER_COMMAND) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  BuilderRun run{-1, ""};
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  // The pipe is read to its end before pclose waits. Closing it earlier could kill a builder that
  // is still writing, and the status would then tell of the signal and not of the build.
  run.status = pclose(pipe);
  return run;
}

// Creates the missing parent directories first, because an ofstream does not. The stream is a
// temporary, so the file is flushed and closed when the statement ends and a builder started
// afterwards sees it whole.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The fixture classes copied into dir, with Shape replaced by the given bytes.
void fixtureCopy(const ScratchDir& dir, const std::vector<uint8_t>& shape) {
  fs::copy(FIXTURE_CLASSES, dir.path(), fs::copy_options::recursive);
  // Must follow the copy, which brings along the good Shape.class that this replaces.
  writeBytes(dir.file("fixture/Shape.class"), shape);
}

// Lists one level, so a subdirectory counts as a single name whatever it holds. The names are
// sorted because directory_iterator promises no order and the tests compare whole vectors.
std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One failing command line without its --output, and a piece of text that its output must contain.
struct RefusedCase {
  std::string arguments;
  std::string message;
};

// Each run fails with its message and leaves out as it was: a three-byte image.bin alone.
void expectRefused(const std::vector<RefusedCase>& cases, const ScratchDir& out) {
  // Written once, before the loop: the runs share this directory, so each starts from what the one
  // before it left.
  writeBytes(out.file("image.bin"), {1, 2, 3});
  for (const RefusedCase& c : cases) {
    BuilderRun run = runBuilder(c.arguments + " --output " + out.path());
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.output.find("tarvosa-builder: error: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // Comparing the complete listing also catches a staging directory or a partly written file
    // that a failed run leaves behind.
    EXPECT_EQ(entriesOf(out.path()), std::vector<std::string>{"image.bin"}) << c.arguments;
    EXPECT_EQ(fs::file_size(out.file("image.bin")), 3u);
  }
}

}  // namespace

TEST(BuilderProgram, BadInputFailsWithAMessageAndLeavesTheOutputAlone) {
  std::vector<uint8_t> shape = fixtureBytes("fixture/Shape");
  // Forty bytes keep the magic number and the version intact, so the run gets past those checks
  // and fails for lack of data.
  std::vector<uint8_t> truncated(shape.begin(), shape.begin() + 40);
  std::vector<uint8_t> java9 = shape;
  // A class file starts with four bytes of magic, two of minor and two of major version,
  // big-endian. Byte 7 is therefore the low byte of the major version, and 53 is one more than the
  // newest accepted, 52.
  java9[7] = 53;
  ScratchDir cut("cli-cut"), newer("cli-newer"), jar("cli-jar"), out("cli-out");
  fixtureCopy(cut, truncated);
  fixtureCopy(newer, java9);
  writeBytes(jar.file("classes.jar"), {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
  // The later cases use the intact fixture classes, so the option is what fails. With --strict it
  // is the findings in those classes that fail the run; the same class path builds with status 0
  // in the tests below.
  expectRefused(
      {
          {"--classpath " + cut.path(), "Shape.class: truncated"},
          {"--classpath " + newer.path(),
           "class file version 53.0 is not supported (at most 52.0, Java 8)"},
          {"--classpath " + jar.file("classes.jar"), "classes.jar: not a zip file"},
          {"--classpath " + std::string(FIXTURE_CLASSES) + " -heapSize 12q",
           "option -heapSize: cannot parse '12q'"},
          {"--classpath " + std::string(FIXTURE_CLASSES) + " --frobnicate",
           "unknown option --frobnicate"},
          {"--classpath " + std::string(FIXTURE_CLASSES) + " --strict", "findings with --strict"},
          {"--classpath ''", "--classpath: no classes found"},
          {"--classpath " + std::string(FIXTURE_CLASSES) + " -mainClass no.Such",
           "option -mainClass: class no.Such is not on the class path"},
          {"--classpath " + std::string(FIXTURE_CLASSES) + " -mainClass fixture.Shape",
           "option -mainClass: class fixture.Shape has no static method main(String[])"},
      },
      out);
}

// An output path that cannot be written is reported before the class path is read: the bad
// class file of the same run is never reached.
TEST(BuilderProgram, OutputPathsAreCheckedBeforeTheBuild) {
  ScratchDir cut("cli-early-cut"), place("cli-early");
  std::vector<uint8_t> shape = fixtureBytes("fixture/Shape");
  fixtureCopy(cut, std::vector<uint8_t>(shape.begin(), shape.begin() + 40));
  // As a regular file, plain can neither serve as the output directory nor hold one, nor take a
  // list beneath it. The last case turns this round and names a directory where a file is wanted.
  writeBytes(place.file("plain"), {'x'});
  const std::string bad = "--classpath " + cut.path();
  const std::string plain = place.file("plain");
  const std::pair<std::string, std::string> cases[] = {
      {"--output " + plain, plain + ": cannot create the output directory"},
      {"--output " + plain + "/out", plain + "/out: cannot create the output directory"},
      {"--write-lacking-list " + plain + "/list.txt", plain + ": cannot write into this directory"},
      {"--write-lacking-list " + place.path(), place.path() + ": is a directory"},
  };
  for (const auto& [arguments, message] : cases) {
    BuilderRun run = runBuilder(bad + " " + arguments);
    EXPECT_NE(run.status, 0) << arguments;
    EXPECT_NE(run.output.find("tarvosa-builder: error: " + message), std::string::npos)
        << run.output;
    // The truncated Shape.class would show up with this word if the class path had been read, so
    // its absence proves the order of the checks.
    EXPECT_EQ(run.output.find("truncated"), std::string::npos) << run.output;
  }
}

// A build leaves no file of an earlier one behind (pair files beyond its own count) and clears
// the staging directory of a build that was killed; a build that still runs keeps its own.
TEST(BuilderProgram, AnEarlierBuildLeavesNothingBehind) {
  ScratchDir out("cli-stale");
  const std::string fixture = "--classpath " + std::string(FIXTURE_CLASSES);
  // Three pair files are numbered 0 to 2. The assertion on native_pairs_2.cpp makes sure there is
  // something stale for the second build to remove.
  BuilderRun first = runBuilder(fixture + " --pair-files 3 --output " + out.path());
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_TRUE(fs::exists(out.file("native_pairs_2.cpp")));
  pid_t child = fork();
  // The child leaves through _exit, which skips the exit handlers and stream buffers it inherited
  // from the test process.
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Reaping the child matters: until then it is a zombie whose process id still counts as
  // existing. Afterwards the id belongs to a process that is gone, like that of a killed build.
  waitpid(child, nullptr, 0);
  const std::string killed = ".staging-" + std::to_string(child);
  // The test process itself stands in for a build that is still running, as it lives on while the
  // second build looks at the directory.
  const std::string running = ".staging-" + std::to_string(getpid());
  writeBytes(out.file(killed + "/image.bin"), {1});
  writeBytes(out.file(running + "/image.bin"), {1});
  // Has the prefix and the ending of a pair file but no number between them, so the clean-up must
  // leave it alone.
  writeBytes(out.file("native_pairs_notes.cpp"), {'k'});
  BuilderRun second = runBuilder(fixture + " --pair-files 1 --output " + out.path());
  ASSERT_EQ(second.status, 0) << second.output;
  // Gone are the killed build's staging directory and pair files 1 and 2; the running one's
  // directory and the notes stay.
  std::vector<std::string> want = {running,
                                   "builder_config.cpp",
                                   "image.S",
                                   "image.bin",
                                   "image_tables.cpp",
                                   "jni",
                                   "native_bindings.cpp",
                                   "native_pairs_0.cpp",
                                   "native_pairs_notes.cpp"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(entriesOf(out.path()), want);
}

// Values the VM would refuse, misread or saturate at start-up are refused at build time.
TEST(BuilderProgram, SettingsOutsideTheVMsLimitsAreRefused) {
  ScratchDir out("cli-settings");
  const std::string fixture = "--classpath " + std::string(FIXTURE_CLASSES);
  // Two of the heap cases collide with a default and not with a fixed bound: 512M exceeds the
  // default maximum of 256M, and a maximum of 1M lies below the default heap of 2M. Changing
  // either default changes these messages.
  const std::vector<std::pair<std::string, std::string>> settings = {
      {"-heapSize -5M", "option -heapSize: '-5M' is below 1"},
      {"-heapSize 0", "option -heapSize: '0' is below 1"},
      {"-heapSize 999999999999T", "option -heapSize: '999999999999T' is too large"},
      {"-heapSize 512M", "option -maxHeapSize: 256M is below -heapSize 512M"},
      {"-maxHeapSize 1M", "option -maxHeapSize: 1M is below -heapSize 2M"},
      {"-javaStackSize 2G", "option -javaStackSize: '2G' is too large"},
      {"-immortalMemorySize -1K", "option -immortalMemorySize: '-1K' is below 0"},
      {"-numThreads -3", "option -numThreads: '-3' is below 0"},
      {"-maxThreads 0", "option -maxThreads: '0' is below 1"},
      {"-maxThreads 512", "option -maxThreads: '512' is above 511"},
      {"-maxThreads 8 -numThreads 9", "option -numThreads: 9 is above -maxThreads 8"},
      {"-timeSliceNs -1s", "option -timeSliceNs: '-1s' is below 0"},
      {"-timeSliceNs 3s", "option -timeSliceNs: '3s' is too long"},
      {"-preallocatedMemoryPercentage 250",
       "option -preallocatedMemoryPercentage: '250' is above 100"},
      {"-priorityMap 200=1",
       "option -priorityMap: refused by the VM: ** ERROR tarvosavm: Java priority 200 is out of "
       "range"},
      {"-priorityMap 1..38=0",
       "option -priorityMap: refused by the VM: ** ERROR tarvosavm: priority map must define at "
       "least 38"},
      {"-priorityMap NULL",
       "option -priorityMap: refused by the VM: ** ERROR tarvosavm: primap string"},
  };
  // Each setting gets the same valid class path, so nothing else in the command can cause the
  // refusal.
  std::vector<RefusedCase> cases;
  for (const auto& [arguments, message] : settings)
    cases.push_back({fixture + " " + arguments, message});
  expectRefused(cases, out);
}

TEST(BuilderProgram, SettingsAtTheVMsLimitsAreWritten) {
  ScratchDir out("cli-limits");
  // These values lie on the accepted side of bounds that the test above oversteps: 511 threads
  // where 512 is refused, zero where negative numbers are, 100 percent as the largest share, and a
  // heap of 256M that just equals the default maximum.
  BuilderRun run = runBuilder("--classpath " + std::string(FIXTURE_CLASSES) +
                              " -maxThreads 511 -numThreads 0 -timeSliceNs 0 -priorityMap 1..38=0"
                              " -preallocatedMemoryPercentage 100 -heapSize 256M --output " +
                              out.path());
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream config(out.file("builder_config.cpp"));
  std::string text((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"1..38=0\""), std::string::npos) << text;
}

TEST(BuilderProgram, DuplicatesAreNamedAndTheOutputIsComplete) {
  ScratchDir copy("cli-copy"), out("cli-complete");
  // Here Shape.class holds the bytes of Named, a mismatch that loading an image refuses. The build
  // can succeed only if the second copy is dropped in favour of the first.
  fixtureCopy(copy, fixtureBytes("fixture/Named"));
  BuilderRun run = runBuilder("--classpath " + std::string(FIXTURE_CLASSES) + ":" + copy.path() +
                              " --verbose --summary --output " + out.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("duplicate class fixture/Shape in " + copy.file("fixture/Shape.class") +
                            " ignored"),
            std::string::npos)
      << run.output;
  // The duplicates are not counted twice. The numbers belong to the present fixture classes and
  // change when one of them is added or gains a native method.
  EXPECT_NE(run.output.find("classes: 11\nresources: 0\nnatives: 3\n"), std::string::npos)
      << run.output;
  // The listing holds no staging directory, and no pair files either, since this run does not ask
  // for them.
  EXPECT_EQ(entriesOf(out.path()),
            (std::vector<std::string>{"builder_config.cpp", "image.S", "image.bin",
                                      "image_tables.cpp", "jni", "native_bindings.cpp"}));
  // Of the eleven classes only Base gets a header, the one that jni_headers_check.c compiles.
  EXPECT_EQ(entriesOf(out.file("jni")), std::vector<std::string>{"fixture_Base.h"});
}

// A directory where builder_config.cpp belongs fails the move into place after image.bin,
// image.S and image_tables.cpp were staged: the previous output must come through unchanged.
TEST(BuilderProgram, AFailureWhileMovingIntoPlaceLeavesThePreviousOutput) {
  ScratchDir out("cli-blocked");
  writeBytes(out.file("image.bin"), {1, 2, 3});
  writeBytes(out.file("image.S"), {'o', 'l', 'd'});
  writeBytes(out.file("jni/old.h"), {'o', 'l', 'd'});
  // A file cannot be renamed over a directory, which forces the failure. The file inside lets the
  // end of the test see that the directory was not emptied or replaced.
  writeBytes(out.file("builder_config.cpp/keep"), {'k'});
  BuilderRun run =
      runBuilder("--classpath " + std::string(FIXTURE_CLASSES) + " --output " + out.path());
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("tarvosa-builder: error: " + out.file("builder_config.cpp") +
                            ": cannot move into place: Is a directory"),
            std::string::npos)
      << run.output;
  // There was no image_tables.cpp before the run, so it must not be there afterwards: undoing the
  // moves means removing new files as well as restoring old ones.
  EXPECT_EQ(entriesOf(out.path()),
            (std::vector<std::string>{"builder_config.cpp", "image.S", "image.bin", "jni"}));
  // Three bytes is the length of the old contents, so the size tells them from a newly built file.
  EXPECT_EQ(fs::file_size(out.file("image.bin")), 3u);
  EXPECT_EQ(fs::file_size(out.file("image.S")), 3u);
  EXPECT_EQ(entriesOf(out.file("jni")), std::vector<std::string>{"old.h"});
  EXPECT_EQ(entriesOf(out.file("builder_config.cpp")), std::vector<std::string>{"keep"});
}

TEST(BuilderProgram, HelpListsTheSettingsTheVMsMessagesName) {
  BuilderRun run = runBuilder("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* option :
       {"--classpath", "--dump", "--strict", "-heapSize", "-immortalMemorySize",
        "-scopedMemorySize", "-heapSizeFromEnv", "-priorityMap", "-property NAME=VALUE"})
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

TEST(BuilderProgram, DumpShowsAClassDecodedFromTheImage) {
  // No --output is given; the decoded class goes to the program's output, where runBuilder picks
  // it up. The class number and the count of call sites expected below depend on the fixture
  // classes.
  BuilderRun run = runBuilder("--classpath " + std::string(FIXTURE_CLASSES) +
                              " -javaCallAdapters 1 --dump fixture/Circle");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("image class 3 fixture/Circle"), std::string::npos) << run.output;
  EXPECT_NE(
      run.output.find("name ()Ljava/lang/String; flags 0x1 attributes 0x1 argSlots 0 adapter 0"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("call sites 2"), std::string::npos) << run.output;
}

namespace {

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// search in the caller.
std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The list that --write-lacking-list writes makes the table; a list that misses a native or names
// one too many fails the table's build and leaves the previous table.
TEST(BuilderProgram, TheTableOfLackingNativesIsMadeOnlyFromAnUpToDateList) {
  ScratchDir dir("cli-lacking");
  std::string classes = "--classpath " + std::string(BINDING_CLASSES);
  std::string list = dir.file("lacking.txt"), table = dir.file("lacking.cpp");
  ASSERT_EQ(runBuilder(classes + " --write-lacking-list " + list).status, 0);
  std::string names = readText(list);
  // The line breaks on both sides demand a whole line, not part of a longer name. This has to be
  // an assertion: the replacement below uses the position found for this name, and without it
  // stale.replace would throw.
  ASSERT_NE(names.find("\nJava_bind_Natives_missing\n"), std::string::npos) << names;
  BuilderRun made = runBuilder(classes + " --lacking-list " + list + " --lacking-table " + table);
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_NE(readText(table).find("JNICALL Java_bind_Natives_missing(JNIEnv* env, jclass, jint)"),
            std::string::npos);
  std::string stale = names;
  // The name replaced is 25 characters long. One change makes both mistakes at once: the list now
  // lacks a native that is needed and names one that does not exist.
  stale.replace(stale.find("Java_bind_Natives_missing"), 25, "Java_bind_Natives_gone");
  // Overwrites the list and closes it at the end of the statement, so the next run reads the stale
  // text in full.
  std::ofstream(list) << stale;
  BuilderRun refused =
      runBuilder(classes + " --lacking-list " + list + " --lacking-table " + table);
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.output.find("the list of lacking natives is out of date (scripts/"
                                "lacking_natives.sh rewrites it)\n"
                                "  not listed: Java_bind_Natives_missing\n"
                                "  provided elsewhere or gone: Java_bind_Natives_gone"),
            std::string::npos)
      << refused.output;
  // The table still has the name that the stale list lost, so it is the one from the successful
  // run.
  EXPECT_NE(readText(table).find("Java_bind_Natives_missing"), std::string::npos);
  EXPECT_NE(runBuilder(classes + " --lacking-table " + table)
                .output.find("--lacking-table needs --lacking-list"),
            std::string::npos);
}
