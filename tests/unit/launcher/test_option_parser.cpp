// The command-line parser: each option's effect, the errors with their messages, -D arguments,
// and where the main method's arguments begin.
#include <string>
#include <vector>

#include "launcher_fixture.h"
#include "tarvosa/error.h"
#include "tarvosa/jvmti_hooks.h"
#include "tarvosa/setup.h"
#include "tarvosa/version.h"

namespace {

// Outcome of one parse together with what it printed. The options hold a pointer to the fixture's
// argument vector, so argv and the main arguments must be read before the next parse.
struct Parse {
  int32_t result = 0;
  TarvosaLauncherOptions options = {};
  std::string out, err;
};

class OptionParser : public LauncherTest {
 protected:
  // Parses the words after the program name, with the launcher's defaults.
  Parse parse(std::vector<std::string> words) {
    // The words are copied into the fixture, because the parser works with pointers to them and
    // the parameter is gone once parse returns.
    args_.assign(1, "tarvosavm");
    args_.insert(args_.end(), words.begin(), words.end());
    argv_.clear();
    // The pointers are taken only now that args_ has its final size. Adding another string could
    // move the earlier ones and leave dangling pointers.
    for (std::string& a : args_) argv_.push_back(a.data());
    // Ends the array with a null pointer, as a C program's argv does. It is not part of argc.
    argv_.push_back(nullptr);
    Parse p;
    p.options.argv = argv_.data();
    p.options.argc = static_cast<int32_t>(args_.size());
    // Index 0 is the program name, so parsing begins at 1.
    p.options.nextArg = 1;
    p.options.mainClass = config_.mainClass;
    p.options.verifyRemote = 1;
    p.options.vmOutput = 1;
    // From here on, -1 means that the option was not given. Zero cannot say so, because it is a
    // value that a user can ask for, such as an accuracy of 0 or a switch turned off.
    p.options.maxDirectMemorySize = -1;
    p.options.memoryAnalysisAccuracy = -1;
    p.options.analyzeStacks = -1;
    p.options.prefaultHeap = -1;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The program name is passed separately and appears in the usage line and in most of the
    // messages.
    p.result = tarvosaVM_parseLauncherOptions("tarvosavm", &config_, &p.options);
    p.err = ::testing::internal::GetCapturedStderr();
    p.out = ::testing::internal::GetCapturedStdout();
    return p;
  }
  // The argument the main method sees first, or "" when there is none.
  std::string firstMainArgument(const Parse& p) {
    return p.options.nextArg < p.options.argc ? args_[p.options.nextArg] : "";
  }

  // Stays the same across the parses of one test, so a test sets its defaults before the first
  // call.
  TarvosaBuilderConfig config_ = {};
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

// With no words to read, nextArg stays at 1, which equals argc, and the class from the
// configuration remains.
TEST_F(OptionParser, NoArgumentsKeepTheConfiguredMainClass) {
  config_.mainClass = "app/Main";
  Parse p = parse({});
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.options.nextArg, 1);
  EXPECT_STREQ(p.options.mainClass, "app/Main");
}

TEST_F(OptionParser, ClassPathMainClassAndProgramArguments) {
  struct Case {
    std::vector<std::string> words;
    const char* classPath;
    const char* mainClass;
    const char* jarFile;
    const char* firstArgument;
  };
  // In the third case the options end at the class name, whose dots become slashes. The words are
  // -cp=d at index 1, the class at 2 and the second -cp at 3, so nextArg is 3 and that -cp goes to
  // the program, leaving the class path at "d". With -jar the next word is taken as the file even
  // if it is "--", and there is no main class.
  const Case cases[] = {
      {{"-cp", "a:b", "Main", "x", "y"}, "a:b", "Main", nullptr, "x"},
      {{"-classpath", "c", "Main"}, "c", "Main", nullptr, ""},
      {{"-cp=d", "com.acme.Main", "-cp", "e"}, "d", "com/acme/Main", nullptr, "-cp"},
      {{"-jar", "app.jar", "-Dx=1"}, nullptr, nullptr, "app.jar", "-Dx=1"},
      // After "--" the main class, even one that looks like an option, then its arguments.
      {{"--", "Main", "x"}, nullptr, "Main", nullptr, "x"},
      {{"-cp", "c", "--", "-Main", "--"}, "c", "-Main", nullptr, "--"},
      {{"-jar", "--", "--", "-x"}, nullptr, nullptr, "--", "-x"},
      {{"--"}, nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    Parse p = parse(c.words);
    SCOPED_TRACE(c.words[0]);
    EXPECT_EQ(p.result, 0);
    // The string comparison treats a null pointer as equal only to another null pointer, so
    // nullptr in the table means that the option stayed unset.
    EXPECT_STREQ(p.options.classPath, c.classPath);
    EXPECT_STREQ(p.options.mainClass, c.mainClass);
    EXPECT_STREQ(p.options.jarFile, c.jarFile);
    EXPECT_EQ(firstMainArgument(p), c.firstArgument);
  }
}

TEST_F(OptionParser, SizesAndSwitches) {
  // Suffixes work in both cases, as with 64m and 2M. The two -verbose options add up their flags,
  // while -noverify clears both verification switches at once, including the remote one that
  // starts at 1.
  Parse p = parse({"-Xmx64m", "-Xms2M", "-mi1k", "-Xss1m", "-Xjs512k", "-ea", "-dsa", "-esa",
                   "-verbose:gc", "-verbose", "-Xcheck:jni", "-Xprof", "-noverify",
                   "-XshowSettings:vm", "-XX:+DisplayVMOutputToStderr",
                   "-XX:MaxDirectMemorySize=1g", "-Xint", "-Xpriorities:fifo", "Main"});
  ASSERT_EQ(p.result, 0) << p.err;
  EXPECT_EQ(p.options.maxHeapSize, 64 << 20);
  EXPECT_EQ(p.options.heapSize, 2 << 20);
  EXPECT_EQ(p.options.heapSizeIncrement, 1024);
  EXPECT_EQ(p.options.stackSize, 1 << 20);
  // One -Xss sets the general and the native size to 1 MB. The later -Xjs512k then gives the
  // interpreter stack its own 524288 bytes.
  EXPECT_EQ(p.options.nativeStackSize, 1 << 20);
  EXPECT_EQ(p.options.javaStackSize, 512 << 10);
  EXPECT_EQ(p.options.enableAssertions, 1);
  EXPECT_EQ(p.options.enableSystemAssertions, 1);
  EXPECT_EQ(p.options.verboseFlags, TARVOSA_VERBOSE_CLASS | TARVOSA_VERBOSE_GC);
  EXPECT_EQ(p.options.checkJNI, 1);
  EXPECT_EQ(p.options.profile, 1);
  EXPECT_EQ(p.options.verifyAll, 0);
  EXPECT_EQ(p.options.verifyRemote, 0);
  // The option is kept as its whole text, so the part after the colon is still to be interpreted.
  EXPECT_STREQ(p.options.showSettings, "-XshowSettings:vm");
  // The default is 1; the switch to standard error makes it 2.
  EXPECT_EQ(p.options.vmOutput, 2);
  // This size has 64 bits, so that limits beyond the range of a 32-bit int fit.
  EXPECT_EQ(p.options.maxDirectMemorySize, int64_t{1} << 30);
  EXPECT_EQ(p.options.osPriorities, TARVOSA_OS_PRIORITIES_FIFO);
  EXPECT_EQ(p.err, "");
  // Of several contradicting options the last one decides, here and for the assertions below.
  EXPECT_EQ(parse({"-Xpriorities:fifo", "-Xpriorities:shared"}).options.osPriorities,
            TARVOSA_OS_PRIORITIES_SHARED);
  EXPECT_EQ(parse({"-ea", "-da"}).options.enableAssertions, 0);
}

// The analysis reports at exit: unset unless given, the last of each option wins.
TEST_F(OptionParser, AnalysisReportSwitches) {
  // In the third case 100 is given first and 0 last. The result is 0 and not -1: an explicit zero
  // stays distinct from an option that was not given.
  struct Case {
    std::vector<std::string> words;
    int32_t accuracy, stacks;
  };
  const Case cases[] = {
      {{"Main"}, -1, -1},
      {{"-XX:MemoryAnalysisAccuracy=10", "-XX:+AnalyzeStacks", "Main"}, 10, 1},
      {{"-XX:MemoryAnalysisAccuracy=100", "-XX:MemoryAnalysisAccuracy=0", "Main"}, 0, -1},
      {{"-XX:+AnalyzeStacks", "-XX:-AnalyzeStacks", "Main"}, -1, 0},
  };
  for (const Case& c : cases) {
    Parse p = parse(c.words);
    SCOPED_TRACE(c.words[0]);
    ASSERT_EQ(p.result, 0) << p.err;
    EXPECT_EQ(p.options.memoryAnalysisAccuracy, c.accuracy);
    EXPECT_EQ(p.options.analyzeStacks, c.stacks);
  }
}

// The switch has three states: -1 leaves the choice open, while 1 and 0 are explicit answers.
// Turning it on and then off ends at 0, not back at -1.
TEST_F(OptionParser, PrefaultHeapSwitch) {
  EXPECT_EQ(parse({"Main"}).options.prefaultHeap, -1);
  EXPECT_EQ(parse({"-XX:+PrefaultHeap", "Main"}).options.prefaultHeap, 1);
  EXPECT_EQ(parse({"-XX:+PrefaultHeap", "-XX:-PrefaultHeap", "Main"}).options.prefaultHeap, 0);
}

// Each failing case returns 7 and is told apart only by its message, so the whole text is
// compared. A warning can come with a result of 0, or be printed ahead of an error.
TEST_F(OptionParser, ErrorsAndTheirMessages) {
  struct Case {
    std::vector<std::string> words;
    int32_t result;
    const char* message;
  };
  // The message for -cp gives the option's long name, while -Xbootclasspath/a is reported as
  // typed. UseTLAB without a sign first warns and then fails; with a minus it only warns, and with
  // a plus it is silent. A percentage of 101 is just past the upper bound. In the last case the
  // ignore switch follows the unknown option and still covers it, so unknown options cannot be
  // rejected on the spot.
  const Case cases[] = {
      {{"-cp"}, 7, "** ERROR tarvosavm: no value given for option '-classpath'!\n"},
      {{"-Xbootclasspath/a"},
       7,
       "** ERROR tarvosavm: no value given for option '-Xbootclasspath/a'!\n"},
      {{"-Xmx64q"}, 7, "** ERROR tarvosavm: option >>-Xmx64q<< could not be parsed\n"},
      {{"-Xjs-1k"}, 7, "** ERROR tarvosavm: option >>-Xjs-1k<< needs a size above zero\n"},
      {{"-Xmx0"}, 7, "** ERROR tarvosavm: option >>-Xmx0<< needs a size above zero\n"},
      {{"-javaagent:"}, 7, "** ERROR tarvosavm: Java agent argument is empty\n"},
      {{"-XX:UseTLAB"},
       7,
       "** WARNING tarvosavm: option 'UseTLAB' is ignored, always using thread local "
       "allocation.\n** ERROR tarvosavm: option 'UseTLAB' is missing +/- setting.\n"},
      {{"-XX:ScavengeRootsInCode=1"},
       7,
       "** ERROR tarvosavm: option 'ScavengeRootsInCode=1' requires "
       "'-XX:+UnlockDiagnosticVMOptions'.\n"},
      {{"-XX:+UnlockDiagnosticVMOptions", "-XX:ScavengeRootsInCode=3"},
       7,
       "** ERROR tarvosavm: option 'ScavengeRootsInCode=3' requires argument 0, 1, or 2.\n"},
      {{"-XX:+UnlockDiagnosticVMOptions", "-XX:ScavengeRootsInCode=1"}, 0, ""},
      {{"-XX:+MaxDirectMemorySize=1g"},
       7,
       "** ERROR tarvosavm: option 'MaxDirectMemorySize=1g' has unexpected +/- setting.\n"},
      {{"-XX:MemoryAnalysisAccuracy=101"},
       7,
       "** ERROR tarvosavm: option 'MemoryAnalysisAccuracy=101' requires a percentage from 0 to "
       "100.\n"},
      {{"-XX:MemoryAnalysisAccuracy=ten"},
       7,
       "** ERROR tarvosavm: option 'MemoryAnalysisAccuracy=ten' requires a percentage from 0 to "
       "100.\n"},
      {{"-XX:MemoryAnalysisAccuracy"},
       7,
       "** ERROR tarvosavm: option 'MemoryAnalysisAccuracy' missing argument.\n"},
      {{"-XX:AnalyzeStacks"},
       7,
       "** ERROR tarvosavm: option 'AnalyzeStacks' is missing +/- setting.\n"},
      {{"-XX:+UseTLAB"}, 0, ""},
      {{"-XX:-UseTLAB"},
       0,
       "** WARNING tarvosavm: option 'UseTLAB' is ignored, always using thread local "
       "allocation.\n"},
      {{"-XX:Foo", "-XX:+IgnoreUnrecognizedVMOptions"}, 0, ""},
  };
  for (const Case& c : cases) {
    Parse p = parse(c.words);
    // The last word names the case, because the cases with the unlock option share their first
    // word.
    SCOPED_TRACE(c.words.back());
    EXPECT_EQ(p.result, c.result);
    EXPECT_EQ(p.err, c.message);
  }
}

// Whole arguments are matched before prefixes; an option's name followed by other text is
// another option or none.
TEST_F(OptionParser, NamesMatchWholeArgumentsBeforePrefixes) {
  // The words cover three forms of value: after a colon, after an equals sign, and as the next
  // word, so "c" belongs to -Xbootclasspath/p and is not the main class. An unknown suffix, as in
  // -verbose:foo or -Xcheck:foo, is accepted without effect, so only the JNI flag is set.
  Parse p = parse({"-Xmixed", "-verbose:jni", "-verbose:foo", "-Xcheck:foo", "-da:pkg...",
                   "-Xbootclasspath:a", "-Xbootclasspath/a=b", "-Xbootclasspath/p", "c",
                   "-XshowSettings", "-Xshare:on", "-Xdebug", "-verifyremote", "Main"});
  ASSERT_EQ(p.result, 0) << p.err;
  EXPECT_EQ(p.options.verboseFlags, TARVOSA_VERBOSE_JNI);
  EXPECT_EQ(p.options.checkJNI, 0);
  EXPECT_EQ(p.options.enableAssertions, 0);
  EXPECT_STREQ(p.options.bootClassPath, "a");
  EXPECT_STREQ(p.options.bootClassPathAppend, "b");
  EXPECT_STREQ(p.options.bootClassPathPrepend, "c");
  EXPECT_STREQ(p.options.showSettings, "-XshowSettings");
  EXPECT_EQ(p.options.verifyRemote, 1);
  // This warning goes to standard error, but the one for -Xdebug goes to standard output, so each
  // stream is compared in full.
  EXPECT_EQ(p.err, "** WARNING tarvosavm: '-Xshare:on' ignored, class sharing not supported\n");
  EXPECT_EQ(p.out,
            "** WARNING tarvosavm: option '-Xdebug' is deprecated, use '-agentlib:' instead\n");
  // Each word is a known option with text added or a needed part missing. None may pass as the
  // option it resembles.
  for (const char* word : {"-cpx", "-eax", "-Xcheck", "-Xbootclasspath/x:d", "-XshowSettingsX"})
    EXPECT_EQ(parse({word, "Main"}).err,
              std::string("** ERROR: unrecognized option '") + word + "'\n")
        << word;
}

// A synopsis that leaves room for two spaces shares its line with the text; the text's further
// lines are indented to the column, and a size option ends with its configured default.
TEST_F(OptionParser, HelpEntriesLineUpAndGiveTheConfiguredSizes) {
  // 64 << 20 bytes is exactly 64 MB and prints that way. 1536 is no multiple of 1024, so it prints
  // in bytes.
  config_.heapSize = 64 << 20;
  config_.javaStackSize = 1536;
  std::string extended = parse({"-X"}).out;
  // The leading newline of each entry ties it to the start of a line. The text begins at column 18
  // here: "-Xms/-ms<size>" takes 14 characters after an indent of 2, which leaves exactly the two
  // spaces needed. "-XX:+AnalyzeStacks" already reaches column 20, so its text starts on the next
  // line.
  for (const char* entry : {
           "\nExtended options of TarvosaVM:\n  -Xbootclasspath:<bootclasspath>\n"
           "                  set bootstrap search paths for class files\n",
           "\n  -Xms/-ms<size>  set initial Java heap size, default: 64 MB\n",
           "\n  -Xss/-ss<size>  set stack size (native and interpreter)\n",
           "\n  -Xjs/-js<size>  set interpreter stack size, default: 1536 bytes\n",
           "\n  -Xcheck:jni     enable additional checks in the JNI interface,\n"
           "                  the VM is terminated when severe errors are detected\n",
           "\n  -XX:MaxDirectMemorySize=<size>\n                  set the maximum total size",
           "\n  -XX:+AnalyzeStacks\n                  at exit, report how deep the Java stacks "
           "went\n",
           "\n  -XX:+PrefaultHeap\n                  touch the initial heap's pages at start-up, "
           "so that allocation\n                  takes no page faults (costs start-up time)\n",
       })
    EXPECT_NE(extended.find(entry), std::string::npos) << entry;
  // The column is narrower in this list: "-showversion" ends at 14 and its text starts at 16,
  // while "-verbose[:class]" ends at 18 and needs a line of its own.
  std::string help = parse({"-help"}).out;
  EXPECT_NE(help.find("\n  -showversion  print version of TarvosaVM and continue\n"),
            std::string::npos);
  EXPECT_NE(help.find("\n  -verbose[:class]\n                enable verbose output, currently "
                      "only 'class' option\n                for tracing"),
            std::string::npos);
  EXPECT_EQ(help.find("-Xms"), std::string::npos) << "-X lists the extended options";
}

// The word -bogus is unknown too but goes unmentioned, because the first unrecognized option is
// the one remembered. The error goes to standard error and the usage to standard output.
TEST_F(OptionParser, OnlyTheFirstUnrecognizedOptionIsReportedWithTheUsage) {
  Parse p = parse({"-XX:Foo", "-bogus", "Main"});
  EXPECT_EQ(p.result, 7);
  EXPECT_EQ(p.err, "** ERROR: unrecognized option '-XX:Foo'\n");
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // output begins with the usage line.
  EXPECT_EQ(p.out.rfind("Usage: tarvosavm      [<options>] [--] <class>   [args...]\n", 0), 0u);
}

// An information option counts as success, and the request is recorded for the caller to act on.
// Words after it are not read: nextArg stays at 1, so "Main" is not taken as the main class.
TEST_F(OptionParser, InformationOptionsEndTheParse) {
  Parse help = parse({"-help", "Main"});
  EXPECT_EQ(help.result, 0);
  EXPECT_EQ(help.options.infoRequest, TARVOSA_INFO_HELP);
  EXPECT_EQ(help.options.nextArg, 1);
  EXPECT_NE(help.out.find("  -showversion  print version of TarvosaVM and continue\n"),
            std::string::npos);
  Parse extended = parse({"-X"});
  EXPECT_EQ(extended.options.infoRequest, TARVOSA_INFO_EXTENDED_HELP);
  EXPECT_NE(extended.out.find("Extended options of TarvosaVM:\n"), std::string::npos);
  // The version is printed once per process, whether by -showversion or -version.
  Parse both = parse({"-showversion", "-version"});
  EXPECT_EQ(both.options.infoRequest, TARVOSA_INFO_VERSION);
  // Position 0 means that the version text opens the error output. The search from position 1 then
  // finds no second copy, although two options asked for it.
  EXPECT_EQ(both.err.find("java version \"1.8.0_102\"\nTarvosa Virtual Machine Version "), 0u);
  EXPECT_EQ(both.err.find("java version", 1), std::string::npos);
}

// A word starting with -D is a definition only where an option is expected. The first one here is
// the value of -cp, and the last follows the main class and so belongs to the program. The three
// between are stored in the order given, without their -D.
TEST_F(OptionParser, OnlyRealDefineArgumentsAreRecorded) {
  Parse p =
      parse({"-cp", "-Dx=y", "-Dtarvosa.version=1", "-Dfoo", "-Dtarvosa.release", "Main", "-Dz=1"});
  ASSERT_EQ(p.result, 0);
  // The array is read by its count, not up to a terminator.
  std::vector<std::string> defines(p.options.defines, p.options.defines + p.options.defineCount);
  EXPECT_EQ(defines, (std::vector<std::string>{"tarvosa.version=1", "foo", "tarvosa.release"}));
  EXPECT_STREQ(p.options.classPath, "-Dx=y");
  // A fixed property warns on standard error, and only when a value is given; nothing goes to
  // the program's output.
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.err,
            "** WARNING tarvosavm: you are redefining the system property 'tarvosa.version', "
            "which defines a fixed VM characteristic and should therefore not be redefined.\n");
  // Every fixed property of System's table, and only those.
  for (int32_t i = 0; i < tarvosaSystem_fixedPropertyCount; i++) {
    std::string name = tarvosaSystem_fixedProperties[i].name;
    EXPECT_NE(parse({"-D" + name + "=1"}).err.find("property '" + name + "'"), std::string::npos)
        << name;
  }
  // Properties outside the table can be redefined without a warning, even one whose name starts
  // with "java.vm".
  EXPECT_EQ(parse({"-Djava.home=1", "-Djava.vm=1"}).err, "");
}

// Each agent is put at the head of the list, so walking it gives the reverse of the command line.
// The argument is split at its first equals sign: "a.jar=opt=1" gives the path "a.jar" and the
// options "opt=1". Without an equals sign the options are null, not an empty string.
TEST_F(OptionParser, JavaAgentsAreListedMostRecentFirst) {
  Parse p = parse({"-javaagent:a.jar=opt=1", "-javaagent:b.jar", "Main"});
  ASSERT_EQ(p.result, 0);
  TarvosaJavaAgent* b = p.options.javaAgents;
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->jarPath, "b.jar");
  EXPECT_EQ(b->options, nullptr);
  ASSERT_NE(b->next, nullptr);
  EXPECT_STREQ(b->next->jarPath, "a.jar");
  EXPECT_STREQ(b->next->options, "opt=1");
}

// Native agents go into the tool interface's table; -Xrunjdwp: is announced as deprecated.
TEST_F(OptionParser, NativeAgentsAreRecorded) {
  TarvosaVMData vm = {};
  // The table has to be set up before the parse, because the parser records native agents there
  // and not in the options.
  ASSERT_EQ(tarvosaJVMTI_initAgentTable(&vm), 0);
  Parse p =
      parse({"-agentlib:a=1", "-agentpath:/p/libb.so", "-Xrunjdwp:transport=dt_socket", "Main"});
  EXPECT_EQ(p.result, 0) << p.err;
  // The count is 3 because a library name, a library path and the old debugger option each add one
  // entry. The function takes no VM argument: the table is shared by the whole process.
  EXPECT_EQ(tarvosaJVMTI_getAgentCount(), 3);
  EXPECT_EQ(p.out,
            "** WARNING tarvosavm: option '-Xrunjdwp:' is deprecated, use '-agentlib:' instead\n");
  EXPECT_STREQ(p.options.mainClass, "Main");
  // Sets the table up afresh, so that the three agents do not carry over into later tests of this
  // process.
  tarvosaJVMTI_initAgentTable(&vm);
}

// A unit is used only when the size divides by it without a remainder: 3 << 30 prints as 3 GB, but
// 1536 stays in bytes. Zero divides by every unit and still prints as bytes, as does a negative
// size, even -1024. The 3 is widened before the shift because the result does not fit a 32-bit
// int.
TEST_F(OptionParser, SizeDefaultsPrintInTheLargestExactUnit) {
  const std::pair<int64_t, const char*> cases[] = {
      {64 << 20, "L, default: 64 MB\n"},        {1536, "L, default: 1536 bytes\n"},
      {int64_t{3} << 30, "L, default: 3 GB\n"}, {0, "L, default: 0 bytes\n"},
      {-1024, "L, default: -1024 bytes\n"},
  };
  for (const auto& [size, text] : cases) {
    ::testing::internal::CaptureStdout();
    tarvosaVM_printSizeDefault("L", size);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), text);
  }
}

}  // namespace
