/* The class as the program first loads it. */
class RedefOrig implements Runnable {
    static Runnable midway;
    int count;

    public void run() {
        count++;
    }

    public String message() {
        return "old message";
    }

    static int twice(int x) {
        if (midway != null) {
            midway.run();
        }
        return 2 * x;
    }

    static String running() {
        String before = "old before";
        int t = twice(21);
        return before + " " + t + ", old after";
    }
}

class RedefPair {
    static String value() {
        return "pair one";
    }
}

/* Called through an interface and virtually from warm call sites; each body reads a string
 * constant and a static field. */
interface RedefGreeter {
    String greet();
}

class RedefWarm implements RedefGreeter {
    static int base = 1;
    static int other = 100;

    public String greet() {
        return "warm greet " + base;
    }

    String text() {
        return "warm text " + base;
    }
}

/* A class annotation and a method annotation, which reflection reads again after the class is
 * redefined. */
@java.lang.annotation.Retention(java.lang.annotation.RetentionPolicy.RUNTIME)
@interface RedefNote {
    String value();
}

@RedefNote("first class")
class RedefMark {
    @RedefNote("first method")
    void mark() {
    }
}

/* Annotated as RedefMark is; a loader of the program's own defines it, so that the type of its
 * annotation is looked up through program code while reflection parses the annotation. */
@java.lang.annotation.Retention(java.lang.annotation.RetentionPolicy.RUNTIME)
@interface RaceNote {
    String value();
}

@RaceNote("first")
class RaceMark {
}
